// CDbMgr: loading the structure of the database from its catalogue.

#include <strings.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Database/DbConnection.h"
#include "Database/DbError.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTypes.h"
#include "Database/DbUtil.h"

namespace {

// ADO field attributes, for the verbose column log.
constexpr unsigned kAttrUpdatable = 0x4, kAttrFixed = 0x10, kAttrIsNullable = 0x20,
                   kAttrMayBeNull = 0x40, kAttrLong = 0x80;
// Above this defined size a column is a long one.
constexpr int kLongSize = 0x3FFFFFF0;

// Starts a column list afresh when a table is read again: no key columns yet.
void ResetKeys(CDbTable* t) {
    t->NumPrim = 0;
    // Clearing DBF_PRIMKEY as well lets MarkKey mark the current keys again; otherwise it would
    // skip them as already marked.
    for (int i = 0; i < t->GetFieldCount(); ++i) t->GetField(i)->Flg &= ~DBF_PRIMKEY;
}

// Existing fields are reused by name, so fields the database no longer reports stay in the table.
CDbField* FieldFor(CDbTable* t, const std::string& name) {
    CDbField* f = t->FindField(name.c_str());
    return f ? f : t->AddField(name.c_str());
}

// Nothing is added when GetField gives no field for the index or the field is already a key, so
// each key is counted once. PrimKeys holds 1-based column numbers: index 2 is stored as 3.
void MarkKey(CDbTable* t, int index) {
    CDbField* f = t->GetField(index);
    if (!f || f->IsPrimKey()) return;
    f->Flg |= DBF_PRIMKEY;
    t->AddPrimKey(index + 1);
}

// A file database's table name without the owner prefixes "public." and "dbo.".
std::string StoredName(const CSqlTableInfo& info) {
    // Only the first matching prefix is removed, and only when something follows it. "dbo.Orders"
    // gives "Orders", while "sales.Orders" stays whole.
    std::string full = info.schema.empty() ? info.name : info.schema + "." + info.name;
    for (const char* prefix : {"public.", "dbo."}) {
        size_t n = strlen(prefix);
        if (full.size() > n && strncasecmp(full.c_str(), prefix, n) == 0) return full.substr(n);
    }
    return full;
}

}  // namespace

// Reads the ADO catalogue into the table list. Returns how many tables were taken, or -1 with err
// set when there is no connection or the table list fails.
int CDbMgr::LoadSchema(CTxt& err) {
    std::shared_ptr<CSqlConnection> conn = GetAdoConnection();
    if (!conn) {
        err = "ADO Database not attached";
        return -1;
    }
    std::vector<std::string> names;
    // Oracle tables come from a query on user_tables. Other providers use the catalogue's table
    // list, keeping only entries of type TABLE.
    if (m_Provider == ProviderKind::Oracle) {
        CDbRecordSet rs;
        if (OpenQuery(rs, "user_tables", err, "", "", DBRS_COUNT) < 0) return -1;
        CTxt name, moveErr;
        for (int i = 0; i < rs.GetRecordCount(); ++i) {
            if (rs.GetFieldValueByName("TABLE_NAME", name, "") >= 0) names.push_back(DbStr(name));
            // A failed move ends the list early; the names read so far are kept.
            if (rs.MoveNext(moveErr) < 0) break;
        }
    } else {
        std::vector<CSqlTableInfo> tables;
        if (conn->Tables(tables) < 0) {
            ReportAdoError("LoadSchema", conn->LastError(), err);
            return -1;
        }
        for (const CSqlTableInfo& t : tables)
            if (strcasecmp(t.type.c_str(), "TABLE") == 0) names.push_back(t.name);
    }

    int taken = 0;
    CTxt typeName;
    for (const std::string& name : names) {
        // Tables whose names start with SYSREMOTE_ are left out; the match ignores case.
        if (strncasecmp(name.c_str(), "SYSREMOTE_", 10) == 0) continue;
        std::vector<CSqlColumnInfo> cols;
        if (conn->Columns(name, cols) <= 0) continue;  // no columns: not a table to use
        CDbTable* t = GetOrAddTable(name.c_str());
        if (!t) continue;
        ResetKeys(t);
        int tableNo = m_Tables.GetPtrIndex(t);
        if (m_Opt & OptVerbose)
            DbTrace("DbMgr", kDbLogLevel, "Table[%3d]: %s", tableNo, name.c_str());
        for (const CSqlColumnInfo& c : cols) {
            CDbField* f = FieldFor(t, c.name);
            if (!f) continue;
            CDbColumnType ct = AdoColumnType(c);
            f->Type = ct.type;
            f->Len = ct.len;
            f->Len2 = 0;
            // Precision above 65535 is clamped, because MaxLen holds 16 bits.
            f->MaxLen = static_cast<unsigned short>(ct.precision > 0xFFFF ? 0xFFFF : ct.precision);
            f->Flg = AdoTypeFlags(ct.type);
            // Flags come from the type. A defined size above kLongSize adds DBF_LONG, and a
            // Boolean gets length 5.
            if (f->Len > kLongSize) f->Flg |= DBF_LONG;
            if (ct.type == AdoType::Boolean) f->Len = 5;
            if (m_Opt & OptVerbose) {
                // The attribute word is built only for the log. Every column counts as updatable;
                // nullable columns add both null bits, long columns add the long bit, and columns
                // that are neither text nor long add the fixed bit.
                unsigned attr = kAttrUpdatable;
                if (c.nullable) attr |= kAttrIsNullable | kAttrMayBeNull;
                if (f->Flg & DBF_LONG) attr |= kAttrLong;
                if (!(f->Flg & (DBF_TEXT | DBF_LONG))) attr |= kAttrFixed;
                CDbUtil::GetAdoTypeName(f->Type, typeName);
                DbTrace("ADODB", kDbLogLevel, "Table: %s: Field %s (%s) Len=%d(%d) Attr=%08X",
                        name.c_str(), DbStr(f->Name), DbStr(typeName), f->Len, f->MaxLen, attr);
            }
        }
        std::vector<std::string> keys;
        // Keys are marked only when the key query returns some.
        if (conn->PrimaryKeys(name, keys) > 0)
            for (const std::string& k : keys) MarkKey(t, t->FindFieldIndex(k.c_str()));
        ++taken;
    }
    // Tables skipped for a missing or failed column list are not counted.
    return taken;
}

// Reads the DAO catalogue: tables with their columns and keys, then, except for PostgreSQL,
// rebuilds the link list from foreign keys. Returns the number of tables loaded, or -1 with err
// set when there is no connection or any catalogue query fails. A failure partway leaves the
// tables read so far.
int CDbMgr::LoadDaoStructure(CTxt& err) {
    std::shared_ptr<CSqlConnection> conn = GetDaoConnection();
    if (!conn) {
        err = "DAO Database not attached";
        return -1;
    }
    // For SQLite, columns are typed from their declared type, which is passed on to DaoColumnType.
    bool declared = conn->Engine() == ESqlEngine::SQLite;
    bool verbose = (m_Opt & OptVerbose) != 0;
    CTxt msg, typeName;
    auto fail = [&](const CSqlError& e) {
        CDbUtil::ReportDaoError(CDbDaoError::FromSql(e), 0x2, msg);
        err = msg;
        return -1;
    };

    std::vector<CSqlTableInfo> tables;
    if (conn->Tables(tables) < 0) return fail(conn->LastError());
    // Tables are stored under StoredName, but foreign keys name the engine's table name, so this
    // map translates between them. inOrder keeps catalogue order for the link pass.
    std::map<std::string, CDbTable*> byEngineName;
    std::vector<std::pair<std::string, CDbTable*>> inOrder;
    int loaded = 0;
    for (const CSqlTableInfo& info : tables) {
        if (strcasecmp(info.type.c_str(), "TABLE") != 0) continue;  // views are queries
        std::string stored = StoredName(info);
        CDbTable* t = GetOrAddTable(stored.c_str());
        if (!t) continue;
        ResetKeys(t);
        byEngineName[info.name] = t;
        inOrder.emplace_back(info.name, t);
        int tableNo = m_Tables.GetPtrIndex(t);
        if (verbose) {
            std::string full = info.schema.empty() ? info.name : info.schema + "." + info.name;
            DbTrace("DbMgr", kDbLogLevel, "Table[%3d]: %s(%s)", tableNo, stored.c_str(),
                    full.c_str());
        }
        std::vector<CSqlColumnInfo> cols;
        if (conn->Columns(info.name, cols) < 0) return fail(conn->LastError());
        for (size_t i = 0; i < cols.size(); ++i) {
            const CSqlColumnInfo& c = cols[i];
            CDbField* f = FieldFor(t, c.name);
            if (!f) continue;
            CDbColumnType ct = DaoColumnType(c, declared);
            // PostgreSQL doubles are treated as Currency, and the two listed SQL Server types as
            // Text.
            if (m_Provider == ProviderKind::PostgreSQL && ct.type == DaoType::Double)
                ct.type = DaoType::Currency;
            if (m_Provider == ProviderKind::SQLServer && (ct.type == 912 || ct.type == 21))
                ct.type = DaoType::Text;
            f->Type = ct.type;
            // A reported length of INT_MAX is stored as 0. MaxLen is always 0 for DAO columns.
            f->Len = ct.len == 2147483647 ? 0 : ct.len;
            f->Len2 = 0;
            f->MaxLen = 0;
            // DBF_DAO is added to the type flags of every DAO column.
            f->Flg = DaoTypeFlags(ct.type) | DBF_DAO;
            if (verbose) {
                CDbUtil::GetDaoTypeName(f->Type, typeName);
                DbTrace("DbMgr", kDbLogLevel,
                        "Table[%3d]: %s, Column[%3d]: %-12.12s, Len=%3d, (%s)", tableNo,
                        stored.c_str(), static_cast<int>(i), DbStr(typeName), f->Len,
                        DbStr(f->Name));
            }
        }
        std::vector<std::string> keys;
        if (conn->PrimaryKeys(info.name, keys) < 0) return fail(conn->LastError());
        for (const std::string& k : keys) {
            // Key columns are matched by their exact name.
            for (int i = 0; i < t->GetFieldCount(); ++i) {
                if (strcmp(t->GetField(i)->Name, k.c_str()) != 0) continue;
                MarkKey(t, i);
                if (verbose)
                    DbTrace("DbMgr", kDbLogLevel, "Table[%3d]: %s, Column[%3d]: %-12.12s PrimKey",
                            tableNo, stored.c_str(), i, k.c_str());
            }
        }
        ++loaded;
    }

    // PostgreSQL returns here, so its existing links are neither cleared nor rebuilt.
    if (m_Provider == ProviderKind::PostgreSQL) return loaded;
    // Relations, by their first column pair; only between loaded tables and columns.
    for (int i = 0; i < m_Links.GetSize(); ++i) delete static_cast<CDbLink*>(m_Links[i]);
    m_Links.RemoveAll();
    for (const auto& [engineName, fromTable] : inOrder) {
        std::vector<CSqlForeignKey> fks;
        if (conn->ForeignKeys(engineName, fks) < 0) return fail(conn->LastError());
        for (const CSqlForeignKey& fk : fks) {
            // Foreign keys are skipped when they have no columns, point to a table not loaded
            // above, or have first columns that are not found.
            if (fk.columns.empty()) continue;
            auto to = byEngineName.find(fk.toTable);
            if (to == byEngineName.end()) continue;
            CDbField* fromField = fromTable->FindField(fk.columns[0].first.c_str());
            CDbField* toField = to->second->FindField(fk.columns[0].second.c_str());
            if (!fromField || !toField) continue;
            CDbLink* link = new CDbLink;
            link->FromTable = fromTable;
            link->ToTable = to->second;
            link->FromField = fromField;
            link->ToField = toField;
            // An unnamed key is named after the target table and then the source table; for
            // example, Customers and Orders give "CustomersOrders".
            if (fk.name.empty())
                link->Name.Format("%s%s", DbStr(to->second->Name), DbStr(fromTable->Name));
            else
                link->Name = fk.name.c_str();
            // A link the list refuses is deleted here. Otherwise the list owns it, and the source
            // field points at the target field.
            if (m_Links.Add(link) < 0) {
                delete link;
                continue;
            }
            fromField->LinkTarget = toField;
        }
    }
    return loaded;
}
