#pragma once
// A private PostgreSQL server for tests: its own data folder under /tmp, a free loopback port, a
// unix socket inside the folder, one login role with a password and one database.
//
// Start it once per test run, not per test: ctest runs every test in its own process, so the
// server belongs to a ctest fixture. tests/cmake/Pg.cmake defines the fixture "pg" (the program
// pg_fixture with "start <state file>" and "stop <state file>") and the CMake function
//     chronotally_pg_tests(<library> <folder>)
// which builds each tests/<folder>/*.cpp like chronotally_tests does and makes its tests require
// the fixture, with CHRONOTALLY_PG_STATE naming the state file. Tests run in parallel against
// that one server, so each test makes a database of its own with CPgTestDatabase and connects
// with its ConnectionString(). Without CHRONOTALLY_PG_STATE (the program run by hand outside
// ctest) CPgTestDatabase::UnderFixture() is false and the test should GTEST_SKIP.
//
// A test that must stop its server (a lost connection) starts a CPgServer of its own.

#include <string>
#include <vector>

class CPgServer {
  public:
    // Finds /usr/lib/postgresql/<version>/bin, runs initdb (as the postgres user when running as
    // root), starts the server and creates the role and database. Ok() tells whether it worked.
    explicit CPgServer(int maxConnections = 60);
    // Stops the server and removes its folder, unless Detach() was called.
    ~CPgServer();
    CPgServer(const CPgServer&) = delete;
    CPgServer& operator=(const CPgServer&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }  // why it did not start

    // Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=...;Database=...;Uid=...;Pwd=...;
    std::string ConnectionString() const;
    const std::string& Password() const { return m_password; }
    int Port() const { return m_port; }
    const std::string& Folder() const { return m_folder; }

    // Stops the server (fast shutdown), keeping the folder; true when it stopped.
    bool Stop();
    // Leaves server and folder behind (StopFolder ends them later).
    void Detach() { m_detached = true; }

    // Sends sig to the server's processes (the postmaster and its children): SIGSTOP hangs
    // every connection without closing it (the kernel still accepts), SIGCONT lets them go
    // on, SIGKILL ends the server at once (Restart brings it back). True when the postmaster
    // got it; after SIGKILL, when every one of them is gone.
    bool Signal(int sig);
    // Starts the server again on the same port and folder after Stop or SIGKILL.
    bool Restart();

    // Stops a server started in `folder` by another process and removes the folder.
    static bool StopFolder(const std::string& folder);

    // Runs psql as the superuser on `database` with these arguments ("-c", sql, "-f", file,
    // "-v", "name=value" ...); false with the output in error when it fails.
    bool Psql(const std::string& database, const std::vector<std::string>& args,
              std::string* error = nullptr) const;

  private:
    bool Start();
    std::string Options() const;

    std::string m_bin, m_folder, m_error, m_password;
    int m_port = 0;
    int m_maxConnections = 60;
    bool m_ok = false;
    bool m_running = false;
    bool m_detached = false;
};

// State file of the fixture: "folder=", "port=" and "conn=" lines.
bool WritePgState(const std::string& path, const CPgServer& server);
// The connection string of the state file that CHRONOTALLY_PG_STATE names; empty without one.
std::string PgStateConnectionString();
// Reads a key of a state file; empty when missing.
std::string ReadPgState(const std::string& path, const std::string& key);

// A database of its own for one test on the fixture's server: created empty (owned by the test
// role) in the constructor, dropped in the destructor, open connections or not.
class CPgTestDatabase {
  public:
    static bool UnderFixture();  // CHRONOTALLY_PG_STATE is set
    CPgTestDatabase();
    ~CPgTestDatabase();
    CPgTestDatabase(const CPgTestDatabase&) = delete;
    CPgTestDatabase& operator=(const CPgTestDatabase&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    const std::string& Name() const { return m_name; }
    const std::string& ConnectionString() const { return m_conn; }
    // The connection string of this database with another login.
    std::string ConnectionStringAs(const std::string& user, const std::string& password) const;

    // Runs psql as the server's superuser on this database (arguments as CPgServer::Psql);
    // false with the output in Error() when it fails.
    bool Psql(const std::vector<std::string>& args);
    // Roles (of the whole server) the destructor drops after the database.
    void DropRolesAtEnd(const std::vector<std::string>& roles) { m_roles = roles; }

  private:
    bool Admin(const std::string& sql);

    std::string m_state, m_name, m_conn, m_error;
    std::vector<std::string> m_roles;
    bool m_ok = false;
};
