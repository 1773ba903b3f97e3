// CDbRecordSet: field names and values as text, change marks, the resolved table.

#include <strings.h>

#include "Core/DateTime/HLXDateTime.h"
#include "Database/DbCursor.h"
#include "Database/DbError.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbUtil.h"

int CDbRecordSet::GetFieldCount() const {
    // -1 without a platform part, which keeps it apart from a result with zero columns.
    return m_pPart ? m_pPart->FieldCount() : -1;
}

int CDbRecordSet::GetFieldName(int index, CTxt& out) const {
    if (!m_pPart || index < 0 || index >= m_pPart->FieldCount()) return -1;
    out = m_pPart->Column(index).name.c_str();
    // The result is the name's length, so a column with an empty name gives 0, not a failure.
    return out.GetLength();
}

int CDbRecordSet::FindFieldIndex(const char* name) const {
    if (!m_pPart || !name) return -1;
    // The comparison ignores case, and with duplicate names the first column wins.
    for (int i = 0; i < m_pPart->FieldCount(); ++i)
        if (strcasecmp(m_pPart->Column(i).name.c_str(), name) == 0) return i;
    return -1;
}

int CDbRecordSet::OpFailure(const char* op, const CSqlError& e, CTxt& err, bool move) {
    m_refusedData = e.RefusesData();
    // File database errors return -3 with no trace or message box. ODBC errors are traced, shown
    // when OptErrBox is set, and return -1.
    if (m_pPart && !m_pPart->IsAdo()) {
        CTxt msg;
        CDbUtil::ReportDaoError(CDbDaoError::FromSql(e), 0x2, msg);
        DbFormat(err, "%s Error %s", op, DbStr(msg));
        return -3;
    }
    CDbAdoError a = CDbAdoError::FromSql(e);
    CTxt sys;
    a.SysMessage(sys);
    // With move set, the text starts with a "WithoutData?" tag. For example, op "MoveNext" gives
    // "MoveNextWithoutData?: MoveNext Error (...)".
    if (move)
        DbFormat(err, "%sWithoutData?: %s Error (%08lX)\r\n%s\r\nMessage=%s Source=%s", op, op,
                 a.code, DbStr(a.description), DbStr(sys), DbStr(a.source));
    else
        DbFormat(err, "%s Error (%08lX)\r\n%s\r\nMessage=%s Source=%s", op, a.code,
                 DbStr(a.description), DbStr(sys), DbStr(a.source));
    DbTrace("DbMgrErr", kDbErrLevel, "%s", DbStr(err));
    if (m_pMgr && (m_pMgr->GetOptions() & CDbMgr::OptErrBox)) DbErrorBox(err);
    return -1;
}

int CDbRecordSet::GetFieldValueByIdx(int index, CTxt& out, const char* dateFormat) {
    if (!m_pPart) {
        out = "GetFieldValueByIdx Error";
        return -1;
    }
    CDbVariant v;
    CSqlError e;
    if (m_pPart->GetValue(index, v, e) < 0) {
        CTxt msg;
        // The failure text goes into out, and the result is always -1, even when OpFailure
        // returned -3.
        OpFailure("GetFieldValueByIdx", e, msg, false);
        out = msg;
        return -1;
    }
    // On success the result is whatever VariantToText returns for the value.
    return CDbUtil::VariantToText(v, dateFormat, out);
}

int CDbRecordSet::GetFieldValueByName(const char* name, CTxt& out, const char* dateFormat) {
    // Without a counted row the recordset may still stand on one (counting is optional).
    if (m_nRecords < 1 && !(m_pPart && m_pPart->HasCurrent())) {
        out.Format("GetFieldValueByName: Missing data in recordset - Cannot find field %s",
                   name ? name : "");
        return -1;
    }
    int index = FindFieldIndex(name);
    if (index < 0) {
        out.Format("Cannot find field %s", name ? name : "");
        return -1;
    }
    return GetFieldValueByIdx(index, out, dateFormat);
}

int CDbRecordSet::GetFieldDate(const char* name, CHLXDateTime& dt, CTxt& text) {
    dt.Reset();
    // The full time-stamp format is used so that SetDT can parse the text back into dt.
    int rc = GetFieldValueByName(name, text, DB_DATE_TIME_FORMAT);
    if (rc < 0) return rc;
    // An empty or NULL field gives 0 with dt reset, so "no date" is not an error.
    if (text.IsEmpty()) return 0;
    // A text that is no date at all leaves the value empty without an error code.
    if (dt.SetDT(text) != 0 || dt.IsEmpty() || !dt.IsValid()) {
        dt.Reset();
        CTxt value = text;
        text.Format("Field '%s' has invalid Date in '%s'", name, DbStr(value));
    }
    return 0;
}

int CDbRecordSet::GetRecordText(CTxt& out, char sep) {
    CTxt value;
    char sepText[2] = {sep, '\0'};
    for (int i = 0; i < GetFieldCount(); ++i) {
        // An unreadable field still adds its separator, which keeps the columns aligned: three
        // fields with ';' always give three ';'.
        if (GetFieldValueByIdx(i, value, DB_DATE_TIME_FORMAT) < 0) value = "";
        value.ConvCRLF(0);
        out += value;
        out += sepText;
    }
    // out is appended to and never cleared, so the returned length includes any text it already
    // held.
    return out.GetLength();
}

int CDbRecordSet::FieldIndexChecked(int index, CTxt& err) const {
    int count = GetFieldCount();
    if (index < 0 || index >= count) {
        // Worked example: with 5 fields, index 5 fails with "(Max 4)". Without a platform part the
        // count is -1, so every index fails.
        err.Format("SetFieldValue: Field Index %d out of Range (Max %d)", index, count - 1);
        return -1;
    }
    return index;
}

int CDbRecordSet::SetFieldValue(int index, const char* value, CTxt& err) {
    if (FieldIndexChecked(index, err) < 0) return -1;
    if (!value) value = "";
    const char* field = m_pPart->Column(index).name.c_str();
    if (m_pMgr && (m_pMgr->GetOptions() & CDbMgr::OptShowSetField)) {
        CDbTable* t = GetTable();
        DbTrace("DbMgrDiag", kDbLogLevel, "SetFieldValue: Table=%s, Field=%s, Val=%s",
                t ? DbStr(t->Name) : "", field, value);
    }
    CTxt before, after;
    CDbVariant v;
    CSqlError e;
    // The value's text before and after the write is compared, so a field is marked only when its
    // value really changed.
    if (m_pPart->GetValue(index, v, e) == 0) CDbUtil::VariantToText(v, DB_DATE_TIME_FORMAT, before);
    CSqlValue stored;
    // The text is first converted to the column's type; a failure in either the conversion or the
    // write ends with -1.
    if (m_pPart->TextToValue(index, value, stored, e) < 0 ||
        m_pPart->SetValue(index, stored, e) < 0) {
        m_refusedData = e.RefusesData();
        if (m_pPart->IsAdo()) {
            CDbAdoError a = CDbAdoError::FromSql(e);
            CTxt sys;
            a.SysMessage(sys);
            DbFormat(err,
                     "SetFieldValue: Field=%s, Val=%s, Error (%08lX)\r\n%s\r\nMessage=%s Source=%s",
                     field, value, a.code, DbStr(a.description), DbStr(sys), DbStr(a.source));
            DbTrace("DbMgrErr", kDbErrLevel, "%s", DbStr(err));
        } else {
            CTxt msg;
            CDbUtil::ReportDaoError(CDbDaoError::FromSql(e), 0x2, msg);
            DbFormat(err, "SetFieldValue: Field=%s, Val=%s, Error %s", field, value, DbStr(msg));
        }
        return -1;
    }
    if (m_pPart->GetValue(index, v, e) == 0) CDbUtil::VariantToText(v, DB_DATE_TIME_FORMAT, after);
    // The comparison ignores case, so changing "abc" to "ABC" leaves the field unmarked. Marks
    // exist only for as many fields as ResetMarks sized.
    if (strcasecmp(before, after) != 0 && index < static_cast<int>(m_Changed.size()))
        m_Changed[index] = 1;
    return 0;
}

int CDbRecordSet::SetFieldValue(const char* name, const char* value, CTxt& err) {
    int index = FindFieldIndex(name);
    if (index < 0) {
        err.Format("Cannot find field '%s'", name ? name : "");
        return -1;
    }
    return SetFieldValue(index, value, err);
}

int CDbRecordSet::SetFieldNull(int index, CTxt& err) {
    if (FieldIndexChecked(index, err) < 0) return -1;
    const char* field = m_pPart->Column(index).name.c_str();
    CSqlError e;
    if (m_pPart->SetValue(index, CSqlValue::Null(), e) < 0) {
        if (m_pPart->IsAdo()) {
            CDbAdoError a = CDbAdoError::FromSql(e);
            CTxt sys;
            a.SysMessage(sys);
            DbFormat(err, "SetFieldValue: Field=%s Error (%08lX)\r\n%s\r\nMessage=%s Source=%s",
                     field, a.code, DbStr(a.description), DbStr(sys), DbStr(a.source));
            DbTrace("DbMgrErr", kDbErrLevel, "%s", DbStr(err));
        } else {
            CTxt msg;
            CDbUtil::ReportDaoError(CDbDaoError::FromSql(e), 0x2, msg);
            DbFormat(err, "SetFieldValue: Field=%s Error %s", field, DbStr(msg));
        }
        return -1;
    }
    // Setting NULL marks the field every time, even when it was already NULL.
    if (index < static_cast<int>(m_Changed.size())) m_Changed[index] = 1;
    return 0;
}

int CDbRecordSet::SetFieldNull(const char* name, CTxt& err) {
    int index = FindFieldIndex(name);
    if (index < 0) {
        err.Format("Cannot find field '%s'", name ? name : "");
        return -1;
    }
    return SetFieldNull(index, err);
}

int CDbRecordSet::IsFieldChanged(int index) const {
    // Out-of-range indexes, including any before ResetMarks has run, read as unchanged.
    if (index < 0 || index >= static_cast<int>(m_Changed.size())) return 0;
    return m_Changed[index];
}

int CDbRecordSet::SetFieldChanged(int index, int flag) {
    if (index < 0 || index >= static_cast<int>(m_Changed.size())) return 0;
    m_Changed[index] = flag ? 1 : 0;
    return m_Changed[index];
}

void CDbRecordSet::ResolveTable() {
    if (!m_pMgr) return;
    CTxt first;
    // Without columns, or when the manager knows no table for the first name, m_pTable stays as it
    // was.
    if (GetFieldName(0, first) < 0) return;
    CDbTable* t = m_pMgr->FindTableByFieldName(first);
    // A switch to another table clears every change mark, so marks set earlier under the old table
    // are lost.
    if (t && t != m_pTable) {
        m_pTable = t;
        ResetMarks();
    }
}

CDbTable* CDbRecordSet::GetTable() {
    // The lookup runs only while no table is known, whereas FindTableField resolves again on every
    // call.
    if (!m_pTable) ResolveTable();
    return m_pTable;
}

CDbField* CDbRecordSet::FindTableField(const char* name) {
    ResolveTable();
    return m_pTable ? m_pTable->FindField(name) : nullptr;
}

const char* CDbRecordSet::TableName() const {
    return m_pTable ? static_cast<const char*>(m_pTable->Name) : "";
}
