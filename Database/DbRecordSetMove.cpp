// CDbRecordSet: moving between rows. An ODBC recordset moves its cursor only when it holds at
// least two counted rows.

#include "Database/DbCursor.h"
#include "Database/DbRecordSet.h"

namespace {

// Result of a move attempt on a recordset without platform part.
int NoPart(const char* op, CTxt& err) {
    // -2, the same code the editing operations give without a platform part.
    err.Format("%s Error", op);
    return -2;
}

}  // namespace

int CDbRecordSet::MoveFirst(CTxt& err) {
    if (!m_pPart) return NoPart("MoveFirst", err);
    CSqlError e;
    // An ODBC cursor with fewer than two counted rows is not moved; an uncounted one reports 1
    // row. The position becomes 0 in either case.
    if (!m_pPart->IsAdo() || m_nRecords >= 2)
        if (m_pPart->MoveFirst(e) < 0) return OpFailure("MoveFirst", e, err, true);
    m_nPos = 0;
    return 0;
}

int CDbRecordSet::MoveLast(CTxt& err) {
    if (!m_pPart) return NoPart("MoveLast", err);
    CSqlError e;
    if (m_pPart->IsAdo()) {
        if (m_nRecords >= 2 && m_pPart->MoveLast(e) < 0) return OpFailure("MoveLast", e, err, true);
        // For ODBC the position comes from the count: an uncounted recordset, counted as 1, ends
        // at 0.
        m_nPos = m_nRecords - 1;
    } else {
        if (m_pPart->MoveLast(e) < 0) return OpFailure("MoveLast", e, err, true);
        m_nPos = m_pPart->Pos();
    }
    return 0;
}

int CDbRecordSet::MoveNext(CTxt& err) {
    if (!m_pPart) return NoPart("MoveNext", err);
    CSqlError e;
    if (m_pPart->IsAdo()) {
        // Stays on the last row rather than running past it.
        if (m_nRecords >= 2 && m_nPos < m_nRecords - 1) {
            if (m_pPart->MoveNext(e) < 0) return OpFailure("MoveNext", e, err, true);
            ++m_nPos;
        }
    } else {
        if (m_pPart->MoveNext(e) < 0) return OpFailure("MoveNext", e, err, true);
        // The file database takes its position from the cursor instead of counting steps.
        m_nPos = m_pPart->Pos();
    }
    return 0;
}

int CDbRecordSet::MovePrev(CTxt& err) {
    if (!m_pPart) return NoPart("MovePrev", err);
    CSqlError e;
    if (m_pPart->IsAdo()) {
        if (m_nRecords >= 2) {
            if (m_pPart->MovePrev(e) < 0) return OpFailure("MovePrev", e, err, true);
            --m_nPos;
        }
    } else {
        if (m_pPart->MovePrev(e) < 0) return OpFailure("MovePrev", e, err, true);
        m_nPos = m_pPart->Pos();
    }
    return 0;
}

int CDbRecordSet::MoveTo(int pos, CTxt& err) {
    if (!m_pPart) return NoPart("MoveTo", err);
    CSqlError e;
    if (!m_pPart->IsAdo() || m_nRecords >= 2) {
        if (m_pPart->MoveFirst(e) < 0) return OpFailure("MoveTo", e, err, false);
        // The cursor goes to the first row, then Move(pos) steps from it. For example, pos 3 ends
        // on the fourth row with m_nPos 3, while pos 0 stays on the first row.
        if (pos >= 1 && m_pPart->Move(pos, e) < 0) return OpFailure("MoveTo", e, err, false);
    }
    // m_nPos takes pos even when an ODBC cursor with fewer than two counted rows was not moved.
    m_nPos = pos;
    return 0;
}
