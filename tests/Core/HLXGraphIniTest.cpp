/*
 * Tests the presets that write default COLOR, PEN and FONT rows into KRNMgr.ini, the counts of
 * rows they write, and how InitObjects then loads those rows into the registry. HomeTest gives
 * each test a fresh home folder, and SetUp names the program so the settings file lands there. One
 * preset asks the user a question through a scripted UI host, so its answers and message boxes are
 * checked as well.
 */
#include "Core/Graph/HLXGraph.h"

#include <filesystem>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "tests/support/TestSupport.h"

namespace {

class HLXGraphIniTest : public HomeTest {
  protected:
    void SetUp() override {
        // Clears any cached program folder so the settings path is worked out again inside this
        // test's home.
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        graph = CHLXGraph::Instance();
    }
    void TearDown() override { CHLXGraph::Release(1); }

    // Reads one settings row as text; a key that is absent gives an empty string, as the FONT 7
    // check shows.
    static std::string Row(const char* section, const char* key) {
        std::string value;
        IniFindValue(section, key, value, nullptr);
        return value;
    }

    CHLXGraph* graph = nullptr;
};

}  // namespace

TEST_F(HLXGraphIniTest, TrackerPresetWritesItsRowsAndLoads) {
    // A second call writes nothing, so a preset only fills rows that are absent unless it is told
    // to overwrite.
    EXPECT_EQ(graph->InitIniKRN(0), 9);
    EXPECT_EQ(Row("COLOR", "2"), "Background|Grey");
    EXPECT_EQ(Row("PEN", "1"), "Default|Black|2");
    EXPECT_EQ(Row("FONT", "5"), "ToolTip|Courier New|12");
    EXPECT_EQ(Row("FONT", "7"), "");
    EXPECT_EQ(graph->InitIniKRN(0), 0) << "rows in place are kept";

    graph->InitObjects(0);
    EXPECT_EQ(graph->GetColor("Background", 0)->color, RGB(192, 192, 192));
    EXPECT_EQ(graph->GetFontCount(), 6);
    EXPECT_EQ(*graph->GetFont("ToolTip", 0), (CFontDesc{"Courier New", 12, FW_NORMAL, 0, 0}));
    EXPECT_EQ(graph->GetFont("Active", 0)->weight, FW_BOLD);
}

TEST_F(HLXGraphIniTest, UserRowsSurviveUnlessColorsAndPensAreOverwritten) {
    WriteFileText(home.File("KRNMgr.ini"),
                  "[COLOR]\n1=Default|Black\n2=Background|Blue\n"
                  "[PEN]\n1=Default|Red|5\n"
                  "[FONT]\n2=Main|Verdana|14\n");
    // The file already holds COLOR 1 and 2, PEN 1 and FONT 2, so only the five absent font rows
    // are written. Passing 1 then rewrites the three colour and pen rows.
    EXPECT_EQ(graph->InitIniKRN(0), 5) << "only the absent font rows";
    EXPECT_EQ(Row("COLOR", "2"), "Background|Blue");
    EXPECT_EQ(Row("PEN", "1"), "Default|Red|5");

    EXPECT_EQ(graph->InitIniKRN(1), 3);
    EXPECT_EQ(Row("COLOR", "2"), "Background|Grey");
    EXPECT_EQ(Row("PEN", "1"), "Default|Black|2");
    EXPECT_EQ(Row("FONT", "2"), "Main|Verdana|14") << "fonts are never overwritten";
}

// With no COLOR 1 row the colour and pen sections are rewritten even with 0, so the user's COLOR 3
// is replaced too; 13 rows are written.
TEST_F(HLXGraphIniTest, WithoutFirstColorRowColorsAndPensAreRewritten) {
    WriteFileText(home.File("KRNMgr.ini"),
                  "[COLOR]\n2=Background|Blue\n3=Keep|Red\n"
                  "[PEN]\n2=Background|Red|4\n");
    EXPECT_EQ(graph->InitIniForm(0), 13);
    EXPECT_EQ(Row("COLOR", "2"), "Background|Grey");
    EXPECT_EQ(Row("COLOR", "3"), "HighLight|Red");
    EXPECT_EQ(Row("PEN", "2"), "Background|Background|1");

    graph->InitObjects(0);
    // The pen row names its colour "Background", which resolves through the registered colour to
    // grey.
    EXPECT_EQ(*graph->GetPen("Background", 0), (CPenDesc{PS_SOLID, 1, RGB(192, 192, 192)}))
        << "a pen in a registered colour";
    EXPECT_EQ(*graph->GetFont("EditBold", 0), (CFontDesc{"Arial", 16, FW_BOLD, 1, 0}));
    EXPECT_EQ(graph->GetFont("Menu", 0)->size, 16);
}

// The first call shows one yes/no box, and No picks the black set; 36 rows are written. A later
// call with 1 as the second argument rewrites the 32 colour and pen rows with the white set
// without asking again.
TEST_F(HLXGraphIniTest, ChartsAskForTheBackgroundOnFirstUse) {
    CScriptedUiHost ui;
    ui.answers.push_back(IDNO);
    EXPECT_EQ(graph->InitIniCharts(1, 0), 36);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Do you prefer Charts with White background?\r\n\r\n"
              "Yes=White Background, No=Black Background");
    EXPECT_EQ(ui.boxes[0].title, "Chart Background Color");
    EXPECT_EQ(ui.boxes[0].type, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Row("COLOR", "4"), "ChartBackground|Black") << "No chose the black set";
    EXPECT_EQ(Row("PEN", "1"), "Default|White|2");
    EXPECT_EQ(Row("FONT", "2"), "Chart Header|Arial|12|Bold");

    EXPECT_EQ(graph->InitIniCharts(1, 0), 0) << "asked once; rows in place stay";
    EXPECT_EQ(graph->InitIniCharts(1, 1), 32) << "colours and pens of the white set";
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(Row("COLOR", "4"), "ChartBackground|White");
    EXPECT_EQ(Row("COLOR", "10"), "TickBackground|LightCyan");

    graph->InitObjects(0);
    EXPECT_EQ(*graph->GetPen("GridDot", 0), (CPenDesc{PS_DOT, 1, RGB(0, 0, 0)}))
        << "dotted, in the colour registered as Grid";
    EXPECT_EQ(graph->GetColor("AreaNeutral", 0)->color, RGB(157, 206, 255));
    EXPECT_EQ(graph->GetColorCount(), 16);
    EXPECT_EQ(graph->GetPenCount(), 16);
    EXPECT_EQ(graph->GetFont("Default", 0)->size, 20);
}

TEST_F(HLXGraphIniTest, ChartsWithoutAnswerTakeTheWhiteSet) {
    // With no scripted answer the box returns Yes, which picks the white set.
    CScriptedUiHost ui;  // no scripted answer: the default button, Yes
    EXPECT_EQ(graph->InitIniCharts(2, 0), 36);
    EXPECT_EQ(Row("COLOR", "1"), "Default|Black");
    EXPECT_EQ(Row("COLOR", "7"), "AreaGain|192,255,192");
}

TEST_F(HLXGraphIniTest, UnwritableSettingsAreReported) {
    // A folder in place of the settings file makes every write fail, which the preset reports as
    // -1.
    std::filesystem::create_directory(home.File("KRNMgr.ini"));  // no file can go there
    EXPECT_EQ(graph->InitIniKRN(0), -1);
}
