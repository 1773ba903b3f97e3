#pragma once
// Minimal stand-ins for the framework types that appear in our signatures.
// They carry only what the system uses; nothing here depends on a GUI toolkit.

#include <cstdint>
#include <string>
#include <vector>

// Owned text with value semantics (the framework's string class).
class CString {
  public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const std::string& s) : m_s(s) {}

    CString& operator=(const char* s) {
        m_s = s ? s : "";
        return *this;
    }
    CString& operator+=(const char* s) {
        if (s) m_s += s;
        return *this;
    }
    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }
    bool operator==(const char* s) const { return m_s == (s ? s : ""); }

  private:
    std::string m_s;
};

// Ordered list of CString (the framework's string array).
class CStringArray {
  public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    int Add(const char* s) {
        m_items.emplace_back(s);
        return GetSize() - 1;
    }
    const CString& GetAt(int i) const { return m_items[static_cast<size_t>(i)]; }
    CString& ElementAt(int i) { return m_items[static_cast<size_t>(i)]; }
    CString& operator[](int i) { return m_items[static_cast<size_t>(i)]; }
    const CString& operator[](int i) const { return m_items[static_cast<size_t>(i)]; }
    void SetAt(int i, const char* s) { m_items[static_cast<size_t>(i)] = s; }
    void SetAtGrow(int i, const char* s) {
        if (i >= GetSize()) m_items.resize(static_cast<size_t>(i) + 1);
        m_items[static_cast<size_t>(i)] = s;
    }
    void InsertAt(int i, const char* s) { m_items.insert(m_items.begin() + i, CString(s)); }
    void RemoveAt(int i, int count = 1) {
        m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
    }
    void RemoveAll() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }

  private:
    std::vector<CString> m_items;
};

// Broken-down calendar time (the platform's system-time record).
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// 0x00BBGGRR colour value.
using COLORREF = uint32_t;
inline constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
