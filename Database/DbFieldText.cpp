/*
 * Reads one field of a recordset or a text record set as text, then applies the display mask of
 * the column with that name. The table holding that column is found by searching the manager's
 * tables by column name. Each function returns the text length or a negative code, and out holds a
 * message wherever one is written.
 */
#include <string>

#include "Database/DbCond.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTable.h"
#include "Database/DbTextRecordSet.h"

namespace {

void ApplyMaskOf(const CDbTable* table, const char* name, CTxt& value) {
    // If there is no table, no column of that name or no mask, the value stays as it was read.
    const CDbField* f = table ? table->FindField(name) : nullptr;
    if (f && f->Mask.IsFilled()) ApplyDisplayMask(value, f->GetMask());
}

}  // namespace

int GetRecordFieldValue(CDbRecordSet& rs, const char* name, CTxt& out, const char* dateFormat) {
    if (!name) name = "";
    if (!rs.IsOpen()) {
        out.Format("No data for Field '%s'", name);
        return -3;
    }
    const int index = rs.FindFieldIndex(name);
    if (index < 0) {
        out.Format("Field '%s' not found", name);
        return -1;
    }
    if (rs.GetFieldValueByIdx(index, out, dateFormat) < 0) return -2;
    return out.GetLength();
}

int GetFieldText(CDbMgr* mgr, CDbRecordSet& rec, const char* name, CTxt& out) {
    const int r = GetRecordFieldValue(rec, name, out, "");
    if (r < 0) return r;
    if (mgr) ApplyMaskOf(mgr->FindTableOfRecordSet(rec), name, out);
    return out.GetLength();
}

CDbTable* FindTableOfTextRecordSet(const CDbMgr* mgr, const CDbTextRecordSet& rec) {
    if (!mgr) return nullptr;
    for (int i = 0; i < rec.GetFieldCount(); ++i)
        if (CDbTable* t = mgr->FindTableByFieldName(rec.GetFieldName(i))) return t;
    return nullptr;
}

int GetFieldText(CDbMgr* mgr, CDbTextRecordSet& rec, const char* name, CTxt& out) {
    if (!name) name = "";
    const int index = rec.FindFieldIndex(name);
    if (index < 0) {
        out.Format("Field '%s' not found", name);
        return -1;
    }
    const int r = rec.GetFieldValue(index, out);
    if (r < 0) return r;
    ApplyMaskOf(FindTableOfTextRecordSet(mgr, rec), name, out);
    return out.GetLength();
}

void ApplyDisplayMask(CTxt& value, const char* mask) {
    if (!mask) return;
    const char* v = value;
    std::string s;
    // Each unescaped mask character takes the next value character, and a backslash writes the
    // following mask character as a literal. Value "12345" with mask "###\-##" gives "123-45".
    // Value characters beyond the mask are dropped, and once the value runs out only the literals
    // are still written.
    for (const char* m = mask; *m; ++m) {
        if (*m == '\\') {
            if (!m[1]) break;
            s += *++m;
        } else if (*v) {
            s += *v++;
        }
    }
    value = s.c_str();
}
