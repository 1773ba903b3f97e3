/*
 * Implements the timestamp, value and error helpers of the SQL layer. CSqlTimestamp writes and
 * reads the "YYYY-MM-DD HH:MM:SS" text form, which CSqlValue::AsText and AsTimestamp use for
 * timestamp values. Each CSqlValue factory sets one kind and its member, and the As accessors
 * convert from any kind. ClassifySqlError searches a general error's message for words that tell
 * of a lost connection before it falls back to ClassifySqlState. CSqlError::Set stores the state,
 * using HY000 when none is given, and passes the message through MaskConnectionPassword.
 */
#include "Platform/Sql/SqlTypes.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

// Month must be 1..12; FromIso checks that before calling, since its || stops early. Gregorian
// rule: 2024 and 2000 give 29 for February, 1900 gives 28.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

// Reads exactly n digits at text[pos].
bool Digits(const std::string& text, size_t pos, size_t n, int& out) {
    // The length is checked first so no character past the end is read; on any failure out is left
    // unchanged.
    if (pos + n > text.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

// Fields are printed without range checks; the all-zero timestamp gives "0000-00-00 00:00:00".
std::string CSqlTimestamp::ToIso() const {
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
             second);
    return buf;
}

bool CSqlTimestamp::FromIso(const std::string& text, CSqlTimestamp& out) {
    // Parsing goes into a local, so out changes only when the whole text and every range check
    // pass.
    CSqlTimestamp t;
    // Digits checks lengths of at least 4, 7 and 10 itself, but the size < 10 test must come
    // before text[4] and text[7] are read.
    if (!Digits(text, 0, 4, t.year) || text.size() < 10 || text[4] != '-' ||
        !Digits(text, 5, 2, t.month) || text[7] != '-' || !Digits(text, 8, 2, t.day))
        return false;
    size_t pos = 10;
    if (pos < text.size()) {
        // After the date, only ' ' or 'T' may follow, and then hour and minute are both required:
        // "2024-05-01T13:45" is accepted, "2024-05-01 13" is not.
        if (text[pos] != ' ' && text[pos] != 'T') return false;
        if (!Digits(text, pos + 1, 2, t.hour) || text.size() < pos + 6 || text[pos + 3] != ':' ||
            !Digits(text, pos + 4, 2, t.minute))
            return false;
        pos += 6;
        if (pos < text.size()) {
            if (text[pos] != ':' || !Digits(text, pos + 1, 2, t.second)) return false;
            pos += 3;
            // Digits after '.' are checked and skipped, not rounded: "12:00:59.9" keeps second 59.
            if (pos < text.size()) {  // fraction of a second, dropped
                if (text[pos] != '.') return false;
                for (++pos; pos < text.size(); ++pos)
                    if (text[pos] < '0' || text[pos] > '9') return false;
            }
        }
    }
    // Day is checked against the real month length, so "2023-02-29" fails while "2024-02-29"
    // passes; negative fields cannot occur since only digits were read.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    out = t;
    return true;
}

// Each factory starts from a default value (Null, every member zero or empty) and sets one member;
// the others stay at their defaults, which keeps the memberwise operator== meaningful.
CSqlValue CSqlValue::Int(int64_t v) {
    CSqlValue r;
    r.m_kind = ESqlKind::Int;
    r.m_int = v;
    return r;
}

CSqlValue CSqlValue::Double(double v) {
    CSqlValue r;
    r.m_kind = ESqlKind::Double;
    r.m_double = v;
    return r;
}

CSqlValue CSqlValue::Text(std::string v) {
    CSqlValue r;
    r.m_kind = ESqlKind::Text;
    r.m_text = std::move(v);
    return r;
}

CSqlValue CSqlValue::Blob(std::vector<uint8_t> v) {
    CSqlValue r;
    r.m_kind = ESqlKind::Blob;
    r.m_blob = std::move(v);
    return r;
}

CSqlValue CSqlValue::Time(const CSqlTimestamp& v) {
    CSqlValue r;
    r.m_kind = ESqlKind::Timestamp;
    r.m_time = v;
    return r;
}

int64_t CSqlValue::AsInt() const {
    switch (m_kind) {
        case ESqlKind::Int:
            return m_int;
        case ESqlKind::Double:
            // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<int64_t>(m_double);
        case ESqlKind::Text: {
            // "12", "12.0" and "1.2e1" all give 12.
            const char* s = m_text.c_str();
            char* end = nullptr;
            errno = 0;
            // The whole text must be an integer in range, which keeps full 64-bit precision;
            // trailing characters or overflow (ERANGE) fall back to strtod, so "1.2e1" gives 12
            // and "abc" gives 0.
            long long v = strtoll(s, &end, 10);
            if (end != s && *end == 0 && errno == 0) return v;
            return static_cast<int64_t>(strtod(s, nullptr));
        }
        default:
            return 0;
    }
}

double CSqlValue::AsDouble() const {
    switch (m_kind) {
        case ESqlKind::Int:
            return static_cast<double>(m_int);
        case ESqlKind::Double:
            return m_double;
        case ESqlKind::Text:
            // strtod reads the leading number and ignores the rest: "3.5kg" gives 3.5, "" gives 0.
            return strtod(m_text.c_str(), nullptr);
        default:
            return 0;
    }
}

std::string CSqlValue::AsText() const {
    switch (m_kind) {
        case ESqlKind::Int:
            return std::to_string(m_int);
        case ESqlKind::Double: {
            char buf[64];
            // to_chars with no format argument gives the shortest text that reads back to the same
            // double, e.g. 0.1 becomes "0.1".
            auto res = std::to_chars(buf, buf + sizeof buf, m_double);
            return std::string(buf, res.ptr);
        }
        case ESqlKind::Text:
            return m_text;
        case ESqlKind::Blob:
            // The bytes are copied as they are, embedded NULs included.
            return std::string(m_blob.begin(), m_blob.end());
        case ESqlKind::Timestamp:
            return m_time.ToIso();
        default:
            return std::string();
    }
}

bool CSqlValue::AsTimestamp(CSqlTimestamp& out) const {
    if (m_kind == ESqlKind::Timestamp) {
        out = m_time;
        return true;
    }
    // Only Text is parsed; Int and Double kinds give false, and out is untouched on failure.
    return m_kind == ESqlKind::Text && CSqlTimestamp::FromIso(m_text, out);
}

ESqlErrorClass ClassifySqlState(const std::string& s) {
    if (s.empty()) return ESqlErrorClass::None;
    if (s == "40001" || s == "40P01") return ESqlErrorClass::Deadlock;
    if (s == "HYT00" || s == "HYT01" || s == "57014") return ESqlErrorClass::Timeout;
    // 57P01..57P03: the server is shutting down or not accepting connections.
    if (s == "08S01" || s == "08003" || s == "08006" || s == "08001" || s == "57P01" ||
        s == "57P02" || s == "57P03")
        return ESqlErrorClass::ConnectionLost;
    return ESqlErrorClass::Other;
}

ESqlErrorClass ClassifySqlError(const std::string& sqlState, const std::string& message) {
    // The message is searched only for a general error, by case-sensitive substring.
    if (sqlState == "HY000") {
        // libpq's words for a socket the server closed or that broke.
        static const char* const kLost[] = {
            "server closed the connection unexpectedly", "no connection to the server",
            "could not receive data from server", "could not send data to server",
            "connection to server was lost"};
        for (const char* words : kLost)
            if (message.find(words) != std::string::npos) return ESqlErrorClass::ConnectionLost;
    }
    return ClassifySqlState(sqlState);
}

bool CSqlError::RefusesData() const {
    // Classes 22 (data exception) and 23 (integrity constraint violation).
    if (sqlState.compare(0, 2, "22") == 0 || sqlState.compare(0, 2, "23") == 0) return true;
    // The SQLite ODBC driver reports every engine failure as a general error; the engine's
    // message tells a refused row.
    if (sqlState != "HY000" && sqlState != "S1000") return false;
    for (const char* text : {"constraint failed", "datatype mismatch", "string or blob too big"})
        if (message.find(text) != std::string::npos) return true;
    return false;
}

void CSqlError::Set(std::string state, int native, const std::string& text) {
    // An empty state becomes HY000, so Failed() is true after every Set, and every stored message
    // has been masked.
    sqlState = state.empty() ? "HY000" : std::move(state);
    nativeCode = native;
    message = MaskConnectionPassword(text);
}
