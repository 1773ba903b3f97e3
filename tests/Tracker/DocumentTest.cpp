// Task documents: loading from a file or text, saving with the report definitions, the new
// layout prompt, and ending the session of a document that is replaced.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Core/Graph/HLXGraph.h"
#include "Core/Runtime/Ini.h"
#include "Tracker/TrackerModel.h"
#include "tests/support/TestSupport.h"

namespace {

// A small layout with CRLF line ends and three-space indents, the same form the saved template
// below has. It holds Work with two branches and an RGB colour, Stop with a named colour, and an
// empty report section.
const char kDoc[] =
    "<ROOT>\r\n"
    "   <SystemSection>\r\n      <Title>Plan</Title>\r\n   </SystemSection>\r\n"
    "   <CategorySection>\r\n"
    "      <Category Name=\"Work\" Color=\"128,255,128\">\r\n"
    "         <Branch Name=\"Project1\"/>\r\n         <Branch Name=\"Project2\"/>\r\n"
    "      </Category>\r\n"
    "      <Category Name=\"Stop\" Color=\"Grey\"/>\r\n"
    "   </CategorySection>\r\n"
    "   <ReportSection>\r\n   </ReportSection>\r\n"
    "</ROOT>\r\n";

std::string Fixture(const char* name) {
    return ReadFileText(std::string(CHRONOTALLY_TEST_DATA "/tracker-doc/") + name);
}

// Everything after the first line (the dated header comment).
std::string Body(const std::string& text) {
    // With no line end there is no body, so an empty string is returned rather than the whole
    // text.
    const size_t eol = text.find('\n');
    return eol == std::string::npos ? std::string() : text.substr(eol + 1);
}

class DocumentTest : public HomeTest {
  protected:
    // 3 March 2008, 09:00:00.
    DocumentTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {}
    // Each test gets a fresh model, so no tree, active item or history path carries over.
    void SetUp() override { model = NewModel(); }

    // The models the tests load into use user1, and the event-database flags are cleared, so
    // events go only to the .csv history beside the document.
    static std::unique_ptr<CTrackerModel> NewModel() {
        auto m = std::make_unique<CTrackerModel>();
        m->userId = "user1";
        m->flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);  // no event databases here
        return m;
    }

    // Writes text as a document in the home folder and loads it; Load's result.
    int LoadText(const char* name, const std::string& text, CTrackerModel* m = nullptr) {
        WriteFileText(home.File(name), text);
        CTxt error;
        // An explicitly passed model takes the load; otherwise the fixture's own model does.
        return (m ? m : model.get())->Load(home.File(name).c_str(), error);
    }

    // Level 0 finds categories, 1 branches and 2 sub-branches, as the paths passed throughout
    // these tests show.
    CTaskItem* Item(int level, const char* path) { return model->FindItemByPath(level, path); }

    CScopedTimeZone tz{"UTC0"};
    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CTrackerModel> model;
};

TEST_F(DocumentTest, LoadFailuresNameTheDocumentAndClearTheTree) {
    struct Case {
        const char* text;
        int result;
        const char* message;  // %s: the path
    };
    const Case cases[] = {
        {"<ROOT><SystemSection></ROOT>", -2, "Parse Erorr in '%s' ("},
        {"<ROOT><CategorySection><Category Name=\"A\"/></CategorySection></ROOT>", -3,
         "No System Section found in '%s'"},
        {"<ROOT><SystemSection/><ReportSection/></ROOT>", -4, "No Categories found in '%s'"},
        {"<ROOT><SystemSection/><CategorySection>\r\n</CategorySection></ROOT>", -5,
         "Missing Category definition in '%s'"},
    };
    const std::string bad = home.File("bad.krn");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The good document is loaded again each round, so every failure is seen clearing a full
        // tree rather than one that is already empty.
        ASSERT_GT(LoadText("good.krn", kDoc), 0);
        WriteFileText(bad, c.text);
        CTxt error;
        EXPECT_EQ(model->Load(bad.c_str(), error), c.result);
        CTxt expected;
        expected.Format(c.message, bad.c_str());
        // rfind at position 0 is a prefix test: the error must start with the message, with the
        // path filled in, and it may go on after it.
        EXPECT_EQ(std::string(error).rfind(static_cast<const char*>(expected), 0), 0u) << error;
        EXPECT_EQ(model->categorySection, nullptr);
        EXPECT_EQ(model->systemSection, nullptr);
        EXPECT_EQ(model->tree.GetNumChildren(), 0);
    }
}

TEST_F(DocumentTest, UnreadableFileLeavesTheOpenDocument) {
    ASSERT_GT(LoadText("good.krn", kDoc), 0);
    model->Select(Item(1, "Work/Project1/"), 1);
    CTxt error;
    // A path that cannot be read returns -1 before anything changes: the title, the tree and the
    // running interval all stay.
    EXPECT_EQ(model->Load(home.File("missing.krn").c_str(), error), -1);
    EXPECT_NE(std::string(error).find(home.File("missing.krn")), std::string::npos) << error;
    EXPECT_STREQ(model->title, "Plan");
    ASSERT_NE(Item(1, "Work/Project1/"), nullptr);
    EXPECT_EQ(model->activeItem, Item(1, "Work/Project1/"));  // still tracking
    // The running interval was not ended, so no history line was written for good.krn.
    EXPECT_FALSE(std::filesystem::exists(home.File("good.csv")));
}

TEST_F(DocumentTest, LoadBuildsTheTreeAndNamesTheDocument) {
    const std::string path = home.File("Reports.krn");
    WriteFileText(path, Fixture("Reports.krn"));
    CHLXGraph::Instance()->InitObjects(0);  // the program sets up its fonts at start
    CTxt error;
    EXPECT_EQ(model->Load(path.c_str(), error), 5);  // items built
    EXPECT_STREQ(model->title, "Reports & More");
    EXPECT_STREQ(model->filePath, path.c_str());
    CTxt curr;
    // Load records the path it opened under the CurrFile key of the KRNMgr section.
    IniReadTxt("KRNMgr", "CurrFile", "", curr);
    EXPECT_STREQ(curr, path.c_str());
    ASSERT_NE(Item(2, "Work/Project1/Design/"), nullptr);
    // Work's descendant count includes sub-branches, such as Design under Project1.
    EXPECT_EQ(Item(0, "Work/")->descendantCount, 3);
    EXPECT_NE(Item(0, "Stop/")->flags & ITEM_STOP, 0u);
    for (CHLX_Font* font : model->fonts) EXPECT_NE(font, nullptr);
    EXPECT_EQ(model->flags & TRK_UPDATING, 0u);

    // In memory: no file behind it.
    CTxt ram("ram");
    // With "ram" in the error text on entry, Load takes its first argument as the document text
    // itself and leaves filePath empty.
    EXPECT_GT(model->Load(kDoc, ram), 0);
    EXPECT_STREQ(model->title, "Plan");
    EXPECT_STREQ(model->filePath, "");
}

TEST_F(DocumentTest, UntitledDocumentIsNamedByItsPath) {
    for (const char* system :
         {"<SystemSection><Title></Title></SystemSection>", "<SystemSection/>"}) {
        SCOPED_TRACE(system);
        std::string text = std::string("<Doc>") + system +
                           "<CategorySection><Category Name=\"A\"/></CategorySection></Doc>";
        // An empty <Title> and a missing one both fall back to the document's full path.
        ASSERT_GT(LoadText("untitled.krn", text), 0);
        EXPECT_STREQ(model->title, home.File("untitled.krn").c_str());
    }
}

TEST_F(DocumentTest, RoundTripKeepsLoadedReportsAndLeavesOutTheBuiltInOne) {
    const std::string path = home.File("Reports.krn");
    WriteFileText(path, Fixture("Reports.krn"));
    CTxt error;
    ASSERT_GT(model->Load(path.c_str(), error), 0);

    // Edit: rename a branch, add a sub-branch.
    ASSERT_EQ(model->ValidateItemEdit(Item(1, "Work/Project2/"), "Project X", "12.5"), 0);
    // The added sub-branch is named (New), which is how the reload below finds it.
    ASSERT_EQ(model->AddColumnItem(Item(1, "Work/Project X/")), 0);
    // The summary report adds its built-in definition to the section in memory.
    PlainNode* section = model->tree.FindTag("ReportSection", 0, 0);
    ASSERT_NE(section, nullptr);
    PlainNode* builtIn = section->AddNode();
    builtIn->SetTag("Report");
    builtIn->AddAttr("Name", "RptMain");
    builtIn->AddAttr("Cmd", "Array");
    builtIn->AddNode()->SetTag("Head");

    // Save returns above 0 and puts its confirmation, not an error, into error.
    EXPECT_GT(model->Save(path.c_str(), error), 0);
    EXPECT_EQ(std::string(error), "Saved to " + path);
    EXPECT_STREQ(builtIn->GetTag(), "Report");  // still there for the next report run
    const std::string saved = ReadFileText(path);
    // The first line is a comment dated by the fixed clock, 20080303 090000, and the document
    // follows on the next line. Report text is written escaped, as &lt;all&gt; shows.
    EXPECT_EQ(saved.rfind("<!--- Date=\"20080303\" Time=\"090000\"", 0), 0u);
    EXPECT_NE(saved.find("\r\n<ROOT"), std::string::npos);
    EXPECT_EQ(saved.find("TaskDoc"), std::string::npos);
    EXPECT_NE(saved.find("<Report Name=\"Weekly\" Cmd=\"Array\" Desc=\"Week &lt;all&gt;\">"),
              std::string::npos);
    EXPECT_NE(saved.find("<Head> WEEKLY REPORT - @$sys_date</Head>"), std::string::npos);
    // Only the built-in RptMain added in memory is dropped; the Weekly report read from the file
    // is written back.
    EXPECT_EQ(saved.find("RptMain"), std::string::npos);

    // The dated copy.
    int copies = 0;
    // The Backup folder gets exactly one copy. It is named date_time_name from the fixed clock and
    // has the same bytes as the saved file.
    for (const auto& entry : std::filesystem::directory_iterator(home.File("Backup"))) {
        ++copies;
        EXPECT_EQ(entry.path().filename().string(), "20080303_090000_Reports.krn");
        EXPECT_EQ(ReadFileText(entry.path().string()), saved);
    }
    EXPECT_EQ(copies, 1);

    // Reloaded, the edits are there, and saving again writes the same document.
    auto again = NewModel();
    ASSERT_GT(again->Load(path.c_str(), error), 0);
    CTaskItem* renamed = again->FindItemByPath(1, "Work/Project X/");
    ASSERT_NE(renamed, nullptr);
    // The rate given as the text "12.5" in the edit survives the save and reload.
    EXPECT_FLOAT_EQ(renamed->rate, 12.5f);
    EXPECT_NE(again->FindItemByPath(2, "Work/Project X/(New)/"), nullptr);
    ASSERT_GT(again->Save(home.File("again.krn").c_str(), error), 0);
    // Body drops the dated first line, so the two saves are compared on the document alone.
    EXPECT_EQ(Body(ReadFileText(home.File("again.krn"))), Body(saved));
}

TEST_F(DocumentTest, ReportNamedLikeTheBuiltInOneIsKeptWhenItCameFromTheFile) {
    std::string text = kDoc;
    // 17 is the length of "<ReportSection>\r\n": 15 characters plus CR and LF.
    text.replace(text.find("<ReportSection>\r\n"), 17,
                 "<ReportSection>\r\n<Report Name=\"RptMain\" Cmd=\"Array\"><Line> "
                 "@RptLine</Line></Report>\r\n");
    ASSERT_GT(LoadText("own.krn", text), 0);
    CTxt error;
    ASSERT_GT(model->Save(home.File("own.krn").c_str(), error), 0);
    // Because this RptMain came from the file, it is written back despite sharing the built-in
    // name.
    EXPECT_NE(ReadFileText(home.File("own.krn")).find("<Report Name=\"RptMain\" Cmd=\"Array\">"),
              std::string::npos);
}

TEST_F(DocumentTest, FailedSavesChangeNothing) {
    ASSERT_GT(LoadText("good.krn", kDoc), 0);
    const std::string good = ReadFileText(home.File("good.krn"));
    CTxt error;
    // A folder that does not exist.
    EXPECT_LT(model->Save(home.File("no/such/dir.krn").c_str(), error), 0);
    EXPECT_NE(std::string(error).find("Save: Cannot open file"), std::string::npos) << error;
    // The failed save leaves filePath on the loaded document.
    EXPECT_STREQ(model->filePath, home.File("good.krn").c_str());

    // After a failed open the tree is empty: saving it must not wipe the document.
    ASSERT_EQ(LoadText("bad.krn", "<ROOT><SystemSection/></ROOT>"), -4);
    // The load returned -4 (a system section but no categories), so the tree is empty. Saving it
    // fails, and good.krn keeps its earlier bytes.
    EXPECT_LT(model->Save(home.File("good.krn").c_str(), error), 0);
    EXPECT_EQ(ReadFileText(home.File("good.krn")), good);
}

TEST_F(DocumentTest, OpeningAnotherDocumentRecordsTheRunningInterval) {
    ASSERT_GT(LoadText("A.krn", kDoc), 0);
    model->Select(Item(1, "Work/Project1/"), 1);
    clock.Advance(30 * 60 + 15);
    // Loading B ends A's session first: the running interval and a Logout go to A.csv.
    ASSERT_GT(LoadText("B.krn", kDoc), 0);

    // 30 x 60 + 15 = 1815 seconds, shown as 30:15, and the Logout spans the same time from the
    // 09:00 start. There is no Login line, because Load alone writes none here.
    EXPECT_EQ(ReadFileText(home.File("A.csv")),
              "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
              "ItemPath\r\n"
              "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,"
              "Work/Project1/\r\n"
              "user1,,Logout,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,0,SYSTEM,,Logout\r\n");
    EXPECT_EQ(model->activeItem, nullptr);
    // B starts with nothing running, and no history file is made for it.
    EXPECT_FALSE(std::filesystem::exists(home.File("B.csv")));
}

class NewLayoutTest : public DocumentTest {
  protected:
    // Queues an OK answer with this title for the next prompt.
    void Answer(const char* title) { ui.fieldsAnswers.push_back({IDOK, title}); }
};

TEST_F(NewLayoutTest, RefusesUnusableTitlesThenCreatesTheDocument) {
    // The first three titles are refused in turn, and the fourth is used.
    for (const char* title : {"new LAYOUT", "a/b", "", "My Work"}) Answer(title);
    CTxt error;
    EXPECT_GT(model->NewLayout(error), 0);
    EXPECT_EQ(std::string(error), "Saved to My Work.krn");

    ASSERT_EQ(ui.fieldsPrompts.size(), 4u);
    const char* shown[] = {"New Layout", "new LAYOUT", "a/b", ""};  // each time the last value
    for (size_t i = 0; i < 4; ++i) {
        const CPromptRequest& r = ui.fieldsPrompts[i];
        EXPECT_EQ(r.title, "Enter New Feature Group");
        ASSERT_EQ(r.fields.size(), 1u);
        EXPECT_EQ(r.fields[0].label, "New Title:");
        EXPECT_EQ(r.fields[0].width, 32);
        EXPECT_EQ(r.fields[0].value, shown[i]);
    }
    ASSERT_EQ(ui.boxes.size(), 3u);
    // "new LAYOUT" differs from the offered New Layout only in case, and it still gets this box.
    EXPECT_EQ(ui.boxes[0].text, "Enter your new Title for the new Layout");
    EXPECT_EQ(ui.boxes[1].text, "Title contains invalid character '/' in 'a/b'");
    // The empty title is refused by the same character check, with the message as shown.
    EXPECT_EQ(ui.boxes[2].text, "Title contains invalid character '\xff' in ''");
    for (const auto& box : ui.boxes) EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);

    // The template, saved under the title in the working folder.
    EXPECT_STREQ(model->title, "My Work");
    // filePath stays relative, as the confirmation shows; the file is read back from the home
    // folder.
    EXPECT_STREQ(model->filePath, "My Work.krn");
    EXPECT_NE(Item(1, "Work/Project1/"), nullptr);
    // The colour 128,255,128 is stored with red in the low byte, so reading from low to high gives
    // 0x80, 0xFF, 0x80.
    EXPECT_EQ(Item(0, "Work/")->colour, 0x0080FF80u);
    EXPECT_NE(Item(0, "Stop/"), nullptr);
    EXPECT_EQ(model->events.GetSize(), 0);
    const std::string saved = ReadFileText(home.File("My Work.krn"));
    // The template has only Project1, and its empty report section is written self-closed.
    EXPECT_EQ(Body(saved),
              "<ROOT>\r\n"
              "   <SystemSection>\r\n      <Title>My Work</Title>\r\n   </SystemSection>\r\n"
              "   <CategorySection>\r\n"
              "      <Category Name=\"Work\" Color=\"128,255,128\">\r\n"
              "         <Branch Name=\"Project1\"/>\r\n"
              "      </Category>\r\n"
              "      <Category Name=\"Stop\" Color=\"Grey\"/>\r\n"
              "   </CategorySection>\r\n"
              "   <ReportSection/>\r\n"
              "</ROOT>\r\n");
}

TEST_F(NewLayoutTest, AsksBeforeReplacingAnExistingFile) {
    WriteFileText(home.File("Old.krn"), "keep me");
    // No (the default) returns to the prompt; cancelling there leaves the file alone.
    Answer("Old");
    CTxt error;
    // 1 is the cancelled result; the second prompt offered Old again and was cancelled.
    EXPECT_EQ(model->NewLayout(error), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("'Old.krn' already exists"), std::string::npos);
    EXPECT_EQ(ui.boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(ui.fieldsPrompts.size(), 2u);
    EXPECT_EQ(ui.fieldsPrompts[1].fields[0].value, "Old");
    EXPECT_EQ(ReadFileText(home.File("Old.krn")), "keep me");

    // Yes replaces it.
    Answer("Old");
    // IDYES answers the replace question, so this time the file is written over.
    ui.answers.push_back(IDYES);
    EXPECT_GT(model->NewLayout(error), 0);
    EXPECT_NE(ReadFileText(home.File("Old.krn")).find("<Title>Old</Title>"), std::string::npos);
}

TEST_F(NewLayoutTest, EndsTheSessionOnlyWhenTheNewDocumentIsMade) {
    ASSERT_GT(LoadText("A.krn", kDoc), 0);
    model->Select(Item(1, "Work/Project1/"), 1);
    clock.Advance(600);
    CTxt error;
    // Because the prompt was cancelled, the session goes on: still tracking, the same title, and
    // no history yet.
    EXPECT_EQ(model->NewLayout(error), 1);  // cancelled
    EXPECT_EQ(model->activeItem, Item(1, "Work/Project1/"));
    EXPECT_STREQ(model->title, "Plan");
    EXPECT_FALSE(std::filesystem::exists(home.File("A.csv")));

    clock.Advance(600);
    Answer("Next");
    EXPECT_GT(model->NewLayout(error), 0);
    const std::string history = ReadFileText(home.File("A.csv"));
    // Both advances count: 600 + 600 = 1200 seconds, 09:00 to 09:20, for the interval and for the
    // Logout.
    EXPECT_NE(history.find("user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:20:00,20:00,1200,"),
              std::string::npos)
        << history;
    EXPECT_NE(history.find("user1,,Logout,3/3/2008 09:00:00,3/3/2008 09:20:00,20:00,1200,0,SYSTEM"),
              std::string::npos)
        << history;
    EXPECT_EQ(model->activeItem, nullptr);
    EXPECT_STREQ(model->filePath, "Next.krn");
}

TEST_F(DocumentTest, ShippedSampleLoadsWithLeafItems) {
    // A copy: the model writes its history beside the document.
    const std::string path = home.File("Sample.krn");
    WriteFileText(path, ReadFileText(CHRONOTALLY_TEST_DATA "/../../Tracker/Sample.krn"));
    CTxt error;
    ASSERT_GT(model->Load(path.c_str(), error), 0) << error;
    int leaves = 0;
    // Node ids run from 1 to GetNumNode; nodes without an item give null and are skipped.
    for (int id = 1; id <= model->tree.GetNumNode(); ++id) {
        CTaskItem* item = model->ItemOfNode(static_cast<unsigned long>(id));
        // A leaf has no descendants and is not the Stop item.
        if (item && item->descendantCount == 0 && !(item->flags & ITEM_STOP)) ++leaves;
    }
    EXPECT_GE(leaves, 3);
    EXPECT_NE(Item(0, "Stop/"), nullptr);
}

}  // namespace
