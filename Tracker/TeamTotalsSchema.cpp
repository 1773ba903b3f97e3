// Indexes and per-day totals of a server's event table.

#include "Tracker/TeamTotalsSchema.h"

#include <atomic>
#include <string>

#include "Core/Runtime/Log.h"
#include "Database/DbMgr.h"
#include "Database/DbQuery.h"

namespace {

// A user's rows by start (the catch-up reads a user's newest rows, a user's report its range),
// an item's rows by start, and every row of a range (read from the index alone where the
// server can include columns in an index; else a plain one).
const char* const kServerIndexes[][2] = {
    {"Events_User_Start ON Events (EvtUser, EvtStart)", nullptr},
    {"Events_Path_Start ON Events (EvtItemPath, EvtStart)", nullptr},
    {"Events_Start ON Events (EvtStart) INCLUDE (EvtUser, EvtCategory, EvtItemPath, "
     "EvtDuration_Sec, EvtRate, EvtLevel)",
     "Events_Start ON Events (EvtStart)"},
};

// What a PostgreSQL event table has: row-level security, whether this role owns it, how many
// of the indexes above, whether its totals table exists.
const char kPgState[] =
    "SELECT CAST(c.relrowsecurity AS int), CAST(pg_has_role(c.relowner, 'USAGE') AS int), "
    "(SELECT count(*) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid WHERE x.indrelid "
    "= c.oid AND i.relname IN ('events_user_start', 'events_path_start', 'events_start')), "
    "CAST(to_regclass(quote_ident(n.nspname) || '.events_day_totals') IS NOT NULL AS int) FROM "
    "pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = to_regclass('events')";

// The totals table, its trigger and its first rows, in one statement (one transaction): the
// trigger's lock keeps writers out until the rows already there are summed. The trigger
// function runs with its owner's rights (a user under row-level security may not write the
// totals directly) and a fixed search path; it only touches the totals of the row it is fired
// for. scripts/team-setup.sql holds the same statement.
const char kPgDayTotals[] = R"sql(DO $totals$
DECLARE
    s text := (SELECT n.nspname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n
               ON n.oid = c.relnamespace WHERE c.oid = pg_catalog.to_regclass('events'));
BEGIN
    IF pg_catalog.to_regclass(format('%1$I.events_day_totals', s)) IS NOT NULL THEN
        RETURN;
    END IF;
    EXECUTE format('CREATE TABLE %1$I.events_day_totals (EvtUser text, EvtDay date NOT NULL, '
                   'EvtCategory text, EvtItemPath text, Events bigint NOT NULL, '
                   'Seconds bigint NOT NULL, Charge numeric NOT NULL)', s);
    EXECUTE format('CREATE UNIQUE INDEX events_day_totals_key ON %1$I.events_day_totals '
                   '(EvtDay, EvtUser, EvtCategory, EvtItemPath) NULLS NOT DISTINCT', s);
    EXECUTE format($keep$
CREATE FUNCTION %1$I.events_day_totals_keep() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    IF TG_OP = 'UPDATE' AND (OLD.EvtUser, OLD.EvtStart, OLD.EvtCategory, OLD.EvtItemPath,
            OLD.EvtLevel, OLD.EvtDuration_Sec, OLD.EvtRate) IS NOT DISTINCT FROM
            (NEW.EvtUser, NEW.EvtStart, NEW.EvtCategory, NEW.EvtItemPath, NEW.EvtLevel,
            NEW.EvtDuration_Sec, NEW.EvtRate) THEN
        RETURN NULL;
    END IF;
    IF TG_OP <> 'INSERT' AND OLD.EvtStart IS NOT NULL AND OLD.EvtLevel > 0
            AND upper(OLD.EvtCategory) <> 'STOP' THEN
        DELETE FROM %1$I.events_day_totals t WHERE t.EvtDay = CAST(OLD.EvtStart AS date)
            AND t.EvtUser IS NOT DISTINCT FROM OLD.EvtUser
            AND t.EvtCategory IS NOT DISTINCT FROM OLD.EvtCategory
            AND t.EvtItemPath IS NOT DISTINCT FROM OLD.EvtItemPath AND t.Events = 1;
        IF NOT FOUND THEN
            UPDATE %1$I.events_day_totals t SET Events = t.Events - 1,
                Seconds = t.Seconds - COALESCE(OLD.EvtDuration_Sec, 0),
                Charge = t.Charge - COALESCE(OLD.EvtRate * OLD.EvtDuration_Sec, 0)
            WHERE t.EvtDay = CAST(OLD.EvtStart AS date)
                AND t.EvtUser IS NOT DISTINCT FROM OLD.EvtUser
                AND t.EvtCategory IS NOT DISTINCT FROM OLD.EvtCategory
                AND t.EvtItemPath IS NOT DISTINCT FROM OLD.EvtItemPath;
        END IF;
    END IF;
    IF TG_OP <> 'DELETE' AND NEW.EvtStart IS NOT NULL AND NEW.EvtLevel > 0
            AND upper(NEW.EvtCategory) <> 'STOP' THEN
        INSERT INTO %1$I.events_day_totals AS t VALUES (NEW.EvtUser, CAST(NEW.EvtStart AS date),
            NEW.EvtCategory, NEW.EvtItemPath, 1, COALESCE(NEW.EvtDuration_Sec, 0),
            COALESCE(NEW.EvtRate * NEW.EvtDuration_Sec, 0))
        ON CONFLICT (EvtDay, EvtUser, EvtCategory, EvtItemPath) DO UPDATE
            SET Events = t.Events + 1, Seconds = t.Seconds + EXCLUDED.Seconds,
                Charge = t.Charge + EXCLUDED.Charge;
    END IF;
    RETURN NULL;
END
$body$$keep$, s);
    EXECUTE format('REVOKE ALL ON FUNCTION %1$I.events_day_totals_keep() FROM PUBLIC', s);
    EXECUTE format('CREATE TRIGGER events_day_totals_keep AFTER INSERT OR UPDATE OR DELETE '
                   'ON %1$I.events FOR EACH ROW EXECUTE FUNCTION %1$I.events_day_totals_keep()', s);
    EXECUTE format('INSERT INTO %1$I.events_day_totals SELECT EvtUser, CAST(EvtStart AS date), '
                   'EvtCategory, EvtItemPath, count(*), COALESCE(sum(EvtDuration_Sec), 0), '
                   'COALESCE(sum(EvtRate * EvtDuration_Sec), 0) FROM %1$I.events '
                   'WHERE EvtStart IS NOT NULL AND EvtLevel > 0 AND upper(EvtCategory) <> ''STOP'' '
                   'GROUP BY 1, 2, 3, 4', s);
END
$totals$)sql";

// Once a run: every open of the same table would say it again.
void LogOnce(std::atomic<bool>& said, const char* text) {
    if (!said.exchange(true)) LOGTRACE("KRNMgr", 1, "%s", text);
}
std::atomic<bool> g_saidNotOwner{false}, g_saidSecured{false};

bool Run(CDbMgr& db, const std::string& sql, const char* what) {
    CTxt err;
    if (db.ExecuteSQL(sql.c_str(), err) >= 0) return true;
    LOGTRACE("KRNMgr", 1, "Cannot create %s of Events: %s", what, static_cast<const char*>(err));
    return false;
}

// Without an index the table still takes every event, only reports are slower. Where the
// server refuses the first form, the plain one is tried.
int CreateIndexes(CDbMgr& db, const char* create) {
    int made = 0;
    for (const auto& index : kServerIndexes) {
        CTxt err;
        if (db.ExecuteSQL((std::string(create) + index[0]).c_str(), err) >= 0 ||
            (index[1] && db.ExecuteSQL((std::string(create) + index[1]).c_str(), err) >= 0))
            made = 1;
        else
            LOGTRACE("KRNMgr", 1, "Cannot create an index of Events: %s",
                     static_cast<const char*>(err));
    }
    return made;
}

int EnsurePgExtras(CDbMgr& db) {
    bool secured, owner, totals;
    long long indexes;
    {
        CDbQuery q(db);
        CTxt err;
        if (q.Prepare(kPgState, err) < 0 || q.Execute(err) < 0 || q.Fetch(err) != 1) {
            LOGTRACE("KRNMgr", 1, "Cannot read the state of table Events: %s",
                     static_cast<const char*>(err));
            return 0;
        }
        secured = q.Int(0) != 0;
        owner = q.Int(1) != 0;
        indexes = q.Int(2);
        totals = q.Int(3) != 0;
    }
    if (indexes == 3 && totals) return 0;
    if (!owner) {
        LogOnce(g_saidNotOwner,
                "Table Events belongs to another role: its indexes and day totals are its "
                "owner's to create (scripts/team-setup.sql)");
        return 0;
    }
    int made = indexes < 3 ? CreateIndexes(db, "CREATE INDEX IF NOT EXISTS ") : 0;
    if (totals) return made;
    if (secured) {
        // Its policies come with it from the team script.
        LogOnce(g_saidSecured,
                "Table Events has row-level security: its day totals come from "
                "scripts/team-setup.sql");
        return made;
    }
    return Run(db, DayTotalsStatement(), "the day totals") ? 1 : made;
}

}  // namespace

const char* DayTotalsStatement() {
    return kPgDayTotals;
}

int EnsureEventTableExtras(CDbMgr& db, bool created) {
    // A refusal is logged, not shown.
    const unsigned shown = db.GetOptions();
    db.SetOptions(shown & ~static_cast<unsigned>(CDbMgr::OptErrBox));
    int made = 0;
    if (db.GetProvider() == ProviderKind::PostgreSQL)
        made = EnsurePgExtras(db);
    else if (created)
        made = CreateIndexes(db, "CREATE INDEX ");
    db.SetOptions(shown);
    return made;
}
