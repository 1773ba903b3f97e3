// CTaskDocument: the steps of File/New, File/Open and File/Save around the model.

#include "Tracker/TaskDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

const char kDoc[] =
    "<ROOT><SystemSection><Title>Plan</Title></SystemSection>"
    "<CategorySection><Category Name=\"Work\"><Branch Name=\"Project1\"/></Category>"
    "<Category Name=\"Stop\"/></CategorySection><ReportSection/></ROOT>";

// Each test starts at a fixed 3 March 2008 09:00 UTC. A scripted UI host records the message
// boxes, prompts, wait cursor and invalidations the document asks for, and Doc.krn is ready in the
// home folder.
class DocumentStepsTest : public HomeTest {
  protected:
    // 3 March 2008, 09:00:00.
    DocumentStepsTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        doc.model.userId = "user1";
        doc.model.flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);  // no event databases here
        // Collects each caption the document sends, in order.
        doc.onCaption = [this](const char* caption) { captions.push_back(caption); };
        WriteFileText(home.File("Doc.krn"), kDoc);
    }

    CScopedTimeZone tz{"UTC0"};
    CFixedClock clock;
    CScriptedUiHost ui;
    CTaskDocument doc;
    std::vector<std::string> captions;
};

TEST_F(DocumentStepsTest, OpenWritesLoginAndShowsTheCaption) {
    const std::string path = home.File("Doc.krn");
    // In this file 1 means success and 0 failure, for open, save and new alike.
    EXPECT_EQ(doc.OnOpenDocument(path.c_str()), 1);
    EXPECT_TRUE(ui.boxes.empty());
    // Without a history file the Login creates it.
    EXPECT_EQ(ReadFileText(home.File("Doc.csv")),
              "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
              "ItemPath\r\n"
              "user1,,Login,3/3/2008 09:00:00,,0,0,0,SYSTEM,,Login\r\n");
    EXPECT_EQ(doc.model.events.GetSize(), 1);
    // Title and caption are the document path without its .krn, then " - ", then the <Title> text.
    const std::string caption = home.File("Doc") + " - Plan";
    EXPECT_EQ(std::string(doc.GetTitle()), caption);
    EXPECT_EQ(captions, std::vector<std::string>{caption});
    EXPECT_EQ(std::string(doc.GetPathName()), path);
    EXPECT_EQ(doc.IsModified(), 0);
    // The wait cursor is turned on and then off once; the failing open below does the same.
    EXPECT_EQ(ui.waitCursor, (std::vector<int>{1, 0}));
}

TEST_F(DocumentStepsTest, FailedOpensStopWithTheirMessage) {
    const std::string missing = home.File("missing.krn");
    EXPECT_EQ(doc.OnOpenDocument(missing.c_str()), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(missing), std::string::npos);
    EXPECT_EQ(ui.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ui.waitCursor, (std::vector<int>{1, 0}));

    // A failing first-run step ends the open silently, before the Login.
    doc.firstRunSample = [](CTrackerModel&, CTxt&) { return -1; };
    EXPECT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
    // There is no Doc.csv, because the Login that would create it was never written.
    EXPECT_FALSE(std::filesystem::exists(home.File("Doc.csv")));
}

TEST_F(DocumentStepsTest, SaveTellsWhereAndClearsTheModifiedFlag) {
    ASSERT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 1);
    doc.SetModifiedFlag(1);
    const std::string copy = home.File("Copy.krn");
    // A good save shows one information box naming the new path, and it moves both the title and
    // the path name to the copy.
    EXPECT_EQ(doc.OnSaveDocument(copy.c_str()), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Saved to " + copy);
    EXPECT_EQ(ui.boxes[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(doc.IsModified(), 0);
    EXPECT_EQ(std::string(doc.GetTitle()), home.File("Copy") + " - Plan");
    EXPECT_EQ(std::string(doc.GetPathName()), copy);

    doc.SetModifiedFlag(1);
    // Here the folder does not exist. The save fails with an error box, and it keeps the modified
    // flag and the earlier path name.
    EXPECT_EQ(doc.OnSaveDocument(home.File("no/such/Doc.krn").c_str()), 0);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(doc.IsModified(), 1);
    EXPECT_EQ(std::string(doc.GetPathName()), copy);
}

TEST_F(DocumentStepsTest, NewMakesAModifiedDocumentWithoutPath) {
    ASSERT_EQ(doc.OnOpenDocument(home.File("Doc.krn").c_str()), 1);
    ui.fieldsAnswers.push_back({IDOK, "My Work"});
    // The answer to the prompt names the new document. Its .krn appears in the home folder, yet
    // the document has no path name and stays modified.
    EXPECT_EQ(doc.OnNewDocument(), 1);
    EXPECT_TRUE(std::filesystem::exists(home.File("My Work.krn")));
    EXPECT_EQ(doc.IsModified(), 1);
    EXPECT_STREQ(doc.GetPathName(), "");
    // Both halves of the title come from the answer: the file name, then the <Title>.
    EXPECT_STREQ(doc.GetTitle(), "My Work - My Work");
    EXPECT_GT(ui.invalidations, 0);
    // The document left got its Logout.
    EXPECT_NE(ReadFileText(home.File("Doc.csv")).find(",Logout,"), std::string::npos);
}

}  // namespace
