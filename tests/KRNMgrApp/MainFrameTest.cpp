// The main window: every command's text, id and key, the toolbar's order, the status panes,
// the recent files, dropped documents, the range check marks, "Show Events in current Range"
// and the save question on closing, and the Edit menu on the selected item.

#include "Tracker/App/MainFrame.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "Core/Runtime/Files.h"
#include "Tracker/App/EditItemDlg.h"
#include "Tracker/App/ItemView.h"
#include "Tracker/App/ReportParamDlg.h"
#include "Tracker/CommandIds.h"
#include "Tracker/SummaryReport.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrMainFrame : public KRNMgrTest {
  protected:
    void SetUp() override { ASSERT_EQ(Start(), 1); }

    // A copy of the sample under another name.
    std::string Copy(const std::string& name) {
        const std::string path = home.File(name);
        EXPECT_EQ(CopyFileData(SourceSample().c_str(), path.c_str()), 0);
        return path;
    }
};

}  // namespace

TEST_F(KRNMgrMainFrame, EveryCommandHasItsTextIdAndKey) {
    struct Cmd {
        int id;
        const char* text;
        const char* key;  // "" when none
    } commands[] = {
        {ID_FILE_NEW, "&New\tCtrl+N", "Ctrl+N"},
        {ID_FILE_OPEN, "&Open...\tCtrl+O", "Ctrl+O"},
        {ID_FILE_SAVE, "&Save\tCtrl+S", "Ctrl+S"},
        {ID_FILE_SAVE_AS, "Save &As...", ""},
        {ID_PREFERENCES, "&Preferences\tCtrl+F", "Ctrl+F"},
        {ID_VIEW_HISTORY, "View &History", ""},
        {ID_VIEW_DATABASE, "View &Database", ""},
        {ID_SUMMARY_REPORT, "View Summary &Report\tCtrl+R", "Ctrl+R"},
        {ID_TEST_DATA, "Create &Test Data", ""},
        {ID_FILE_PRINT, "&Print...\tCtrl+P", "Ctrl+P"},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", ""},
        {ID_FILE_PRINT_SETUP, "P&rint Setup...", ""},
        {ID_APP_EXIT, "E&xit", ""},
        {ID_ITEM_RENAME, "&Rename\tCtrl+R", ""},  // Ctrl+R belongs to the report
        {ID_ITEM_INSERT_ABOVE, "Insert &Above\t-", ""},
        {ID_ITEM_INSERT_BELOW, "Insert &Below\t+", ""},
        {ID_ITEM_ADD_COLUMN, "Open new &column to the right", ""},
        {ID_ITEM_DELETE, "&Delete\tDel", "Del"},
        {ID_ITEM_COLOR, "Change &Color", ""},
        {ID_ITEM_FONT, "Change &Font", ""},
        {ID_ITEM_RATE, "Change &Rate", ""},
        {ID_MOVE_UP, "Move up", "Alt+Up"},  // no mnemonic: a key of its own
        {ID_MOVE_DOWN, "Move down", "Alt+Down"},
        {ID_MOVE_TOP, "Move to top", "Alt+Home"},
        {ID_MOVE_BOTTOM, "Move to bottom", "Alt+End"},
        {ID_QUICK_SWITCH, "&Quick Switch...\tCtrl+K", "Ctrl+K"},
        {ID_VIEW_TOOLBAR, "&Toolbar", ""},
        {ID_VIEW_STATUS_BAR, "&Status Bar", ""},
        {ID_RANGE_FIRST, "Show Statistics for &Today", ""},
        {ID_RANGE_FIRST + 7, "Show Statistics for &Prev Month", ""},
        {ID_RANGE_LAST, "Show Statistics for &Custom Date Range", ""},
        {ID_APP_ABOUT, "&About KRNMgr...", ""},
    };
    for (const Cmd& c : commands) {
        SCOPED_TRACE(c.text);
        QAction* a = Frame().Action(c.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text().toStdString(), c.text);
        EXPECT_EQ(a->data().toInt(), c.id);
        EXPECT_EQ(a->shortcut().toString().toStdString(), c.key);
    }
    // Every menu command can be reached from the keyboard: a mnemonic or a key.
    for (QAction* m : Frame().menuBar()->actions()) {
        for (QAction* a : m->menu()->actions()) {
            if (a->isSeparator()) continue;
            EXPECT_TRUE(a->text().contains('&') || !a->shortcut().isEmpty())
                << a->text().toStdString();
        }
    }
    QStringList menus;
    for (QAction* a : Frame().menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    EXPECT_EQ(Frame().Action(32775), nullptr);
}

TEST_F(KRNMgrMainFrame, ToolbarButtonsInOrder) {
    auto* bar = Frame().findChild<QToolBar*>("StandardToolBar");
    ASSERT_NE(bar, nullptr);
    std::vector<int> ids;
    for (QAction* a : bar->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_VIEW_HISTORY,
                                     ID_SUMMARY_REPORT, ID_PREFERENCES, 0, ID_FILE_PRINT, 0,
                                     ID_APP_ABOUT}));
}

// Pane 1 shows a bar below 100 and "DONE" from 100 on; pane 0 shows the last log line, and
// the timer step puts it back over a passing message.
TEST_F(KRNMgrMainFrame, StatusPanes) {
    CMainFrame& f = Frame();
    EXPECT_EQ(f.ProgressPane()->text(), "DONE");
    EXPECT_EQ(f.ProgressBar(), nullptr);
    Model().progress = 40;
    f.UpdatePanes();
    ASSERT_NE(f.ProgressBar(), nullptr);
    EXPECT_TRUE(f.ProgressBar()->isVisible());
    EXPECT_EQ(f.ProgressBar()->value(), 40);
    f.SetProgressText("99.6");
    EXPECT_EQ(f.ProgressBar()->value(), 99);
    Model().progress = 100;
    f.UpdatePanes();
    EXPECT_EQ(f.ProgressBar(), nullptr);
    EXPECT_EQ(f.ProgressPane()->text(), "DONE");

    // Traces stay in the log; lines for the user show.
    LOGTRACE("XML", 3, "Delete Node: %s (%d)", "Branch", 5);
    LOGTRACE("KRNMgr", 0, "Saved %d lines", 7);
    EXPECT_EQ(f.MessagePane()->text(), "Saved 7 lines");
    f.statusBar()->showMessage("menu prompt");
    f.UpdatePanes();
    EXPECT_EQ(f.statusBar()->currentMessage(), "");
    EXPECT_EQ(f.MessagePane()->text(), "Saved 7 lines");
}

// Six recent documents, newest first; one that fails to open leaves the list.
TEST_F(KRNMgrMainFrame, RecentFilesKeepSixNewestFirst) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 7; ++i) {
        paths.push_back(Copy("doc" + std::to_string(i) + ".krn"));
        ASSERT_EQ(Frame().OpenDocument(QString::fromStdString(paths.back())), 1);
    }
    const auto& items = Frame().RecentFiles().Items();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0], paths[6]);
    EXPECT_EQ(items[5], paths[1]);
    ASSERT_EQ(Frame().RecentActions().size(), 6u);
    EXPECT_EQ(Frame().RecentActions()[0]->text().toStdString(), "&1 " + paths[6]);
    EXPECT_EQ(Setting("Recent File List", "File6"), paths[1]);

    std::filesystem::remove(paths[3]);
    Frame().RecentActions()[3]->trigger();
    EXPECT_EQ(Frame().RecentFiles().Items().size(), 5u);
    EXPECT_EQ(Setting("Recent File List", "File6"), "");
}

// A document dropped on the window is opened.
TEST_F(KRNMgrMainFrame, DroppedDocumentOpens) {
    const std::string path = Copy("dropped.krn");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &drop);
    EXPECT_EQ(std::string(Model().filePath), path);
    EXPECT_EQ(Frame().RecentFiles().Items()[0], path);
}

// A range command recomputes and writes Lookback; the View menu checks the current range.
TEST_F(KRNMgrMainFrame, RangeCommandsAndCheckMarks) {
    Frame().OnCommand(ID_RANGE_FIRST + 7);
    EXPECT_EQ(Setting("KRNMgr", "Lookback"), "7|02/01/2008 00:00:00|02/29/2008 23:59:59|");
    QMenu* view = qobject_cast<QMenu*>(Frame().Action(ID_VIEW_TOOLBAR)->parent());
    ASSERT_NE(view, nullptr);
    emit view->aboutToShow();
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(Frame().Action(ID_RANGE_FIRST + i)->isChecked(), i == 7) << i;
}

// The status bar names the range the totals are for, after every range command.
TEST_F(KRNMgrMainFrame, StatusBarNamesTheRangeOfTheTotals) {
    EXPECT_EQ(Frame().RangePane()->text(), "This Week: 3/3/08 - 3/4/08");
    Frame().Action(ID_RANGE_FIRST + 7)->trigger();
    EXPECT_EQ(Frame().RangePane()->text(), "Prev Month: 2/1/08 - 2/29/08");
    EXPECT_TRUE(Frame().RangePane()->isVisible());
    EXPECT_EQ(Frame().RangePane()->toolTip(),
              "The totals are for Prev Month: 02/01/2008 00:00:00 to 02/29/2008 23:59:59");
    ui.fieldsAnswers.push_back({IDOK, "3/1/2008 08:30\t3/2/2008"});
    Frame().Action(ID_RANGE_LAST)->trigger();
    EXPECT_EQ(Frame().RangePane()->text(),
              "Custom Date Range: 03/01/2008 08:30 - 03/02/2008 23:59");
}

// "Show Events in current Range" writes Events.txt for the item under the last mouse point
// and opens it in the editor.
TEST_F(KRNMgrMainFrame, ShowEventsWritesAndOpensEventsText) {
    const std::string editor = home.File("edit.sh");
    WriteFileText(editor, "#!/bin/sh\necho \"$1\" > \"" + home.File("opened.txt") + "\"\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    IniWriteTxt("SYS", "EDITOR", editor.c_str());
    CTaskItem* item = Item("Work/Project1/");
    Model().Select(item, 1);
    clock.Advance(600);
    Model().Select(Item("Stop/"), 1);
    PointOn(item);

    Frame().OnCommand(ID_SHOW_EVENTS);
    const std::string events = ReadFileText(home.File("Events.txt"));
    EXPECT_NE(events.find("001. (    10:00) 03/03/2008 09:00:00 -> 03/03/2008 09:10:00 "
                          "(Work/Project1/)"),
              std::string::npos)
        << events;
    EXPECT_NE(events.find("Total    1 Events (Work/Project1/)"), std::string::npos) << events;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]() { return std::filesystem::exists(home.File("opened.txt")); }, 10000));
    EXPECT_EQ(ReadFileText(home.File("opened.txt")), "Events.txt\n");
}

// After New the document is modified: closing asks to save; Cancel keeps the window, No
// closes it.
TEST_F(KRNMgrMainFrame, ClosingAModifiedDocumentAsks) {
    ui.fieldsAnswers.push_back({IDOK, "Fresh"});
    Frame().OnCommand(ID_FILE_NEW);
    ASSERT_TRUE(app->Document()->IsModified());
    ui.boxes.clear();
    ui.answers = {IDCANCEL};
    EXPECT_FALSE(Frame().close());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_YESNOCANCEL));
    EXPECT_NE(ui.boxes[0].text.find("Save changes to"), std::string::npos);
    EXPECT_TRUE(Frame().isVisible());
    ui.answers = {IDNO};
    EXPECT_TRUE(Frame().close());
    EXPECT_FALSE(Frame().isVisible());
}

// File/Print draws the view's picture on one page: printed into a PDF, every item's name is
// there as text.
TEST_F(KRNMgrMainFrame, PrintsThePictureOnOnePage) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(home.File("view.pdf")));
    ASSERT_EQ(Frame().PrintTo(printer), 0);
    ASSERT_EQ(std::system(("pdftotext '" + home.File("view.pdf") + "' '" + home.File("view.txt") +
                           "' 2>/dev/null")
                              .c_str()),
              0);
    const std::string text = ReadFileText(home.File("view.txt"));
    for (const char* name : {"Work", "Project1", "Project2", "Admin", "Email", "Meetings", "Stop"})
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";
}

// Save As offers the document's file, adds ".krn" to a name without extension, saves there and
// lists it first among the recent files.
TEST_F(KRNMgrMainFrame, SaveAsAddsTheExtension) {
    QString offered;
    Frame().chooseFile = [&](bool save, const QString& start) {
        EXPECT_TRUE(save);
        offered = start;
        return QString::fromStdString(home.File("Copy"));
    };
    Frame().OnCommand(ID_FILE_SAVE_AS);
    EXPECT_EQ(offered.toStdString(), home.File("Sample.krn"));
    const std::string saved = home.File("Copy.krn");
    EXPECT_NE(ReadFileText(saved).find("<Category Name=\"Admin\""), std::string::npos);
    EXPECT_EQ(std::string(Model().filePath), saved);
    EXPECT_EQ(Frame().RecentFiles().Items()[0], saved);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Saved to " + saved);
    EXPECT_EQ(Frame().windowTitle().toStdString(),
              home.File("Copy") + " - Sample - Chronotally (KRNMgr)");
}

// "View Summary &Report": the choices first, then the report is written and the viewer started
// on it; Cancel ends the command.
TEST_F(KRNMgrMainFrame, SummaryReportRunsAfterTheDialog) {
    std::vector<std::vector<std::string>> started;
    app->Report()->launch = [&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return 1;
    };
    WhenModalShown<CReportParamDlg>([](CReportParamDlg* dlg) { dlg->reject(); });
    Frame().OnCommand(ID_SUMMARY_REPORT);
    EXPECT_TRUE(started.empty());

    WhenModalShown<CReportParamDlg>([](CReportParamDlg* dlg) {
        dlg->range->setCurrentIndex(12);  // All Data
        dlg->runButton->click();
    });
    Frame().OnCommand(ID_SUMMARY_REPORT);
    Frame().ReportRunner().Wait();
    ASSERT_EQ(started.size(), 1u) << (ui.boxes.empty() ? "" : ui.boxes.back().text);
    ASSERT_EQ(started[0].size(), 2u);
    EXPECT_NE(started[0][0].find("FolioViewer"), std::string::npos);
    EXPECT_EQ(started[0][1], home.File("Reports/Summary_20080303_090000.fpg"));
    EXPECT_NE(ReadFileText(started[0][1]).find("ACTIVITY REPORT"), std::string::npos);
    EXPECT_EQ(Setting("KRNMgr", "ReportParameter").substr(0, 19), "1|0|1|1|1|1|0|12|01");
}

// The report is written on a thread of its own: the command returns at once, the window's
// events go on being served, and the report's progress reaches the status bar meanwhile.
TEST_F(KRNMgrMainFrame, SummaryReportLeavesTheWindowAlive) {
    for (int i = 0; i < 300; ++i) {
        Model().Select(Item(i % 2 ? "Work/Project1/" : "Admin/Email/"), 1);
        clock.Advance(600);
    }
    // The report waits at its end (starting the viewer) until the test has seen the window.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ending{false};
    std::thread::id reportThread;
    app->Report()->launch = [&](const std::vector<std::string>&) {
        reportThread = std::this_thread::get_id();
        ending = true;
        released.wait();
        return 1;
    };
    WhenModalShown<CReportParamDlg>([](CReportParamDlg* dlg) {
        dlg->range->setCurrentIndex(12);  // All Data
        dlg->runButton->click();
    });
    Frame().OnCommand(ID_SUMMARY_REPORT);
    EXPECT_TRUE(Frame().ReportRunner().Running());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks]() { ++ticks; });
    timer.start(1);
    EXPECT_TRUE(ProcessEventsUntil([&]() {
        return ending && ticks > 2 && Frame().MessagePane()->text().contains("Processing RptMain");
    })) << Frame().MessagePane()->text().toStdString();
    EXPECT_NE(reportThread, std::this_thread::get_id());
    // A second report is not started while one runs.
    Frame().OnCommand(ID_SUMMARY_REPORT);
    release.set_value();
    Frame().ReportRunner().Wait();
    EXPECT_FALSE(Frame().ReportRunner().Running());
    EXPECT_GT(ReadFileText(home.File("Reports/Summary_20080305_110000.fpg")).size(), 20000u);
}

// The report's progress notices (kind 6, "<percent>\t<message>") set the model's progress and
// show the message; a negative percent means done.
TEST_F(KRNMgrMainFrame, ReportProgressNoticesReachTheStatusBar) {
    CTxt err;
    app->Report()->OnReportEvent(6, nullptr, "40.0\tPage 2", nullptr, nullptr, err);
    EXPECT_FLOAT_EQ(Model().progress, 40.0f);
    EXPECT_EQ(Frame().MessagePane()->text(), "Page 2");
    Frame().UpdatePanes();
    ASSERT_NE(Frame().ProgressBar(), nullptr);
    EXPECT_EQ(Frame().ProgressBar()->value(), 40);
    app->Report()->OnReportEvent(6, nullptr, "-1\tFinished", nullptr, nullptr, err);
    EXPECT_FLOAT_EQ(Model().progress, 100.0f);
    Frame().UpdatePanes();
    EXPECT_EQ(Frame().ProgressPane()->text(), "DONE");

    // A notice a row: the status bar may skip some, but shows the last one when the run is over.
    for (int row = 1; row <= 2000; ++row) {
        const std::string notice = "50.0\t" + std::to_string(row) + " of 2000";
        app->Report()->OnReportEvent(6, nullptr, notice.c_str(), nullptr, nullptr, err);
    }
    app->Report()->OnReportEvent(6, nullptr, "-3.0", nullptr, nullptr, err);
    EXPECT_EQ(Frame().MessagePane()->text(), "2000 of 2000");
}

// The Edit menu acts on the item the last click chose, not on the one the mouse crossed on its
// way to the menu bar, and its dialogs name that item.
TEST_F(KRNMgrMainFrame, EditMenuActsOnTheSelectedItem) {
    QWidget* view = Frame().View();
    auto centre = [this](const char* path) {
        const POINT p = PointOn(Item(path));
        return QPoint(p.x, p.y);
    };
    // On the way up the mouse passes over Project1, the top item, then leaves the view.
    auto toMenuBar = [&]() {
        QTest::mouseMove(view, centre("Work/Project1/"));
        ASSERT_EQ(Model().ItemAt(Model().lastPoint), Item("Work/Project1/"));
        QTest::mouseMove(Frame().menuBar(), QPoint(5, 5));
    };
    auto edit = [this](int id) {
        QAction* action = Frame().Action(id);
        ASSERT_NE(action, nullptr);
        const QList<QAction*> menus = Frame().menuBar()->actions();
        auto it = std::find_if(menus.begin(), menus.end(),
                               [](QAction* a) { return a->text() == "&Edit"; });
        ASSERT_NE(it, menus.end());
        ASSERT_TRUE((*it)->menu()->actions().contains(action));
        action->trigger();
    };

    // A click tracks Email: Delete names it and refuses, Rename opens on it.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre("Admin/Email/"));
    ASSERT_EQ(Model().activeItem, Item("Admin/Email/"));
    toMenuBar();
    ui.boxes.clear();
    edit(ID_ITEM_DELETE);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Active Item 'Email' cannot be deleted - stop first");
    QString name, details;
    WhenModalShown<CEditItemDlg>([&](CEditItemDlg* dlg) {
        name = dlg->NameEdit()->text();
        details = dlg->Details()->toPlainText();
        dlg->reject();
    });
    edit(ID_ITEM_RENAME);
    EXPECT_EQ(name, "Email");
    EXPECT_EQ(details, "Category:\tAdmin\nItemPath:\tAdmin/Email/");
    EXPECT_EQ(std::string(Item("Work/Project1/")->name), "Project1");

    // A right click chooses Project2 without tracking it; Delete asks about Project2 and
    // deletes it; Move up then moves Meetings, chosen the same way.
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, centre("Work/Project2/"));
    static_cast<CKRNMgrView*>(view)->ContextMenu()->hide();
    toMenuBar();
    ui.boxes.clear();
    ui.answers = {IDYES};
    edit(ID_ITEM_DELETE);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Are you sure to delete the following Item:\r\n\r\nName:\tProject2\r\n"
              "ItemPath:Work/Project2/");
    EXPECT_EQ(Model().FindItemByPath(1, "Work/Project2/"), nullptr);
    EXPECT_NE(Model().FindItemByPath(1, "Work/Project1/"), nullptr);

    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, centre("Admin/Meetings/"));
    static_cast<CKRNMgrView*>(view)->ContextMenu()->hide();
    toMenuBar();
    edit(ID_MOVE_UP);
    const PlainNode* admin = Item("Admin/")->element;
    EXPECT_STREQ(admin->GetChild(0)->FindAttr("Name")->GetValue(), "Meetings");
    EXPECT_STREQ(admin->GetChild(1)->FindAttr("Name")->GetValue(), "Email");
    const PlainNode* work = Item("Work/")->element;
    EXPECT_STREQ(work->GetChild(0)->FindAttr("Name")->GetValue(), "Project1");
}
