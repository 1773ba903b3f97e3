-- Sets up one PostgreSQL database for a team of Chronotally trackers.
--
-- Every tracker of the team writes its events into the table Events of this database (its
-- setting DBConn points here, EventsSS is YES). Afterwards:
--   * each user logs in as a role of their own, named like their login on their machine (the
--     tracker writes that name into EvtUser), and inserts, reads, changes and deletes only the
--     rows whose EvtUser is their own role name (row-level security);
--   * the members of the reporting role read every row, for the team report
--     (KRNMgr --team-report RANGE, or "Team Summary" in the report dialog);
--   * the team report reads whole days from per-day totals (Events_Day_Totals) that a trigger
--     keeps with every insert, update and delete of Events; each user reads only their own
--     totals, the reporting role all of them, and nobody writes them but the trigger;
--   * the tables and indexes belong to the role that ran this script, which the trackers'
--     roles are not: no tracker can switch the security off or drop a table.
-- The tracker needs no change: it finds the table and writes and catches up only its rows.
--
-- Run it as a superuser (or a role with CREATEROLE that owns the database), in the database:
--   psql -d KRN -v users=alice,bob -v reporters=lead -f scripts/team-setup.sql
-- Variables (all optional):
--   users       login roles of trackers to create when missing, comma-separated
--   reporters   login roles that read every row, comma-separated
--   user_group  the group role of the trackers (default krn_users)
--   report_role the group role that reads every row (default krn_report)
-- Names are taken as they are (quoted), so "Doe, Jane" works too. Roles get no password
-- here: give each one with \password NAME (or use another login method of pg_hba.conf). A
-- reporter who also tracks is given both roles: they read every row and change only theirs.
-- Running the script again changes nothing that is already set up; on a team database set up
-- by an earlier version it adds what is missing (the day totals, filled from the rows there).

\set ON_ERROR_STOP on
\if :{?users}
\else
\set users ''
\endif
\if :{?reporters}
\else
\set reporters ''
\endif
\if :{?user_group}
\else
\set user_group krn_users
\endif
\if :{?report_role}
\else
\set report_role krn_report
\endif

BEGIN;

-- The names reach the statements below only as quoted literals and identifiers.
SET LOCAL chronotally.users = :'users';
SET LOCAL chronotally.reporters = :'reporters';
SET LOCAL chronotally.user_group = :'user_group';
SET LOCAL chronotally.report_role = :'report_role';

DO $setup$
DECLARE
    grp text := current_setting('chronotally.user_group');
    rpt text := current_setting('chronotally.report_role');
    name text;
BEGIN
    FOREACH name IN ARRAY ARRAY[grp, rpt] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            EXECUTE format('CREATE ROLE %I NOLOGIN', name);
        END IF;
    END LOOP;
    FOR name IN SELECT btrim(n) FROM unnest(string_to_array(current_setting('chronotally.users'), ',')) n
                WHERE btrim(n) <> '' LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            EXECUTE format('CREATE ROLE %I LOGIN', name);
        END IF;
        EXECUTE format('GRANT %I TO %I', grp, name);
    END LOOP;
    FOR name IN SELECT btrim(n) FROM unnest(string_to_array(current_setting('chronotally.reporters'), ',')) n
                WHERE btrim(n) <> '' LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            EXECUTE format('CREATE ROLE %I LOGIN', name);
        END IF;
        EXECUTE format('GRANT %I TO %I', rpt, name);
    END LOOP;
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I, %I', current_database(), grp, rpt);
    EXECUTE format('GRANT USAGE ON SCHEMA public TO %I, %I', grp, rpt);
END
$setup$;

-- The table as the tracker creates it, with the indexes of reports and of the catch-up.
CREATE TABLE IF NOT EXISTS Events (EvtUser varchar(40), EvtCategory varchar(255),
    EvtItemName varchar(255), EvtStart timestamp, EvtEnd timestamp, EvtDuration_Min varchar(10),
    EvtDuration_Sec integer, EvtLevel integer, EvtType varchar(24), EvtRate numeric(19,4),
    EvtItemPath varchar(255));
CREATE INDEX IF NOT EXISTS Events_User_Start ON Events (EvtUser, EvtStart);
CREATE INDEX IF NOT EXISTS Events_Path_Start ON Events (EvtItemPath, EvtStart);
-- The team report reads a range from this index alone (its columns are included).
CREATE INDEX IF NOT EXISTS Events_Start ON Events (EvtStart)
    INCLUDE (EvtUser, EvtCategory, EvtItemPath, EvtDuration_Sec, EvtRate, EvtLevel);

-- Per-day totals the team report reads whole days from: one row per user, day, category and
-- item path, kept by a trigger on every insert, update and delete of Events, and filled here
-- from the rows already there. The trigger function runs with the rights of this script's
-- role and a fixed search path, and touches only the totals of the row it fires for (whose
-- EvtUser the policies below have checked). A tracker whose role owns its table creates the
-- same by itself; this is the statement it runs.
DO $totals$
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
$totals$;

-- Each tracker sees and changes only its own rows; a row it writes must carry its own name.
ALTER TABLE Events ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS events_own_rows ON Events;
DROP POLICY IF EXISTS events_team_read ON Events;
ALTER TABLE Events_Day_Totals ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS totals_own_rows ON Events_Day_Totals;
DROP POLICY IF EXISTS totals_team_read ON Events_Day_Totals;
DO $policies$
DECLARE
    grp text := current_setting('chronotally.user_group');
    rpt text := current_setting('chronotally.report_role');
BEGIN
    EXECUTE format('CREATE POLICY events_own_rows ON Events FOR ALL TO %I '
                   'USING (EvtUser = current_user) WITH CHECK (EvtUser = current_user)', grp);
    EXECUTE format('CREATE POLICY events_team_read ON Events FOR SELECT TO %I USING (true)', rpt);
    EXECUTE format('REVOKE ALL ON Events FROM PUBLIC');
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON Events TO %I', grp);
    EXECUTE format('GRANT SELECT ON Events TO %I', rpt);
    -- The totals: each tracker reads its own, the reporting role all; only the trigger
    -- writes them, so nobody can make them differ from the rows.
    EXECUTE format('CREATE POLICY totals_own_rows ON Events_Day_Totals FOR SELECT TO %I '
                   'USING (EvtUser = current_user)', grp);
    EXECUTE format('CREATE POLICY totals_team_read ON Events_Day_Totals FOR SELECT TO %I '
                   'USING (true)', rpt);
    EXECUTE format('REVOKE ALL ON Events_Day_Totals FROM PUBLIC');
    EXECUTE format('GRANT SELECT ON Events_Day_Totals TO %I, %I', grp, rpt);
END
$policies$;

COMMIT;
