#pragma once
// Counting one byte value over large buffers: line ends of histories of a hundred megabytes,
// where a call per line would cost more than the reading. Sixteen bytes at a time where the
// processor allows.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline size_t CountByte(const char* p, size_t n, char c) {
    size_t count = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c), zero = _mm_setzero_si128();
    while (n >= 16) {
        // Each lane counts up to 255 hits before the lanes are summed.
        const size_t blocks = n / 16 < 255 ? n / 16 : 255;
        __m128i lanes = zero;
        for (size_t i = 0; i < blocks; ++i, p += 16)
            lanes = _mm_sub_epi8(
                lanes,
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted));
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
        n -= blocks * 16;
    }
#endif
    for (; n > 0; --n, ++p) count += *p == c;
    return count;
}
