/*
 * Starts a throwaway PostgreSQL server for tests and hands out one database per test on it.
 * CPgServer finds the newest installed server tools, builds a cluster in a fresh /tmp folder,
 * starts it on a loopback port with a private socket folder, and creates a login role and database
 * with a random password. Stop, Signal and Restart then stop, freeze or kill it and start it again
 * on the same folder and port. WritePgState records folder, port and connection string, which
 * CPgTestDatabase reads back through CHRONOTALLY_PG_STATE to create and later drop its own
 * database. Every tool is spawned by Run without a shell.
 */
#include "tests/support/PgServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

// Handed to posix_spawnp so each tool inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The login role and database that Start creates; ConnectionString and every CPgTestDatabase refer
// to them by these names.
const char kRole[] = "chronotally";
const char kDatabase[] = "chronotally_test";

// Newest installed server version's tool folder; empty when none.
std::string FindBinDir() {
    // Version folders are compared by atoi of their names, so "16" beats "14". A folder whose bin
    // has no executable initdb is skipped. A missing /usr/lib/postgresql only sets ec, so the loop
    // runs zero times and the result is empty.
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        std::string bin = e.path().string() + "/bin";
        if (access((bin + "/initdb").c_str(), X_OK) != 0) continue;
        int v = atoi(e.path().filename().c_str());
        if (v > bestVersion) {
            bestVersion = v;
            best = bin;
        }
    }
    return best;
}

// A port the kernel just handed out on loopback; the caller retries when it is taken meanwhile.
int FreePort() {
    // The zero-initialised address leaves sin_port at 0, so bind lets the kernel pick a free port,
    // which getsockname then reads back. Any failure returns 0.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool IsRoot() {
    return geteuid() == 0;
}

// Runs argv (as the postgres user when root) in `dir`, output appended to `log`; the exit code,
// or -1 when it could not start.
int Run(std::vector<std::string> argv, const std::string& dir, const std::string& log) {
    // As root, the tool runs under runuser as postgres, because the server and its tools work on
    // folders that postgres owns.
    if (IsRoot()) argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // The child gets stdin from /dev/null and stdout appended to log, with stderr duplicated onto
    // stdout, and it starts in dir.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    // waitpid is retried only when a signal interrupts it. A child ended by a signal counts as -1,
    // like one that never started.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The result is "Pw-" plus 16 characters from a set without quotes, l, I, O, 0 or 1. It can
// therefore sit inside the single-quoted literal of CREATE ROLE as it is.
std::string RandomPassword() {
    std::random_device rd;
    std::string p = "Pw-";
    const char chars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (int i = 0; i < 16; ++i) p += chars[rd() % (sizeof chars - 1)];
    return p;
}

// Keeps only the last 2000 characters of a log, so an error message holds the end of a tool's
// output and not all of it.
std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

// When Start fails after the server is already up (for example, while creating the role), the
// server is stopped here so none is left running. m_ok keeps the outcome.
CPgServer::CPgServer(int maxConnections) : m_maxConnections(maxConnections) {
    m_ok = Start();
    if (!m_ok && m_running) Stop();
}

// A detached server, or one whose Start never made a folder, is left as it is. Otherwise the
// server is stopped and its whole folder deleted.
CPgServer::~CPgServer() {
    if (m_detached || m_folder.empty()) return;
    if (m_running) Stop();
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

// Steps run in a fixed order: find tools, make folders, hand them to postgres, initdb, start,
// create the role and database. The first failure stores its reason in m_error and returns false.
bool CPgServer::Start() {
    m_bin = FindBinDir();
    if (m_bin.empty()) {
        m_error = "no PostgreSQL server under /usr/lib/postgresql (package postgresql)";
        return false;
    }
    char tmpl[] = "/tmp/chronotally-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
        m_error = "mkdtemp failed";
        return false;
    }
    m_folder = tmpl;
    std::string data = m_folder + "/data", sock = m_folder + "/sock", log = m_folder + "/tools.log";
    // Both folders are private (0700). When root, they are given to postgres below.
    mkdir(data.c_str(), 0700);
    mkdir(sock.c_str(), 0700);
    if (IsRoot()) {
        // The server runs as postgres and must own its folders.
        struct passwd* pw = getpwnam("postgres");
        if (!pw) {
            m_error = "no user postgres";
            return false;
        }
        for (const std::string& p : {m_folder, data, sock})
            if (chown(p.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                m_error = "chown " + p + " failed";
                return false;
            }
    }
    if (Run({m_bin + "/initdb", "-D", data, "-U", "postgres", "--auth-local=trust",
             "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"},
            m_folder, log) != 0) {
        m_error = "initdb failed:\n" + Tail(log);
        return false;
    }
    // Another process may take the port between FreePort and the server's bind: try again.
    bool started = false;
    // Up to five fresh ports are tried. Options() reads m_port, so each attempt starts the server
    // on the port just chosen.
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        m_port = FreePort();
        started = Run({m_bin + "/pg_ctl", "-D", data, "-l", m_folder + "/server.log", "-w", "-t",
                       "60", "-o", Options(), "start"},
                      m_folder, log) == 0;
    }
    if (!started) {
        m_error = "pg_ctl start failed:\n" + Tail(log) + Tail(m_folder + "/server.log");
        return false;
    }
    m_running = true;
    // m_running is set before the role is created, so a failure from here on still lets the
    // constructor stop the server.
    m_password = RandomPassword();
    std::string psql = m_bin + "/psql";
    // Both statements go over the socket as the superuser, and ON_ERROR_STOP makes the exit code
    // nonzero if either one fails.
    if (Run({psql, "-h", sock, "-p", std::to_string(m_port), "-U", "postgres", "-d", "postgres",
             "-v", "ON_ERROR_STOP=1", "-c",
             std::string("CREATE ROLE ") + kRole + " LOGIN PASSWORD '" + m_password + "'", "-c",
             std::string("CREATE DATABASE ") + kDatabase + " OWNER " + kRole},
            m_folder, log) != 0) {
        m_error = "creating the role and database failed:\n" + Tail(log);
        return false;
    }
    return true;
}

std::string CPgServer::ConnectionString() const {
    return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(m_port) +
           ";Database=" + kDatabase + ";Uid=" + kRole + ";Pwd=" + m_password + ";";
}

// Fast shutdown, waiting for completion. m_running is cleared only when pg_ctl succeeds, so a
// failed stop can be tried again.
bool CPgServer::Stop() {
    if (!m_running) return true;
    bool ok = Run({m_bin + "/pg_ctl", "-D", m_folder + "/data", "-m", "fast", "-w", "stop"},
                  m_folder, m_folder + "/tools.log") == 0;
    if (ok) m_running = false;
    return ok;
}

// The postmaster pid is the first value of postmaster.pid. Its children are found by reading each
// /proc/<pid>/stat and taking the parent pid that follows the state after the last ')', since the
// command name in parentheses may itself hold spaces or ')'.
bool CPgServer::Signal(int sig) {
    std::ifstream pidFile(m_folder + "/data/postmaster.pid");
    int postmaster = 0;
    if (!(pidFile >> postmaster) || postmaster <= 0) return false;
    // Its children first, so none is left to serve while the postmaster is already stopped.
    std::vector<int> pids;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            const int pid = atoi(e->d_name);
            if (pid <= 0) continue;
            std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            int parent = 0;
            char state = 0;
            if (close != std::string::npos &&
                sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
                parent == postmaster)
                pids.push_back(pid);
        }
        closedir(proc);
    }
    pids.push_back(postmaster);
    // For SIGCONT the order is reversed, so the postmaster resumes before its children.
    if (sig == SIGCONT) std::reverse(pids.begin(), pids.end());
    // A child may end meanwhile (a connection closed): only the postmaster must get it.
    for (int pid : pids)
        if (pid != postmaster) kill(pid, sig);
    if (kill(postmaster, sig) != 0) return false;
    // Only SIGKILL needs the cleanup below; other signals are done once the postmaster accepted
    // them.
    if (sig != SIGKILL) return true;
    m_running = false;
    // Gone, or a zombie waiting for whoever reaps it.
    auto alive = [](int pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        const size_t close = line.rfind(')');
        // The state letter sits two characters after the last ')'. A zombie ('Z') counts as not
        // alive.
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    };
    // Waits up to 200 × 50 ms = 10 s for every collected process to be gone. If any is still
    // alive, it returns false and leaves the files in place.
    for (int i = 0; i < 200; ++i) {
        // A postmaster left as a zombie still holds its pid: its lock files would stop Restart.
        if (std::none_of(pids.begin(), pids.end(), alive)) {
            const std::string socket = m_folder + "/sock/.s.PGSQL." + std::to_string(m_port);
            unlink((socket + ".lock").c_str());
            unlink(socket.c_str());
            // The lock file's seventh line names the shared memory segment ("key id"), which
            // nobody removes after a kill.
            std::ifstream lock(m_folder + "/data/postmaster.pid");
            std::string line;
            // Reads at most seven lines, so line ends up holding the seventh, or the last line
            // read if the file is shorter.
            for (int n = 0; n < 7 && std::getline(lock, line);) ++n;
            long key = 0, id = -1;
            if (sscanf(line.c_str(), "%ld %ld", &key, &id) == 2 && id >= 0)
                shmctl(static_cast<int>(id), IPC_RMID, nullptr);
            // With the pid file gone, Restart can start a new postmaster on the same data folder.
            // The result says whether that removal worked.
            return unlink((m_folder + "/data/postmaster.pid").c_str()) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Starts again with the same Options(), and so the same port and socket folder, so earlier
// connection strings stay valid. It returns true at once when already running.
bool CPgServer::Restart() {
    if (m_running) return true;
    const std::string data = m_folder + "/data";
    m_running = Run({m_bin + "/pg_ctl", "-D", data, "-l", m_folder + "/server.log", "-w", "-t",
                     "60", "-o", Options(), "start"},
                    m_folder, m_folder + "/tools.log") == 0;
    return m_running;
}

// Socket folder and port are per instance, the server listens on loopback only, fsync is off, and
// max_connections comes from the constructor.
std::string CPgServer::Options() const {
    return "-k " + m_folder + "/sock -p " + std::to_string(m_port) +
           " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=" +
           std::to_string(m_maxConnections);
}

// Runs psql as the superuser over the socket against the named database. The log is removed first,
// so error gets only this call's output.
bool CPgServer::Psql(const std::string& database, const std::vector<std::string>& args,
                     std::string* error) const {
    std::vector<std::string> argv = {
        m_bin + "/psql", "-h", m_folder + "/sock", "-p", std::to_string(m_port), "-U",
        "postgres",      "-d", database,           "-v", "ON_ERROR_STOP=1",      "-q"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string log = m_folder + "/psql.log";
    unlink(log.c_str());
    if (Run(argv, "/", log) == 0) return true;
    if (error) *error = Tail(log);
    return false;
}

// Stops a server known only by its folder, such as one left running by a detached CPgServer. The
// folder is removed whether or not the stop succeeded.
bool CPgServer::StopFolder(const std::string& folder) {
    std::string bin = FindBinDir();
    if (folder.empty() || bin.empty()) return false;
    bool ok = Run({bin + "/pg_ctl", "-D", folder + "/data", "-m", "fast", "-w", "stop"}, folder,
                  folder + "/tools.log") == 0;
    std::error_code ec;
    fs::remove_all(folder, ec);
    return ok;
}

// Writes three key=value lines (folder, port, conn) that ReadPgState reads back.
bool WritePgState(const std::string& path, const CPgServer& server) {
    std::ofstream out(path, std::ios::trunc);
    out << "folder=" << server.Folder() << "\nport=" << server.Port()
        << "\nconn=" << server.ConnectionString() << "\n";
    return static_cast<bool>(out);
}

// Returns the rest of the first line starting with key followed by '=', for example "5433" from
// "port=5433"; comparing with the '=' keeps "conn" from matching a longer key. It is empty when
// the file or key is missing.
std::string ReadPgState(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    return std::string();
}

std::string PgStateConnectionString() {
    const char* state = getenv("CHRONOTALLY_PG_STATE");
    return state && *state ? ReadPgState(state, "conn") : std::string();
}

// True when CHRONOTALLY_PG_STATE is set and not empty.
bool CPgTestDatabase::UnderFixture() {
    const char* state = getenv("CHRONOTALLY_PG_STATE");
    return state && *state;
}

// The name joins the pid and a process-wide atomic counter, so tests in parallel processes and
// repeated objects in one process get distinct databases such as t_4242_1 and t_4242_2.
CPgTestDatabase::CPgTestDatabase() {
    if (!UnderFixture()) {
        m_error = "CHRONOTALLY_PG_STATE is not set (run under ctest, fixture pg)";
        return;
    }
    m_state = getenv("CHRONOTALLY_PG_STATE");
    std::string conn = ReadPgState(m_state, "conn");
    if (conn.empty()) {
        m_error = "no PostgreSQL test server: state file " + m_state + " is missing or empty";
        return;
    }
    static std::atomic<int> counter{0};
    m_name = "t_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    if (!Admin("CREATE DATABASE " + m_name + " OWNER " + kRole)) return;
    // Replaces the database name after "Database=" (9 characters) with m_name. For example,
    // "Database=chronotally_test;" becomes "Database=t_4242_1;", keeping the rest of the string.
    size_t db = conn.find(std::string("Database=") + kDatabase + ";");
    m_conn = conn.replace(db + 9, sizeof kDatabase - 1, m_name);
    m_ok = true;
}

// Only a database this object created is dropped. WITH (FORCE) drops it even while connections
// remain, then each role in m_roles is dropped if it exists.
CPgTestDatabase::~CPgTestDatabase() {
    if (!m_ok) return;
    Admin("DROP DATABASE " + m_name + " WITH (FORCE)");
    for (const std::string& role : m_roles) Admin("DROP ROLE IF EXISTS \"" + role + "\"");
}

// Runs a statement as the server's superuser through its unix socket.
std::string CPgTestDatabase::ConnectionStringAs(const std::string& user,
                                                const std::string& password) const {
    // Cuts the string just after the ';' before Uid and appends the new user and password. Without
    // ";Uid=", the credentials are appended to the whole string.
    std::string conn = m_conn;
    const size_t uid = conn.find(";Uid=");
    if (uid != std::string::npos) conn.resize(uid + 1);
    return conn + "Uid=" + user + ";Pwd=" + password + ";";
}

// Runs psql as the superuser over the socket against this test's own database, taking folder and
// port from the state file.
bool CPgTestDatabase::Psql(const std::vector<std::string>& args) {
    std::string folder = ReadPgState(m_state, "folder"), port = ReadPgState(m_state, "port");
    std::vector<std::string> argv = {FindBinDir() + "/psql",
                                     "-h",
                                     folder + "/sock",
                                     "-p",
                                     port,
                                     "-U",
                                     "postgres",
                                     "-d",
                                     m_name,
                                     "-v",
                                     "ON_ERROR_STOP=1",
                                     "-q"};
    argv.insert(argv.end(), args.begin(), args.end());
    // One log per test database: tests run in parallel on the one server.
    const std::string log = folder + "/psql-" + m_name + ".log";
    unlink(log.c_str());
    if (Run(argv, "/", log) == 0) return true;
    m_error = Tail(log);
    return false;
}

// Runs one statement against the postgres database, where databases and roles are created and
// dropped, appending its output to the shared tools.log.
bool CPgTestDatabase::Admin(const std::string& sql) {
    std::string folder = ReadPgState(m_state, "folder"), port = ReadPgState(m_state, "port");
    std::string bin = FindBinDir();
    std::string log = folder + "/tools.log";
    if (Run({bin + "/psql", "-h", folder + "/sock", "-p", port, "-U", "postgres", "-d", "postgres",
             "-v", "ON_ERROR_STOP=1", "-q", "-c", sql},
            "/", log) == 0)
        return true;
    m_error = sql + " failed:\n" + Tail(log);
    return false;
}
