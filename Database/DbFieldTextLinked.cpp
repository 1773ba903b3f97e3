/*
 * Finds a field that the record set lacks by following a relation. It finds the table owning the
 * field and a path to it from the record set's table, then reads the first link's key from the
 * current row. It opens the target table filtered on that key and reads the field from the first
 * row. Each negative code marks the step that failed, and out carries a message where one is set.
 */
#include "Database/DbCond.h"
#include "Database/DbLink.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTable.h"
#include "Database/DbTextRecordSet.h"

namespace {

// The two ReadKey overloads let LinkedValue read the key from either kind of record set with a
// single call.
int ReadKey(CDbRecordSet& rec, const char* name, CTxt& out) {
    return GetRecordFieldValue(rec, name, out, "");
}

int ReadKey(CDbTextRecordSet& rec, const char* name, CTxt& out) {
    return rec.GetFieldValueByName(name, out);
}

// The text record set's rows come from elsewhere, so its form moves to the first linked row
// without asking how many there are.
template <class Rec>
int LinkedValue(CDbMgr* mgr, Rec& rec, CDbTable* recTable, const char* name, CTxt& out,
                bool moveAlways) {
    if (!recTable) return -1;
    CDbTable* target = mgr->FindTableByFieldName(name);
    if (!target) return -2;
    if (!target->FindField(name)) return -3;

    CDbPath path;
    const int kind = FindDbPath(mgr, recTable->GetName(), target->GetName(), path, out);
    if (kind < 0) return -4;
    // A path of kind 0 means the field belongs to the record set's own table, so it is read
    // directly.
    if (kind == 0) return GetFieldText(mgr, rec, name, out);

    // Only the first link of the path supplies the key column and the column of the condition.
    const CDbLink* link = path.GetLink(0);
    CTxt key;
    if (ReadKey(rec, link->FromField->GetName(), key) < 0) {
        out = key;
        return -5;
    }
    if (key.IsEmpty()) {
        out.Format("Keyfield '%s' for link is empty", link->FromField->GetName());
        return -6;
    }
    CTxt cond;
    if (BuildSQLCond(link->ToField, key, cond, mgr->GetProvider(), 1) < 0) {
        out.Format("BuildSQLCond error %s, Primary key field '%s' not found",
                   static_cast<const char*>(cond), name);
        return -6;
    }

    CDbRecordSet linked;
    if (mgr->OpenQuery(linked, target->GetName(), out, cond, "", DBRS_COUNT) < 0) return -7;
    // A recordset query with no matching row skips MoveFirst; for the text record set the query
    // always moves.
    if ((moveAlways || linked.GetRecordCount() > 0) && linked.MoveFirst(out) < 0) return -8;
    const int r = GetFieldText(mgr, linked, name, out);
    linked.Close();
    return r;
}

}  // namespace

int GetLinkedFieldValue(CDbMgr* mgr, CDbRecordSet& rec, const char* name, CTxt& out) {
    if (!mgr || !name) return -1;
    return LinkedValue(mgr, rec, mgr->FindTableOfRecordSet(rec), name, out, false);
}

int GetLinkedFieldValue(CDbMgr* mgr, CDbTextRecordSet& rec, const char* name, CTxt& out) {
    if (!mgr || !name) return -1;
    return LinkedValue(mgr, rec, FindTableOfTextRecordSet(mgr, rec), name, out, true);
}
