// Crash harness: a recording process is killed with SIGKILL at random moments, again and again
// on the same history (also while the history refuses writes and events wait in the pending
// file), and a document save is killed at every step and at every few bytes. Afterwards every
// event whose write had returned is in the history or the pending file, and in the history
// exactly once after the next open; the history always loads, and the document on disk is
// byte for byte the old or the new version.
//
// CHRONOTALLY_KILLS sets the number of recording kills (200 by default; `make reliability`
// runs thousands).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/FaultInject.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"
#include "Tracker/PendingFile.h"
#include "Tracker/TrackerModel.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

int KillCount() {
    const char* n = getenv("CHRONOTALLY_KILLS");
    return n && atoi(n) > 0 ? atoi(n) : 200;
}

// Records Login events with user ids "u<first>", "u<first+1>" ... into the history and the
// local SQLite table until killed; after both writes returned 0 the id goes down the pipe.
[[noreturn]] void Record(const std::string& doc, int first, int ackFd) {
    CTrackerModel model;
    model.filePath = doc.c_str();
    model.loginTime.SetNow();
    model.flags |= TRK_EVENTS_MDB;
    CTxt error;
    if (model.OpenEventDatabases(error) < 0) _exit(2);
    const int ready = -1;  // the kill timer starts once the outputs are open
    if (write(ackFd, &ready, sizeof ready) != sizeof ready) _exit(4);
    for (int id = first;; ++id) {
        model.userId = ("u" + std::to_string(id)).c_str();
        if (model.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'C') != 0) _exit(3);
        if (model.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'M') != 0) _exit(3);
        if (write(ackFd, &id, sizeof id) != sizeof id) _exit(4);
    }
}

class CrashHarness : public HomeTest {};

TEST_F(CrashHarness, KilledRecordingLosesNoReturnedEvent) {
    const std::string doc = home.File("rec.krn");
    const int kills = KillCount();
    std::mt19937 rng(20240611);
    std::set<int> acked;
    int next = 0, checked = 0, unacked = 0;
    // The checking model; its Logout at the end goes to a history of its own.
    CTrackerModel model;
    model.filePath = doc.c_str();
    struct Away {
        CTrackerModel& m;
        std::string path;
        ~Away() { m.filePath = path.c_str(); }
    } away{model, home.File("checker.krn")};
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Record(doc, next, fds[1]);
        }
        close(fds[1]);
        int ready = 0;
        ASSERT_EQ(read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
        ASSERT_EQ(ready, -1);
        usleep(std::uniform_int_distribution<int>(0, 15000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the recorder ended by itself: " << status;
        int id, last = next - 1;
        while (read(fds[0], &id, sizeof id) == sizeof id) {
            acked.insert(id);
            last = id;
        }
        close(fds[0]);
        // The next run starts past an event that may have been written without its ack.
        next = last + 2;

        CTxt error;
        CTxt history;
        model.GetHistoryPath(history);
        if (access(history, F_OK) != 0 && acked.empty()) continue;  // killed before a write
        ASSERT_GE(model.LoadEvents(error), 0) << error;
        std::set<int> found;
        for (int i = 0; i < model.events.GetSize(); ++i) {
            const char* user = static_cast<const CTaskEvent*>(model.events[i])->userId;
            ASSERT_EQ(user[0], 'u');
            ASSERT_TRUE(found.insert(atoi(user + 1)).second) << "twice: " << user;
        }
        for (int a : acked)
            ASSERT_TRUE(found.count(a)) << "lost event u" << a << " after kill " << k;
        // The local table holds the same acknowledged events, each once.
        CDbMgr db;
        CTxt dbPath;
        model.GetEventDbPath(dbPath);
        ASSERT_GE(db.OpenConnection(0, error, dbPath, nullptr), 0) << error;
        std::set<int> rows;
        for (const EventRow& row : TableRows(db)) {
            ASSERT_EQ(row[0][0], 'u');
            ASSERT_TRUE(rows.insert(atoi(row[0].c_str() + 1)).second) << "twice: " << row[0];
        }
        for (int a : acked) ASSERT_TRUE(rows.count(a)) << "lost row u" << a << " after kill " << k;
        checked += static_cast<int>(acked.size());
        unacked = static_cast<int>(found.size() - acked.size());
        ASSERT_LE(unacked, k + 1);  // at most the one in flight at each kill
    }
    RecordProperty("kills", kills);
    RecordProperty("events_acked", static_cast<int>(acked.size()));
    RecordProperty("event_checks", checked);
    printf("kills %d, events acknowledged %d, event checks %d, written without ack %d\n", kills,
           static_cast<int>(acked.size()), checked, unacked);
    EXPECT_GT(acked.size(), 0u);
}

// Records Login events "u<first>", "u<first+1>" ... into the history, which refuses writes
// (its file size limit reached, as a full disk refuses them) for runs of a random length in
// between; an event the history refused is kept in the pending file before the write returns,
// and its id goes down the pipe as well.
[[noreturn]] void RecordRefused(const std::string& doc, int first, int ackFd, unsigned seed) {
    signal(SIGXFSZ, SIG_IGN);
    CTrackerModel model;
    model.filePath = doc.c_str();
    model.loginTime.SetNow();
    CTxt error, history;
    model.GetHistoryPath(history);
    std::mt19937 rng(seed);
    const int ready = -1;
    if (write(ackFd, &ready, sizeof ready) != sizeof ready) _exit(4);
    bool refusing = false;
    int left = 0;
    for (int id = first;; ++id) {
        if (left-- <= 0) {
            refusing = !refusing;
            left = std::uniform_int_distribution<int>(1, 40)(rng);
            struct stat st;
            struct rlimit rl;
            getrlimit(RLIMIT_FSIZE, &rl);
            rl.rlim_cur =
                refusing && stat(history, &st) == 0 ? static_cast<rlim_t>(st.st_size) : rl.rlim_max;
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        model.userId = ("u" + std::to_string(id)).c_str();
        const int rc = model.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'C');
        if (rc != 0 && rc != -2) _exit(3);
        if (write(ackFd, &id, sizeof id) != sizeof id) _exit(4);
    }
}

// The ids of the user fields "u<id>" of a history-format file's lines, in order.
std::vector<int> UserIds(const std::string& path) {
    std::vector<int> ids;
    const std::string text = ReadFileText(path);
    for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();
         at = text.find('\n', at + 1))
        if (text[at + 1] == 'u') ids.push_back(atoi(text.c_str() + at + 2));
    return ids;
}

TEST_F(CrashHarness, KilledRecordingIntoARefusingHistoryKeepsEveryEventOnce) {
    ResetAppDirCache();  // the pending file in this test's home
    const std::string doc = home.File("kept.krn");
    // Room for the pending file below the history's size limit.
    std::string old =
        "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath"
        "\r\n";
    while (old.size() < (64 << 10))
        old += "x0,Old,Old,1/1/2008 09:00:00,1/1/2008 09:01:00,1:00,60,1,CATEGORY,,Old/\r\n";
    WriteFileText(home.File("kept.csv"), old);
    // Half as many kills: each run is longer.
    const int kills = std::max(KillCount() / 2, 1);
    std::mt19937 rng(20251217);
    std::set<int> acked;
    int next = 0, replays = 0;
    CTrackerModel model;  // opens the document after each kill, as the next start does
    model.filePath = doc.c_str();
    struct Away {
        CTrackerModel& m;
        std::string path;
        ~Away() { m.filePath = path.c_str(); }
    } away{model, home.File("checker.krn")};
    CTxt history;
    model.GetHistoryPath(history);
    const std::string pending = PendingFileName(history);
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RecordRefused(doc, next, fds[1], rng());
        }
        close(fds[1]);
        int ready = 0;
        ASSERT_EQ(read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
        // Each kept event costs a few syncs: a longer run before the kill.
        usleep(std::uniform_int_distribution<int>(0, 150000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the recorder ended by itself: " << status;
        int id, last = next - 1;
        while (read(fds[0], &id, sizeof id) == sizeof id) {
            acked.insert(id);
            last = id;
        }
        close(fds[0]);
        next = last + 2;

        // Right after the kill: every acknowledged event is in the history or the pending file.
        std::multiset<int> kept;
        for (int u : UserIds(static_cast<const char*>(history))) kept.insert(u);
        const std::vector<int> waiting = UserIds(pending);
        for (int u : waiting) kept.insert(u);
        for (int a : acked) ASSERT_TRUE(kept.count(a)) << "lost event u" << a << " at kill " << k;
        // The next open writes the pending ones to the history: then each is there once.
        CTxt error;
        ASSERT_GE(model.ReplayPendingEvents(error), 0) << error;
        replays += !waiting.empty();
        ASSERT_FALSE(std::filesystem::exists(pending));
        std::set<int> once;
        for (int u : UserIds(static_cast<const char*>(history)))
            ASSERT_TRUE(once.insert(u).second) << "twice: u" << u << " at kill " << k;
        for (int a : acked) ASSERT_TRUE(once.count(a)) << "lost event u" << a << " at kill " << k;
        ASSERT_LE(once.size() - acked.size(), static_cast<size_t>(k + 1));
    }
    printf("kills %d, events acknowledged %d, opens that wrote kept events %d\n", kills,
           static_cast<int>(acked.size()), replays);
    RecordProperty("kept_replays", replays);
    EXPECT_GT(replays, 0);
}

// A task document read into a tree; the attribute "Rev" of the root's first child changed.
struct Doc {
    RootPlainNode root;
    int Load(const std::string& path) {
        CXML xml;
        xml.SetFlg(XML_FLG_NO_ERROR_BOX);
        const int rc = xml.LoadFile(path.c_str(), XMLTreeHook, &root);
        root.SetRootPlain(&root);
        return rc;
    }
};

// Saves the task document's tree with its first element changed into path, in a child that
// dies at fault step nth (nth 0: no fault) or when the file grows past limit bytes.
int SaveInChild(const std::string& source, const std::string& path, int nth, long limit) {
    const pid_t pid = fork();
    if (pid == 0) {
        Doc d;
        if (d.Load(source) < 0 || d.root.GetNumChildren() == 0) _exit(5);
        d.root.GetChild(0)->AddAttr("Rev", "2");
        if (limit >= 0) {
            struct rlimit rl = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &rl);  // SIGXFSZ ends the process where the write stops
        }
        SetFaultPlan(nth, 0);
        CTxt err;
        const int n = PlainNode::SaveXML(path.c_str(), err, &d.root, 0, nullptr);
        _exit(n >= 0 ? 0 : 6);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST_F(CrashHarness, KilledSaveLeavesTheOldOrTheNewDocument) {
    CFixedClock clock(1700000000);
    const std::string source = CHRONOTALLY_TEST_DATA "/tracker-doc/Reports.krn";
    const std::string path = home.File("task.krn");
    const std::string fresh = home.File("fresh.krn");
    // The old version on disk, and the new one as an undisturbed save writes it.
    WriteFileText(path, ReadFileText(source));
    const std::string oldText = ReadFileText(path);
    ASSERT_EQ(SaveInChild(source, fresh, 0, -1), 0);
    const std::string newText = ReadFileText(fresh);
    ASSERT_NE(newText, oldText);

    int interrupted = 0, sawNew = 0;
    // Killed at each step of the save (writing, syncing, renaming, syncing the folder).
    for (int nth = 1; nth <= 8; ++nth) {
        WriteFileText(path, oldText);
        const int status = SaveInChild(source, path, nth, -1);
        const std::string now = ReadFileText(path);
        ASSERT_TRUE(now == oldText || now == newText) << "step " << nth;
        if (WIFSIGNALED(status)) ++interrupted;
        sawNew += now == newText;
    }
    // Killed by the file size limit at every 61st byte of the new file.
    for (long limit = 0; limit < static_cast<long>(newText.size()); limit += 61) {
        WriteFileText(path, oldText);
        const int status = SaveInChild(source, path, 0, limit);
        ASSERT_TRUE(WIFSIGNALED(status)) << limit;
        ASSERT_EQ(ReadFileText(path), oldText) << "limit " << limit;
        ++interrupted;
    }
    printf("saves interrupted %d\n", interrupted);
    RecordProperty("saves_interrupted", interrupted);
    EXPECT_GT(sawNew, 0);  // killed after the rename: the new version is complete
    EXPECT_GT(interrupted, 8);
}

}  // namespace
