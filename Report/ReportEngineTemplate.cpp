// CReportEngine: template expansion (fields, layout commands, field commands) and the report
// field lookup.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Database/DbCond.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTable.h"
#include "Database/ReportOwner.h"
#include "Report/NumberText.h"
#include "Report/PageFormat/PageWriter.h"
#include "Report/ReportEngine.h"

namespace {

// Longest run a repeat or a tab stop writes: the viewer keeps no more of a line.
constexpr int kMaxRun = 9999;

// '$' counts as part of a name, so "@$Var" reads the variable $Var. A '.' or a blank ends a name.
bool IsNameChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// A value that cannot change the structure of an SQL condition.
bool IsPlainToken(const char* v) {
    // Example: "12.5" and "A-17" pass, while "O'Brien", "a b" and "1--2" do not.
    for (const char* p = v; *p; ++p) {
        if (p[0] == '-' && p[1] == '-') return false;
        if (!isalnum(static_cast<unsigned char>(*p)) && !strchr("_.:/+-", *p)) return false;
    }
    return true;
}

// The line being built. In SQL mode it follows the quoted literals of the template, so that a
// field value stays one literal whatever it holds.
class CLineOut {
  public:
    CLineOut(std::string& s, int plain, int sql) : m_s(s), m_plain(plain), m_sql(sql) {}

    // In SQL mode a quote opens a literal and only the same quote closes it, so a '"' inside a
    // '...' literal leaves the state unchanged.
    void Literal(char c) {
        m_s += c;
        if (!m_sql) return;
        if (m_quote) {
            if (c == m_quote) m_quote = 0;
        } else if (c == '\'' || c == '"') {
            m_quote = c;
        }
    }
    // Mark-up goes in as it stands and does not touch the quote state.
    void Markup(const std::string& text) { m_s += text; }
    void Value(const char* v) {
        if (!m_sql) {
            AppendPageFieldValue(m_s, v, m_plain);
            return;
        }
        // Example: outside quotes, 42 stays 42 and O'Brien becomes 'O''Brien'. Inside a template
        // literal such as '@Name', no quotes are added and the value becomes O''Brien. Double
        // quotes are dropped in both cases.
        const bool wrap = !m_quote && !IsPlainToken(v);
        if (wrap) m_s += '\'';
        for (const char* p = v; *p; ++p) {
            if (*p == '"') continue;
            m_s += *p;
            if (*p == '\'') m_s += '\'';
        }
        if (wrap) m_s += '\'';
    }

  private:
    std::string& m_s;
    int m_plain;
    int m_sql;
    char m_quote = 0;
};

// Splits a field command into its first two parts and the rest.
void SplitCommand(const std::string& cmd, std::string parts[3]) {
    // Example: A,gt0,B+"x,y" gives A, gt0 and B+"x,y", because commas past the second stay in the
    // third part. The parts are not cleared, so the caller passes empty strings.
    const size_t a = cmd.find(',');
    parts[0] = cmd.substr(0, a);
    if (a == std::string::npos) return;
    const size_t b = cmd.find(',', a + 1);
    parts[1] = cmd.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) parts[2] = cmd.substr(b + 1);
}

// A printf precision as the "Num" and "Abs" formats take it: flags, a width and a precision
// of at most three digits each ("8.2", "-10.3", "06"). Anything else could make the format
// read arguments that are not there.
bool IsNumberForm(const char* p) {
    while (*p && strchr("-+ #0", *p)) ++p;
    // Example: "-10.3" and "06" pass, while "1234" (four digits), "8.2f" and "*" fail. Counting
    // stops at four digits, so a fifth digit is never read.
    int digits = 0;
    while (isdigit(static_cast<unsigned char>(*p)) && digits < 4) ++p, ++digits;
    if (digits > 3) return false;
    if (*p == '.') {
        ++p;
        digits = 0;
        while (isdigit(static_cast<unsigned char>(*p)) && digits < 4) ++p, ++digits;
        if (digits > 3) return false;
    }
    return *p == 0;
}

// -1, 0 or 1: the comparison of a condition with 0; 2 for another word.
int Condition(const std::string& word, double v) {
    // The words are compared without regard to case. Example: v = -3 gives 1 with "lt0" and 0 with
    // "ge0", and the word "Txt10" gives 2.
    static const char* const kWords[] = {"gt0", "ge0", "eq0", "le0", "lt0"};
    for (int i = 0; i < 5; ++i) {
        if (CompareNoCase(word.c_str(), kWords[i], 1) != 0) continue;
        switch (i) {
            case 0:
                return v > 0;
            case 1:
                return v >= 0;
            case 2:
                return v == 0;
            case 3:
                return v <= 0;
            default:
                return v < 0;
        }
    }
    return 2;
}

}  // namespace

int CReportEngine::GetReportField(CDbRecordSet* rs, const char* name, CTxt& out, int raw) {
    if (!dbMgr) {
        // Without a manager no field can be read, and the message goes to out.
        out.Format("Field '%s': no database connection", name ? name : "");
        return -1;
    }
    CReportOwner* owner = dbMgr->GetOwner();
    // A '$' name is looked up among the manager's values both with and without its '$'. Only when
    // both lookups fail and an owner exists is the owner asked, with recordIndex and the record
    // set. Any other name, or a value that was found, is read by RSGetReportFld.
    if (owner && name && name[0] == '$' && dbMgr->FindValue(name, out, 0) < 0 &&
        dbMgr->FindValue(name + 1, out, 0) < 0) {
        // The owner sees this engine, e.g. the row of a custom group.
        out.Empty();
        if (owner->GetReportValue(this, name, recordIndex, rs, out, raw) < 0) return -1;
        // An owner's value that holds a CR and is not requested raw is turned into page form
        // before its length is returned.
        if (!raw && out.FindChar('\r') >= 0) {
            std::string s;
            AppendPageFieldValue(s, out, 0);
            out = s.c_str();
        }
        return out.GetLength();
    }
    return RSGetReportFld(dbMgr, rs, name, out, raw);
}

int CReportEngine::ExpandTemplate(const char* tpl, CDbRecordSet* rs, int plain, CTxt& out,
                                  CTxt& err) {
    std::string s;
    const int rc = Expand(tpl, rs, plain, 0, s, err);
    // On failure out is emptied and err holds the message.
    out = rc < 0 ? "" : s.c_str();
    return rc;
}

int CReportEngine::Expand(const char* tpl, CDbRecordSet* rs, int plain, int sqlValues,
                          std::string& s, CTxt& err) {
    // A null template is treated as an empty one.
    if (!tpl) tpl = "";
    CLineOut o(s, plain, sqlValues);
    // The outermost expansion keeps its value buffer from row to row; one started from inside
    // it (an owner expanding while it answers a field) takes its own.
    CTxt local;
    CTxt& value = m_expandDepth == 0 ? m_fieldValue : local;
    // The guard lowers the depth again on every return, failures included, so the next outermost
    // call uses m_fieldValue again.
    struct CDepth {
        int& depth;
        explicit CDepth(int& d) : depth(d) { ++depth; }
        ~CDepth() { --depth; }
    } depth(m_expandDepth);
    for (size_t i = 0; tpl[i];) {
        const char c = tpl[i];
        const int col = static_cast<int>(i) + 1;
        // A backslash makes the next character literal, '@' included. A backslash at the very end
        // is dropped.
        if (c == '\\') {
            if (tpl[i + 1]) o.Literal(tpl[i + 1]);
            i += tpl[i + 1] ? 2 : 1;
            continue;
        }
        if (c != '@') {
            o.Literal(c);
            ++i;
            continue;
        }
        const char next = tpl[i + 1];
        // "@/...@" is a layout command and "@@...@" a field command, and a command with no closing
        // '@' runs to the end of the template. col, the 1-based position of the '@', goes into
        // error messages.
        if (next == '/' || next == '@') {
            const char* start = tpl + i + 2;
            const char* end = strchr(start, '@');
            const std::string cmd(start, end ? static_cast<size_t>(end - start) : strlen(start));
            i = end ? static_cast<size_t>(end - tpl) + 1 : strlen(tpl);
            std::string piece;
            if (next == '/') {
                AppendPageLayoutCommand(piece, cmd.c_str(), plain);
                o.Markup(piece);
                continue;
            }
            // s.size() is the length of the line so far, mark-up included, which is what GoTo
            // measures from.
            const int rc = FieldCommand(cmd, col, tpl, rs, plain, s.size(), piece, err);
            if (rc < 0) return rc;
            // In SQL mode the command's output is treated as one value, so it is quoted like a
            // field.
            if (sqlValues)
                o.Value(piece.c_str());
            else
                o.Markup(piece);
            continue;
        }
        // An '@' not followed by a name character, as in "a @ b", stays a literal '@'.
        if (!IsNameChar(next)) {
            o.Literal(c);
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (IsNameChar(tpl[j])) ++j;
        const std::string fieldName(tpl + i + 1, j - i - 1);
        // Fields are read raw. CLineOut then quotes the value in SQL mode, or converts it for the
        // page otherwise.
        if (GetReportField(rs, fieldName.c_str(), value, 1) < 0) {
            err.Format("Error in Field %s Col %d(%s): %s", fieldName.c_str(), col, tpl,
                       static_cast<const char*>(value));
            return -3;
        }
        o.Value(value);
        i = j;
    }
    if (!plain) s += kPageBreakTag;
    return 0;
}

int CReportEngine::FieldCommand(const std::string& cmd, int col, const char* tpl, CDbRecordSet* rs,
                                int plain, size_t lineLength, std::string& out, CTxt& err) {
    std::string part[3];
    SplitCommand(cmd, part);
    // Example: "@@Rep,5,-@" writes "-----". A missing fill gives blanks, and the count is kept
    // between 0 and kMaxRun.
    if (CompareNoCase(part[0].c_str(), "Rep", 1) == 0) {
        const char fill = part[2].empty() ? ' ' : part[2][0];
        const int n = atoi(part[1].c_str());
        out.append(static_cast<size_t>(n > kMaxRun ? kMaxRun : (n > 0 ? n : 0)), fill);
        return 0;
    }
    if (CompareNoCase(part[0].c_str(), "GoTo", 1) == 0) {
        // Blanks up to the column; the mark-up of the line so far counts.
        int to = atoi(part[1].c_str());
        if (to > kMaxRun) to = kMaxRun;
        if (to > static_cast<int>(lineLength))
            out.append(static_cast<size_t>(to) - lineLength, ' ');
        return 0;
    }
    if (CompareNoCase(part[0].c_str(), "Func", 1) == 0) {
        AppendPageFuncTag(out, part[1].c_str());
        return 0;
    }
    if (part[0].empty()) {
        err.Format("Error in Col %d(%s): Missing field in '%s'", col, tpl, cmd.c_str());
        return -5;
    }
    CTxt raw;
    if (GetReportField(rs, part[0].c_str(), raw, 1) < 0) {
        err.Format("Error in Col %d(%s): %s", col, tpl, static_cast<const char*>(raw));
        return -5;
    }
    // A value that is not a number counts as 0 for conditions and numeric formats.
    const double number = atof(raw);

    const int truth = Condition(part[1], number);
    // Example: "@@Qty,gt0,"Qty: "+Qty+" pcs"@" with Qty 5 writes "Qty: ", the value of Qty and "
    // pcs"; with Qty 0 it writes nothing.
    if (truth != 2) {
        if (!truth) return 0;
        // Items joined by '+': quoted text as it stands, other items field names.
        const std::string& items = part[2];
        CTxt value;
        for (size_t p = 0; p < items.size();) {
            while (p < items.size() && items[p] == ' ') ++p;
            // Quoted text is written without conversion and may hold '+', and an unclosed quote
            // runs to the end. Field items are trimmed of trailing blanks, and their values are
            // converted for the page.
            if (p < items.size() && items[p] == '"') {
                const size_t close = items.find('"', p + 1);
                const size_t end = close == std::string::npos ? items.size() : close;
                out.append(items, p + 1, end - p - 1);
                p = close == std::string::npos ? items.size() : close + 1;
            } else {
                size_t end = items.find('+', p);
                if (end == std::string::npos) end = items.size();
                std::string field = items.substr(p, end - p);
                while (!field.empty() && field.back() == ' ') field.pop_back();
                if (!field.empty()) {
                    if (GetReportField(rs, field.c_str(), value, 1) < 0) {
                        err.Format("Error in Col %d(%s): %s", col, tpl,
                                   static_cast<const char*>(value));
                        return -4;
                    }
                    AppendPageFieldValue(out, value, plain);
                }
                p = end;
            }
            while (p < items.size() && items[p] != '+') ++p;
            if (p < items.size()) ++p;
        }
        return 0;
    }

    const char* format = part[1].c_str();
    // Example: "Txt10" passes 10 as both sizes, "Txt-10" passes 10 with the last argument true,
    // and "Txt!10" trims blanks first. The width is kept within kMaxRun either way.
    if (CompareNoCase("Txt", format, 2) == 0) {
        const char* w = format + 3;
        CTxt text(raw);
        if (*w == '!') {
            ++w;
            TrimBlanks(text.GetData());
            text = static_cast<const char*>(text.GetData());
        }
        int width = atoi(w);
        if (width > kMaxRun) width = kMaxRun;
        if (width < -kMaxRun) width = -kMaxRun;
        const int abs = width < 0 ? -width : width;
        AppendPadded(out, text, abs, abs, width < 0);
        return 0;
    }
    const bool isNum = CompareNoCase("Num", format, 2) == 0;
    const bool isAbs = CompareNoCase("Abs", format, 2) == 0;
    if ((isNum || isAbs) && IsNumberForm(format + 3)) {
        const char* form = format + 3;
        // The date check needs a record set with a table, so for the text record set the value is
        // always formatted as a number.
        CDbTable* table = rs ? rs->GetTable() : nullptr;
        const CDbField* field = table ? table->FindField(part[0].c_str()) : nullptr;
        // A date field is read again as a date-time and printed in the style the number after Num
        // or Abs gives, e.g. "Num3" gives style 3. If the value cannot be read, nothing is
        // written.
        if (field && field->IsDate()) {
            CTxt stamp;
            CHLXDateTime dt;
            if (GetRecordFieldValue(*rs, part[0].c_str(), stamp, DB_DATE_TIME_FORMAT) >= 0 &&
                dt.SetDT(stamp) >= 0) {
                CTxt text;
                dt.GetTxt(text, atoi(form));
                out += static_cast<const char*>(text);
            }
            return 0;
        }
        // Abs formats the absolute value, e.g. -2.5 with "Abs8.2" is formatted as 2.5.
        AppendNumberForm(out, form, isAbs ? std::fabs(number) : number);
        return 0;
    }
    // A Num or Abs whose form fails IsNumberForm also ends here.
    err.Format("Error in Col %d(%s): Unknown format command in '%s'", col, tpl, cmd.c_str());
    return -5;
}
