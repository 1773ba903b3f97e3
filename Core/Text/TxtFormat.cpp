// CTxt formatting: printf-style, message inserts, system error texts, numbers and hexadecimal.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Core/Text/Txt.h"

// Returns the new length, or -1 with the text emptied when fmt is null or vsnprintf reports an
// error.
int CTxt::FormatV(const char* fmt, va_list args) {
    if (!fmt) {
        MakeEmpty();
        return -1;
    }
    // Format into scratch first: the arguments may point into this text.
    char small[512];
    va_list again;
    // The first vsnprintf consumes args, so a copy is kept for a second run when 512 bytes are too
    // few.
    va_copy(again, args);
    int n = vsnprintf(small, sizeof small, fmt, args);
    if (n < 0) {
        va_end(again);
        MakeEmpty();
        return -1;
    }
    if (n < static_cast<int>(sizeof small)) {
        va_end(again);
        Assign(small, static_cast<size_t>(n));
        return m_length;
    }
    // Longer output is cut to kMaxFormatLength characters; the buffer holds them plus the
    // terminator and one spare byte.
    if (n > kMaxFormatLength) n = kMaxFormatLength;
    char* buf = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 2));
    if (!buf) {
        va_end(again);
        throw std::bad_alloc();
    }
    vsnprintf(buf, static_cast<size_t>(n) + 1, fmt, again);
    va_end(again);
    Adopt(buf, n, n + 2);
    return m_length;
}

int CTxt::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = FormatV(fmt, args);
    va_end(args);
    return n;
}

int CTxt::Format(unsigned id, ...) {
    // The format comes from a string resource; an unknown id empties the text and returns -1.
    const char* fmt = LoadStringResource(id);
    if (!fmt) {
        MakeEmpty();
        return -1;
    }
    va_list args;
    va_start(args, id);
    int n = FormatV(fmt, args);
    va_end(args);
    return n;
}

namespace {

// Inserts are numbered 1 to 99 and index the arrays below directly, so slot 0 stays unused.
constexpr int kMaxInserts = 99;

// One insert of a message format: "%<n>" optionally followed by "!<printf form>!".
struct InsertForm {
    char conv = 's';   // printf conversion character
    int longs = 0;     // number of 'l' modifiers
    std::string form;  // whole printf form, "%s" by default
};

// Reads "%<n>[!form!]" at p (p[0] == '%', p[1] a digit 1-9); returns the characters consumed.
int ParseInsert(const char* p, int& number, InsertForm& out) {
    // One or two digits form the number: "%123" reads insert 12 and leaves '3' as text.
    int i = 1;
    number = p[i++] - '0';
    if (p[i] >= '0' && p[i] <= '9') number = number * 10 + (p[i++] - '0');
    out = InsertForm();
    out.form = "%s";
    // The form is taken only when the body ends in a listed conversion and holds only flags,
    // width, precision and at most two 'l' for integer conversions; otherwise it stays "%s" and
    // the "!...!" is copied as text. "%2!5.1f!" gives insert 2, form "%5.1f" and 8 characters
    // consumed.
    if (p[i] == '!') {
        const char* close = std::strchr(p + i + 1, '!');
        if (close && close > p + i + 1) {
            std::string body(p + i + 1, close);
            char conv = body.back();
            bool ok = std::strchr("diuxXocsefgEGaA", conv) != nullptr;
            int longs = 0;
            for (size_t k = 0; ok && k + 1 < body.size(); ++k) {
                char c = body[k];
                if (c == 'l') {
                    ++longs;
                } else if (!std::strchr("0123456789.-+ #", c)) {
                    ok = false;  // '*', 'h' and the like are not supported
                }
            }
            if (longs > 0 && !std::strchr("diuxXo", conv)) ok = false;
            if (ok && longs <= 2) {
                out.conv = conv;
                out.longs = longs;
                out.form = "%" + body;
                i = static_cast<int>(close - p) + 1;
            }
        }
    }
    return i;
}

// One fetched argument; every integer size is widened into integer.
struct InsertArg {
    enum Kind { kText, kInt, kLong, kLongLong, kDouble } kind = kText;
    const char* text = nullptr;
    long long integer = 0;
    double real = 0;
};

// A %c with no 'l' reads an int, since a char argument is promoted to int.
InsertArg::Kind KindOf(const InsertForm& s) {
    if (s.conv == 's') return InsertArg::kText;
    if (std::strchr("efgEGaA", s.conv)) return InsertArg::kDouble;
    if (s.longs == 1) return InsertArg::kLong;
    if (s.longs == 2) return InsertArg::kLongLong;
    return InsertArg::kInt;
}

// Formats one value into 256 bytes, and once more at the exact size when longer; nothing is
// appended when snprintf gives no characters or an error.
template <class T>
void AppendPrintf(std::string& out, const char* form, T value) {
    char small[256];
    int n = snprintf(small, sizeof small, form, value);
    if (n <= 0) return;
    if (n < static_cast<int>(sizeof small)) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    snprintf(big.data(), big.size(), form, value);
    out.append(big.data(), static_cast<size_t>(n));
}

void AppendFormatted(std::string& out, const InsertForm& s, const InsertArg& a) {
    const char* f = s.form.c_str();
    switch (a.kind) {
        case InsertArg::kText:
            // A plain %s is appended directly, with no printf pass; a null text adds nothing.
            if (s.form == "%s") {
                out += a.text ? a.text : "";
            } else {
                AppendPrintf(out, f, a.text ? a.text : "");
            }
            break;
        case InsertArg::kInt:
            AppendPrintf(out, f, static_cast<int>(a.integer));
            break;
        case InsertArg::kLong:
            AppendPrintf(out, f, static_cast<long>(a.integer));
            break;
        case InsertArg::kLongLong:
            AppendPrintf(out, f, a.integer);
            break;
        case InsertArg::kDouble:
            AppendPrintf(out, f, a.real);
            break;
    }
}

}  // namespace

// Two passes: the first learns each insert's type so that va_arg can fetch the arguments in number
// order, and the second writes the text. Returns the new length.
int CTxt::FormatMessageV(const char* fmt, va_list args) {
    if (!fmt) {
        MakeEmpty();
        return -1;
    }
    // First pass: the type of every insert, so the arguments can be fetched in order.
    InsertForm forms[kMaxInserts + 1];
    bool used[kMaxInserts + 1] = {};
    int highest = 0;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] >= '1' && p[1] <= '9') {
            int number = 0;
            InsertForm s;
            int len = ParseInsert(p, number, s);
            // The first occurrence of a number sets its argument's type; later ones reuse that
            // same argument.
            if (!used[number]) forms[number] = s;
            used[number] = true;
            if (number > highest) highest = number;
            p += len - 1;
        } else if (p[1]) {
            // Skipping the escaped character keeps "%%1" from being read as insert 1.
            ++p;  // an escape: skip its character
        }
    }
    InsertArg values[kMaxInserts + 1];
    // A number below highest that never appears still consumes one argument as a text pointer:
    // "%2" alone fetches two.
    for (int k = 1; k <= highest; ++k) {
        InsertArg& a = values[k];
        a.kind = used[k] ? KindOf(forms[k]) : InsertArg::kText;
        switch (a.kind) {
            case InsertArg::kText:
                a.text = va_arg(args, const char*);
                break;
            case InsertArg::kInt:
                a.integer = va_arg(args, int);
                break;
            case InsertArg::kLong:
                a.integer = va_arg(args, long);
                break;
            case InsertArg::kLongLong:
                a.integer = va_arg(args, long long);
                break;
            case InsertArg::kDouble:
                a.real = va_arg(args, double);
                break;
        }
    }
    // Second pass: build the text (apart from this object: an argument may be its buffer).
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        char e = p[1];
        if (e >= '1' && e <= '9') {
            int number = 0;
            InsertForm s;
            int len = ParseInsert(p, number, s);
            AppendFormatted(out, s, values[number]);
            p += len - 1;
            continue;
        }
        // "%0" ends the text; the rest of fmt is dropped.
        if (e == '0') break;
        switch (e) {
            case '%':
            case '.':
            case '!':
            case ' ':
                out += e;
                break;
            // "%n" writes CR LF, not printf's n.
            case 'n':
                out += "\r\n";
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            // A lone '%' at the end is kept; continue skips the ++p below, so the loop stops on
            // the terminator.
            case 0:
                out += '%';
                continue;  // p[1] is the end
            default:
                // An unknown escape such as "%x" is kept as written.
                out += '%';
                out += e;
                break;
        }
        ++p;
    }
    // strlen ends the text at the first zero byte, for example one written by a "%1!c!" insert of
    // 0.
    Assign(out.c_str(), std::strlen(out.c_str()));
    return m_length;
}

int CTxt::FormatMessage(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = FormatMessageV(fmt, args);
    va_end(args);
    return n;
}

int CTxt::FormatMessage(unsigned id, ...) {
    const char* fmt = LoadStringResource(id);
    if (!fmt) {
        MakeEmpty();
        return -1;
    }
    va_list args;
    va_start(args, id);
    int n = FormatMessageV(fmt, args);
    va_end(args);
    return n;
}

int CTxt::GetSysErrMsg() {
    // errno is read first, before any other call can change it.
    int code = errno;
    char buf[1001];
    buf[0] = 0;
    // GNU strerror_r may return a static text instead of filling buf.
    const char* msg = strerror_r(code, buf, sizeof buf);
    if (!msg) msg = "";
    int n = static_cast<int>(strnlen(msg, 1000));
    Assign(msg, static_cast<size_t>(n));
    return m_length;
}

// ---- Numbers and hexadecimal ----

int CTxt::MakeValueTxt(double v, int decimals) {
    if (decimals < 0) decimals = 0;
    Format("%.*f", decimals, v);
    // Zeros are trimmed only after a decimal point: 2.5 with 3 decimals gives "2.500" and then
    // "2.5", 3.0 gives "3", while 100 with 0 decimals has no point and stays "100".
    if (FindChar('.') >= 0) {
        TrimRight('0');
        TrimRight('.');
    }
    int lead = 0;
    while (lead < m_length && m_data[lead] == ' ') ++lead;
    if (lead) RemoveRange(0, lead);
    return m_length;
}

namespace {
// v as eight uppercase hexadecimal digits (the low 32 bits).
void Hex8(unsigned long v, char out[9]) {
    snprintf(out, 9, "%08lX", v & 0xFFFFFFFFUL);
}
// 1, 2 or 3 units keep 2, 4 or 6 digits; anything else keeps all 8.
int HexKeep(int units) {
    return (units == 1 || units == 2 || units == 3) ? units * 2 : 8;
}
}  // namespace

const char* CTxt::GetHex(unsigned long v, int bytes) {
    char hex[9];
    Hex8(v, hex);
    // bytes 2 on 0x12345 keeps the last four digits of "00012345", giving "2345".
    int keep = HexKeep(bytes);
    SetTxt(hex + 8 - keep);
    return m_data;
}

int CTxt::MakeHexValue(int v, int digits) {
    char hex[9];
    Hex8(static_cast<unsigned long>(static_cast<unsigned>(v)), hex);
    if (std::strlen(hex) != 8) return -1;
    // digits 2, 4 or 6 keep that many digits and anything else keeps 8; v -1 with 4 gives "FFFF".
    int keep = HexKeep(digits == 2 || digits == 4 || digits == 6 ? digits / 2 : 4);
    SetTxt(hex + 8 - keep);
    return m_length;
}

// Each byte becomes two uppercase digits and a comma, the last one included: {0x0A, 0xFF} gives
// "0A,FF," of length 3n. A null p or n outside 1 to 1000 leaves a "GetHexArray(<n>By)" message as
// the text.
const char* CTxt::GetHexArray(const unsigned char* p, int n) {
    if (!p || n < 1 || n > 1000) {
        Format("GetHexArray(%dBy)", n);
        return m_data;
    }
    static const char digits[] = "0123456789ABCDEF";
    Reserve(n * 3);
    for (int i = 0; i < n; ++i) {
        m_data[i * 3] = digits[p[i] >> 4];
        m_data[i * 3 + 1] = digits[p[i] & 15];
        m_data[i * 3 + 2] = ',';
    }
    m_length = n * 3;
    m_data[m_length] = 0;
    return m_data;
}

// A custom fmt receives file, then line, in that order, as the default does.
int CTxt::AppendFileLocation(const char* file, int line, const char* fmt) {
    CTxt where;
    where.Format(fmt ? fmt : "\r\n(File=%s, Line=%d)", file ? file : "", line);
    return AddTxt(where);
}
