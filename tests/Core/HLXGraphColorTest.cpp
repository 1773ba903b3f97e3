/*
 * Checks how CHLXGraph::GetColorRef reads colour texts (hex packed values, decimal triples, fixed
 * names, desktop names and registered names) and how CHLX_Color shifts and inverts colours. The
 * palette and the registry are shared static state, so the fixture's tear-down restores both after
 * every test.
 */
#include <gtest/gtest.h>

#include "Core/Graph/HLXGraph.h"

namespace {

// A colour text with the COLORREF that GetColorRef must give for it; the text may be null.
struct ColorCase {
    const char* text;
    COLORREF expected;
};

class HLXGraphColorTest : public ::testing::Test {
  protected:
    // Release(1) drops colours registered by a test and the default CSystemPalette undoes
    // SetSystemPalette, so no test sees another test's state.
    void TearDown() override {
        CHLXGraph::Release(1);
        CHLXGraph::SetSystemPalette(CSystemPalette());
    }
};

}  // namespace

TEST_F(HLXGraphColorTest, ColorTextsInTheirThreeForms) {
    // Fixed names match without regard to case; unknown names, empty text and null all give black.
    const ColorCase cases[] = {
        {"0x0000FF", RGB(255, 0, 0)},  // the packed value: red in the low byte
        {"0X00ff00", RGB(0, 255, 0)},
        {"0x", RGB(0, 0, 0)},
        {"0x1FF0000", RGB(0, 0, 255)},  // only the colour bytes count
        {"255,128", RGB(255, 128, 0)},  // a missing part counts as 0
        {"300,0,0", RGB(0, 0, 0)},      // so does one outside 0..255
        {"10, -5, 20", RGB(10, 0, 20)},
        {"0", RGB(0, 0, 0)},
        {"LightCyan", RGB(192, 255, 255)},
        {"LIGHTCYAN", RGB(192, 255, 255)},
        {"olive", RGB(0, 178, 0)},
        {"DarkMagenta", RGB(128, 0, 64)},
        {"Brown", RGB(128, 128, 0)},
        {"Orange", RGB(255, 128, 0)},
        {"Grey", RGB(192, 192, 192)},
        {"Nothing", RGB(0, 0, 0)},
        {"", RGB(0, 0, 0)},
        {nullptr, RGB(0, 0, 0)},
    };
    for (const ColorCase& c : cases)
        EXPECT_EQ(CHLXGraph::GetColorRef(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST_F(HLXGraphColorTest, DesktopNamesFollowThePalette) {
    CSystemPalette palette = CHLXGraph::GetSystemPalette();
    EXPECT_EQ(CHLXGraph::GetColorRef("menu"), palette.menu);
    EXPECT_EQ(CHLXGraph::GetColorRef("BORDER"), palette.border);
    EXPECT_EQ(CHLXGraph::GetColorRef("Title"), palette.title);

    // The palette fields are given in the order menu, border, title, matching the three names
    // checked below.
    CHLXGraph::SetSystemPalette({RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)});
    EXPECT_EQ(CHLXGraph::GetColorRef("MENU"), RGB(1, 2, 3));
    EXPECT_EQ(CHLXGraph::GetColorRef("BORDER"), RGB(4, 5, 6));
    EXPECT_EQ(CHLXGraph::GetColorRef("TITLE"), RGB(7, 8, 9));
}

// "Red" registered as blue still reads as red, so fixed names are looked up first; an unknown name
// reads as black and adds no entry.
TEST_F(HLXGraphColorTest, RegisteredNamesComeAfterFixedNamesAndCreateNothing) {
    EXPECT_EQ(CHLXGraph::GetColorRef("Grid"), RGB(0, 0, 0));
    CHLXGraph* graph = CHLXGraph::Instance();
    EXPECT_EQ(graph->GetColorCount(), 0) << "an unknown name is not registered";

    graph->AddColor("Grid", RGB(1, 2, 3));
    graph->AddColor("Red", RGB(0, 0, 255));
    EXPECT_EQ(CHLXGraph::GetColorRef("GRID"), RGB(1, 2, 3));
    EXPECT_EQ(CHLXGraph::GetColorRef("Red"), RGB(255, 0, 0));
    EXPECT_EQ(graph->GetColorCount(), 2);
}

// Each channel is clamped to 0..255 after the shift, e.g. 250+10 gives 255 and 10-20 gives 0;
// inverting gives 255 minus each channel, so 16 becomes 239.
TEST_F(HLXGraphColorTest, ShiftHoldsComponentsInRangeAndInvertMirrorsThem) {
    struct {
        COLORREF color;
        int r, g, b;
        COLORREF expected;
    } shifts[] = {
        {RGB(250, 10, 128), 10, -20, 0, RGB(255, 0, 128)},
        {RGB(0, 0, 0), -1, 300, 5, RGB(0, 255, 5)},
        {RGB(100, 100, 100), -50, 50, 0, RGB(50, 150, 100)},
    };
    for (const auto& s : shifts)
        EXPECT_EQ(CHLX_Color::ShiftColor(s.color, s.r, s.g, s.b), s.expected);

    EXPECT_EQ(CHLX_Color::InvertColor(RGB(0, 255, 16)), RGB(255, 0, 239));
    EXPECT_EQ(CHLX_Color::InvertColor(RGB(128, 127, 255)), RGB(127, 128, 0));
}
