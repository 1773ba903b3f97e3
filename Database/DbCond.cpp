/*
 * Builds one SQL comparison from a field and a value typed by a user. BuildSQLCond picks the
 * operator from the field's kind and the value's prefix, and picks delimiters by provider. It
 * cleans the value with CleanPart and checks non-text parts with IsDate, IsNumber or IsBoolWord.
 * It then joins the pieces, with AddQuoted doubling single quotes. CleanPart advances the caller's
 * pointer, so a range is cleaned in two passes: the lower part, then the upper part after the '~'.
 */
#include "Database/DbCond.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Database/DbField.h"

namespace {

// The characters of the value that may reach the statement: no double quotes, no '#' and
// nothing outside printable ASCII. In a range the copy stops at the next '~'.
std::string CleanPart(const char*& p, bool range) {
    std::string s;
    // The loop moves the caller's pointer, so after the lower part of a range p rests on the '~'
    // that stopped it.
    for (; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (range && c == '~') break;
        if (c == '"' || c == '#' || c < 32 || c > 126) continue;
        s += static_cast<char>(c);
    }
    return s;
}

// Accepts spaces, an optional sign, digits with an optional fraction (at least one digit in all),
// an optional exponent that has digits, then spaces. "-.5" and "3e2" pass; "e5", "1e", "1.2.3" and
// "" fail.
bool IsNumber(const std::string& s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] == ' ') ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
        if (exp == 0) return false;
    }
    while (i < n && s[i] == ' ') ++i;
    return i == n;
}

bool IsBoolWord(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    if (a == std::string::npos) return false;
    // Surrounding spaces are stripped before the word is compared, so " true " counts.
    const std::string w = s.substr(a, b - a + 1);
    return CompareNoCase(w.c_str(), "TRUE", 1) == 0 || CompareNoCase(w.c_str(), "FALSE", 1) == 0;
}

// A date the system reads (US order, packed, or year-month-day), made only of digits and the
// separators of dates and times: the date parser is lenient about what follows a date, and
// some providers take the value without delimiters.
bool IsDate(const std::string& s) {
    // Only digits and "/-:. " get past the loop, so letters and quotes never reach the date
    // parser.
    bool digit = false;
    for (char c : s) {
        if (isdigit(static_cast<unsigned char>(c))) {
            digit = true;
            continue;
        }
        if (!strchr("/-:. ", c)) return false;
    }
    // Two dashes would start a comment where the provider takes the date without delimiters.
    if (!digit || s.find("--") != std::string::npos) return false;
    CHLXDateTime dt;
    // A result of 0 from SetDTCheck is taken as a date. A value with a dash gets a second try
    // through SetDTDash, where 1 counts as a date.
    if (dt.SetDTCheck(s.c_str()) == 0) return true;
    return s.find('-') != std::string::npos && dt.SetDTDash(s.c_str(), 1) == 1;
}

void AddQuoted(std::string& out, const std::string& part, bool doubleQuotes) {
    for (char c : part) {
        out += c;
        // Only quoted values double their single quotes: O'Brien becomes O''Brien.
        if (c == '\'' && doubleQuotes) out += '\'';
    }
}

}  // namespace

int BuildSQLCond(const CDbField* field, const char* value, CTxt& out, ProviderKind provider,
                 int exact) {
    if (!field) {
        out = "BuildSQLCond: Missing field";
        return -1;
    }
    const char* v = value ? value : "";
    const bool text = field->IsText();
    // IsDate of the field is asked only for non-text fields, so a text column never takes the date
    // path.
    const bool date = !text && field->IsDate();

    const char* op = "=";
    bool prefixed = false;
    // Text: exact gives "=", a leading "<>" gives "NOT like " (trailing space kept), and anything
    // else gives "like".
    if (text) {
        if (exact) {
            op = "=";
        } else if (strncmp(v, "<>", 2) == 0) {
            v += 2;
            op = "NOT like ";
        } else {
            op = "like";
        }
    } else {
        // Each two-character prefix comes before the one-character prefix it starts with, so ">=5"
        // takes ">=" instead of ">" with "=5" left over.
        static const char* const kPrefixes[] = {">=", ">", "=", "<=", "<>", "<"};
        for (const char* pre : kPrefixes) {
            const size_t n = strlen(pre);
            if (strncmp(v, pre, n) == 0) {
                op = pre;
                v += n;
                prefixed = true;
                break;
            }
        }
    }
    bool range = false;
    // For text a range replaces even the "<>" operator. On a non-text field with a prefix the '~'
    // stays in the value and then fails the number check.
    if ((!prefixed || text) && *v == '~') {
        ++v;
        op = "between";
        range = true;
    }

    // Delimiters around the value, and around the upper bound of a range.
    const char* open = "";
    const char* close = "";
    bool quoted = false;
    if (text) {
        quoted = true;
        const bool like = strcmp(op, "like") == 0 || strcmp(op, "NOT like ") == 0;
        const bool percent =
            provider == ProviderKind::SQLServer || provider == ProviderKind::Oracle;
        // Like patterns get wildcards at both ends: SQL Server and Oracle use '%', other providers
        // '*', so abc becomes '%abc%' or '*abc*'.
        open = like ? (percent ? "'%" : "'*") : "'";
        close = like ? (percent ? "%'" : "*'") : "'";
    } else if (date) {
        if (provider == ProviderKind::File) {
            // Dates get #...# for the file database and single quotes for SQL Server and Oracle.
            // Other providers get no delimiters, which is why IsDate accepts so few characters.
            open = close = "#";
        } else if (provider == ProviderKind::SQLServer || provider == ProviderKind::Oracle) {
            open = close = "'";
            quoted = true;
        }
    }

    const std::string lower = CleanPart(v, range);
    std::string upper;
    if (range) {
        // Skips the '~' that ended the lower part. A value with no second '~' leaves upper empty,
        // which fails the checks for non-text fields.
        if (*v == '~') ++v;
        upper = CleanPart(v, true);
    }

    if (!text) {
        for (int i = 0; i < (range ? 2 : 1); ++i) {
            const std::string& part = i == 0 ? lower : upper;
            // The checks run on the cleaned parts, so what is checked is exactly what is written.
            if (date && !IsDate(part)) {
                out.Format("BuildSQLCond: Value '%s' for Field '%s' is not a date", part.c_str(),
                           field->GetName());
                return -3;
            }
            // Besides numbers, a field flagged DBF_BOOL also accepts TRUE or FALSE.
            if (!date && !IsNumber(part) && !((field->Flg & DBF_BOOL) && IsBoolWord(part))) {
                out.Format("BuildSQLCond: Value '%s' for Field '%s' is not a number", part.c_str(),
                           field->GetName());
                return -2;
            }
        }
    }

    // Example: a numeric field Price with ">=10" gives "Price  >= 10"; a text field Name with "ab"
    // and the file provider gives "Name  like '*ab*'".
    std::string s = field->GetName();
    s += ' ';
    s += ' ';
    s += op;
    s += ' ';
    s += open;
    AddQuoted(s, lower, quoted);
    if (range) {
        s += close;
        s += " and ";
        s += open;
        AddQuoted(s, upper, quoted);
        // The whole last day belongs to the range.
        if (date && *open) s += " 23:59";
    }
    s += close;
    out = s.c_str();
    // Returns the length of the finished condition.
    return out.GetLength();
}
