// "Edit Task Item": what it shows, "&APPLY" through the model's checks, and the Rename
// command that asks to save afterwards.

#include "Tracker/App/EditItemDlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Tracker/CommandIds.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrEditItem : public KRNMgrTest {
  protected:
    void SetUp() override { ASSERT_EQ(Start(), 1); }
};

}  // namespace

TEST_F(KRNMgrEditItem, ShowsNameRateAndDetails) {
    CTaskItem* item = Item("Admin/Email/");
    CEditItemDlg plain(Model(), item);
    EXPECT_EQ(plain.windowTitle(), "Edit Task Item");
    EXPECT_EQ(plain.NameEdit()->text(), "Email");
    EXPECT_EQ(plain.RateEdit()->text(), "");  // no rate of its own
    EXPECT_EQ(plain.Details()->toPlainText(), "Category:\tAdmin\nItemPath:\tAdmin/Email/");
    EXPECT_EQ(plain.ApplyButton()->text(), "&APPLY");

    item->rate = 12.5f;
    CEditItemDlg rated(Model(), item);
    EXPECT_EQ(rated.RateEdit()->text(), "12.50");
}

// A refused name leaves the dialog open and the item as it was; good texts are applied.
TEST_F(KRNMgrEditItem, ApplyGoesThroughTheModelsChecks) {
    CTaskItem* item = Item("Work/Project2/");
    CEditItemDlg dlg(Model(), item);
    dlg.show();
    dlg.NameEdit()->setText("Bad/Name");
    QTest::mouseClick(dlg.ApplyButton(), Qt::LeftButton);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("invalid character '/'"), std::string::npos);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(std::string(item->name), "Project2");

    dlg.NameEdit()->setText("Client X");
    dlg.RateEdit()->setText("-3");
    EXPECT_EQ(dlg.OnApply(), -4);
    EXPECT_TRUE(dlg.isVisible());

    dlg.RateEdit()->setText("80");
    QTest::mouseClick(dlg.ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(std::string(item->name), "Client X");
    EXPECT_FLOAT_EQ(item->rate, 80.0f);
}

// Rename works on the item under the last mouse point; after "&APPLY" the user is asked
// "Save modified Data?", and Yes saves the document.
TEST_F(KRNMgrEditItem, RenameCommandAsksToSave) {
    CTaskItem* item = Item("Work/Project1/");
    PointOn(item);
    const std::string path = home.File("Sample.krn");

    struct Case {
        int answer;
        const char* name;
        bool saved;
    } cases[] = {{IDNO, "Renamed1", false}, {IDYES, "Renamed2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        ui.answers = {c.answer, IDOK};
        WhenModalShown<CEditItemDlg>([&c](CEditItemDlg* dlg) {
            dlg->NameEdit()->setText(c.name);
            dlg->ApplyButton()->click();
        });
        Frame().OnCommand(ID_ITEM_RENAME);
        EXPECT_EQ(std::string(item->name), c.name);
        ASSERT_GE(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "Save modified Data?");
        EXPECT_EQ(ui.boxes[0].title, "Chronotally (KRNMgr)");
        EXPECT_EQ(ui.boxes[0].type, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
        const bool inFile = ReadFileText(path).find(c.name) != std::string::npos;
        EXPECT_EQ(inFile, c.saved);
        if (c.saved) {
            ASSERT_EQ(ui.boxes.size(), 2u);
            EXPECT_EQ(ui.boxes[1].text, "Saved to " + path);
        }
    }

    // Over empty space nothing opens.
    Model().lastPoint = POINT{5000, 5000};
    ui.boxes.clear();
    Frame().OnCommand(ID_ITEM_RATE);
    EXPECT_TRUE(ui.boxes.empty());
}
