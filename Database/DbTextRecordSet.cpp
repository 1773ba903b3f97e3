#include "Database/DbTextRecordSet.h"

#include <strings.h>

#include <cstring>

#include "Database/DbError.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTable.h"

namespace {

// The text between the column-th TAB of row and the next one.
void Column(const char* row, int column, CTxt& out) {
    out = "";
    if (!row || column < 0) return;
    const char* p = row;
    for (int i = 0; i < column; ++i) {
        p = strchr(p, '\t');
        if (!p) return;
        ++p;
    }
    const char* end = strchr(p, '\t');
    out.SetTxtFixLen(p, end ? static_cast<int>(end - p) : static_cast<int>(strlen(p)));
}

}  // namespace

CDbTextRecordSet::CDbTextRecordSet() {
    Ptrs.SetSizeInit(1000, 1000);
}

void CDbTextRecordSet::Clear() {
    Rows.RemoveAll();
    Texts.RemoveAll();
    Ptrs.RemoveAll();
    CurRow = -1;
}

void CDbTextRecordSet::ClearAll() {
    Clear();
    FieldNames.RemoveAll();
}

int CDbTextRecordSet::AddRow(const char* text) {
    int i = Rows.Add(text ? text : "");
    if (i >= 0) CurRow = i;
    return i;
}

int CDbTextRecordSet::AddFieldName(const char* name) {
    return FieldNames.Add(name ? name : "");
}

const char* CDbTextRecordSet::GetRow(int index) const {
    if (index < 0 || index >= Rows.GetSize()) return nullptr;
    return Rows.GetAtTxt(index);
}

int CDbTextRecordSet::LoadFromRecordSet(CDbRecordSet& rs, CTxt& err) {
    ClearAll();
    CDbTable* table = rs.GetTable();
    TableName = table ? DbStr(table->Name) : "";
    CTxt name;
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        if (rs.GetFieldName(i, name) >= 0) AddFieldName(name);
    }
    int count = rs.GetRecordCount();
    if (count > 0) {
        if (rs.MoveFirst(err) < 0) return -1;
        CTxt row;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && rs.MoveNext(err) < 0) return -1;
            row = "";
            rs.GetRecordText(row, '\t');
            AddRow(row);
        }
    }
    CurRow = 0;
    return Rows.GetSize();
}

int CDbTextRecordSet::SetPos(int index, CTxt& err) {
    if (index < 0 || index >= Rows.GetSize()) {
        err.Format("Position %d out of Range (0 ... %d)", index, Rows.GetSize());
        return -1;
    }
    CurRow = index;
    return index;
}

int CDbTextRecordSet::First() {
    CurRow = 0;
    return CurRow;
}

int CDbTextRecordSet::Last() {
    CurRow = Rows.GetSize() - 1;
    return CurRow;
}

int CDbTextRecordSet::Next() {
    if (CurRow < Rows.GetSize() - 1) ++CurRow;
    return CurRow;
}

int CDbTextRecordSet::Prev() {
    if (CurRow > 0) --CurRow;
    return CurRow;
}

int CDbTextRecordSet::IsLast() const {
    return CurRow >= Rows.GetSize() - 1 ? 1 : 0;
}

const char* CDbTextRecordSet::GetFieldName(int index) const {
    if (index < 0 || index >= FieldNames.GetSize()) return nullptr;
    return FieldNames.GetAtTxt(index);
}

int CDbTextRecordSet::FindFieldIndex(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < FieldNames.GetSize(); ++i) {
        const char* f = FieldNames.GetAtTxt(i);
        if (f && strcasecmp(f, name) == 0) return i;
    }
    return -1;
}

int CDbTextRecordSet::GetFieldValue(int column, CTxt& out) const {
    if (CurRow < 0 || CurRow >= Rows.GetSize()) {
        out.Format("Record %d not found", CurRow);
        return -1;
    }
    Column(Rows.GetAtTxt(CurRow), column, out);
    return out.GetLength();
}

int CDbTextRecordSet::GetFieldValueByName(const char* name, CTxt& out) const {
    int index = FindFieldIndex(name);
    if (index < 0) {
        out.Format("Cannot find field %s", name ? name : "");
        return -1;
    }
    return GetFieldValue(index, out);
}

int CDbTextRecordSet::FindRow(const char* field, const char* value) const {
    int index = FindFieldIndex(field);
    if (index < 0) return -1;
    CTxt cell;
    for (int i = 0; i < Rows.GetSize(); ++i) {
        Column(Rows.GetAtTxt(i), index, cell);
        if (strcasecmp(cell, value ? value : "") == 0) return i;
    }
    return -2;
}

int CDbTextRecordSet::CopyFieldNames(const CDbTextRecordSet& other) {
    FieldNames.RemoveAll();
    for (int i = 0; i < other.FieldNames.GetSize(); ++i) AddFieldName(other.FieldNames.GetAtTxt(i));
    return FieldNames.GetSize();
}
