// The team summary's grouped query.

#include <string>

#include "Database/DbMgr.h"
#include "Database/DbQuery.h"
#include "Database/DbTable.h"
#include "Tracker/TeamReport.h"

namespace {

// Columns of an event table by position (the event line's fields), whatever their names.
enum { kUser = 0, kCategory = 1, kStart = 3, kSeconds = 6, kLevel = 7, kRate = 9, kPath = 10 };

const char* const kGroupNames[] = {"user", "category", "item", "day"};

}  // namespace

int ParseTeamGroup(const char* text, ETeamGroup& out) {
    for (int i = 0; i < 4; ++i)
        if (text && CompareNoCase(text, kGroupNames[i], 1) == 0) {
            out = static_cast<ETeamGroup>(i);
            return 0;
        }
    return -1;
}

const char* TeamGroupName(ETeamGroup by) {
    return kGroupNames[static_cast<int>(by)];
}

std::string TeamReportSql(CDbMgr& db, ETeamGroup by) {
    CDbTable* table = db.FindTable("Events");
    if (!table || table->GetFieldCount() < 11) return std::string();
    auto col = [&](int i) {
        return DbQuoteName(static_cast<const char*>(table->GetField(i)->Name));
    };
    std::string key;
    switch (by) {
        case ETeamGroup::User:
            key = col(kUser);
            break;
        case ETeamGroup::Category:
            key = col(kCategory);
            break;
        case ETeamGroup::Item:
            key = col(kPath);
            break;
        case ETeamGroup::Day: {
            const std::string dbms = CDbQuery(db).DbmsName();
            if (CompareNoCase(dbms.c_str(), "SQLite", 2) == 0)
                key = "substr(" + col(kStart) + ", 1, 10)";  // stored as "YYYY-MM-DD HH:MM:SS"
            else
                key = "CAST(" + col(kStart) + " AS DATE)";
            break;
        }
    }
    return "SELECT " + key + ", COUNT(*), COALESCE(SUM(" + col(kSeconds) + "), 0), COALESCE(SUM(" +
           col(kRate) + " * " + col(kSeconds) + "), 0) / 3600.0 FROM " +
           DbQuoteName(static_cast<const char*>(table->Name)) + " WHERE " + col(kStart) +
           " >= ? AND " + col(kStart) + " <= ? AND " + col(kLevel) + " > 0 AND upper(" +
           col(kCategory) + ") <> 'STOP' GROUP BY " + key + " ORDER BY " + key;
}

int RunTeamReport(CDbMgr& db, CTeamReport& report, CTxt& err) {
    report.rows.clear();
    report.total = CTeamReportRow();
    const std::string sql = TeamReportSql(db, report.by);
    if (sql.empty()) {
        err = "The database has no event table Events";
        return -1;
    }
    CDbQuery q(db);
    if (q.Prepare(sql, err) < 0 || q.BindDateTime(1, report.from) < 0 ||
        q.BindDateTime(2, report.to) < 0 || q.Execute(err) < 0)
        return -1;
    int rc;
    while ((rc = q.Fetch(err)) == 1) {
        CTeamReportRow row;
        row.key = q.Text(0);
        if (report.by == ETeamGroup::Day && row.key.size() > 10) row.key.resize(10);
        row.events = q.Int(1);
        row.seconds = q.Int(2);
        row.charge = q.Double(3);
        report.total.events += row.events;
        report.total.seconds += row.seconds;
        report.total.charge += row.charge;
        report.rows.push_back(std::move(row));
    }
    report.total.key = std::to_string(report.rows.size());
    return rc < 0 ? -1 : 0;
}
