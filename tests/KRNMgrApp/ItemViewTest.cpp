// The item view on an offscreen display: clicks that track items into the history file and the
// local event table, the bands on the screen, right clicks and the context menu, the Del key on
// the selected item, the tooltip, the timer, and the picture painted into an image and printed
// into a PDF.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Core/DateTime/Clock.h"
#include "Core/Graph/HLXGraph.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Platform/Qt/QtDrawContext.h"
#include "Tracker/App/ItemView.h"
#include "Tracker/CommandIds.h"
#include "Tracker/ItemLayout.h"
#include "Tracker/ItemPaint.h"
#include "Tracker/TaskDocument.h"
#include "tests/PlatformQt/QtTestApp.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Weights 2, 2 and 7 above the Stop strip.
const char kTasks[] = R"(<ROOT><SystemSection><Title>Tasks</Title></SystemSection>
<CategorySection>
  <Category Name="Admin" Color="255,255,160"/>
  <Category Name="Lunch" Color="Cyan"/>
  <Category Name="Work" Color="128,255,128">
    <Branch Name="Project1"/>
    <Branch Name="Project2"><SubBranch Name="Design"/><SubBranch Name="Code"/></Branch>
    <Branch Name="Email"/>
  </Category>
  <Category Name="Stop" Color="Grey"/>
</CategorySection><ReportSection></ReportSection></ROOT>)";

const char kTitle[] = "Chronotally (KRNMgr)";

class ItemViewTest : public HomeTest {
  protected:
    // 3 March 2008, 09:00:00 local time.
    ItemViewTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetLogState();
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        SetProgramTitle(kTitle);
        CHLXGraph* graph = CHLXGraph::Instance();
        graph->InitIniKRN(0);
        graph->InitObjects(1);
    }
    ~ItemViewTest() override {
        view.reset();
        doc.reset();
        CHLXGraph::Release(1);
        ResetLogState();
    }

    void SetUp() override {
        WriteFileText(home.File("Tasks.krn"), kTasks);
        doc = std::make_unique<CTaskDocument>();
        Model().userId = "user1";
        ASSERT_EQ(doc->OnOpenDocument(home.File("Tasks.krn").c_str()), 1);
        Model().totalsInHours = 0;  // the texts below are in the history's own form
        view = std::make_unique<CKRNMgrView>(&Model());
        view->resize(800, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The timer must not move the counters between a paint and its check.
        view->LiveTimer()->stop();
        Repaint();
    }

    CTrackerModel& Model() { return doc->model; }
    void Repaint() {
        view->repaint();
        QApplication::processEvents();
    }
    CTaskItem* Item(const char* path) {
        int level = -1;
        for (const char* p = path; *p; ++p)
            if (*p == '/') ++level;
        CTaskItem* item = Model().FindItemByPath(level, path);
        EXPECT_NE(item, nullptr) << path;
        return item;
    }
    static QPoint Centre(const CTaskItem* item) {
        const RECT& r = item->rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // After seconds, with the timer's last tick just before the click.
    void Click(const char* path, int seconds = 0) {
        clock.Advance(seconds);
        Model().UpdateLive();
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, Centre(Item(path)));
    }
    void RightClick(const char* path) {
        QTest::mouseClick(view.get(), Qt::RightButton, Qt::NoModifier, Centre(Item(path)));
    }
    void MoveTo(const char* path) { QTest::mouseMove(view.get(), Centre(Item(path))); }
    // Texts of a menu's entries, "-" for a separator, "title>" for a submenu.
    static std::vector<std::string> Entries(const QMenu* menu) {
        std::vector<std::string> out;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                out.push_back("-");
            } else {
                out.push_back(a->text().toStdString() + (a->menu() ? ">" : ""));
            }
        }
        return out;
    }
    static QMenu* SubMenu(const QMenu* menu, const char* title) {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text() == title) return a->menu();
        return nullptr;
    }
    std::string Display(const CTaskItem* item) {
        CTxt text;
        GetDisplayText(item, text);
        return static_cast<const char*>(text);
    }
    std::vector<CTaskItem*> AllItems() {
        std::vector<CTaskItem*> items;
        for (int id = 1; id <= Model().tree.GetNumNode(); ++id)
            if (CTaskItem* item = Model().ItemOfNode(static_cast<unsigned long>(id)))
                items.push_back(item);
        return items;
    }
    // A working morning: Project1 at 9:00, Email at 9:30:15, Design at 9:45, Admin at 10:00.
    void Morning() {
        Click("Work/Project1/");
        Click("Work/Email/", 1815);
        Click("Work/Project2/Design/", 885);
        Click("Admin/", 900);
    }

    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CTaskDocument> doc;
    std::unique_ptr<CKRNMgrView> view;
};

// Clicks on the boxes finish the running interval and start the next: each finished one is a
// line of the history and a row of the document's local event table.
TEST_F(ItemViewTest, ClicksWriteTheHistoryAndTheEventTable) {
    Click("Work/Project1/");
    EXPECT_EQ(Model().activeItem, Item("Work/Project1/"));
    Click("Work/Email/", 1815);  // 09:30:15
    // A second click, or a double click, on the active item writes nothing.
    Click("Work/Email/", 60);
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, Centre(Item("Work/Email/")));
    // A category with branches is not tracked itself.
    Click("Work/", 60);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Item Work has 5 more specific sub item(s) attached\r\nclick on one of those");
    EXPECT_EQ(Model().activeItem, Item("Work/Email/"));
    Click("Stop/", 1665);  // 10:00:00
    EXPECT_EQ(Model().activeItem, Item("Stop/"));

    const std::string history = ReadFileText(home.File("Tasks.csv"));
    EXPECT_EQ(history,
              "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
              "ItemPath\r\n"
              "user1,,Login,3/3/2008 09:00:00,,0,0,0,SYSTEM,,Login\r\n"
              "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,"
              "Work/Project1/\r\n"
              "user1,Work,Email,3/3/2008 09:30:15,3/3/2008 10:00:00,29:45,1785,2,BRANCH,,"
              "Work/Email/\r\n");

    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("Tasks.sqlite"), false));
    const std::vector<EventRow> rows = TableRows(db);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows, HistoryRows(home.File("Tasks.csv")));
    EXPECT_EQ(rows[1][2], "Project1");
    EXPECT_EQ(rows[2][4], "3/3/2008 10:00:00");
}

// The window's height less the Stop strip is split 2 : 2 : 7, and the mouse finds each band.
TEST_F(ItemViewTest, BandsOnTheScreen) {
    const int stop = StopStripHeight(CHLXGraph::Instance()->GetFontObject("Main", 1)->lineStep, 1);
    const int area = 600 - stop;
    EXPECT_EQ(Item("Admin/")->rect, (RECT{0, 0, 800, area * 2 / 11}));
    EXPECT_EQ(Item("Lunch/")->rect, (RECT{0, area * 2 / 11, 800, area * 4 / 11}));
    EXPECT_EQ(Item("Work/")->rect, (RECT{0, area * 4 / 11, 264, area}));
    EXPECT_EQ(Item("Stop/")->rect, (RECT{0, area, 800, 600}));

    struct Case {
        int x, y;
        const char* path;
    } cases[] = {
        {5, area * 2 / 11 - 1, "Admin/"},
        {5, area * 2 / 11, "Lunch/"},
        {5, area * 4 / 11, "Work/"},
        {263, area - 1, "Work/"},
        {264, area - 1, "Work/Email/"},
        {799, area * 4 / 11, "Work/Project1/"},
        {799, area - 50, "Work/Email/"},
        {5, area, "Stop/"},
        {530, Centre(Item("Work/Project2/Design/")).y(), "Work/Project2/Design/"},
    };
    for (const Case& c : cases) {
        QTest::mouseMove(view.get(), QPoint(c.x, c.y));
        EXPECT_EQ(Model().hotItem, Item(c.path)) << c.x << "," << c.y;
    }
    EXPECT_EQ(Model().lastPoint, (POINT{cases[8].x, cases[8].y}));

    // A larger window is laid out again at its next paint.
    view->resize(1000, 800);
    Repaint();
    EXPECT_EQ(Item("Stop/")->rect, (RECT{0, 800 - stop, 1000, 800}));
}

// A right click on the Stop task says so and opens no menu; elsewhere the menu opens.
TEST_F(ItemViewTest, RightClickOnStopOpensNoMenu) {
    RightClick("Stop/");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Stop Task cannot be modified");
    EXPECT_EQ(ui.boxes[0].title, kTitle);
    EXPECT_FALSE(view->ContextMenu()->isVisible());
    EXPECT_TRUE(view->ContextMenu()->actions().isEmpty());

    RightClick("Lunch/");
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(view->ContextMenu()->isVisible());
    view->ContextMenu()->hide();
}

// The menu is rebuilt for each item: its groups, the new column only for a category or branch
// without children, the Lookback range checked; a chosen entry works on the clicked item.
TEST_F(ItemViewTest, ContextMenuOffersANewColumnOnlyWhereAllowed) {
    struct Case {
        const char* path;
        bool newColumn;
    } cases[] = {
        {"Admin/", true},
        {"Work/", false},
        {"Work/Project1/", true},
        {"Work/Project2/", false},
        {"Work/Project2/Design/", false},
    };
    for (const Case& c : cases) {
        RightClick(c.path);
        QMenu* menu = view->ContextMenu();
        ASSERT_TRUE(menu->isVisible()) << c.path;
        std::vector<std::string> add = {"Insert &Above", "Insert &Below"};
        if (c.newColumn) add.push_back("Open &new column to the right");
        EXPECT_EQ(Entries(SubMenu(menu, "ADD NEW ITEM")), add) << c.path;
        menu->hide();
    }

    const QMenu* menu = view->ContextMenu();
    EXPECT_EQ(Entries(menu),
              (std::vector<std::string>{"ADD NEW ITEM>", "-", "MOVE ITEM>", "-", "&Rename",
                                        "&Delete Item", "-", "Change &Color", "Change &Font",
                                        "Change &Rate", "-", "Lookback>", "-",
                                        "Show Events in current Range", "View Summary &Report"}));
    EXPECT_EQ(Entries(SubMenu(menu, "MOVE ITEM")),
              (std::vector<std::string>{"Move Up", "Move down", "Move to top", "Move to bottom"}));
    const QMenu* ranges = SubMenu(menu, "Lookback");
    ASSERT_EQ(ranges->actions().size(), 14);
    std::vector<std::string> checked;
    for (const QAction* a : ranges->actions())
        if (a->isChecked()) checked.push_back(a->text().toStdString());
    EXPECT_EQ(checked, std::vector<std::string>{"This Week"});  // Lookback 3|||
    EXPECT_EQ(ranges->actions()[13]->text(), "Custom Date Range");

    // "Open new column" on Admin adds its first branch; a range entry moves the check mark.
    RightClick("Admin/");
    SubMenu(view->ContextMenu(), "ADD NEW ITEM")->actions()[2]->trigger();
    view->ContextMenu()->hide();
    EXPECT_EQ(Item("Admin/")->descendantCount, 1);
    EXPECT_NE(Model().FindItemByPath(1, "Admin/(New)/"), nullptr);
    RightClick("Lunch/");
    SubMenu(view->ContextMenu(), "Lookback")->actions()[0]->trigger();
    view->ContextMenu()->hide();
    std::string lookback;
    IniFindValue("KRNMgr", "Lookback", lookback, nullptr);
    EXPECT_EQ(lookback.substr(0, 2), "0|");
    RightClick("Lunch/");
    EXPECT_TRUE(SubMenu(view->ContextMenu(), "Lookback")->actions()[0]->isChecked());
    view->ContextMenu()->hide();

    // With the main window serving the commands, entries go to it.
    std::vector<int> served;
    view->commandHandler = [&served](int id) { served.push_back(id); };
    RightClick("Lunch/");
    view->ContextMenu()->actions()[4]->trigger();  // &Rename
    view->ContextMenu()->hide();
    EXPECT_EQ(served, std::vector<int>{ID_ITEM_RENAME});
}

// Del deletes the item the last click chose, wherever the mouse went since, after the
// confirmation that names it; the tracked item and its ancestors are refused. Before any click
// it is the item the mouse was last over.
TEST_F(ItemViewTest, DelDeletesTheSelectedItem) {
    Click("Work/Email/");
    view->setFocus();
    struct Case {
        const char* chosen;  // right-clicked (the menu closed again); null: no new click
        const char* over;    // where the mouse is when Del is pressed
        int answer;
        const char* box;
        const char* deleted;  // null: nothing
    } cases[] = {
        {"Work/Project1/", "Lunch/", IDNO,
         "Are you sure to delete the following Item:\r\n\r\nName:\tProject1\r\nItemPath:Work/"
         "Project1/",
         nullptr},
        {nullptr, "Admin/", IDYES, nullptr, "Work/Project1/"},
        {"Work/", "Lunch/", IDYES, "Active Item 'Work' cannot be deleted - stop first", nullptr},
        {"Work/Email/", "Admin/", IDYES, "Active Item 'Email' cannot be deleted - stop first",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "(same)");
        if (c.chosen) {
            RightClick(c.chosen);
            view->ContextMenu()->hide();
        }
        MoveTo(c.over);
        ui.boxes.clear();
        ui.answers.push_back(c.answer);
        const size_t before = AllItems().size();
        QTest::keyClick(view.get(), Qt::Key_Delete);
        ASSERT_EQ(ui.boxes.size(), 1u);
        if (c.box) {
            EXPECT_EQ(ui.boxes[0].text, c.box);
        }
        ui.answers.clear();
        if (c.deleted) {
            EXPECT_EQ(Model().FindItemByPath(1, c.deleted), nullptr);
            EXPECT_EQ(AllItems().size(), before - 1);
        } else {
            EXPECT_EQ(AllItems().size(), before);
        }
        EXPECT_NE(Model().FindItemByPath(0, c.over), nullptr);
        Repaint();
    }

    // The deleted item took the selection with it: Del is for the item under the mouse again.
    RightClick("Work/Project2/Design/");
    view->ContextMenu()->hide();
    ui.answers.push_back(IDYES);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    MoveTo("Lunch/");
    ui.answers.push_back(IDYES);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    ui.answers.clear();
    EXPECT_EQ(Model().FindItemByPath(2, "Work/Project2/Design/"), nullptr);
    EXPECT_EQ(Model().FindItemByPath(0, "Lunch/"), nullptr);
    // Lunch's element went with it: Work follows Admin in the document.
    EXPECT_STREQ(Model().categorySection->GetChild(1)->FindAttr("Name")->GetValue(), "Work");
}

// Hovering shows the item's event list in the "ToolTip" font once the mouse rests; a list wider
// than 1000 pixels wraps there; without ShowTT nothing is listed.
TEST_F(ItemViewTest, ToolTipListsTheEventsOfTheItemUnderTheMouse) {
    Morning();
    MoveTo("Work/Project1/");
    ASSERT_NE(view->ToolTip(), nullptr);
    EXPECT_FALSE(view->ToolTip()->isVisible());  // not before the mouse rests
    const QPoint at = Centre(Item("Work/Project1/"));
    QHelpEvent rest(QEvent::ToolTip, at, view->mapToGlobal(at));
    QApplication::sendEvent(view.get(), &rest);
    QLabel* tip = view->ToolTip();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text().toStdString(),
              "001. (    30:15) 03/03/2008 09:00:00 -> 03/03/2008 09:30:15 (Work/Project1/)\n"
              "     (    30:15) Total    1 Events (Work/Project1/)");
    EXPECT_EQ(tip->font().family(), "Courier New");
    EXPECT_EQ(tip->font().pixelSize(), 12);
    EXPECT_LE(tip->width(), CKRNMgrView::kTipMaxWidth);

    // Another item hides the tip until the mouse rests again.
    MoveTo("Work/Email/");
    EXPECT_FALSE(tip->isVisible());
    EXPECT_NE(std::string(Model().tipText).find("(Work/Email/)"), std::string::npos);

    // A long path: the tip is 1000 pixels wide and wraps.
    CTaskItem* design = Item("Work/Project2/Design/");
    ASSERT_EQ(Model().ValidateItemEdit(design, std::string(200, 'D').c_str(), ""), 0);
    Repaint();
    QTest::mouseMove(view.get(), Centre(design));
    QHelpEvent rest2(QEvent::ToolTip, Centre(design), view->mapToGlobal(Centre(design)));
    QApplication::sendEvent(view.get(), &rest2);
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->width(), CKRNMgrView::kTipMaxWidth);
    EXPECT_TRUE(tip->wordWrap());

    Model().flags |= TRK_NO_TOOLTIP;
    Model().tipText = "";
    tip->hide();
    MoveTo("Work/Project1/");
    EXPECT_TRUE(Model().tipText.IsEmpty());
}

// A tip near the screen's edge is moved onto the screen: left at the right edge, above the
// mouse at the bottom, without covering the mouse.
TEST_F(ItemViewTest, ToolTipStaysOnTheScreen) {
    const QRect area = view->screen()->availableGeometry();
    const QSize size(600, 200);
    for (const QPoint mouse : {area.bottomRight(), QPoint(area.right() - 10, area.top() + 5),
                               QPoint(area.left(), area.bottom() - 3), area.center()}) {
        const QRect tip(view->TipPlace(mouse, size), size);
        EXPECT_TRUE(area.contains(tip)) << mouse.x() << "," << mouse.y();
        EXPECT_FALSE(tip.contains(mouse)) << mouse.x() << "," << mouse.y();
    }

    // The real tip of an item with the view in the bottom-right corner of the screen.
    Morning();
    view->move(area.right() + 1 - view->frameGeometry().width(),
               area.bottom() + 1 - view->frameGeometry().height());
    QApplication::processEvents();
    const QPoint at(view->width() - 5, view->height() - 5);
    Model().lastPoint = {at.x(), at.y()};
    Model().tipText = "001. (    30:15) 03/03/2008 09:00:00 -> 03/03/2008 09:30:15 (Work/)";
    Model().view->ShowTip();
    QHelpEvent rest(QEvent::ToolTip, at, view->mapToGlobal(at));
    QApplication::sendEvent(view.get(), &rest);
    ASSERT_TRUE(view->ToolTip()->isVisible());
    const QRect g = view->ToolTip()->frameGeometry();
    EXPECT_TRUE(area.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
                                  << " in " << area.width() << "x" << area.height();
}

// Every 500 ms the running interval is counted up and the view repainted.
TEST_F(ItemViewTest, TimerCountsTheRunningInterval) {
    EXPECT_EQ(view->LiveTimer()->interval(), 500);
    Click("Work/Project1/");
    clock.Advance(3);
    view->LiveTimer()->start();
    EXPECT_TRUE(
        ProcessEventsUntil([this]() { return Item("Work/Project1/")->currentSeconds == 3; }, 3000));
    EXPECT_EQ(Item("Work/")->currentSeconds, 3);
}

// A box shown while an interval is finished (here: the history cannot be written) runs the
// timer on this thread; the seconds the box stays open count for no item.
TEST_F(ItemViewTest, TimerInsideABoxOfTheFinishedIntervalCountsNothing) {
    struct CBoxWithTimer : CScriptedUiHost {
        CFixedClock* clock = nullptr;
        int MessageBox(const char* text, const char* title, unsigned type) override {
            clock->Advance(27);
            QTest::qWait(1200);  // the live timer fires meanwhile
            return CScriptedUiHost::MessageBox(text, title, type);
        }
    } box;
    box.clock = &clock;
    Click("Work/Project1/");
    view->LiveTimer()->start();
    SetFaultPlan(1, EIO);
    Click("Work/Email/", 2);
    SetFaultPlan(0, 0);
    view->LiveTimer()->stop();
    ASSERT_FALSE(box.boxes.empty());
    const CTaskItem* project = Item("Work/Project1/");
    EXPECT_EQ(project->totalSeconds + project->currentSeconds, 2);
    EXPECT_EQ(Item("Work/")->totalSeconds + Item("Work/")->currentSeconds, 2);
}

// The picture painted offscreen shows each item's text and each category's times: the pixels
// of every text's cell are those of the text drawn alone at the centre of its box.
TEST_F(ItemViewTest, PaintedImageShowsEveryItemsText) {
    Morning();
    clock.Advance(5);
    Model().UpdateLive();
    Repaint();
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(800, 600));

    auto font = [](const char* name) {
        return CQtDrawContext::MakeFont(CHLXGraph::Instance()->GetFontObject(name, 1)->font);
    };
    // Draws text alone on a plain background and compares its cell with the shot.
    auto cellMatches = [&](const std::string& text, const QFont& f, COLORREF colour, int x, int y,
                           bool centred, const RECT& box, bool raise) {
        QImage alone(shot.size(), QImage::Format_RGB32);
        QPainter painter(&alone);
        const QFontMetrics fm(f, &alone);
        const QString s = QString::fromUtf8(text.c_str());
        if (centred) {
            x = box.left + (box.Width() - fm.horizontalAdvance(s)) / 2;
            y = box.top + (box.Height() - fm.height()) / 2 - (raise ? fm.height() / 2 : 0);
        }
        const QRect cell(x, y, fm.horizontalAdvance(s), fm.height());
        painter.fillRect(cell, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        painter.setFont(f);
        const COLORREF ink = CHLX_Color::InvertColor(colour);
        painter.setPen(QColor(GetRValue(ink), GetGValue(ink), GetBValue(ink)));
        painter.drawText(QPoint(x, y + fm.ascent()), s);
        painter.end();
        return alone.copy(cell) == shot.copy(cell);
    };

    int texts = 0;
    for (const CTaskItem* item : AllItems()) {
        const bool onPath = item->flags & (ITEM_ACTIVE | ITEM_ON_ACTIVE_PATH);
        const std::string text = Display(item);
        EXPECT_TRUE(cellMatches(text, font(onPath ? "Active" : "Main"), item->colour, 0, 0, true,
                                item->rect, item->flags & ITEM_STOP))
            << text;
        ++texts;
        if (item->level != ITEM_CATEGORY) continue;
        const QFont time = font("Time");
        const QFontMetrics fm(time, &shot);
        CTxt when;
        if (item->start.IsFilled()) {
            item->start.GetTxt(when, 9);
            EXPECT_TRUE(cellMatches(static_cast<const char*>(when), time, item->colour,
                                    fm.averageCharWidth(), item->rect.top + 6, false, item->rect,
                                    false))
                << when;
            ++texts;
        }
        if (item->end.IsFilled()) {
            item->end.GetTxt(when, 9);
            EXPECT_TRUE(cellMatches(static_cast<const char*>(when), time, item->colour,
                                    fm.averageCharWidth(), item->rect.bottom - fm.height() - 6,
                                    false, item->rect, false))
                << when;
            ++texts;
        }
    }
    EXPECT_EQ(texts, 9 + 3);  // nine items; Work's start and end, Admin's start
    EXPECT_EQ(Display(Item("Work/Project1/")), "Project1 [30:15]");
    EXPECT_EQ(Display(Item("Admin/")), "<< Admin [5]");
    // A different text at the same place does not match.
    EXPECT_FALSE(cellMatches("Project1 [30:16]", font("Main"), Item("Work/Project1/")->colour, 0, 0,
                             true, Item("Work/Project1/")->rect, false));
}

// File/Print into a PDF: pdftotext finds every item's text and every category time.
TEST_F(ItemViewTest, PrintedPdfShowsEveryItemsText) {
    Morning();
    clock.Advance(5);
    Model().UpdateLive();
    const std::string pdf = home.File("view.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        EXPECT_EQ(view->PrintTo(painter, printer), 0);
        painter.end();
    }
    // The screen's layout is back for the mouse.
    EXPECT_EQ(Model().clientWidth, 800);
    EXPECT_EQ(Model().originX, 0);
    EXPECT_EQ(Model().ItemAt(POINT{5, 5}), Item("Admin/"));

    const std::string out = home.File("view.txt");
    const std::string cmd = "pdftotext -layout '" + pdf + "' '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = ReadFileText(out);
    for (const CTaskItem* item : AllItems()) {
        EXPECT_NE(text.find(Display(item)), std::string::npos) << Display(item) << "\n" << text;
        CTxt when;
        if (item->level == ITEM_CATEGORY && item->start.IsFilled()) {
            item->start.GetTxt(when, 9);
            EXPECT_NE(text.find(static_cast<const char*>(when)), std::string::npos) << when;
        }
        if (item->level == ITEM_CATEGORY && item->end.IsFilled()) {
            item->end.GetTxt(when, 9);
            EXPECT_NE(text.find(static_cast<const char*>(when)), std::string::npos) << when;
        }
    }
}

}  // namespace
