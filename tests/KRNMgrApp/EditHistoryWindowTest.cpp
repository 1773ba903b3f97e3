// View > Edit History (Ctrl+E): the day's intervals with their gaps; a cell edited in place
// changes the history and the totals of the main window, and Ctrl+Z gives the old bytes back.

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include "Core/Runtime/SysInfo.h"
#include "Tracker/App/EditHistoryWindow.h"
#include "Tracker/App/ItemView.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/CommandIds.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrEditHistory : public KRNMgrTest {
  protected:
    // Two half-hour intervals from 07:00 and 08:00 leave a 30-minute gap between them, with the
    // login name as UserID.
    std::string History() {
        char user[256] = {};
        // The buffer is zero-filled so it stays a terminated string.
        GetLoginName(user, sizeof user);
        const std::string u = user;
        return "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
               "ItemPath\r\n" +
               u +
               ",Work,Project1,3/3/2008 07:00:00,3/3/2008 07:30:00,30:00,1800,2,BRANCH,,"
               "Work/Project1/\r\n" +
               u +
               ",Admin,Email,3/3/2008 08:00:00,3/3/2008 08:30:00,30:00,1800,2,BRANCH,,"
               "Admin/Email/\r\n";
    }
};

TEST_F(KRNMgrEditHistory, EditACellThenUndo) {
    const std::string history = History();
    // The history is written before Start so the document loads it.
    WriteFileText(home.File("Sample.csv"), history);
    ASSERT_EQ(Start({home.File("Sample.krn")}), 1);
    QAction* open = Frame().Action(ID_EDIT_HISTORY);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut().toString().toStdString(), "Ctrl+E");
    EXPECT_EQ(Frame().Action(ID_EDIT_UNDO)->shortcut().toString().toStdString(), "Ctrl+Z");
    open->trigger();
    CEditHistoryWindow* window = Frame().EditHistory();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QTableWidget* table = window->Table();
    // Project1, the half-hour gap, Email.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 3)->text().toStdString(), "Work/Project1/");
    EXPECT_EQ(table->item(1, 3)->text().toStdString(), "(gap)");
    EXPECT_EQ(table->item(1, 2)->text().toStdString(), "0:30:00");
    const int before = Item("Work/Project1/")->totalSeconds;

    // The end of Project1 typed over: it runs into the gap.
    table->item(0, 1)->setText(QStringLiteral("07:45"));
    // Pending events are processed so the edit is applied before the file is read.
    QApplication::processEvents();
    const std::string edited = ReadFileText(home.File("Sample.csv"));
    EXPECT_NE(edited.find("3/3/2008 07:00:00,3/3/2008 07:45:00,45:00,2700,"), std::string::npos)
        << edited;
    EXPECT_EQ(Item("Work/Project1/")->totalSeconds, before + 900);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(1, 2)->text().toStdString(), "0:15:00");

    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    // Only the first history.size() bytes are compared, so lines appended after the original
    // history do not matter.
    EXPECT_EQ(ReadFileText(home.File("Sample.csv")).substr(0, history.size()), history);
    EXPECT_EQ(Item("Work/Project1/")->totalSeconds, before);
    EXPECT_EQ(table->item(1, 2)->text().toStdString(), "0:30:00");
}

// A double-click on an item's event list opens the window filtered to that item.
TEST_F(KRNMgrEditHistory, DoubleClickOnTheToolTipListOpensTheItemsIntervals) {
    WriteFileText(home.File("Sample.csv"), History());
    ASSERT_EQ(Start({home.File("Sample.krn")}), 1);
    auto* view = static_cast<CKRNMgrView*>(Frame().View());
    const POINT p = PointOn(Item("Admin/Email/"));
    const QPoint at(p.x, p.y);
    QTest::mouseMove(view, at);
    // A ToolTip help event is sent directly instead of waiting for the mouse to rest.
    QHelpEvent rest(QEvent::ToolTip, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &rest);
    QLabel* tip = view->ToolTip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->isVisible());
    // The history window does not exist until the double-click.
    ASSERT_EQ(Frame().EditHistory(), nullptr);

    QTest::mouseDClick(tip, Qt::LeftButton);
    CEditHistoryWindow* window = Frame().EditHistory();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(window->Filter().toStdString(), "Admin/Email/");
    EXPECT_EQ(window->Day(), QDate(2008, 3, 3));
    QTableWidget* table = window->Table();
    // Filtered to one item, the table holds only Email's interval and no gap rows.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 3)->text().toStdString(), "Admin/Email/");
}

}  // namespace
