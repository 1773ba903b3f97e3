// CDbRecordSet: adding, editing, updating and deleting rows, and the analysis of a failed
// update.

#include <strings.h>

#include <cstring>
#include <string>

#include "Database/DbCursor.h"
#include "Database/DbError.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbUtil.h"

namespace {

bool ContainsNoCase(const char* text, const char* sub) {
    return text && strcasestr(text, sub) != nullptr;
}

// The text between start and the next stop after it ("" when absent).
std::string Between(const char* text, const char* start, char stop) {
    // Worked example: the text "..., column 'Id'" with start ", column '" and stop '\'' gives
    // "Id". A start with no stop after it also gives "", so a message that is cut off names no
    // column.
    const char* p = text ? strstr(text, start) : nullptr;
    if (!p) return std::string();
    p += strlen(start);
    const char* end = strchr(p, stop);
    return end ? std::string(p, end) : std::string();
}

// Any one test is enough: SQLSTATE 23505, or one of the message wordings used by different engines
// for a duplicate key.
bool IsUniqueViolation(const CSqlError& e, const char* text) {
    return ContainsNoCase(text, "Violation of primary key") || e.sqlState == "23505" ||
           ContainsNoCase(text, "UNIQUE constraint failed") ||
           ContainsNoCase(text, "duplicate key value");
}

// Either SQLSTATE 23503 or the message text marks a broken reference.
bool IsForeignKeyViolation(const CSqlError& e, const char* text) {
    return ContainsNoCase(text, "FOREIGN KEY constraint") || e.sqlState == "23503";
}

}  // namespace

int CDbRecordSet::AddNew(CTxt& err) {
    if (!m_pPart) {
        err = "AddNew Error";
        return -2;
    }
    // The table is resolved from the first column's name before adding, so m_pTable and the change
    // marks match this recordset's columns.
    ResolveTable();
    CSqlError e;
    if (m_pPart->AddNew(e) < 0) return OpFailure("AddNew", e, err, false);
    // EditAdd makes Update report 'A' to the owner, and makes a foreign-key failure read "TRYING
    // TO ADD".
    m_nEditMode = EditAdd;
    return 0;
}

int CDbRecordSet::Edit(CTxt& err) {
    if (!m_pPart) {
        err = "Edit Error";
        return -2;
    }
    CSqlError e;
    if (m_pPart->Edit(e) < 0) return OpFailure("Edit", e, err, false);
    m_nEditMode = EditExisting;
    return 0;
}

int CDbRecordSet::Update(int notify, CTxt& err) {
    if (!m_pPart) {
        err = "Update Table  Error";
        return -2;
    }
    ResolveTable();
    CSqlError e;
    if (m_pPart->Update(e) < 0) return UpdateFailure(e, err);
    // The owner hears of the change only when notify is 1, the manager's GetBrennSw1 gives 1 and
    // an owner exists. It is told after the update has succeeded.
    if (notify == 1 && m_pMgr && m_pMgr->GetBrennSw1() == 1 && m_pMgr->GetOwner())
        m_pMgr->GetOwner()->OnRecordChange(m_pMgr, m_nEditMode == EditAdd ? 'A' : 'U', this);
    m_nEditMode = EditDone;
    return 0;
}

int CDbRecordSet::Delete(CTxt& err) {
    if (!m_pPart) {
        err = "Delete Error";
        return -2;
    }
    ResolveTable();
    // Unlike Update, the owner is told before the row is removed, while its values can still be
    // read through this recordset. The call happens even if the delete then fails, and it does not
    // depend on notify or GetBrennSw1.
    if (m_pMgr && m_pMgr->GetOwner()) m_pMgr->GetOwner()->OnRecordChange(m_pMgr, 'D', this);
    CSqlError e;
    if (m_pPart->Delete(e) < 0) return OpFailure("Delete", e, err, false);
    m_nEditMode = EditDone;
    return 0;
}

// The relation a failed update broke: named by the message (", column '...'" names the
// referenced column, "Key (...)=" the referencing one) or, when the message names none, the
// first relation of the table whose value is missing in the referenced table.
static CDbLink* BrokenLink(CDbRecordSet& rs, CDbMgr* mgr, CDbTable* table, const char* text,
                           const std::shared_ptr<CSqlConnection>& conn, std::string& column) {
    column = Between(text, ", column '", '\'');
    std::string keyColumn = Between(text, "Key (", ')');
    CTxt value;
    CDbLink* fallback = nullptr;
    // Only relations that start at this recordset's table are considered.
    for (int i = 0; i < mgr->GetLinkCount(); ++i) {
        CDbLink* l = mgr->GetLink(i);
        if (l->FromTable != table) continue;
        // Once the message named a referenced column, only a relation whose ToField matches can be
        // returned, and no fallback is used.
        if (!column.empty()) {
            if (strcasecmp(l->ToField->Name, column.c_str()) == 0) return l;
            continue;
        }
        if (!keyColumn.empty()) {
            if (strcasecmp(l->FromField->Name, keyColumn.c_str()) == 0) return l;
            continue;
        }
        // The first candidate relation is kept as the answer for when no lookup below proves a
        // value missing.
        if (!fallback) fallback = l;
        // Relations whose field cannot be read or is empty are skipped for the lookup, but can
        // still be the fallback.
        if (!conn || rs.GetFieldValueByName(l->FromField->Name, value, "") < 0 || value.IsEmpty())
            continue;
        // Looks for the row's value in the referenced table. Zero fetched rows means the value is
        // missing there, so this relation is the broken one. A failed prepare, bind or execute
        // just moves on to the next relation.
        std::unique_ptr<CSqlStatement> st = conn->Prepare(
            "SELECT 1 FROM " + CSqlConnection::QuoteIdentifier(DbStr(l->ToTable->Name)) +
            " WHERE " + CSqlConnection::QuoteIdentifier(DbStr(l->ToField->Name)) + " = ?");
        if (!st || st->Bind(1, CSqlValue::Text(DbStr(value))) < 0 || st->Execute() < 0) continue;
        if (st->Fetch() == 0) return l;
    }
    return column.empty() && keyColumn.empty() ? fallback : nullptr;
}

int CDbRecordSet::UpdateFailure(const CSqlError& e, CTxt& err) {
    // Recorded first, so the caller can still ask LastFailureRefusedData after the recordset is
    // closed below.
    m_refusedData = e.RefusesData();
    const char* table = TableName();
    int result;
    // A file database failure gives -3 with the DAO report text. An ODBC failure gives -1 with
    // code, description, system message and source.
    if (!m_pPart->IsAdo()) {
        CTxt msg;
        CDbUtil::ReportDaoError(CDbDaoError::FromSql(e), 0x2, msg);
        DbFormat(err, "%s Tab=%s, Error %s", "Update", table, DbStr(msg));
        result = -3;
    } else {
        CDbAdoError a = CDbAdoError::FromSql(e);
        CTxt sys;
        a.SysMessage(sys);
        if (IsUniqueViolation(e, a.description))
            DbFormat(err,
                     "%s Table %s Error: You are trying to add data which exists ALREADY in the "
                     "Database!\r\n\r\n(%08lX)\r\n%s\r\nMessage=%s Source=%s",
                     "Update", table, a.code, DbStr(a.description), DbStr(sys), DbStr(a.source));
        else
            DbFormat(err, "%s Table %s Error (%08lX)\r\n%s\r\nMessage=%s Source=%s", "Update",
                     table, a.code, DbStr(a.description), DbStr(sys), DbStr(a.source));
        result = -1;
    }
    // For Oracle, the duplicate-key prefix is added only when "unique constraint " appears
    // somewhere after the first character of the message.
    if (m_pMgr && m_pMgr->GetProvider() == ProviderKind::Oracle) {
        const char* p = strstr(err, "unique constraint ");
        if (p && p != static_cast<const char*>(err)) {
            CTxt previous = err;
            DbFormat(err, "TRYING TO ADD DUPLICATE PRIMARY KEY IN TABLE=%s\r\nErr=%s", table,
                     DbStr(previous));
        }
    }
    // The reference check looks at both the SQLSTATE and the text built so far, which contains the
    // driver's description.
    if (m_pMgr && IsForeignKeyViolation(e, err)) {
        std::string column;
        CDbLink* link = BrokenLink(*this, m_pMgr, m_pTable, err, m_pPart->Connection(), column);
        // Without an identified relation the message shows <NOLINK> and an empty reference table.
        // An unreadable or blank field value shows as <NULL>.
        CTxt value = "<NOLINK>";
        const char* refTable = "";
        if (link) {
            refTable = link->ToTable->Name;
            column = DbStr(link->ToField->Name);
            if (GetFieldValueByName(link->FromField->Name, value, "") < 0) value = "";
            value.Trim(' ');
            if (value.IsEmpty()) value = "<NULL>";
        }
        CTxt previous = err;
        DbFormat(err,
                 "TRYING TO %s VALUE '%s' TO TABLE %s - WHICH IS NOT FOUND IN REFERENCE TABLE "
                 "%s\r\n\r\n(LinkField=%s)\r\nErr=%s",
                 m_nEditMode == EditAdd ? "ADD" : "UPDATE", DbStr(value), table, refTable,
                 column.c_str(), DbStr(previous));
    }
    DbTrace("DbMgrErr", kDbErrLevel, "Update Error: Table=%s, %s", table, DbStr(err));
    if (m_pMgr && (m_pMgr->GetOptions() & CDbMgr::OptErrBox)) {
        CTxt box;
        DbFormat(box, "Database Update Error:\r\n%s", DbStr(err));
        DbErrorBox(box);
    }
    // Every failed update discards the pending changes, leaves edit mode and closes the recordset.
    // The caller must therefore reopen it before trying again.
    m_pPart->CancelUpdate();
    m_nEditMode = EditNone;
    Close();
    return result;
}
