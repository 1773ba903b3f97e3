// The team summary's grouped query.

#include <string>

#include "Database/DbMgr.h"
#include "Database/DbQuery.h"
#include "Database/DbTable.h"
#include "Tracker/TeamReport.h"
#include "Tracker/TeamTotalsSchema.h"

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

namespace {

// The whole days of [from, to]: [first, end) from the first midnight at or after from to the
// last one at most a second after to. False when no day lies wholly inside.
bool WholeDays(const CHLXDateTime& from, const CHLXDateTime& to, CHLXDateTime& first,
               CHLXDateTime& end) {
    first = from;
    if (first.Hour || first.Minute || first.Second) first.ShiftDate(1);
    first.SetTime(0, 0, 0);
    end = to;
    end.ShiftTime(1);
    end.SetTime(0, 0, 0);
    return first.Compare(&end) < 0;
}

}  // namespace

CTeamReportStatement TeamReportStatement(CDbMgr& db, const CTeamReport& report) {
    CTeamReportStatement out;
    CDbTable* table = db.FindTable("Events");
    if (!table || table->GetFieldCount() < 11) return out;
    auto col = [&](int i) {
        return DbQuoteName(static_cast<const char*>(table->GetField(i)->Name));
    };
    const bool pg = db.GetProvider() == ProviderKind::PostgreSQL;
    std::string key, totalsKey;
    switch (report.by) {
        case ETeamGroup::User:
            key = col(kUser);
            totalsKey = "EvtUser";
            break;
        case ETeamGroup::Category:
            key = col(kCategory);
            totalsKey = "EvtCategory";
            break;
        case ETeamGroup::Item:
            key = col(kPath);
            totalsKey = "EvtItemPath";
            break;
        case ETeamGroup::Day:
            // SQLite stores "YYYY-MM-DD HH:MM:SS".
            key = pg || CompareNoCase(CDbQuery(db).DbmsName().c_str(), "SQLite", 2) != 0
                      ? "CAST(" + col(kStart) + " AS DATE)"
                      : "substr(" + col(kStart) + ", 1, 10)";
            totalsKey = "EvtDay";
            break;
    }
    const std::string events = DbQuoteName(static_cast<const char*>(table->Name));
    const std::string start = col(kStart), seconds = col(kSeconds), rate = col(kRate);
    const std::string counted =
        " AND " + col(kLevel) + " > 0 AND upper(" + col(kCategory) + ") <> 'STOP'";
    CHLXDateTime first, end;
    if (!pg || !db.FindTable(kDayTotalsTable) || !WholeDays(report.from, report.to, first, end)) {
        out.sql = "SELECT " + key + ", COUNT(*), COALESCE(SUM(" + seconds + "), 0), COALESCE(SUM(" +
                  rate + " * " + seconds + "), 0) / 3600.0 FROM " + events + " WHERE " + start +
                  " >= ? AND " + start + " <= ?" + counted + " GROUP BY " + key + " ORDER BY " +
                  key;
        out.params = {report.from, report.to};
        return out;
    }
    // Whole days from the server's day totals, the rest of the range from the rows: the part
    // before the first whole day, the part after the last one, less rows the last whole day
    // holds after to (a start with a fraction of a second after 23:59:59). The charges are
    // exact sums (numeric), so the figures equal those of the grouped query over the rows.
    const std::string rows = "SELECT " + key + ", 1, COALESCE(" + seconds + ", 0), COALESCE(" +
                             rate + " * " + seconds + ", 0) FROM " + events + " WHERE ";
    const std::string less = "SELECT " + key + ", -1, -COALESCE(" + seconds + ", 0), -COALESCE(" +
                             rate + " * " + seconds + ", 0) FROM " + events + " WHERE ";
    out.sql =
        "SELECT k, CAST(SUM(n) AS bigint), CAST(SUM(s) AS bigint), SUM(c) / 3600.0 FROM (SELECT " +
        totalsKey + " AS k, Events AS n, Seconds AS s, Charge AS c FROM " + kDayTotalsTable +
        " WHERE EvtDay >= CAST(? AS date) AND EvtDay < CAST(? AS date) UNION ALL " + rows + start +
        " >= ? AND " + start + " < ?" + counted + " UNION ALL " + rows + start + " >= ? AND " +
        start + " <= ?" + counted + " UNION ALL " + less + start + " > ? AND " + start + " < ?" +
        counted + ") p GROUP BY k HAVING SUM(n) <> 0 ORDER BY k";
    out.params = {first, end, report.from, first, end, report.to, report.to, end};
    return out;
}

int RunTeamReport(CDbMgr& db, CTeamReport& report, CTxt& err) {
    report.rows.clear();
    report.total = CTeamReportRow();
    const CTeamReportStatement st = TeamReportStatement(db, report);
    if (st.sql.empty()) {
        err = "The database has no event table Events";
        return -1;
    }
    CDbQuery q(db);
    if (q.Prepare(st.sql, err) < 0) return -1;
    for (size_t i = 0; i < st.params.size(); ++i)
        if (q.BindDateTime(static_cast<int>(i) + 1, st.params[i]) < 0) return -1;
    if (q.Execute(err) < 0) return -1;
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
