/*
 * Manages a table that owns its sets through the pointer array it derives from, and keeps field
 * definitions as tab-joined text. It also keeps the X ranges as float-range values in a private
 * set. Sets are found by case-insensitive name. Fields are added as "name\ttype\twidth\tdecimals"
 * and parsed back from the end of that text. Release deletes every set, clears the field texts and
 * frees the range set, and it also runs on destruction.
 */
#include "Core/Text/DataValueTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Runtime/Log.h"

CDataValueTable::CDataValueTable() = default;

CDataValueTable::~CDataValueTable() {
    Release();
}

CDataValueSet* CDataValueTable::AddSet(const char* name) {
    if (name) {
        // A named request returns an existing set of that name, in any case, instead of adding a
        // duplicate.
        if (CDataValueSet* found = FindSet(name)) return found;
    }
    char generated[32];
    if (!name) {
        // Example: with 3 sets, a null name gives "0000004". This name is not checked against
        // existing names.
        std::snprintf(generated, sizeof generated, "%07d", GetNumSet() + 1);
        name = generated;
    }
    auto* set = new CDataValueSet(name);
    // The table owns the new set only once Add succeeds. Otherwise it is deleted here so it does
    // not leak.
    if (Add(set) < 0) {
        delete set;
        return nullptr;
    }
    return set;
}

CDataValueSet* CDataValueTable::FindSet(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < GetSize(); ++i) {
        CDataValueSet* set = GetSet(i);
        if (set && CompareNoCase(set->GetNameTxt(), name, 1) == 0) return set;
    }
    return nullptr;
}

CDataValueSet* CDataValueTable::GetSet(int i) const {
    return (i >= 0 && i < GetSize()) ? static_cast<CDataValueSet*>(GetAt(i)) : nullptr;
}

int CDataValueTable::AddFld(const char* name, DataValType type, int width, int decimals) {
    if (!name) return -1;
    const int existing = FindFld(name);
    if (existing >= 0) {
        // A duplicate field name is logged with the index of the field already holding it, and
        // nothing is added.
        LOGTRACE("DataTable", 0, "Duplicate Table Field %s (Fld#%d)", name, existing);
        return -1;
    }
    CTxt def;
    def.Format("%s\t%d\t%d\t%d", name, static_cast<int>(type), width, decimals);
    return m_fld.Add(def);
}

const char* CDataValueTable::GetFld(int i) const {
    return m_fld.GetAtTxt(i);
}

int CDataValueTable::GetFldDef(int i, SDataFld& out) const {
    out = SDataFld();
    const char* def = GetFld(i);
    if (!def) return -1;
    // The three numbers are the last tab fields, so a name may hold a tab itself.
    const char* tabs[3] = {};
    const char* end = def + std::strlen(def);
    const char* p = end;
    for (int k = 2; k >= 0; --k) {
        while (p > def && p[-1] != '\t') --p;
        // Fewer than three tabs makes the text unparsable, so the call fails.
        if (p == def) return -1;
        // Example "X\t3\t6\t2": walking back from the end finds tabs at offsets 5, 3 and 1, so the
        // name is "X" (length 1), the type is 3, the width 6 and the decimals 2.
        tabs[k] = p - 1;
        --p;
    }
    out.Name.SetTxtFixLen(def, static_cast<int>(tabs[0] - def));
    out.Type = std::atoi(tabs[0] + 1);
    out.Width = std::atoi(tabs[1] + 1);
    out.Decimals = std::atoi(tabs[2] + 1);
    return 0;
}

int CDataValueTable::FindFld(const char* name) const {
    if (!name) return -1;
    SDataFld fld;
    for (int i = 0; i < GetNumFld(); ++i)
        if (GetFldDef(i, fld) == 0 && CompareNoCase(fld.Name, name, 1) == 0) return i;
    return -1;
}

int CDataValueTable::AddXRange(float min, float max) {
    const int i = m_xRange.AddEmpty();
    // The new empty value is then turned into a float range, which GetXRange recognises by
    // DV_RNGFLT.
    if (i >= 0) m_xRange.GetVal(i)->SetRange(min, max);
    return i;
}

int CDataValueTable::GetXRange(int i, float* min, float* max) const {
    const CDataValue* v = m_xRange.GetVal(i);
    // A slot that exists but does not hold a float range fails the same way as an index out of
    // range.
    const bool ok = v && (v->GetFlags() & DV_RNGFLT);
    if (min) *min = ok ? v->GetFloatValMin() : DV_EMPTY_FLOAT;
    if (max) *max = ok ? v->GetFloatValMax() : DV_EMPTY_FLOAT;
    return ok ? 0 : -1;
}

void CDataValueTable::ReleaseSet() {
    // The sets are owned by the table, so each is deleted before its pointer is dropped.
    for (int i = 0; i < GetSize(); ++i) delete static_cast<CDataValueSet*>(GetAt(i));
    RemoveAll();
}

void CDataValueTable::Release() {
    ReleaseSet();
    ReleaseFld();
    m_xRange.ReleaseData(1);
}
