// CTxt storage, editing and search.

#include "Core/Text/Txt.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Longest text a CTxt can hold (length and capacity are int).
constexpr size_t kMaxLength = static_cast<size_t>(INT_MAX) - 2;

// Every CTxt allocation goes through here, which turns a malloc failure into std::bad_alloc.
char* AllocText(int bytes) {
    char* p = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!p) throw std::bad_alloc();
    return p;
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool InSet(char c, const char* set) {
    // c 0 is excluded because strchr would match the set's terminator. A null set matches nothing.
    return c != 0 && set && std::strchr(set, c) != nullptr;
}

}  // namespace

CTxt::CTxt() = default;

CTxt::CTxt(const char* s) {
    if (s) SetTxt(s);
}

CTxt::CTxt(const CTxt& other) {
    // A source without a buffer leaves this text without a buffer too, rather than holding an
    // empty string.
    if (other.m_data) Assign(other.m_data, static_cast<size_t>(other.m_length));
}

CTxt::CTxt(CTxt&& other) noexcept
    : m_data(other.m_data), m_length(other.m_length), m_capacity(other.m_capacity) {
    // The source is left without a buffer, so its destructor frees nothing.
    other.Reset();
}

CTxt::~CTxt() {
    ReleaseBuffer();
}

void CTxt::Empty() {
    ReleaseBuffer();
}

void CTxt::Reset() {
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
}

void CTxt::ReleaseBuffer() {
    std::free(m_data);
    Reset();
}

void CTxt::Reserve(int length) {
    if (length < 0) length = 0;
    if (static_cast<size_t>(length) > kMaxLength) throw std::bad_alloc();
    // Capacity counts the NUL and one spare byte. For example, Reserve(5) on a text without a
    // buffer allocates 7 bytes that hold an empty text.
    if (m_data && m_capacity >= length + 2) return;
    char* buf = AllocText(length + 2);
    if (m_data) {
        // Copying m_length + 1 bytes carries the terminator and any NUL bytes inside the length.
        std::memcpy(buf, m_data, static_cast<size_t>(m_length) + 1);
        std::free(m_data);
    } else {
        buf[0] = 0;
        m_length = 0;
    }
    m_data = buf;
    m_capacity = length + 2;
}

void CTxt::Assign(const char* s, size_t size) {
    if (size > kMaxLength) throw std::bad_alloc();
    int length = static_cast<int>(size);
    if (!m_data || length + 2 > m_capacity) {
        // s may live in the old buffer: copy before freeing it.
        char* buf = AllocText(length + 2);
        std::memcpy(buf, s, static_cast<size_t>(length));
        buf[length] = 0;
        std::free(m_data);
        m_data = buf;
        m_capacity = length + 2;
    } else {
        // memmove is used because s may overlap the buffer being written.
        std::memmove(m_data, s, static_cast<size_t>(length));
        m_data[length] = 0;
    }
    m_length = length;
}

void CTxt::Adopt(char* buf, int length, int capacity) {
    std::free(m_data);
    m_data = buf;
    m_length = length;
    m_capacity = capacity;
    // buf must have room for length + 1 bytes to take this terminator.
    m_data[length] = 0;
}

void CTxt::SetTxt(const char* s) {
    if (!s) {
        ReleaseBuffer();
        return;
    }
    Assign(s, std::strlen(s));
}

CTxt& CTxt::operator=(const char* s) {
    SetTxt(s);
    return *this;
}

CTxt& CTxt::operator=(const CTxt& other) {
    // A shared non-null buffer means self-assignment, so there is nothing to copy.
    if (other.m_data == m_data && m_data) return *this;
    if (!other.m_data) {
        ReleaseBuffer();
        return *this;
    }
    Assign(other.m_data, static_cast<size_t>(other.m_length));
    return *this;
}

CTxt& CTxt::operator=(CTxt&& other) noexcept {
    if (this != &other) {
        std::free(m_data);
        m_data = other.m_data;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.Reset();
    }
    return *this;
}

CTxt& CTxt::operator+=(const char* s) {
    AddTxt(s);
    return *this;
}

CTxt::operator const char*() {
    // The non-const view creates an empty buffer, so callers get a writable, non-null pointer. The
    // const view returns a literal instead.
    if (!m_data) MakeEmpty();
    return m_data;
}

CTxt::operator const char*() const {
    return m_data ? m_data : "";
}

void CTxt::MakeEmpty() {
    if (!m_data) {
        SetTxt("");
        return;
    }
    // An existing buffer keeps its capacity.
    m_data[0] = 0;
    m_length = 0;
}

void CTxt::MakeLength(int n) {
    if (n < 0) n = 0;
    // Only shortens the text; a larger n leaves it as it is.
    if (m_data && m_length > n) {
        m_data[n] = 0;
        m_length = n;
    }
}

int CTxt::AddTxt(const char* s) {
    if (!s) return m_length;
    size_t len = std::strlen(s);
    // The check is written as a subtraction so that the sum cannot overflow int.
    if (len > kMaxLength - static_cast<size_t>(m_length)) throw std::bad_alloc();
    int add = static_cast<int>(len);
    int newLength = m_length + add;
    // Example: with length 3 and capacity 5, adding "ab" needs 7 bytes, more than 5. A new 7-byte
    // buffer is therefore filled before the old one is freed.
    if (!m_data || newLength + 2 > m_capacity) {
        char* buf = AllocText(newLength + 2);
        if (m_data) std::memcpy(buf, m_data, static_cast<size_t>(m_length));
        std::memcpy(buf + m_length, s, static_cast<size_t>(add));  // s may be in the old buffer
        std::free(m_data);
        m_data = buf;
        m_capacity = newLength + 2;
    } else {
        std::memmove(m_data + m_length, s, static_cast<size_t>(add));
    }
    m_length = newLength;
    m_data[m_length] = 0;
    return m_length;
}

int CTxt::Add(char c) {
    // A NUL cannot be appended without ending the C string early, so this case only makes sure a
    // buffer exists.
    if (c == 0) {
        if (!m_data) MakeEmpty();
        return m_length;
    }
    Reserve(m_length + 1);
    m_data[m_length++] = c;
    m_data[m_length] = 0;
    return m_length;
}

int CTxt::InsertAt(int pos, const char* s) {
    if (!s || !*s) return m_length;
    std::string copy;
    // If s lies inside this buffer, Reserve could free it and the memmove would shift it, so it is
    // copied first.
    if (m_data && s >= m_data && s < m_data + m_capacity) {
        copy = s;
        s = copy.c_str();
    }
    size_t len = std::strlen(s);
    if (len > kMaxLength - static_cast<size_t>(m_length)) throw std::bad_alloc();
    int add = static_cast<int>(len);
    if (pos < 0) pos = 0;
    if (pos > m_length) pos = m_length;
    Reserve(m_length + add);
    // Moves the tail together with its NUL, which opens the gap that the next line fills.
    std::memmove(m_data + pos + add, m_data + pos, static_cast<size_t>(m_length - pos) + 1);
    std::memcpy(m_data + pos, s, static_cast<size_t>(add));
    m_length += add;
    return m_length;
}

int CTxt::InsertAt(int pos, char c) {
    char s[2] = {c, 0};
    return InsertAt(pos, s);
}

void CTxt::SetTxtFixLen(const char* s, int n) {
    if (n < 0) n = 0;
    std::string copy;
    if (s && m_data && s >= m_data && s < m_data + m_capacity) {
        copy = s;  // growing would free the source
        s = copy.c_str();
    }
    Reserve(n);
    int i = 0;
    // Pads with blanks to n characters, and the final TrimRight then drops trailing blanks again.
    // For example, ("ab", 5) gives "ab" in a 7-byte buffer.
    for (; s && i < n && s[i]; ++i) m_data[i] = s[i];
    for (; i < n; ++i) m_data[i] = ' ';
    m_data[n] = 0;
    m_length = n;
    TrimRight(' ');
}

int CTxt::FillChar(char c, int n) {
    // FillChar('-', 0) still gives "-", while c 0 gives an empty text.
    if (n < 1) n = 1;
    if (c == 0) n = 0;
    Reserve(n);
    std::memset(m_data, c, static_cast<size_t>(n));
    m_data[n] = 0;
    m_length = n;
    return m_length;
}

// ---- Editing ----

int CTxt::Replace(char a, char b) {
    if (!m_data || a == 0) return 0;
    int count = 0;
    for (int i = 0; i < m_length; ++i) {
        if (m_data[i] == a) {
            m_data[i] = b;
            ++count;
        }
    }
    // Replacing with NUL cuts the length at the first NUL. The count still includes every replaced
    // byte.
    if (b == 0) m_length = static_cast<int>(std::strlen(m_data));
    return count;
}

namespace {
// Keeps the characters for which keep() is true; returns the new length.
template <class Keep>
int Compact(char* data, int length, Keep keep) {
    // The writer never passes the reader, so the filter runs in place and keeps the order.
    int w = 0;
    for (int r = 0; r < length; ++r)
        if (keep(data[r])) data[w++] = data[r];
    data[w] = 0;
    return w;
}
}  // namespace

int CTxt::RemoveChar(char c) {
    if (!m_data) return 0;
    m_length = Compact(m_data, m_length, [c](char x) { return x != c; });
    return m_length;
}

int CTxt::RemoveCharList(const char* set) {
    if (!m_data) return 0;
    m_length = Compact(m_data, m_length, [set](char x) { return !InSet(x, set); });
    return m_length;
}

int CTxt::ExtractChar(const char* set) {
    if (!m_data) return 0;
    m_length = Compact(m_data, m_length, [set](char x) { return InSet(x, set); });
    return m_length;
}

int CTxt::RemoveFromText(const char* sub) {
    if (!m_data) return 0;
    if (!sub || !*sub) return m_length;
    int n = static_cast<int>(std::strlen(sub));
    int w = 0, r = 0;
    // Matches compare without regard to ASCII case and never overlap, so removing "xx" from
    // "aXXXb" leaves "aXb".
    while (r < m_length) {
        bool match = r + n <= m_length;
        for (int k = 0; match && k < n; ++k)
            if (AsciiUpper(m_data[r + k]) != AsciiUpper(sub[k])) match = false;
        if (match) {
            r += n;
        } else {
            m_data[w++] = m_data[r++];
        }
    }
    m_data[w] = 0;
    m_length = w;
    return m_length;
}

int CTxt::RemoveRange(int start, int count) {
    // Each failure has its own code: -1 for a negative start, -2 for a start at or past the end
    // (also for a text without a buffer), -3 for a count below 1. A count that runs past the end
    // is cut to fit.
    if (start < 0) return -1;
    if (start >= m_length) return -2;
    if (count < 1) return -3;
    if (count > m_length - start) count = m_length - start;
    std::memmove(m_data + start, m_data + start + count,
                 static_cast<size_t>(m_length - start - count) + 1);
    m_length -= count;
    return m_length;
}

int CTxt::Trim(char c) {
    if (!m_data || m_length == 0) return 0;
    TrimRight(c);
    // With c 0, TrimRight does nothing and the leading pass is skipped.
    if (c == 0) return m_length;
    int lead = 0;
    while (lead < m_length && m_data[lead] == c) ++lead;
    if (lead > 0) {
        std::memmove(m_data, m_data + lead, static_cast<size_t>(m_length - lead) + 1);
        m_length -= lead;
    }
    return m_length;
}

int CTxt::TrimRight(char c) {
    if (!m_data || c == 0) return 0;
    int old = m_length;
    while (m_length > 0 && m_data[m_length - 1] == c) --m_length;
    m_data[m_length] = 0;
    // Returns the number of characters removed, unlike Trim, which returns the new length.
    return old - m_length;
}

int CTxt::TrimNum(int withParens) {
    // Keeps only the listed characters wherever they stand, so "$1,234.5" gives "1234.5".
    return ExtractChar(withParens ? "0123456789.E+-()" : "0123456789.E+-");
}

void CTxt::MakeUpper() {
    for (int i = 0; i < m_length; ++i) m_data[i] = AsciiUpper(m_data[i]);
}

void CTxt::MakeLower() {
    for (int i = 0; i < m_length; ++i) m_data[i] = AsciiLower(m_data[i]);
}

int CTxt::MaskNonPrintable() {
    int count = 0;
    for (int i = 0; i < m_length; ++i) {
        unsigned char u = static_cast<unsigned char>(m_data[i]);
        // Control bytes and every byte above 126 become '+'.
        if (u < 32 || u > 126) {
            m_data[i] = '+';
            ++count;
        }
    }
    return count;
}

int CTxt::MaskNonVar(int replace, const char* allowed) {
    // An empty text gives -1 in both modes. Without replace, the result is the first disallowed
    // character as an unsigned code, or 0 when there is none. With replace, each such character
    // becomes '_', and the result is the first index changed, or -1 when nothing changed.
    if (m_length < 1) return -1;
    int first = -1;
    for (int i = 0; i < m_length; ++i) {
        char c = m_data[i];
        if (IsAsciiAlnum(c) || c == '_' || InSet(c, allowed)) continue;
        if (!replace) return static_cast<unsigned char>(c);
        if (first < 0) first = i;
        m_data[i] = '_';
    }
    return replace ? first : 0;
}

// ---- Search ----

int CTxt::FindChar(char c) const {
    // Returns -1 for an empty text and -2 when c is absent.
    if (m_length < 1) return -1;
    for (int i = 0; i < m_length; ++i)
        if (m_data[i] == c) return i;
    return -2;
}

int CTxt::FindCharList(const char* set) const {
    if (m_length < 1) return -1;
    for (int i = 0; i < m_length; ++i)
        if (InSet(m_data[i], set)) return i;
    return -2;
}

int CTxt::FindStringArray(CStringArray& a, const char* s) {
    if (!s) return -1;
    for (int i = 0; i < a.GetSize(); ++i)
        if (CompareNoCase(a.GetAt(i), s, 1) == 0) return i;
    return -1;
}

int CTxt::GetField(const char* src, char delim, int trimRight) {
    if (!src) src = "";
    // Without a delimiter, or when it does not occur, the whole source becomes the field.
    const char* end = delim ? std::strchr(src, delim) : nullptr;
    int n = end ? static_cast<int>(end - src) : static_cast<int>(std::strlen(src));
    Assign(src, static_cast<size_t>(n));
    // Only trimRight 1 trims; other values leave trailing blanks.
    if (trimRight == 1) TrimRight(' ');
    return m_length;
}
