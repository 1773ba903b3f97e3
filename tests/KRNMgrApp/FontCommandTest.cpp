// "Change &Font": a different choice rewrites the "FONT" rows and the model's fonts; the same
// font or a cancelled chooser changes nothing.

#include "Tracker/App/FontCommand.h"

#include "Core/Graph/HLXGraph.h"
#include "Tracker/CommandIds.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

// Drives the font command through the app fixture: the scripted UI host gives the chooser one
// queued answer per call, and the checks read back the six numbered FONT settings and the model's
// font objects. A chosen font puts its face into every row except ToolTip, while size, weight and
// italic go only to Main and Active. An empty answer queue, or the unchanged Main font, makes the
// command return 0 and leaves both the rows and the model's pointers as they were.
class KRNMgrFont : public KRNMgrTest {
  protected:
    // ASSERT_EQ inside SetUp aborts the test, so no check runs on a fixture whose start did not
    // return 1.
    void SetUp() override { ASSERT_EQ(Start(), 1); }

    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // Keys 1 to 6 are read in order, so rows[1] is Main and rows[5] is Active, matching the
        // expected vectors below.
        for (int i = 1; i <= 6; ++i) rows.push_back(Setting("FONT", std::to_string(i).c_str()));
        return rows;
    }
};

}  // namespace

TEST_F(KRNMgrFont, ChosenFontWritesTheRows) {
    CFontDesc chosen;
    chosen.face = "DejaVu Serif";
    chosen.size = 14;
    chosen.weight = 700;
    chosen.italic = 1;
    ui.fontAnswers.push_back(chosen);
    // Zeroed so that the EXPECT_GT below counts only the invalidations caused by this command.
    ui.invalidations = 0;
    Frame().OnCommand(ID_ITEM_FONT);

    ASSERT_EQ(ui.fontRequests.size(), 1u);
    EXPECT_EQ(ui.fontRequests[0].face, "Arial");  // the chooser starts from "Main"
    EXPECT_EQ(ui.fontRequests[0].size, 12);
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "Default|DejaVu Serif|12", "Main|DejaVu Serif|14|Bold|1",
                          "Time|DejaVu Serif|12", "Small|DejaVu Serif|10", "ToolTip|Courier New|12",
                          "Active|DejaVu Serif|14|Bold|1"}));
    const CTrackerModel& m = Model();
    ASSERT_NE(m.fonts[FONT_MAIN], nullptr);
    EXPECT_EQ(m.fonts[FONT_MAIN]->font.face, "DejaVu Serif");
    EXPECT_EQ(m.fonts[FONT_MAIN]->font.size, 14);
    EXPECT_EQ(m.fonts[FONT_MAIN]->font.weight, 700);
    // Compared by pointer with the graph's registry, so the model must hold the registry's own
    // Active object.
    EXPECT_EQ(m.fonts[FONT_ACTIVE], CHLXGraph::Instance()->GetFontObject("Active", 0));
    EXPECT_EQ(std::string(m.fonts[FONT_TOOLTIP]->name), "ToolTip");
    EXPECT_EQ(m.fonts[FONT_TOOLTIP]->font.face, "Courier New");
    EXPECT_EQ(std::string(m.fonts[FONT_SMALL]->name), "Small");
    EXPECT_GT(ui.invalidations, 0);

    // A regular weight leaves the weight field of "Main" empty.
    chosen.weight = 400;
    chosen.italic = 0;
    ui.fontAnswers.push_back(chosen);
    // Called directly, without the frame, the command returns 1 when it wrote a change.
    EXPECT_EQ(ChangeFontCommand(Model()), 1);
    // Weight 400 leaves an empty field between size and italic, giving 14||0, while Active still
    // reads Bold with italic 0.
    EXPECT_EQ(Setting("FONT", "2"), "Main|DejaVu Serif|14||0");
    EXPECT_EQ(Setting("FONT", "6"), "Active|DejaVu Serif|14|Bold|0");
}

TEST_F(KRNMgrFont, SameFontOrCancelChangesNothing) {
    const std::vector<std::string> before = Rows();
    CHLX_Font* main = Model().fonts[FONT_MAIN];
    // No answer is queued, so the chooser counts as cancelled.
    EXPECT_EQ(ChangeFontCommand(Model()), 0);  // cancelled
    ui.fontAnswers.push_back(main->font);
    EXPECT_EQ(ChangeFontCommand(Model()), 0);  // the same font
    EXPECT_EQ(Rows(), before);
    // The same pointer shows that no font object was replaced.
    EXPECT_EQ(Model().fonts[FONT_MAIN], main);
}
