// Start-up and end of KRNMgr in a temporary home folder: which document opens, the window's
// place, the start-on-login entry, and the running interval and Logout at the end.

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <filesystem>
#include <regex>

#include "Core/Runtime/Files.h"
#include "Tracker/App/WindowPos.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace fs = std::filesystem;

namespace {

std::string Title(const std::string& base, const char* title) {
    return base + " - " + title + " - Chronotally (KRNMgr)";
}

class KRNMgrStartup : public KRNMgrTest {};

}  // namespace

// The first start copies the shipped sample into the home folder and opens it: Login in its
// history, CurrFile, the recent files, the default window place written back.
TEST_F(KRNMgrStartup, FirstStartOpensTheShippedSample) {
    ASSERT_FALSE(fs::exists(home.File("Sample.krn")));
    ASSERT_EQ(Start(), 1);
    const std::string sample = home.File("Sample.krn");
    EXPECT_TRUE(fs::exists(sample));
    EXPECT_EQ(std::string(Model().filePath), sample);
    EXPECT_EQ(Frame().windowTitle().toStdString(), Title(home.File("Sample"), "Sample"));
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Setting("KRNMgr", "CurrFile"), sample);
    EXPECT_EQ(Setting("Recent File List", "File1"), sample);
    EXPECT_EQ(Setting("COLOR", "1"), "Default|Black");
    const int height = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_EQ(Setting("KRNMgr", "WindowPos"), "0,0,420," + std::to_string(height));
    EXPECT_EQ(Frame().width(), 420);
    EXPECT_NE(ReadFileText(home.File("Sample.csv")).find(",Login,3/3/2008 09:00:00,"),
              std::string::npos);
    EXPECT_TRUE(app->IsStartupFinished());
    EXPECT_TRUE(Model().flags & TRK_TRACK_WINDOW);
    const std::string log = ReadFileText(home.File("logs/20080303/krnmgr.log"));
    EXPECT_NE(log.find("File3: " + sample), std::string::npos);
    EXPECT_NE(log.find("File5: OPEN " + sample), std::string::npos);
    EXPECT_TRUE(ui.boxes.empty());
}

// Once the window has painted the document's totals, the log says how long that took from
// the start of the process, once.
TEST_F(KRNMgrStartup, TheLogTellsTheTimeToThePaintedTotals) {
    ASSERT_EQ(Start(), 1);
    const std::regex line("Start-up: (\\d+) ms from start to painted totals of (\\d+) events");
    std::string log;
    std::smatch m;
    EXPECT_TRUE(ProcessEventsUntil([&]() {
        log = ReadFileText(home.File("logs/20080303/krnmgr.log"));
        return std::regex_search(log, m, line);
    }));
    ASSERT_EQ(m.size(), 3u);
    EXPECT_GT(std::stoll(m[1]), 0);
    EXPECT_EQ(std::stoi(m[2]), Model().events.GetSize());
    Frame().View()->repaint();
    QApplication::processEvents();
    log = ReadFileText(home.File("logs/20080303/krnmgr.log"));
    EXPECT_EQ(
        std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()),
        1);
}

// The command line wins over CurrFile; without it CurrFile is used; a CurrFile naming a
// missing file falls back to the sample of the home folder.
TEST_F(KRNMgrStartup, DocumentFromCommandLineThenCurrFileThenSample) {
    ASSERT_EQ(CopyFileData(SourceSample().c_str(), home.File("a.krn").c_str()), 0);
    ASSERT_EQ(CopyFileData(SourceSample().c_str(), home.File("b.krn").c_str()), 0);
    IniWriteTxt("KRNMgr", "CurrFile", home.File("a.krn").c_str());
    ASSERT_EQ(Start({home.File("b.krn")}), 1);
    EXPECT_EQ(std::string(Model().filePath), home.File("b.krn"));
    app.reset();

    ASSERT_EQ(Start(), 1);  // CurrFile now names b.krn
    EXPECT_EQ(std::string(Model().filePath), home.File("b.krn"));
    app.reset();

    IniWriteTxt("KRNMgr", "CurrFile", home.File("gone.krn").c_str());
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(std::string(Model().filePath), home.File("Sample.krn"));
    EXPECT_TRUE(ui.boxes.empty());
}

// With an empty CurrFile and no sample anywhere the user is told, and a new document is
// made from the title asked for.
TEST_F(KRNMgrStartup, NoDocumentAnywhereStartsANewOne) {
    CKRNMgrApp& a = NewApp();
    a.shippedSample.clear();
    ui.fieldsAnswers.push_back({IDOK, "My Work"});
    ASSERT_EQ(a.InitInstance({}), 1);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].text, "Cannot find file " + home.File("Sample.krn"));
    EXPECT_EQ(ui.boxes[0].title, "Chronotally (KRNMgr)");
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));
    ASSERT_EQ(ui.fieldsPrompts.size(), 1u);
    EXPECT_EQ(ui.fieldsPrompts[0].title, "Enter New Feature Group");
    EXPECT_TRUE(fs::exists(home.File("My Work.krn")));
    EXPECT_EQ(std::string(Model().title), "My Work");
    EXPECT_TRUE(app->Document()->IsModified());
    EXPECT_TRUE(Frame().isVisible());
}

// A document named on the command line that cannot be read ends the start after its error.
TEST_F(KRNMgrStartup, UnreadableCommandLineDocumentEndsTheStart) {
    EXPECT_EQ(Start({home.File("missing.krn")}), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_FALSE(Frame().isVisible());

    // A file that is no task document: refused, and its end writes no Logout anywhere.
    WriteFileText(home.File("garbage.krn"), "not a document\n");
    EXPECT_EQ(Start({home.File("garbage.krn")}), 0);
    app.reset();
    EXPECT_EQ(ReadFileText(home.File("garbage.csv")), "");
    EXPECT_EQ(ReadFileText(home.File("Sample.csv")), "");
    EXPECT_EQ(ReadFileText(home.File(".csv")), "");
}

// The saved place is restored when it is a sensible one, written back as it was read, and
// every move or resize after start-up is written.
TEST_F(KRNMgrStartup, WindowPositionRestoredAndSaved) {
    IniWriteTxt("KRNMgr", "WindowPos", "30,40,500,600");
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Frame().pos(), QPoint(30, 40));
    EXPECT_EQ(Frame().size(), QSize(500, 600));
    Frame().move(70, 80);
    Frame().resize(510, 610);
    QApplication::processEvents();
    EXPECT_EQ(Setting("KRNMgr", "WindowPos"), "70,80,510,610");
    app.reset();

    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Frame().pos(), QPoint(70, 80));
    EXPECT_EQ(Frame().size(), QSize(510, 610));
    app.reset();

    // Too wide (a maximised window on a display wider than the limit): the window fills the
    // screen's width instead of shrinking to nothing, and the text stays as it was until the
    // user moves the window.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* stored : {"10,20,5000,600", "0,0,5120,1400", "-3000,20,400,300"}) {
        app.reset();
        IniWriteTxt("KRNMgr", "WindowPos", stored);
        ASSERT_EQ(Start(), 1);
        QApplication::processEvents();
        EXPECT_TRUE(avail.contains(Frame().frameGeometry())) << stored;
        EXPECT_GE(Frame().width(), std::min(400, avail.width())) << stored;
        EXPECT_GE(Frame().height(), std::min(300, avail.height())) << stored;
        EXPECT_EQ(Setting("KRNMgr", "WindowPos"), stored);
    }
    Frame().move(avail.x() + 5, avail.y() + 6);
    QApplication::processEvents();
    EXPECT_EQ(Setting("KRNMgr", "WindowPos")
                  .rfind("5,6," + std::to_string(Frame().width()) + "," +
                             std::to_string(Frame().height()),
                         0),
              0u);
}

TEST(WindowPos, FitsAPlaceBeyondTheScreenWithinIt) {
    const CWindowPos area{0, 30, 1920, 1050};
    const struct {
        CWindowPos stored, fit;
    } cases[] = {
        {{10, 40, 800, 600}, {10, 40, 800, 600}},        // already inside
        {{10, 20, 5000, 600}, {0, 30, 1920, 600}},       // too wide; above the free area
        {{0, 0, 5120, 1400}, {0, 30, 1920, 1050}},       // maximised on a wider display
        {{1800, 900, 400, 300}, {1520, 780, 400, 300}},  // beyond the right and bottom edges
        {{-3000, 100, 400, 0}, {0, 100, 400, 1}},        // left of the screen, no height
    };
    for (const auto& c : cases) {
        const CWindowPos fit = c.stored.FitWithin(area);
        EXPECT_EQ(fit.Format(), c.fit.Format()) << c.stored.Format();
    }
}

// Ending the program records the interval being tracked and the Logout.
TEST_F(KRNMgrStartup, EndRecordsRunningIntervalAndLogout) {
    ASSERT_EQ(Start(), 1);
    Model().Select(Item("Work/Project1/"), 1);
    clock.Advance(90);
    app->ExitInstance();
    const std::string csv = ReadFileText(home.File("Sample.csv"));
    EXPECT_NE(
        csv.find(
            ",Work,Project1,3/3/2008 09:00:00,3/3/2008 09:01:30,1:30,90,2,BRANCH,,Work/Project1/"),
        std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",Logout,3/3/2008 09:00:00,3/3/2008 09:01:30,"), std::string::npos) << csv;
}

// The start-on-login entry follows the Startup switch at every start; a failure is shown and
// the start goes on.
TEST_F(KRNMgrStartup, StartupSwitchMakesOrRemovesTheAutostartEntry) {
    const std::string entry = config + "/autostart/Time Tracker.desktop";
    IniWriteYesNo("KRNMgr", "Startup", 1);
    ASSERT_EQ(Start(), 1);
    const std::string text = ReadFileText(entry);
    EXPECT_NE(text.find("Exec="), std::string::npos);
    EXPECT_NE(text.find("KRNMgrApp_StartupTest"), std::string::npos);
    app.reset();

    IniWriteYesNo("KRNMgr", "Startup", 0);
    ASSERT_EQ(Start(), 1);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(ui.boxes.empty());
    app.reset();

    fs::remove_all(config);
    WriteFileText(config, "not a folder");
    IniWriteYesNo("KRNMgr", "Startup", 1);
    ASSERT_EQ(Start(), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("CreateStartMenuShortcut"), std::string::npos);
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_TRUE(Frame().isVisible());
}

// The first document of an installation: the welcome, two months of sample events up to
// today, and InitSample written so it happens once.
TEST_F(KRNMgrStartup, FirstRunWelcomesAndCreatesSampleData) {
    IniWriteYesNo("KRNMgr", "InitSample", 0);
    ASSERT_EQ(Start(), 1);
    ASSERT_GE(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text.substr(0, 32), "Welcome to the Time Tracker!\r\n\r\n");
    EXPECT_NE(ui.boxes[1].text.find("initial Events between 1/1/2008 08:00:00"), std::string::npos)
        << ui.boxes[1].text;
    EXPECT_EQ(Setting("KRNMgr", "InitSample"), "YES");
    const std::string csv = ReadFileText(home.File("Sample.csv"));
    EXPECT_NE(csv.find(",1/1/2008 08:00:00,"), std::string::npos);
    EXPECT_NE(csv.find(",3/3/2008 08:00:00,"), std::string::npos);
    EXPECT_GT(Model().events.GetSize(), 300);
    app.reset();

    ui.boxes.clear();
    ASSERT_EQ(Start(), 1);
    EXPECT_TRUE(ui.boxes.empty());
}
