/*
 * Tests the CHLXGraph registry of named colours, pens and fonts: how adding an entry merges
 * case-insensitive duplicates and enforces limits, how fonts are measured on a screen context, how
 * the COLOR, PEN and FONT sections of KRNMgr.ini are loaded, and how lookups with a create flag
 * load, build or fall back to entries. Log output is routed through an echo hook into g_traces so
 * tests can check the exact lines written. Each test starts with a fresh home folder, log state
 * and registry, and tear-down detaches the hook and the screen context.
 */
#include "Core/Graph/HLXGraph.h"

#include <string>
#include <vector>

#include "Core/Graph/RecordingDrawContext.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Log.h"
#include "tests/support/TestSupport.h"

namespace {

// Kept at namespace scope because the echo hook is a plain function with no context; SetUp empties
// it.
std::vector<std::string> g_traces;  // "category: text" of every log line

// A null category is recorded as an empty string; the third argument is ignored.
void Capture(const char* category, const char* text, int) {
    g_traces.push_back(std::string(category ? category : "") + ": " + text);
}

// A registry over the settings of KRNMgr in a fresh home folder.
class HLXGraphTest : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        ResetLogState();
        SetProgramName("KRNMgr");
        g_traces.clear();
        // Hooked only after clearing, so g_traces holds just this test's lines.
        SetLogEcho(Capture);
        graph = CHLXGraph::Instance();
    }
    void TearDown() override {
        CHLXGraph::Release(1);
        // A test may point the registry at a local recording context; detaching it keeps later
        // tests from using a destroyed object.
        CHLXGraph::SetScreenContext(nullptr);
        SetLogEcho(nullptr);
        ResetLogState();
    }
    void Settings(const char* text) { WriteFileText(home.File("KRNMgr.ini"), text); }
    // Matches whole lines only, in the form "category: text".
    bool Traced(const std::string& line) const {
        for (const std::string& t : g_traces)
            if (t == line) return true;
        return false;
    }

    CHLXGraph* graph = nullptr;
};

}  // namespace

// Adding under an existing name, in any case, returns the same entry and keeps the first spelling,
// but a new colour replaces the brush. A null name is refused, and longer names are cut to
// HLX_NAME_MAX.
TEST_F(HLXGraphTest, AddingAColorTwiceKeepsOneEntry) {
    CHLX_Color* grid = graph->AddColor("Grid", RGB(1, 2, 3));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->brush, (CBrushDesc{RGB(1, 2, 3), BS_SOLID}));
    EXPECT_EQ(graph->AddColor("Grid", RGB(1, 2, 3)), grid);
    EXPECT_EQ(graph->GetColorCount(), 1);

    EXPECT_EQ(graph->AddColor("GRID", RGB(9, 9, 9)), grid) << "names compare without case";
    EXPECT_EQ(graph->GetColorCount(), 1);
    EXPECT_STREQ(grid->name, "Grid");
    EXPECT_EQ(grid->brush.color, RGB(9, 9, 9)) << "another colour replaces the brush";

    EXPECT_EQ(graph->AddColor(nullptr, 0), nullptr);
    std::string longName(150, 'n');
    EXPECT_EQ(graph->AddColor(longName.c_str(), 0)->name.GetLength(), HLX_NAME_MAX);
}

// A width of 0 becomes 1, and adding the same name again updates the width. Style 7 is refused,
// logged, and adds no entry.
TEST_F(HLXGraphTest, PensTakeAtLeastOnePixelAndRefuseUnknownStyles) {
    CHLX_Pen* axis = graph->AddPen("Axis", RGB(0, 0, 255), 0, PS_DASH);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->pen, (CPenDesc{PS_DASH, 1, RGB(0, 0, 255)}));
    EXPECT_EQ(graph->AddPen("axis", RGB(0, 0, 255), 3, PS_DASH), axis);
    EXPECT_EQ(axis->pen.width, 3);
    EXPECT_EQ(graph->GetPenCount(), 1);

    EXPECT_EQ(graph->AddPen("Odd", 0, 1, 7), nullptr);
    EXPECT_EQ(graph->GetPenCount(), 1);
    EXPECT_TRUE(Traced("Graph: Cannot create Pen"));
}

// Without a screen the steps take fixed values. With a screen, a height of -12 is stored as 12
// while GetHeight keeps -12, and lineStep is height plus external leading plus 1: 12+1+1 is 14 and
// 24+3+1 is 28. charStep is 7*4/3, which is 9 in integer arithmetic. Re-adding an identical font,
// whatever its case, leaves it unmeasured, while a changed font is measured again. Faces are cut
// to HLX_FACE_MAX, and weight 1001 is refused.
TEST_F(HLXGraphTest, FontsAreMeasuredOnTheScreen) {
    CHLX_Font* plain = graph->AddFont("Plain", "Arial", 12, FW_NORMAL, 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->lineStep, 9) << "no screen to measure on";
    EXPECT_EQ(plain->charStep, 20);

    CRecordingDrawContext screen;
    CHLXGraph::SetScreenContext(&screen);
    CHLX_Font* main = graph->AddFont("Main", "Courier New", -12, FW_BOLD, 1, 1);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->font, (CFontDesc{"Courier New", 12, FW_BOLD, 1, 1}));
    EXPECT_EQ(main->GetHeight(), -12);
    EXPECT_EQ(main->lineStep, 12 + 1 + 1);  // height + external leading + 1
    EXPECT_EQ(main->charStep, 7 * 4 / 3);

    screen.calls.clear();
    EXPECT_EQ(graph->AddFont("MAIN", "courier new", 12, FW_BOLD, 1, 1), main);
    EXPECT_EQ(main->font.face, "Courier New") << "the same font stays as it is";
    EXPECT_TRUE(screen.calls.empty()) << "and is not measured again";

    EXPECT_EQ(graph->AddFont("Main", "Arial", 24, FW_NORMAL, 0, 0), main);
    EXPECT_EQ(main->font, (CFontDesc{"Arial", 24, FW_NORMAL, 0, 0}));
    EXPECT_EQ(main->lineStep, 24 + 3 + 1);
    EXPECT_EQ(graph->GetFontCount(), 2);

    std::string longFace(40, 'f');
    EXPECT_EQ(graph->AddFont("Long", longFace.c_str(), 10, 400, 0, 0)->font.face.size(),
              static_cast<size_t>(HLX_FACE_MAX));
    EXPECT_EQ(graph->AddFont("Heavy", "Arial", 10, 1001, 0, 0), nullptr);
    EXPECT_TRUE(Traced("Graph: Cannot create Font"));
}

// Each section is read from key 1 until the first missing key, so COLOR 5 is never read, while a
// one-field row is only skipped. Spaces around fields are trimmed.
TEST_F(HLXGraphTest, LoadsRowsUpToTheFirstMissingKey) {
    Settings(
        "[COLOR]\n"
        "1=Grid|Blue\n"
        "2=Lonely\n"  // one field: skipped, reading goes on
        "3=Shade | 10,20,30\n"
        "5=Late|Red\n"
        "[PEN]\n"
        "1=GridDot|Grid|1|Dot\n"
        "2=Thick|0x0000FF|0|Nonsense\n"
        "3=Wide|Shade|4|insideframe\n"
        "4=Bad\n"  // shorter than 5 characters: stops
        "5=After|Red|1\n"
        "[FONT]\n"
        "1=Header|Verdana|16|SemiBold|1|1\n"
        "2=Plain|Arial|10|Unknown\n");
    ASSERT_EQ(graph->InitObjects(0), 0);
    EXPECT_TRUE(graph->IsInitialized());

    // Three colours: a Default added first, then Grid and Shade.
    ASSERT_EQ(graph->GetColorCount(), 3);
    EXPECT_STREQ(graph->GetColorAt(0)->name, "Default");
    EXPECT_EQ(graph->GetColorObject("grid", 0)->color, RGB(0, 0, 255));
    EXPECT_EQ(graph->GetColorObject("Shade", 0)->color, RGB(10, 20, 30));
    EXPECT_EQ(graph->GetColorObject("Late", 0), nullptr);

    // A Default pen, 2 wide and black, comes first. A pen's colour may be a registered name or a
    // colour text, width 0 becomes 1, and an unknown style becomes solid.
    ASSERT_EQ(graph->GetPenCount(), 4);
    EXPECT_EQ(*graph->GetPen("Default", 0), (CPenDesc{PS_SOLID, 2, RGB(0, 0, 0)}));
    EXPECT_EQ(*graph->GetPen("GridDot", 0), (CPenDesc{PS_DOT, 1, RGB(0, 0, 255)}));
    EXPECT_EQ(*graph->GetPen("Thick", 0), (CPenDesc{PS_SOLID, 1, RGB(255, 0, 0)}));
    EXPECT_EQ(*graph->GetPen("Wide", 0), (CPenDesc{PS_INSIDEFRAME, 4, RGB(10, 20, 30)}));

    // A Default Arial 12 font is added before the rows, and an unknown weight reads as FW_NORMAL.
    ASSERT_EQ(graph->GetFontCount(), 3);
    EXPECT_EQ(*graph->GetFont("Default", 0), (CFontDesc{"Arial", 12, FW_NORMAL, 0, 0}));
    EXPECT_EQ(*graph->GetFont("Header", 0), (CFontDesc{"Verdana", 16, FW_SEMIBOLD, 1, 1}));
    EXPECT_EQ(*graph->GetFont("Plain", 0), (CFontDesc{"Arial", 10, FW_NORMAL, 0, 0}));
}

// InitObjects(0) leaves lists that already hold entries untouched. Release(0) empties them but
// keeps the instance usable, and InitObjects(1) rereads everything, dropping entries whose rows
// are gone.
TEST_F(HLXGraphTest, InitObjectsRereadsOnlyEmptyListsUnlessReloading) {
    Settings("[FONT]\n1=Main|Arial|12\n");
    graph->InitObjects(0);
    Settings("[FONT]\n1=Main|Verdana|14\n2=Extra|Arial|9\n");
    graph->InitObjects(0);
    EXPECT_EQ(graph->GetFont("Main", 0)->face, "Arial");
    EXPECT_EQ(graph->GetFont("Extra", 0), nullptr);

    CHLXGraph::Release(0);
    EXPECT_EQ(graph->GetColorCount() + graph->GetPenCount() + graph->GetFontCount(), 0);
    EXPECT_FALSE(graph->IsInitialized());
    graph->InitObjects(0);
    EXPECT_EQ(graph->GetFont("Main", 0)->face, "Verdana");

    Settings("[FONT]\n1=Extra|Arial|9\n");
    graph->InitObjects(1);
    EXPECT_EQ(graph->GetFont("Main", 0), nullptr) << "a reload forgets rows gone from the file";
    EXPECT_NE(graph->GetFont("Extra", 0), nullptr);
}

TEST_F(HLXGraphTest, LookupsWithCreateReadColorTexts) {
    Settings("[COLOR]\n1=Grid|Blue\n");
    // With create off, an empty list stays empty and the lookup fails.
    EXPECT_EQ(graph->GetColorObject("Grid", 0), nullptr) << "without create nothing is loaded";
    EXPECT_EQ(graph->GetColorCount(), 0);

    CHLX_Color* grid = graph->GetColorObject("GRID", 1);
    ASSERT_NE(grid, nullptr) << "an empty list is loaded from the settings first";
    EXPECT_EQ(grid->color, RGB(0, 0, 255));
    EXPECT_EQ(graph->GetColorCount(), 2);

    const struct {
        const char* name;
        COLORREF color;
    } made[] = {{"255,0,0", RGB(255, 0, 0)}, {"Orange", RGB(255, 128, 0)}, {"Missing", 0}};
    for (const auto& m : made) {
        // With create on, an unknown name becomes a new colour read by the GetColorRef rules and
        // registered under that text; "Missing" gives black.
        const CBrushDesc* brush = graph->GetColor(m.name, 1);
        ASSERT_NE(brush, nullptr) << m.name;
        EXPECT_EQ(brush->color, m.color) << m.name;
        EXPECT_STREQ(graph->GetColorObject(m.name, 0)->name, m.name);
    }
    EXPECT_EQ(graph->GetColorCount(), 5);

    const CPenDesc* pen = graph->GetPen("Grid", 1);
    ASSERT_NE(pen, nullptr) << "a pen named after a registered colour";
    EXPECT_EQ(*pen, (CPenDesc{PS_SOLID, 1, RGB(0, 0, 255)}));
    EXPECT_EQ(graph->GetPenCount(), 2) << "Default from the settings load, then Grid";
    EXPECT_EQ(graph->GetPen("Nope", 0), nullptr);
}

TEST_F(HLXGraphTest, MissingFontsFallBackToTheFirst) {
    Settings("[FONT]\n1=Main|Verdana|14\n");
    // Asking for a font with create on loads an empty list but still returns null for that call
    // and logs the fact.
    EXPECT_EQ(graph->GetFont("Missing", 1), nullptr) << "fonts were not defined yet";
    EXPECT_TRUE(Traced("Graph: Fonts not defined"));
    EXPECT_EQ(graph->GetFontCount(), 2) << "but are now";

    // With create on, a missing font falls back to the first font, Default; with create off it
    // gives null.
    CHLX_Font* fallback = graph->GetFontObject("Missing", 1);
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(fallback->name, "Default");
    EXPECT_EQ(graph->GetFontObject("Missing", 0), nullptr);
    EXPECT_EQ(graph->GetFont("main", 1)->face, "Verdana");
}

TEST_F(HLXGraphTest, BrushesByColorValue) {
    // The first create call only loads the list, which holds just Default; the next one builds a
    // colour named by its decimal text.
    EXPECT_EQ(graph->GetColorRGB(RGB(10, 20, 30), 1), nullptr) << "first call loads the list";
    EXPECT_EQ(graph->GetColorCount(), 1);
    EXPECT_EQ(graph->GetColorRGB(RGB(10, 20, 30), 0), nullptr);

    const CBrushDesc* made = graph->GetColorRGB(RGB(10, 20, 30), 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->color, RGB(10, 20, 30));
    EXPECT_EQ(graph->GetColor("10,20,30", 0), made);

    graph->AddColor("Ink", RGB(1, 1, 1));
    graph->AddColor("AlsoInk", RGB(1, 1, 1));
    // When two colours share a value, the first one registered is returned, and black matches
    // Default.
    EXPECT_EQ(graph->GetColorRGB(RGB(1, 1, 1), 1), graph->GetColor("Ink", 0)) << "the first";
    EXPECT_EQ(graph->GetColorRGB(RGB(0, 0, 0), 1), graph->GetColor("Default", 0));
}
