// Undo of a task-tree edit in the main window: the Edit menu names it and Ctrl+Z takes it back.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>

#include "Tracker/App/EditItemDlg.h"
#include "Tracker/App/ItemView.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/CommandIds.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrTreeUndo : public KRNMgrTest {
  protected:
    void SetUp() override { ASSERT_EQ(Start(), 1); }

    // The Edit menu's Undo text as the menu shows it when opened.
    QString UndoText() {
        const QList<QAction*> menus = Frame().menuBar()->actions();
        auto it = std::find_if(menus.begin(), menus.end(),
                               [](QAction* a) { return a->text() == "&Edit"; });
        EXPECT_NE(it, menus.end());
        if (it == menus.end()) return {};
        emit(*it)->menu()->aboutToShow();
        return Frame().Action(ID_EDIT_UNDO)->text();
    }
};

TEST_F(KRNMgrTreeUndo, ARenameIsUndoneWithCtrlZ) {
    QWidget* view = Frame().View();
    const POINT p = PointOn(Item("Work/Project2/"));
    // A right click chooses the item without tracking it.
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(p.x, p.y));
    static_cast<CKRNMgrView*>(view)->ContextMenu()->hide();
    EXPECT_EQ(UndoText(), "&Undo\tCtrl+Z");

    ui.answers = {IDNO};  // should it ask, the past stays as it is
    WhenModalShown<CEditItemDlg>([](CEditItemDlg* dlg) {
        dlg->NameEdit()->setText("Renamed");
        dlg->OnApply();
    });
    Frame().Action(ID_ITEM_RENAME)->trigger();
    ASSERT_NE(Model().FindItemByPath(1, "Work/Renamed/"), nullptr);
    EXPECT_EQ(UndoText(), "&Undo rename Work/Project2/ to Work/Renamed/\tCtrl+Z");

    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Model().FindItemByPath(1, "Work/Renamed/"), nullptr);
    ASSERT_NE(Model().FindItemByPath(1, "Work/Project2/"), nullptr);
    EXPECT_EQ(std::string(Item("Work/Project2/")->name), "Project2");
}

}  // namespace
