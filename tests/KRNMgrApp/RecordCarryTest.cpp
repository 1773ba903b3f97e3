// The record follows the document and its items: a renamed item keeps its past when the user
// agrees (the default), and Save As gives the new document the same history and totals.

#include <QLineEdit>
#include <QPushButton>

#include "Core/Runtime/SysInfo.h"
#include "Tracker/CommandIds.h"
#include "Tracker/App/EditItemDlg.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

// The history is written before the application starts, with one 5400-second Admin/Email/ row in
// the login name's column, so the loaded totals already hold that past.
class KRNMgrRecordCarry : public KRNMgrTest {
  protected:
    void SetUp() override {
        // Zero-filled so the buffer stays terminated even when GetLoginName writes nothing.
        char user[256] = {};
        GetLoginName(user, sizeof user);
        WriteFileText(home.File("Sample.csv"),
                      "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,"
                      "Rate,ItemPath\r\n" +
                          std::string(user) +
                          ",Admin,Email,3/3/2008 07:00:00,3/3/2008 08:30:00,1:30:00,5400,2,BRANCH,,"
                          "Admin/Email/\r\n");
        ASSERT_EQ(Start({home.File("Sample.krn")}), 1);
    }

    // Points at the item, queues the answers for the message boxes, and registers a callback that
    // sets the name and applies once the modal edit dialog shows; the callback must be in place
    // before OnCommand, which blocks in the modal dialog.
    void Rename(const char* path, const char* name, std::deque<int> answers) {
        PointOn(Item(path));
        ui.boxes.clear();
        ui.answers = answers;
        WhenModalShown<CEditItemDlg>([name](CEditItemDlg* dlg) {
            dlg->NameEdit()->setText(name);
            dlg->ApplyButton()->click();
        });
        Frame().OnCommand(ID_ITEM_RENAME);
    }
};

TEST_F(KRNMgrRecordCarry, ARenameTakesThePastAlongUnlessDeclined) {
    EXPECT_EQ(Item("Admin/Email/")->totalSeconds, 5400);
    // The first answer, Yes, takes the past along; the second is for a later box.
    Rename("Admin/Email/", "Mail", {IDYES, IDNO});
    ASSERT_GE(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text,
              "Do the past events of Admin/Email/ follow the new name Admin/Mail/?");
    const std::string history = ReadFileText(home.File("Sample.csv"));
    // The whole row is rewritten: the category stays Admin while the item name and the path become
    // Mail.
    EXPECT_NE(history.find(",Admin,Mail,3/3/2008 07:00:00,3/3/2008 08:30:00,1:30:00,5400,2,BRANCH,,"
                           "Admin/Mail/\r\n"),
              std::string::npos)
        << history;
    EXPECT_EQ(history.find("Admin/Email/"), std::string::npos);
    EXPECT_EQ(Item("Admin/Mail/")->totalSeconds, 5400);
    // The parent's total includes the child's 5400 seconds.
    EXPECT_EQ(Item("Admin/")->totalSeconds, 5400);

    Rename("Admin/Mail/", "Post", {IDNO, IDNO});
    // With No to the first question, the history file stays byte for byte as it was.
    EXPECT_EQ(ReadFileText(home.File("Sample.csv")), history);
    // Declined, the past stays with the old path: the recomputed totals leave it out.
    Frame().OnCommand(ID_RANGE_FIRST + static_cast<int>(CTrackerModel::RANGE_TODAY));
    EXPECT_EQ(Item("Admin/Post/")->totalSeconds, 0);
}

TEST_F(KRNMgrRecordCarry, SaveAsCarriesTheHistory) {
    // Replaces the file chooser, so Save As takes Copy.krn without a dialog.
    Frame().chooseFile = [this](bool, const QString&) {
        return QString::fromStdString(home.File("Copy.krn"));
    };
    Frame().OnCommand(ID_FILE_SAVE_AS);
    // The history follows the document name: Copy.krn keeps its events in Copy.csv.
    const std::string copied = ReadFileText(home.File("Copy.csv"));
    EXPECT_NE(copied.find("Admin/Email/"), std::string::npos) << copied;
    // The first half of the copy is found at position 0 of the original, so the copy begins as the
    // original does.
    EXPECT_EQ(ReadFileText(home.File("Sample.csv")).find(copied.substr(0, copied.size() / 2)), 0u);
    EXPECT_EQ(Item("Admin/Email/")->totalSeconds, 5400);

    // Opened afresh, the new document shows the same totals.
    app.reset();
    // Restarted on the copy alone, the totals can come only from Copy.csv.
    ASSERT_EQ(Start({home.File("Copy.krn")}), 1);
    EXPECT_EQ(Item("Admin/Email/")->totalSeconds, 5400);
}

}  // namespace
