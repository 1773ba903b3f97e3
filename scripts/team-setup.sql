-- Sets up one PostgreSQL database for a team of Chronotally trackers.
--
-- Every tracker of the team writes its events into the table Events of this database (its
-- setting DBConn points here, EventsSS is YES). Afterwards:
--   * each user logs in as a role of their own, named like their login on their machine (the
--     tracker writes that name into EvtUser), and inserts, reads, changes and deletes only the
--     rows whose EvtUser is their own role name (row-level security);
--   * the members of the reporting role read every row, for the team report
--     (KRNMgr --team-report RANGE, or "Team Summary" in the report dialog);
--   * the table and its indexes belong to the role that ran this script, which the trackers'
--     roles are not: no tracker can switch the security off or drop the table.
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
-- Running the script again changes nothing that is already set up.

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

-- Each tracker sees and changes only its own rows; a row it writes must carry its own name.
ALTER TABLE Events ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS events_own_rows ON Events;
DROP POLICY IF EXISTS events_team_read ON Events;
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
END
$policies$;

COMMIT;
