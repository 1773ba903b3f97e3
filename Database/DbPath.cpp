/*
 * Finds how one table reaches another over the manager's links: the same table, one direct link,
 * or two links from a third table that refers to both. CDbPath collects the start table, its start
 * field, the target and the links used. It only points at links owned by the manager and never
 * deletes them.
 */
#include "Database/DbPath.h"

#include "Database/DbCond.h"
#include "Database/DbField.h"
#include "Database/DbLink.h"
#include "Database/DbTable.h"

// An index out of range gives null.
CDbLink* CDbPath::GetLink(int index) const {
    if (index < 0 || index >= Links.GetSize()) return nullptr;
    return static_cast<CDbLink*>(Links[index]);
}

void CDbPath::Reset() {
    FromField = nullptr;
    FromTable = nullptr;
    Target = nullptr;
    Links.RemoveAll();
}

// Returns 0 when both names are the same table, 1 for a direct link, 2 for a pair of links, or -1,
// -2 or -4 for a missing table, a table without fields, or no route.
int FindDbPath(CDbMgr* mgr, const char* from, const char* target, CDbPath& path, CTxt& err) {
    path.Reset();
    CDbTable* fromTable = mgr ? mgr->FindTable(from) : nullptr;
    if (!fromTable) {
        err.Format("FindDbPath: Cannot find From Table '%s'", from ? from : "");
        return -1;
    }
    path.FromTable = fromTable;
    // The start field is the first key field, or else the first field.
    path.FromField = fromTable->GetPrimKeyField(0);
    if (!path.FromField) path.FromField = fromTable->GetField(0);
    if (!path.FromField) {
        err.Format("FindDbPath: Cannot find From Field in '%s'", fromTable->GetName());
        return -2;
    }
    CDbTable* targetTable = mgr->FindTable(target);
    if (!targetTable) {
        err.Format("FindDbPath: Cannot find target Table '%s'", target ? target : "");
        return -1;
    }
    path.Target = targetTable;
    if (targetTable == fromTable) return 0;

    // A direct link from the from-table to the target wins; meanwhile collect the links into
    // the target and into the from-table, to find a third table that refers to both.
    SPtrArray toTarget, toFrom;
    for (int i = 0; i < mgr->GetLinkCount(); ++i) {
        CDbLink* link = mgr->GetLink(i);
        if (link->ToTable == targetTable && link->FromTable == fromTable) {
            path.Links.Add(link);
            return 1;
        }
        if (link->ToTable == targetTable) toTarget.Add(link);
        if (link->ToTable == fromTable) toFrom.Add(link);
    }
    // For example, with links Orders to Customers and Orders to Products, a search from Customers
    // to Products gives Links [Orders to Products, Orders to Customers] and returns 2.
    for (int a = 0; a < toTarget.GetSize(); ++a) {
        CDbLink* la = static_cast<CDbLink*>(toTarget[a]);
        for (int b = 0; b < toFrom.GetSize(); ++b) {
            CDbLink* lb = static_cast<CDbLink*>(toFrom[b]);
            if (la->FromTable == lb->FromTable) {
                path.Links.Add(la);
                path.Links.Add(lb);
                return 2;
            }
        }
    }
    err.Format("FindDBPath: No links found from '%s/%s' to Table '%s'", path.FromField->GetName(),
               fromTable->GetName(), targetTable->GetName());
    return -4;
}
