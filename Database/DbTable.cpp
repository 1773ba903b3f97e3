/*
 * Keeps a table's columns as heap CDbField objects in Fields, which the destructor deletes.
 * Columns are looked up by 0-based position or by case-insensitive name. Key columns are found
 * either by their key flag (GetPrimKeyField) or through the 1-based PrimKeys list that AddPrimKey
 * fills.
 */
#include "Database/DbTable.h"

#include <strings.h>

CDbTable::~CDbTable() {
    for (int i = 0; i < Fields.GetSize(); ++i) delete static_cast<CDbField*>(Fields[i]);
}

CDbField* CDbTable::GetField(int index) const {
    if (index < 0 || index >= Fields.GetSize()) return nullptr;
    return static_cast<CDbField*>(Fields[index]);
}

int CDbTable::FindFieldIndex(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < Fields.GetSize(); ++i)
        if (strcasecmp(static_cast<CDbField*>(Fields[i])->Name, name) == 0) return i;
    return -1;
}

CDbField* CDbTable::FindField(const char* name) const {
    return GetField(FindFieldIndex(name));
}

CDbField* CDbTable::GetPrimKeyField(int n) const {
    for (int i = 0; i < Fields.GetSize(); ++i) {
        CDbField* f = static_cast<CDbField*>(Fields[i]);
        // n is counted down only on flagged columns, and the post-decrement makes n = 0 match the
        // first one, so n = 1 returns the second flagged column.
        if (f->IsPrimKey() && n-- == 0) return f;
    }
    return nullptr;
}

CDbField* CDbTable::AddField(const char* name) {
    CDbField* f = new CDbField;
    f->Name = name;
    f->Table = this;
    if (Fields.Add(f) < 0) {
        delete f;
        return nullptr;
    }
    NumFields = Fields.GetSize();
    return f;
}

int CDbTable::AddPrimKey(int index1) {
    if (NumPrim >= kMaxPrimKeys) return -1;
    PrimKeys[NumPrim++] = index1;
    return 0;
}
