/*
 * Resolves report references to text. RSGetReportFld looks up a $-variable, or a field of the
 * given recordset, or a field of the manager's text record set, and tries a linked table when a
 * field is not found directly. ExpandFieldRefs builds a statement from a template by replacing
 * $name and %name% with these values. It writes through CSqlOut, which tracks whether the output
 * stands inside a quoted literal and quotes each value to match.
 */
#include <cctype>
#include <cstring>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Log.h"
#include "Database/DbCond.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTextRecordSet.h"
#include "Database/ReportOwner.h"

namespace {

int VariableValue(CDbMgr* mgr, CDbRecordSet* rs, const char* name, CTxt& out, int raw) {
    // The name is first looked up as given, then without its leading '$', in the manager's
    // name|value pairs.
    if (mgr->FindValue(name, out, 0) >= 0 || mgr->FindValue(name + 1, out, 0) >= 0)
        return out.GetLength();
    // When an owner is set, it answers every name still unresolved, so the $sys_ names below are
    // reached only when there is no owner.
    if (CReportOwner* owner = mgr->GetOwner()) {
        out.Empty();
        // The row is the recordset's position, or the text record set's current row when no
        // recordset is given.
        const int row = rs ? rs->GetPosition() : mgr->GetTextRecordSet().CurRow;
        if (owner->GetReportValue(nullptr, name, row, rs, out, raw) < 0) return -1;
        return out.GetLength();
    }
    CHLXDateTime now;
    if (CompareNoCase(name, "$sys_time", 1) == 0) {
        now.SetNow();
        now.GetTxt(out, DTF_HM_AMPM);
        return out.GetLength();
    }
    if (CompareNoCase(name, "$sys_date", 1) == 0) {
        now.SetNow();
        now.GetTxt(out, DTF_MM_DD_YYYY);
        return out.GetLength();
    }
    if (CompareNoCase(name, "$sys_usr_id", 1) == 0) {
        out = mgr->GetUserName();
        return 0;
    }
    out.Format("Variable '%s' not found", name);
    return -1;
}

template <class Rec>
int FieldValue(CDbMgr* mgr, Rec& rec, const char* name, CTxt& out) {
    // When both lookups fail, out keeps the message of the linked lookup.
    if (GetFieldText(mgr, rec, name, out) >= 0) return out.GetLength();
    if (GetLinkedFieldValue(mgr, rec, name, out) >= 0) return out.GetLength();
    return -1;
}

bool IsNameChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_';
}

// A value that cannot change a statement's structure: no blanks, quotes, operators of
// comparison or logic, parentheses, separators or comments.
bool IsPlainToken(const char* v) {
    // "12.5" and "a/b" pass; "a b" and "x'y" fail, and so does "x--y", even though a single '-' is
    // allowed.
    for (const char* p = v; *p; ++p) {
        if (p[0] == '-' && p[1] == '-') return false;
        if (!isalnum(static_cast<unsigned char>(*p)) && !strchr("_.:/+-", *p)) return false;
    }
    return true;
}

// The output of a template, knowing whether it stands inside a quoted literal.
class CSqlOut {
  public:
    void Put(char c) {
        m_s += c;
        // A literal closes only on the quote character that opened it. A doubled '' inside a
        // single-quoted literal therefore closes and reopens it, and the tracked state stays
        // correct.
        if (m_quote) {
            if (c == m_quote) m_quote = 0;
        } else if (c == '\'' || c == '"') {
            m_quote = c;
        }
    }
    void PutText(const char* s) {
        while (*s) Put(*s++);
    }
    // Double quotes never pass (the statement adaptation turns them into single quotes); single
    // quotes are doubled inside a literal, and a value outside one that could change the
    // statement becomes a literal of its own.
    void PutValue(const char* v) {
        const bool wrap = !m_quote && !IsPlainToken(v);
        // Value characters go straight into m_s and bypass Put, so quotes inside a value never
        // change the tracked literal state. O'Brien inside a literal becomes O''Brien; a b outside
        // a literal becomes 'a b'.
        if (wrap) m_s += '\'';
        for (const char* p = v; *p; ++p) {
            if (*p == '"') continue;
            m_s += *p;
            if (*p == '\'' && (wrap || m_quote)) m_s += '\'';
        }
        if (wrap) m_s += '\'';
    }
    const std::string& Str() const { return m_s; }

  private:
    std::string m_s;
    char m_quote = 0;
};

}  // namespace

int RSGetReportFld(CDbMgr* mgr, CDbRecordSet* rs, const char* name, CTxt& out, int raw) {
    if (!mgr || !name) return -1;
    int r;
    // A name starting with '$' is a variable. Any other name is a field of rs, or of the manager's
    // text record set when rs is null.
    if (name[0] == '$') {
        r = VariableValue(mgr, rs, name, out, raw);
        if (r < 0) return -1;
    } else if (rs) {
        r = FieldValue(mgr, *rs, name, out);
        if (r < 0) return -1;
    } else {
        CDbTextRecordSet& trs = mgr->GetTextRecordSet();
        if (trs.GetRowCount() == 0) {
            out.Format(
                "Field '%s' not found in Text Recordset - Custom Report Groups cannot access "
                "database fields (Records=%d)",
                name, trs.GetRowCount());
            LOGTRACE("DbMgrErr", 10, "RSGetReportFld: %s", static_cast<const char*>(out));
            return -3;
        }
        r = FieldValue(mgr, trs, name, out);
        if (r < 0) return -1;
    }
    // Unless raw is set, "<br>" is inserted before each carriage return: "a\r\nb" becomes
    // "a<br>\r\nb". A result of 0 stays 0.
    if (!raw && out.FindChar('\r') >= 0) {
        std::string s;
        for (const char* p = out; *p; ++p) {
            if (*p == '\r') s += "<br>";
            s += *p;
        }
        out = s.c_str();
        if (r > 0) r = out.GetLength();
    }
    return r;
}

int ExpandFieldRefs(CDbMgr* mgr, CDbRecordSet* rs, const char* tmpl, CTxt& out) {
    CSqlOut sql;
    CTxt value;
    for (const char* p = tmpl ? tmpl : ""; *p;) {
        if (*p == '\\') {
            // The escaped character goes through Put, so an escaped quote still counts for quote
            // tracking. A backslash at the very end is dropped.
            if (p[1]) sql.Put(p[1]);
            p += p[1] ? 2 : 1;
        } else if (*p == '$' && IsNameChar(p[1])) {
            const char* end = p + 1;
            while (IsNameChar(*end)) ++end;
            // The name keeps its leading '$', so RSGetReportFld always treats it as a variable.
            const std::string name(p, end);
            // The value, or the lookup's message.
            value.Empty();
            RSGetReportFld(mgr, rs, name.c_str(), value, 1);
            sql.PutValue(value);
            p = end;
        } else if (*p == '%' && strchr(p + 1, '%') && p[1] != '%') {
            const char* end = strchr(p + 1, '%');
            std::string name;
            for (const char* q = p + 1; q < end; ++q)
                if (*q != '\'') name += *q;
            value.Empty();
            if (RSGetReportFld(mgr, rs, name.c_str(), value, 1) >= 0) {
                sql.PutValue(value);
            } else {
                // If the lookup fails, the whole %name% reference is copied to the output
                // unchanged.
                for (const char* q = p; q <= end; ++q) sql.Put(*q);
            }
            p = end + 1;
        } else {
            sql.Put(*p++);
        }
    }
    out = sql.Str().c_str();
    return 0;
}
