// The sample-data generator over a fixed clock: what it writes to the history and the local
// database, the backups it makes first, the first run, and a background run that the end of
// the program stops.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Progress.h"
#include "Tracker/SampleData.h"
#include "Tracker/TaskDocument.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A task document that the generator counts as only two items, one below the minimum of three that
// CreateSampleData reports in TwoLeavesAreTooFew.
const char kTwoLeaves[] =
    "<ROOT><SystemSection><Title>T</Title></SystemSection><CategorySection>"
    "<Category Name=\"Work\"><Branch Name=\"Project1\"/></Category><Category Name=\"Stop\"/>"
    "</CategorySection></ROOT>";

// Leaves of the shared task document.
const std::set<std::string> kLeaves = {"Work/Project1/",
                                       "Work/Email/Inbox/",
                                       "Work/Email/Outbox/",
                                       "Consulting/ClientA/",
                                       "Consulting/ClientB/",
                                       "Category#3/Branch#1/",
                                       "STOP/"};

// Each test starts in a fresh home that holds A.krn copied from the shared task document, with
// ODBC event output switched off and the clock fixed, so every backup name and generated date
// below follows from that clock.
class SampleDataTest : public HomeTest {
  protected:
    // Wednesday 5 March 2008, 10:00:00: the generation covers 1 January to 5 March.
    SampleDataTest() : clock(LocalTime(2008, 3, 5, 10, 0, 0)) {
        ResetAppDirCache();
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        // With EventsSS off, only the history and, when Start asks for it, the local SQLite table
        // receive events.
        IniWriteYesNo("KRNMgr", "EventsSS", 0);
    }

    // Only creates the document and sets its user; it opens nothing, so each test chooses between
    // model.Load and OnOpenDocument.
    void Start(bool localDb) {
        // Written before the document exists, so any step of the document that reads this setting
        // sees this test's value.
        IniWriteYesNo("KRNMgr", "EventsMDB", localDb);
        doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "user1";
    }

    // Uses EXPECT_NE instead of ASSERT_NE because ASSERT_* can only be used in a function
    // returning void; a missing path fails the test, but null is still returned.
    CTaskItem* Item(int level, const char* path) {
        CTaskItem* item = doc->model.FindItemByPath(level, path);
        EXPECT_NE(item, nullptr) << path;
        return item;
    }

    // Polls up to 1200 times at 50 ms, about 60 seconds, for the model to clear sampleThread, and
    // fails if the generator thread is still set after that.
    void WaitForBackgroundRun() {
        for (int i = 0; i < 1200 && doc->model.sampleThread; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(doc->model.sampleThread, nullptr);
    }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CTaskDocument> doc;
};

// Checks the generated days: every day from 1 January to 5 March, each from 08:00:00 with
// back-to-back intervals of leaves of 120 to 5400 seconds, the last one ending at 19:00 or later.
void ExpectGeneratedDays(const std::vector<EventRow>& rows, int days) {
    // Groups rows by the date part of the Start column, e.g. "1/2/2008 08:00:00" goes under
    // "1/2/2008"; within a date the rows keep their file order, which the back-to-back check below
    // relies on.
    std::map<std::string, std::vector<const EventRow*>> byDate;
    for (const EventRow& row : rows) {
        // A fatal assertion here only returns from this helper, not from the calling test.
        ASSERT_EQ(row.size(), 11u);
        byDate[row[3].substr(0, row[3].find(' '))].push_back(&row);
    }
    // 65 days is 31 in January, 29 in February of the leap year 2008 and 5 in March.
    ASSERT_EQ(static_cast<int>(byDate.size()), days);
    CHLXDateTime day;
    day.SetDT("1/1/2008 00:00:00");
    // Walks the calendar from 1 January and cuts the formatted date at its space, so it matches
    // the grouping keys.
    for (int d = 0; d < days; ++d, day.ShiftDate(1)) {
        CTxt date;
        day.GetTxt(date, 9);
        const std::string key = std::string(date).substr(0, std::string(date).find(' '));
        ASSERT_TRUE(byDate.count(key)) << key;
        const std::vector<const EventRow*>& events = byDate[key];
        EXPECT_EQ((*events.front())[3], key + " 08:00:00");
        for (size_t i = 0; i < events.size(); ++i) {
            const EventRow& e = *events[i];
            // Column 6 is Duration(Sec); each interval must last between 120 and 5400 seconds.
            const int seconds = atoi(e[6].c_str());
            EXPECT_GE(seconds, 120) << key;
            EXPECT_LE(seconds, 5400) << key;
            EXPECT_TRUE(kLeaves.count(e[10])) << e[10];
            if (i > 0) {
                // Back to back: each start is the exact text of the previous interval's end.
                EXPECT_EQ(e[3], (*events[i - 1])[4]) << key;
            }
            CHLXDateTime start, end;
            start.SetDT(e[3].c_str());
            end.SetDT(e[4].c_str());
            // The seconds column must equal the real distance between Start and End.
            EXPECT_EQ(start.GetDiffSec(&end), seconds);
            if (i + 1 < events.size()) {
                EXPECT_LT(end.Hour, 19) << key;  // only the last interval ends at 19:00 or later
            }
        }
        CHLXDateTime lastEnd;
        lastEnd.SetDT((*events.back())[4].c_str());
        EXPECT_GE(lastEnd.Hour, 19) << key;
        // The last interval ends on its own date, so no generated interval crosses midnight.
        EXPECT_EQ(lastEnd.GetDate(), day.GetDate()) << key;
    }
}

// One draw r in [0,1) feeds both functions. The cases agree with a leaf position of r*(n-1)
// rounded to the nearest integer (with n=7, r just under 1/12 gives 0.4999 and so 0, r just above
// gives 1) and a duration of r*5400 truncated, but at least 120 (0.02 gives 108, so 120).
TEST(SampleDataPieces, LeafDrawAndDurationBounds) {
    struct {
        double r;
        int n, leaf, seconds;
    } cases[] = {
        {0.0, 7, 0, 120},
        {0.02, 7, 0, 120},
        {1.0 / 12 - 1e-9, 7, 0, 449},
        {1.0 / 12 + 1e-9, 7, 1, 450},
        {0.5, 7, 3, 2700},
        {11.0 / 12 + 1e-9, 7, 6, 4950},
        {0.999999, 7, 6, 5399},
        {0.999999, 3, 2, 5399},
        {0.3, 1, 0, 1620},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SampleLeafPosition(c.r, c.n), c.leaf) << c.r << " of " << c.n;
        EXPECT_EQ(SampleDuration(c.r), c.seconds) << c.r;
    }
}

// Load succeeds, but generation refuses with -1 and leaves the existing history T.csv untouched.
TEST_F(SampleDataTest, TwoLeavesAreTooFew) {
    WriteFileText(home.File("T.krn"), kTwoLeaves);
    WriteFileText(home.File("T.csv"), "kept\r\n");
    Start(false);
    CTxt error, message;
    ASSERT_GE(doc->model.Load(home.File("T.krn").c_str(), error), 0);
    EXPECT_EQ(doc->model.CreateSampleData(message), -1);
    EXPECT_STREQ(message, "Found only 2 Items (Min 3)");
    EXPECT_EQ(ReadFileText(home.File("T.csv")), "kept\r\n");
}

// A plain file named Backup stands where the backup folder must go, so the backup fails.
// Generation then returns -3, the message names the intended copy, built from the history name and
// the clock time (A_20080305_100000), and the history keeps its content.
TEST_F(SampleDataTest, HistoryThatCannotBeBackedUpIsKept) {
    WriteFileText(home.File("Backup"), "a file where the folder should be");
    Start(false);
    ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
    const std::string before = ReadFileText(home.File("A.csv"));
    CTxt message;
    EXPECT_EQ(doc->model.CreateSampleData(message), -3);
    EXPECT_NE(strstr(message, "Backup/A_20080305_100000.csv"), nullptr)
        << static_cast<const char*>(message);
    EXPECT_EQ(ReadFileText(home.File("A.csv")), before);
}

TEST_F(SampleDataTest, GenerationReplacesHistoryAndTableAlike) {
    Start(true);
    // Opened twice: the table holds two equal Login rows.
    ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
    ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
    // Starts tracking at 10:00:00; after the 600-second advance the open interval runs to
    // 10:10:00.
    CTaskItem* tracked = Item(1, "Work/Project1/");
    doc->model.Select(tracked, 1);
    clock.Advance(600);  // 10:10:00
    const std::vector<EventRow> oldRows = HistoryRows(home.File("A.csv"));
    ASSERT_EQ(oldRows.size(), 3u);
    ASSERT_EQ(oldRows[0], oldRows[2]);

    CTxt message;
    // Returns 0 at once while the work runs on the model's sampleThread, so the test must wait for
    // that thread before reading any file.
    ASSERT_EQ(doc->model.StartSampleData(message), 0) << static_cast<const char*>(message);
    WaitForBackgroundRun();

    // The interval being tracked was recorded before the generator took over, and both the
    // history and the database were copied before they were emptied.
    const std::vector<EventRow> backup = HistoryRows(home.File("Backup/A_20080305_101000.csv"));
    ASSERT_EQ(backup.size(), 4u);
    EXPECT_EQ(std::vector<EventRow>(backup.begin(), backup.begin() + 3), oldRows);
    EXPECT_EQ(backup[3][10], "Work/Project1/");
    EXPECT_EQ(backup[3][4], "3/5/2008 10:10:00");
    {
        CDbMgr saved;
        // The database copy holds the same rows as the history copy.
        ASSERT_TRUE(OpenDb(saved, home.File("Backup/A_20080305_101000.sqlite"), false));
        EXPECT_EQ(TableRows(saved), backup);
    }
    // After generation nothing is being tracked, and the clicked item has lost its active flag.
    EXPECT_EQ(doc->model.activeItem, nullptr);
    EXPECT_FALSE(tracked->flags & ITEM_ACTIVE);

    const std::vector<EventRow> rows = HistoryRows(home.File("A.csv"));
    ExpectGeneratedDays(rows, 65);
    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("A.sqlite"), false));
    EXPECT_EQ(TableRows(db), rows);

    // Exactly one information box reports the count of created events and the end of the last one.
    ASSERT_EQ(ui.boxes.size(), 1u);
    CTxt expected;
    expected.Format("Created %d Events between 1/1/2008 08:00:00 and %s (65 Days)",
                    static_cast<int>(rows.size()), rows.back()[4].c_str());
    EXPECT_EQ(ui.boxes[0].text, static_cast<const char*>(expected));
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, MB_ICONINFORMATION);
}

// Records what the progress display is asked to show.
class CRecordingSink : public CProgressSink {
  public:
    // Keeps only the text, passed through ProgressMessage, and ignores the fraction.
    void Show(float, const char* text) override { texts.push_back(ProgressMessage(text)); }
    void Close() override { ++closed; }
    std::vector<std::string> texts;
    // Counts Close calls; the first run must close the display exactly once.
    int closed = 0;
};

TEST_F(SampleDataTest, FirstRunWelcomesCreatesOnceAndShowsProgress) {
    CRecordingSink sink;
    SetProgressSink(&sink);
    Start(false);
    // The document calls this hook during OnOpenDocument, which is what makes this open a first
    // run.
    doc->firstRunSample = [](CTrackerModel& model, CTxt& error) {
        return model.FirstRunSample(error);
    };
    ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
    // The sink is a local object, so it is unregistered before it goes out of scope.
    SetProgressSink(nullptr);

    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text,
              "Welcome to the Time Tracker!\r\n\r\nInitially we are now creating 2 months of "
              "sample data for you - click OK  to continue\r\n\r\nYou can re-create sample data "
              "anytime yourself:  File/Preferences/Create Sample Data");
    EXPECT_EQ(ui.boxes[1].text.rfind("Created ", 0), 0u) << ui.boxes[1].text;
    EXPECT_NE(ui.boxes[1].text.find(" initial Events between 1/1/2008 08:00:00 and "),
              std::string::npos);
    // 66 texts: one per generated day (65) and a final one equal to the result box.
    ASSERT_EQ(sink.texts.size(), 66u);
    EXPECT_EQ(sink.texts[0], "  1 of  65 Days: Creating initial Sample Data for 01/01/2008");
    EXPECT_EQ(sink.texts[64], " 65 of  65 Days: Creating initial Sample Data for 03/05/2008");
    EXPECT_EQ(sink.texts[65], ui.boxes[1].text);
    EXPECT_EQ(sink.closed, 1);
    // InitSample is now set, so the call below returns 1 and shows no new box.
    EXPECT_EQ(IniReadYesNo("KRNMgr", "InitSample", 0), 1);

    // The Login of the open follows the generated events.
    const std::vector<EventRow> rows = HistoryRows(home.File("A.csv"));
    ASSERT_FALSE(rows.empty());
    // The open's Login is written after the generated days, so it is the last row.
    EXPECT_EQ(rows.back()[10], "Login");
    ExpectGeneratedDays(std::vector<EventRow>(rows.begin(), rows.end() - 1), 65);

    CTxt message;
    EXPECT_EQ(doc->model.FirstRunSample(message), 1);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

// Holds the generator at the start of its fifth day until released.
std::mutex g_mutex;
std::condition_variable g_cv;
// Counts the days started, as seen through their log lines.
int g_daysStarted = 0;
// g_held is set by the generator thread once it blocks, and g_release by the test's release
// thread.
bool g_held = false, g_release = false;

// Log echo callback that runs on the thread doing the logging. The first-run texts read "Creating
// initial Sample Data" and do not match the filter. On the fifth matching line it announces the
// hold and waits on the condition variable, which releases the mutex while waiting, until
// g_release is set.
void HoldOnFifthDay(const char*, const char* text, int) {
    if (!strstr(text, "Days: Creating Sample Data")) return;
    std::unique_lock<std::mutex> lk(g_mutex);
    if (++g_daysStarted != 5) return;
    g_held = true;
    g_cv.notify_all();
    g_cv.wait(lk, [] { return g_release; });
}

TEST_F(SampleDataTest, BackgroundRunKeepsClicksOffAndStopsWithTheProgram) {
    Start(true);
    ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
    CTaskItem* clicked = Item(1, "Consulting/ClientB/");  // the lookup takes the model's lock
    SetLogEcho(HoldOnFifthDay);
    CTxt message;
    ASSERT_EQ(doc->model.StartSampleData(message), 0);
    {
        std::unique_lock<std::mutex> lk(g_mutex);
        // Waits up to 60 seconds for the generator to block at the start of its fifth day.
        ASSERT_TRUE(g_cv.wait_for(lk, std::chrono::seconds(60), [] { return g_held; }));
    }
    // Clicks and the timer leave the model alone while the generation runs (the generator,
    // held, may itself have any item active, the clicked one included).
    CTaskItem* const activeBefore = doc->model.activeItem;
    const auto clickedActiveBefore = clicked->flags & ITEM_ACTIVE;
    const int eventsBefore = doc->model.events.GetSize();
    doc->model.Select(clicked, 1);
    doc->model.UpdateLive();
    EXPECT_EQ(doc->model.activeItem, activeBefore);
    EXPECT_EQ(clicked->flags & ITEM_ACTIVE, clickedActiveBefore);
    EXPECT_EQ(doc->model.events.GetSize(), eventsBefore);

    // The program ends while the generator is held: it finishes its day and stops.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::lock_guard<std::mutex> lk(g_mutex);
        g_release = true;
        g_cv.notify_all();
    });
    // Destroying the document lets the held generator finish the fifth day and stop, and the
    // Logout row is written after it.
    doc.reset();
    release.join();
    // Removed only after the generator has stopped and the release thread has been joined.
    SetLogEcho(nullptr);

    EXPECT_TRUE(ui.boxes.empty());  // nobody is left to read the result
    std::vector<EventRow> rows = HistoryRows(home.File("A.csv"));
    ASSERT_FALSE(rows.empty());
    // Logout comes last, the table matches the history row for row, and the rest is exactly the
    // five days begun before the stop.
    EXPECT_EQ(rows.back()[10], "Logout");
    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("A.sqlite"), false));
    EXPECT_EQ(TableRows(db), rows);
    rows.pop_back();
    ExpectGeneratedDays(rows, 5);
}

}  // namespace
