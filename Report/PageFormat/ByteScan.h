#pragma once
// Finding the bytes that matter in a page file: line ends, and the '<', '>', '&' and '@' of the
// mark-up. The index runs these over every byte of files of hundreds of megabytes, where the
// bytes looked for are a few in a hundred, so they look at sixteen bytes at a time where the
// processor allows.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pagescan {

// The first byte of [p, end) equal to a, b, c or d; end when there is none.
inline const char* FindAny(const char* p, const char* end, char a, char b, char c, char d) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                         _mm_or_si128(_mm_cmpeq_epi8(x, vc), _mm_cmpeq_epi8(x, vd)));
        const int bits = _mm_movemask_epi8(hit);
        if (bits != 0) return p + __builtin_ctz(static_cast<unsigned>(bits));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b || *p == c || *p == d) return p;
    return end;
}

inline const char* FindAny(const char* p, const char* end, char a, char b, char c) {
    return FindAny(p, end, a, b, c, c);
}

inline const char* FindByte(const char* p, const char* end, char a) {
    return FindAny(p, end, a, a, a, a);
}

// A line of a page file ends at LF, NUL or Ctrl-Z.
inline bool IsLineEnd(char c) {
    return c == '\n' || c == '\0' || c == 26;
}

inline const char* FindLineEnd(const char* p, const char* end) {
    return FindAny(p, end, '\n', '\0', 26);
}

}  // namespace pagescan
