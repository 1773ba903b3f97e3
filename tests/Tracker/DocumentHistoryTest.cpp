// What the File commands' open paths do to the history before anything is written to it: a
// line torn by a crash is set aside, names cannot forge lines, and events an earlier run had to
// keep reach the history first.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Tracker/PendingFile.h"
#include "Tracker/TaskDocument.h"
#include "tests/support/TestSupport.h"

namespace {

const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

const char kDoc[] =
    "<ROOT><SystemSection><Title>Plan</Title></SystemSection>"
    "<CategorySection><Category Name=\"Work\"><Branch Name=\"Project1\"/></Category>"
    "<Category Name=\"Stop\"/></CategorySection><ReportSection/></ROOT>";

// A whole event line without its line end: what a crash during the write leaves.
const char kTorn[] =
    "user1,Work,Proj,1/1/2026 09:00:00,1/1/2026 11:00:00,120:00,7200,2,BRANCH,,Work/Proj/";

class DocumentHistoryTest : public HomeTest {
  protected:
    DocumentHistoryTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetAppDirCache();  // this test's home folder, also when tests share a process
        WriteFileText(home.File("Doc.krn"), kDoc);
    }

    static void Prepare(CTaskDocument& doc) {
        doc.model.userId = "user1";
        doc.model.flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    }
    // The item paths of the events a fresh load of the history reads.
    static std::vector<std::string> LoadedPaths(CTrackerModel& model) {
        CTxt error;
        EXPECT_GE(model.LoadEvents(error), 0) << error;
        std::vector<std::string> paths;
        for (int i = 0; i < model.events.GetSize(); ++i)
            paths.push_back(static_cast<const CTaskEvent*>(model.events[i])->itemPath.c_str());
        return paths;
    }
    // Clicks the item: the running interval ends and becomes an event.
    static void Click(CTrackerModel& model, const char* path, int level) {
        CTaskItem* item = model.FindItemByPath(level, path);
        ASSERT_NE(item, nullptr) << path;
        model.Select(item, 1);
    }

    CScopedTimeZone tz{"UTC0"};
    CFixedClock clock;
    CScriptedUiHost ui;
};

TEST_F(DocumentHistoryTest, ATornLastLineIsNeverReadOnAnyOpenPath) {
    // Each path leaves the document on `name`, whose history had a torn last line before.
    const struct {
        const char* how;
        const char* name;
        std::function<void(CTaskDocument&)> run;
    } paths[] = {
        {"open", "Doc",
         [this](CTaskDocument& doc) {
             EXPECT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 1);
         }},
        {"save as", "Copy",
         [this](CTaskDocument& doc) {
             ASSERT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 1);
             EXPECT_EQ(doc.OnSaveDocument(home.File("Copy.krn").c_str()), 1);
         }},
        {"new", "Fresh",
         [this](CTaskDocument& doc) {
             ui.fieldsAnswers.push_back({IDOK, "Fresh"});
             EXPECT_EQ(doc.OnNewDocument(), 1);
         }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.how);
        const std::string history = home.File(std::string(p.name) + ".csv");
        std::filesystem::remove(history + ".torn");
        WriteFileText(history, std::string(kHeader) + kTorn);
        {
            CTaskDocument doc;
            Prepare(doc);
            p.run(doc);
            Click(doc.model, "Work/Project1/", 1);
            clock.Advance(60);
            Click(doc.model, "Stop/", 0);
            for (const std::string& path : LoadedPaths(doc.model)) EXPECT_NE(path, "Work/Proj/");
        }
        EXPECT_EQ(ReadFileText(history + ".torn"), std::string(kTorn) + "\r\n");
        EXPECT_EQ(ReadFileText(history).find("Work/Proj/"), std::string::npos);
    }
}

TEST_F(DocumentHistoryTest, ControlCharactersInNamesNeverSplitAnEvent) {
    // An item name whose line feeds would turn its event into two forged ones.
    const std::string forged =
        "A&#x0A;mallory,Work,Forged,1/1/2026 09:00:00,1/1/2026 17:00:00,8:00:00,28800,2,BRANCH,,"
        "Work/Forged/&#x0D;&#x0A;mallory,Work,Forged,1/2/2026 09:00:00,1/2/2026 17:00:00,8:00:00,"
        "28800,2,BRANCH,,Work/Forged/&#x09;";
    WriteFileText(home.File("Doc.krn"),
                  "<ROOT><SystemSection><Title>Plan</Title></SystemSection><CategorySection>"
                  "<Category Name=\"Work\"><Branch Name=\"" +
                      forged + "\"/></Category><Category Name=\"Stop\"/></CategorySection></ROOT>");
    CTaskDocument doc;
    Prepare(doc);
    doc.model.userId = "user1\r\nmallory";
    ASSERT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 1);
    CTaskItem* work = doc.model.FindItemByPath(0, "Work/");
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(work->descendantCount, 1);
    CTaskItem* branch = CTaskItem::FromNode(work->element->GetChild(0));
    ASSERT_NE(branch, nullptr);
    const std::string name = static_cast<const char*>(branch->name);
    EXPECT_EQ(name.find_first_of("\r\n\t"), std::string::npos) << name;
    EXPECT_EQ(name.substr(0, 10), "A mallory,");

    doc.model.Select(branch, 1);
    clock.Advance(3600);
    Click(doc.model, "Stop/", 0);

    // Login, the interval and nothing else; every line of the file is one event.
    const std::string text = ReadFileText(home.File("Doc.csv"));
    int lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 3) << text;
    EXPECT_EQ(text.find("\nmallory"), std::string::npos) << text;
    CTxt error;
    ASSERT_GE(doc.model.LoadEvents(error), 0);
    ASSERT_EQ(doc.model.events.GetSize(), 2);
    const auto* event = static_cast<const CTaskEvent*>(doc.model.events[1]);
    EXPECT_STREQ(event->userId, "user1  mallory");
    EXPECT_EQ(event->durationSeconds, 3600);
    EXPECT_EQ(std::string(event->itemPath), "Work/" + name + "/");
}

// The history refuses the events of a run (its file has reached the size limit, as a full disk
// or quota refuses it); the run ends, as a process does, and the next open of the document
// writes them first, once.
TEST_F(DocumentHistoryTest, EventsTheHistoryRefusedReachItAtTheNextOpen) {
    const std::string history = home.File("Doc.csv");
    const std::string pending = home.File("Pending/Doc.csv");
    EXPECT_EQ(PendingFileName(history.c_str()), pending);
    std::string old = kHeader;
    for (int i = 0; i < 40; ++i)
        old +=
            "u0,Work,Project1,1/1/2008 09:00:00,1/1/2008 09:10:00,10:00,600,2,BRANCH,,"
            "Work/Project1/\r\n";
    WriteFileText(history, old);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int rc = 0;
        {
            CTaskDocument doc;
            Prepare(doc);
            if (doc.OnOpenDocument(home.File("Doc.krn").c_str()) != 1) _exit(1);
            Click(doc.model, "Work/Project1/", 1);
            clock.Advance(90);
            signal(SIGXFSZ, SIG_IGN);
            const rlim_t size = static_cast<rlim_t>(ReadFileText(history).size());
            struct rlimit rl = {size, size};
            setrlimit(RLIMIT_FSIZE, &rl);
            Click(doc.model, "Stop/", 0);
            if (!std::filesystem::exists(pending)) rc = 2;
            if (ui.boxes.size() != 1 || ui.boxes[0].text.find(pending) == std::string::npos) rc = 3;
        }  // the running Stop interval and the Logout are refused too
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string kept = ReadFileText(pending);
    EXPECT_EQ(kept.substr(0, sizeof kHeader - 1), kHeader);
    EXPECT_NE(kept.find(",Work,Project1,3/3/2008 09:00:00,3/3/2008 09:01:30,"), std::string::npos);
    EXPECT_NE(kept.find(",Logout,"), std::string::npos);
    EXPECT_EQ(ReadFileText(history).find("3/3/2008 09:01:30"), std::string::npos);

    clock.Advance(60);
    CTaskDocument doc;
    Prepare(doc);
    ASSERT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(pending));
    std::vector<std::string> paths = LoadedPaths(doc.model);
    ASSERT_EQ(paths.size(), 45u);
    const std::vector<std::string> last = {"Login", "Work/Project1/", "Stop/", "Logout", "Login"};
    EXPECT_EQ(std::vector<std::string>(paths.end() - 5, paths.end()), last);
    // Opened again, only this session's Logout and the new Login are added.
    ASSERT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 1);
    paths = LoadedPaths(doc.model);
    ASSERT_EQ(paths.size(), 47u);
    EXPECT_EQ(paths[44], "Login");
    EXPECT_EQ(paths[45], "Logout");
}

// A run that ended after its kept lines reached the history and before the pending file was
// removed leaves them in both: the next open writes only what the history lacks.
TEST_F(DocumentHistoryTest, KeptLinesTheHistoryHoldsAlreadyAreNotWrittenAgain) {
    const std::string history = home.File("Doc.csv");
    const std::string a = "u1,,Login,3/3/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n";
    const std::string b =
        "u1,Work,Project1,3/3/2008 08:00:00,3/3/2008 08:10:00,10:00,600,2,BRANCH,,"
        "Work/Project1/\r\n";
    const std::string c =
        "u1,,Logout,3/3/2008 08:00:00,3/3/2008 08:20:00,20:00,1200,0,SYSTEM,,"
        "Logout\r\n";
    const struct {
        std::string inHistory;  // after the header
        const char* written;    // what the open adds before its Login
    } cases[] = {
        {"", "abc"},
        {a, "bc"},            // a kill stopped the write after the first line
        {a + b + c, ""},      // the write was whole
        {a + b + c + b, ""},  // and a later event followed it
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.inHistory);
        WriteFileText(history, kHeader + k.inHistory);
        std::filesystem::create_directories(home.File("Pending"));
        WriteFileText(home.File("Pending/Doc.csv"), kHeader + a + b + c);
        std::vector<std::string> lines;
        CTxt error;
        ASSERT_EQ(ReadPendingLines(history.c_str(), lines, error),
                  static_cast<int>(strlen(k.written)));
        std::string expect = kHeader + k.inHistory;
        for (const char* w = k.written; *w; ++w) expect += *w == 'a' ? a : *w == 'b' ? b : c;
        CTaskDocument doc;
        Prepare(doc);
        ASSERT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 1);
        EXPECT_EQ(ReadFileText(history).substr(0, expect.size()), expect);
        EXPECT_FALSE(std::filesystem::exists(home.File("Pending/Doc.csv")));
    }
}

}  // namespace
