// Fault injection: writes of the history and steps of a document save fail with ENOSPC or EIO
// at a chosen call, or stop part way at a file size limit. A failing history is told once and
// loses nothing; a failing save is reported and keeps the old file; a torn last line is set
// aside before a load.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Ini.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"
#include "Tracker/HistorySideFile.h"
#include "Tracker/PendingFile.h"
#include "Tracker/TrackerModel.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

class FaultInject : public HomeTest {
  protected:
    void SetUp() override {
        model.filePath = home.File("rec.krn").c_str();
        model.loginTime.SetNow();
    }
    void TearDown() override {
        SetFaultPlan(0, 0);
        model.filePath = home.File("away.krn").c_str();  // its Logout at the end goes there
    }
    int Login(const char* user) {
        model.userId = user;
        CTxt error;
        const int rc = model.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'C');
        lastError = static_cast<const char*>(error);
        return rc;
    }
    // The user ids of the history's lines after the header, in file order.
    std::string Users() {
        const std::string text = ReadFileText(home.File("rec.csv"));
        std::string users;
        size_t p = text.find('\n');
        while (p != std::string::npos && p + 1 < text.size()) {
            users += text.substr(p + 1, text.find(',', p) - p - 1) + " ";
            p = text.find('\n', p + 1);
        }
        return users;
    }

    CFixedClock clock{1700000000};
    CScriptedUiHost ui;
    CTrackerModel model;
    std::string lastError;
};

TEST_F(FaultInject, AFailingHistoryIsToldOnceAndCatchesUpInOrder) {
    for (int err : {ENOSPC, EIO}) {
        SCOPED_TRACE(err);
        std::filesystem::remove(home.File("rec.csv"));
        ui.boxes.clear();
        ui.statusTexts.clear();
        ASSERT_EQ(Login("u0"), 0);
        SetFaultPlan(1, err);
        for (const char* u : {"u1", "u2", "u3"}) EXPECT_EQ(Login(u), -2) << u;
        EXPECT_EQ(lastError, "Cannot write '" + home.File("rec.csv") + "' (" + strerror(err) + ")");
        EXPECT_EQ(Users(), "u0 ");
        EXPECT_EQ(model.Outputs().Get(EEventOutput::History)->Pending(), 3);
        // Told once, in the status bar and a message box.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, lastError +
                                        " - events are kept and written when this is possible "
                                        "again");
        ASSERT_EQ(ui.statusTexts.size(), 1u);
        EXPECT_EQ(ui.statusTexts[0], ui.boxes[0].text);

        SetFaultPlan(0, 0);
        ASSERT_EQ(Login("u4"), 0);
        EXPECT_EQ(Users(), "u0 u1 u2 u3 u4 ");
        EXPECT_EQ(model.Outputs().Get(EEventOutput::History)->Pending(), 0);
        // A later outage is told again.
        SetFaultPlan(1, err);
        EXPECT_EQ(Login("u5"), -2);
        EXPECT_EQ(ui.boxes.size(), 2u);
        SetFaultPlan(0, 0);
        ASSERT_EQ(Login("u6"), 0);
        EXPECT_EQ(Users(), "u0 u1 u2 u3 u4 u5 u6 ");
    }
}

// The local event table that goes away keeps its rows in memory and gets them, in order and
// once each, when it is open again.
TEST_F(FaultInject, TheLocalEventTableCatchesUpWhenOpenAgain) {
    model.flags |= TRK_EVENTS_MDB;
    CTxt error;
    ASSERT_GE(model.OpenEventDatabases(error), 0) << error;
    ASSERT_NE(model.accessDb, nullptr);
    auto login = [&](const char* user) {
        model.userId = user;
        return model.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'M');
    };
    ASSERT_EQ(login("u0"), 0) << error;
    model.accessDb->Close();
    EXPECT_EQ(login("u1"), -1);
    EXPECT_EQ(login("u2"), -1);
    EXPECT_EQ(ui.boxes.size(), 1u);
    CTxt path;
    model.GetEventDbPath(path);
    ASSERT_GE(model.accessDb->OpenConnection(0, error, path, nullptr), 0) << error;
    ASSERT_EQ(login("u3"), 0) << error;
    ASSERT_EQ(login("u4"), 0) << error;

    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, static_cast<const char*>(path), false));
    std::string users;
    for (const EventRow& row : TableRows(db)) users += row[0] + " ";
    EXPECT_EQ(users, "u0 u1 u2 u3 u4 ");
}

// The file size limit stops a write part way, as a full disk does: the history is cut back to
// its old length (no partial line) and the line goes out once the limit is raised.
TEST_F(FaultInject, AWriteStoppedPartWayLeavesNoPartialLine) {
    ASSERT_EQ(Login("u0"), 0);
    const std::string before = ReadFileText(home.File("rec.csv"));
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl;
        getrlimit(RLIMIT_FSIZE, &rl);
        const rlim_t old = rl.rlim_cur;
        rl.rlim_cur = before.size() + 10;
        setrlimit(RLIMIT_FSIZE, &rl);
        if (Login("u1") != -2) _exit(1);
        if (ReadFileText(home.File("rec.csv")) != before) _exit(2);
        rl.rlim_cur = old;
        setrlimit(RLIMIT_FSIZE, &rl);
        if (Login("u2") != 0) _exit(3);
        model.filePath = home.File("away.krn").c_str();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Users(), "u0 u1 u2 ");
}

TEST_F(FaultInject, ASaveFailingAtAnyStepIsReportedAndKeepsTheOldFile) {
    RootPlainNode root;
    CXML xml;
    xml.SetFlg(XML_FLG_NO_ERROR_BOX);
    ASSERT_EQ(xml.LoadFile(CHRONOTALLY_TEST_DATA "/tracker-doc/Reports.krn", XMLTreeHook, &root),
              0);
    root.SetRootPlain(&root);
    const std::string path = home.File("doc.krn");
    CTxt err;
    ASSERT_GE(PlainNode::SaveXML(path.c_str(), err, &root, 0, nullptr), 0);
    const std::string oldText = ReadFileText(path);
    root.GetChild(0)->AddAttr("Rev", "2");
    SetFaultPlan(0, 0);
    ASSERT_GE(PlainNode::SaveXML(home.File("new.krn").c_str(), err, &root, 0, nullptr), 0);
    const int steps = GetFaultCalls();
    const std::string newText = ReadFileText(home.File("new.krn"));
    ASSERT_GE(steps, 3);

    int failed = 0;
    for (int err1 : {ENOSPC, EIO}) {
        for (int nth = 1; nth <= steps; ++nth) {
            WriteFileText(path, oldText);
            SetFaultPlan(nth, err1, 1);
            CTxt msg;
            const int rc = PlainNode::SaveXML(path.c_str(), msg, &root, 0, nullptr);
            SetFaultPlan(0, 0);
            const std::string now = ReadFileText(path);
            if (rc < 0) {
                ++failed;
                EXPECT_EQ(now, oldText) << "step " << nth;
                EXPECT_EQ(
                    std::string(msg.GetData() ? static_cast<const char*>(msg) : ""),
                    "Save: Error " + std::to_string(SAVE_ERR_WRITE) + " in file '" + path + "'");
            } else {
                // Only the folder sync comes after the rename.
                EXPECT_EQ(now, newText) << "step " << nth;
                EXPECT_EQ(nth, steps) << "step " << nth;
            }
        }
    }
    EXPECT_EQ(failed, 2 * (steps - 1));
    // No temporary file is left beside the document.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.Path()))
        files += e.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(files, 0);
}

TEST_F(FaultInject, ATornLastLineIsSetAsideBeforeLoading) {
    const std::string good =
        "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,"
        "Work/Project1/";
    const std::string history = home.File("rec.csv");
    const struct {
        std::string tail;
        int result;
    } cases[] = {
        {"", 0},
        {"\x1a", 0},
        {" \r", 0},
        {"user1,Work,Proj", 1},
        {good.substr(0, good.size() - 3), 1},  // cut inside the item path: would read as an event
        {std::string(5000, 'x'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail.substr(0, 40));
        std::filesystem::remove(TornSideFileName(history.c_str()));
        WriteFileText(history, std::string(kHeader) + good + "\r\n" + c.tail);
        ui.statusTexts.clear();
        CTxt error;
        EXPECT_EQ(model.LoadEvents(error), 2 + (c.result == 0 && !c.tail.empty() ? 1 : 0));
        EXPECT_EQ(model.events.GetSize(), 1);
        if (c.result == 1) {
            EXPECT_EQ(ReadFileText(TornSideFileName(history.c_str())), c.tail + "\r\n");
            EXPECT_EQ(ReadFileText(history), std::string(kHeader) + good + "\r\n");
            ASSERT_EQ(ui.statusTexts.size(), 1u);
            EXPECT_EQ(ui.statusTexts[0],
                      "The cut last line of " + history + " was set aside in " + history + ".torn");
        } else {
            EXPECT_FALSE(std::filesystem::exists(TornSideFileName(history.c_str())));
            EXPECT_TRUE(ui.statusTexts.empty());
        }
    }
}

TEST_F(FaultInject, ATornLineThatCannotBeSetAsideStaysInTheHistory) {
    const std::string history = home.File("rec.csv");
    const std::string text = std::string(kHeader) + "user1,Work,Proj";
    WriteFileText(history, text);
    SetFaultPlan(1, ENOSPC);  // the side file's sync fails
    std::string tail;
    CTxt error;
    EXPECT_EQ(SetAsideTornTail(history.c_str(), tail, error), -1);
    SetFaultPlan(0, 0);
    EXPECT_EQ(ReadFileText(history), text);
    EXPECT_EQ(std::string(static_cast<const char*>(error)),
              "Cannot set aside the cut last line of " + history + " in " + history +
                  ".torn (No space left on device)");
}

}  // namespace

namespace {

// An ODBC source that was away while events were recorded gets them from the history when it
// is opened again, once each however often that happens.
TEST_F(FaultInject, TheOdbcTableCatchesUpFromTheHistory) {
    ResetAppDirCache();  // this test's settings, also when tests share a process
    const std::string conn = "Driver=SQLite3;Database=" + home.File("server.sqlite") + ";";
    for (const char* u : {"u0", "u1", "u2"}) ASSERT_EQ(Login(u), 0);  // the source is away

    auto odbcUsers = [&] {
        CDbMgr db;
        EXPECT_TRUE(OpenDb(db, conn, true));
        std::string users;
        for (const EventRow& row : TableRows(db)) users += row[0] + " ";
        return users;
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        CTrackerModel back;
        back.filePath = home.File("rec.krn").c_str();
        back.loginTime.SetNow();
        back.flags |= TRK_EVENTS_ODBC;
        IniWriteTxt("KRNMgr", "DBConn", conn.c_str());
        CTxt error;
        ASSERT_GE(back.OpenEventDatabases(error), 0) << error;
        ASSERT_NE(back.odbcDb, nullptr) << (ui.boxes.empty() ? "" : ui.boxes.back().text);
        EXPECT_EQ(odbcUsers(), run == 0 ? "u0 u1 u2 " : "u0 u1 u2 u3 ");
        if (run == 0) {
            back.userId = "u3";
            ASSERT_EQ(back.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'C'), 0);
            ASSERT_EQ(back.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'S'), 0) << error;
        }
        back.CloseEventDatabases();
        back.filePath = home.File("away.krn").c_str();
    }
    EXPECT_EQ(odbcUsers(), "u0 u1 u2 u3 ");
}

}  // namespace

namespace {

// The history's folder is gone, so every write of the history fails while the pending file is
// written: a fault at any step of replacing the pending file leaves its old or its new version
// (never a part), and the kept events reach the history, in order, once it is there again.
TEST_F(FaultInject, APendingFileWriteFailingAtAnyStepKeepsAWholeFile) {
    ResetAppDirCache();  // the pending file in this test's home
    const std::string folder = home.File("gone");
    model.filePath = (folder + "/rec.krn").c_str();
    const std::string history = folder + "/rec.csv";
    const std::string pending = PendingFileName(history.c_str());
    ASSERT_EQ(Login("u1"), -1);
    const std::string one = ReadFileText(pending);
    ASSERT_NE(one.find("\nu1,"), std::string::npos);
    SetFaultPlan(0, 0);
    ASSERT_EQ(Login("u2"), -1);
    const int steps = GetFaultCalls();  // writing, syncing, renaming, syncing the folder
    ASSERT_GE(steps, 3);
    std::string users = "u1 u2 ";
    for (int err : {ENOSPC, EIO}) {
        for (int nth = 1; nth <= steps; ++nth) {
            const std::string before = ReadFileText(pending);
            const std::string user = "v" + std::to_string(err) + "-" + std::to_string(nth);
            SetFaultPlan(nth, err, 1);
            EXPECT_EQ(Login(user.c_str()), -1);
            SetFaultPlan(0, 0);
            users += user + " ";
            const std::string now = ReadFileText(pending);
            // The old version, or the old one with the new line: never a part of either.
            EXPECT_TRUE(now == before ||
                        (now.compare(0, before.size(), before) == 0 &&
                         now.find("\n" + user + ",") != std::string::npos && now.back() == '\n'))
                << nth;
        }
    }
    int temps = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.File("Pending")))
        temps += e.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(temps, 0);

    std::filesystem::create_directories(folder);
    ASSERT_EQ(Login("u3"), 0);
    users += "u3 ";
    std::string written;
    const std::string text = ReadFileText(history);
    for (size_t p = text.find('\n'); p != std::string::npos && p + 1 < text.size();
         p = text.find('\n', p + 1))
        written += text.substr(p + 1, text.find(',', p) - p - 1) + " ";
    EXPECT_EQ(written, users);
    EXPECT_FALSE(std::filesystem::exists(pending));
}

// A row the local table refuses whose rejects file cannot be written is logged and the queue
// still goes on; the next refused row reaches the rejects file.
TEST_F(FaultInject, ARejectsFileThatCannotBeWrittenHoldsNothingUp) {
    {
        CDbMgr db;
        CTxt err;
        ASSERT_GE(
            db.OpenConnection(CDbMgr::OptCreateMdb, err, home.File("rec.sqlite").c_str(), nullptr),
            0)
            << err;
        ASSERT_GE(db.ExecuteSQL("CREATE TABLE Events (User CHAR(40) CHECK (User <> 'bad'), "
                                "Category CHAR(255), ItemName CHAR(255), Start DATE, End DATE, "
                                "Duration_Min CHAR(10), Duration_Sec INTEGER, Level SMALLINT, "
                                "Type CHAR(24), Rate SINGLE, ItemPath CHAR(255))",
                                err),
                  0)
            << err;
    }
    model.flags |= TRK_EVENTS_MDB;
    CTxt error;
    ASSERT_GE(model.OpenEventDatabases(error), 0) << error;
    auto login = [&](const char* user) {
        model.userId = user;
        return model.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'M');
    };
    SetFaultPlan(1, ENOSPC);
    EXPECT_EQ(login("bad"), 0);
    SetFaultPlan(0, 0);
    EXPECT_EQ(login("u1"), 0);
    EXPECT_EQ(ReadFileText(home.File("rec.rejected.csv")).find("bad"), std::string::npos);
    EXPECT_EQ(login("bad"), 0);
    EXPECT_EQ(login("u2"), 0);
    const std::string rejects = ReadFileText(home.File("rec.rejected.csv"));
    EXPECT_EQ(rejects.substr(0, sizeof kHeader - 1), kHeader);
    EXPECT_NE(rejects.find("\nbad,"), std::string::npos);
    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("rec.sqlite"), false));
    std::string users;
    for (const EventRow& row : TableRows(db)) users += row[0] + " ";
    EXPECT_EQ(users, "u1 u2 ");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("rec.rejected.csv"), std::string::npos) << ui.boxes[0].text;
}

}  // namespace
