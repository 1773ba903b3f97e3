/*
 * Turns a font choice into the "FONT" rows of the settings and makes the graph registry and the
 * model use it. ChangeFontCommand starts the UI host's chooser from the registry's "Main" font. On
 * a real change it calls WriteFontRows, then the registry's InitObjects(1), then TakeModelFonts,
 * in that order, because the model holds pointers to the registry's font objects.
 */
#include "Tracker/App/FontCommand.h"

#include "Core/Graph/HLXGraph.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/TrackerModel.h"

namespace {

// Faces compare without regard to case, and italic compares only as set or unset. So the same font
// returned with other capitalisation counts as unchanged.
bool SameChoice(const CFontDesc& a, const CFontDesc& b) {
    return CompareNoCase(a.face.c_str(), b.face.c_str(), 0) == 0 && a.size == b.size &&
           a.weight == b.weight && (a.italic != 0) == (b.italic != 0);
}

}  // namespace

void WriteFontRows(const CFontDesc& font) {
    const char* face = font.face.c_str();
    const int italic = font.italic ? 1 : 0;
    CTxt row;
    row.Format("Default|%s|12", face);
    IniWriteTxt("FONT", "1", row);
    // Only Main takes the chosen size and weight. A weight above 400 is written as Bold; any other
    // weight leaves the style empty.
    row.Format("Main|%s|%d|%s|%d", face, font.size, font.weight > 400 ? "Bold" : "", italic);
    IniWriteTxt("FONT", "2", row);
    row.Format("Time|%s|12", face);
    IniWriteTxt("FONT", "3", row);
    row.Format("Small|%s|10", face);
    IniWriteTxt("FONT", "4", row);
    // The tooltip keeps its fixed-width face and its name, so it is still found by name.
    IniWriteTxt("FONT", "5", "ToolTip|Courier New|12");
    // Active always takes the chosen size in bold.
    row.Format("Active|%s|%d|%s|%d", face, font.size, "Bold", italic);
    IniWriteTxt("FONT", "6", row);
}

void TakeModelFonts(CTrackerModel& model) {
    CHLXGraph* graph = CHLXGraph::Instance();
    const char* names[5] = {"Main", "Time", "Small", "ToolTip", "Active"};
    // The loop index is the model's slot, so names must stay in FONT_* order.
    static_assert(FONT_MAIN == 0 && FONT_ACTIVE == 4);
    for (int i = 0; i < 5; ++i) model.fonts[i] = graph->GetFontObject(names[i], 1);
}

int ChangeFontCommand(CTrackerModel& model) {
    CHLXGraph* graph = CHLXGraph::Instance();
    CHLX_Font* main = graph->GetFontObject("Main", 1);
    CFontDesc start = main ? main->font : CFontDesc();
    CFontDesc chosen = start;
    if (!GetUiHost().ChooseFont(chosen) || SameChoice(chosen, start)) return 0;
    WriteFontRows(chosen);
    // The model's pointers die with the old entries: take the new ones at once.
    graph->InitObjects(1);
    TakeModelFonts(model);
    GetUiHost().Invalidate();
    return 1;
}
