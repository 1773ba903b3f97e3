// The registry's settings rows: loading them into the lists, and the presets that write the
// default rows of each kind of program.

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Graph/HLXGraph.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/UiHost.h"

namespace {

// Field n (from 1) of a '|' row, without surrounding blanks; empty when missing.
std::string Field(const char* row, int n) {
    char buf[INI_VALUE_MAX + 1];
    if (strfld(row, '|', n, n, buf, sizeof buf) <= 0) return std::string();
    TrimBlanks(buf);
    return buf;
}

// Calls fn for each row of the section, from key "1" up to the first value shorter than 5
// characters (a missing key reads empty), skipping rows with fewer than two fields.
template <class Fn>
void ForEachRow(const char* section, Fn fn) {
    CTxt row;
    for (int key = 1; key <= HLX_ROWS_MAX; ++key) {
        if (IniReadTxt(section, std::to_string(key).c_str(), "", row) < 5) break;
        if (FieldCount(row, '|') < 2) continue;
        fn(static_cast<const char*>(row));
    }
}

// A key counts as present when it holds a value, as everywhere in the settings.
bool HasValue(const char* section, const char* key) {
    std::string value;
    return IniFindValue(section, key, value, nullptr) && !value.empty();
}

struct Row {
    const char* section;
    const char* key;
    const char* value;
};

// Writes each row whose key is empty, or any colour and pen row when overwrite is set; font
// rows are never overwritten. The number of rows written, or -1 when a write failed.
int WriteRows(const std::vector<Row>& rows, int overwrite) {
    int written = 0;
    bool failed = false;
    for (const Row& r : rows) {
        bool replace = overwrite && CompareNoCase(r.section, "FONT", 1) != 0;
        if (!replace && HasValue(r.section, r.key)) continue;
        if (IniWriteTxt(r.section, r.key, r.value))
            ++written;
        else
            failed = true;
    }
    return failed ? -1 : written;
}

}  // namespace

void CHLXGraph::LoadColorRows() {
    AddColor("Default", RGB(0, 0, 0));
    ForEachRow("COLOR", [this](const char* row) {
        std::string name = Field(row, 1), text = Field(row, 2);
        if (name.empty() || text.empty()) return;
        AddColor(name.c_str(), GetColorRef(text.c_str()));
    });
}

void CHLXGraph::LoadPenRows() {
    AddPen("Default", RGB(0, 0, 0), 2, PS_SOLID);
    ForEachRow("PEN", [this](const char* row) {
        std::string name = Field(row, 1), text = Field(row, 2);
        if (name.empty() || text.empty()) return;
        int width = std::atoi(Field(row, 3).c_str());
        AddPen(name.c_str(), GetColorRef(text.c_str()), width < 1 ? 1 : width,
               GetPenStyle(Field(row, 4).c_str()));
    });
}

void CHLXGraph::LoadFontRows() {
    AddFont("Default", "Arial", 12, FW_NORMAL, 0, 0);
    ForEachRow("FONT", [this](const char* row) {
        std::string name = Field(row, 1);
        if (name.empty()) return;
        AddFont(name.c_str(), Field(row, 2).c_str(), std::atoi(Field(row, 3).c_str()),
                GetFontWeight(Field(row, 4).c_str()), std::atoi(Field(row, 5).c_str()),
                std::atoi(Field(row, 6).c_str()));
    });
}

// Colours come first: pen rows may name registered colours.
int CHLXGraph::InitObjects(int reload) {
    if (reload == 1 || m_colors.GetSize() == 0) {
        ClearColors();
        LoadColorRows();
    }
    if (reload == 1 || m_pens.GetSize() == 0) {
        ClearPens();
        LoadPenRows();
    }
    if (reload == 1 || m_fonts.GetSize() == 0) {
        ClearFonts();
        LoadFontRows();
    }
    m_initialized = 1;
    return 0;
}

int CHLXGraph::InitIniKRN(int overwrite) {
    if (!HasValue("COLOR", "1")) overwrite = 1;
    return WriteRows(
        {
            {"COLOR", "1", "Default|Black"},
            {"COLOR", "2", "Background|Grey"},
            {"PEN", "1", "Default|Black|2"},
            {"FONT", "1", "Default|Arial|12"},
            {"FONT", "2", "Main|Arial|12"},
            {"FONT", "3", "Time|Arial|12"},
            {"FONT", "4", "Small|Arial|10"},
            {"FONT", "5", "ToolTip|Courier New|12"},
            {"FONT", "6", "Active|Arial|12|Bold"},
        },
        overwrite);
}

int CHLXGraph::InitIniForm(int overwrite) {
    if (!HasValue("COLOR", "1")) overwrite = 1;
    return WriteRows(
        {
            {"COLOR", "1", "Default|Black"},
            {"COLOR", "2", "Background|Grey"},
            {"COLOR", "3", "HighLight|Red"},
            {"PEN", "1", "Default|Black|2"},
            {"PEN", "2", "Background|Background|1"},
            {"FONT", "1", "Default|Arial|12"},
            {"FONT", "2", "Menu|Arial|16|Bold"},
            {"FONT", "3", "Small|Arial|10"},
            {"FONT", "4", "Bold|Arial|12|Bold"},
            {"FONT", "5", "Label|Arial|12"},
            {"FONT", "6", "Edit|Arial|12"},
            {"FONT", "7", "EditBold|Arial|16|Bold|1"},
            {"FONT", "8", "Frame|Arial|10"},
        },
        overwrite);
}

// Without colour rows yet the user chooses the background, and the chosen set is written.
int CHLXGraph::InitIniCharts(int colorSet, int overwrite) {
    if (!HasValue("COLOR", "1")) {
        int answer = GetUiHost().MessageBox(
            "Do you prefer Charts with White background?\r\n\r\n"
            "Yes=White Background, No=Black Background",
            "Chart Background Color", MB_YESNO | MB_ICONQUESTION);
        colorSet = answer == IDYES ? 1 : 2;
        overwrite = 1;
    }
    bool white = colorSet == 1;
    return WriteRows(
        {
            {"COLOR", "1", white ? "Default|Black" : "Default|White"},
            {"COLOR", "2", white ? "PriceHighLow|Black" : "PriceHighLow|White"},
            {"COLOR", "3", white ? "Grid|Black" : "Grid|White"},
            {"COLOR", "4", white ? "ChartBackground|White" : "ChartBackground|Black"},
            {"COLOR", "5", white ? "Neutral|Blue" : "Neutral|White"},
            {"COLOR", "6", white ? "Axis|Blue" : "Axis|White"},
            {"COLOR", "7", white ? "AreaGain|192,255,192" : "AreaGain|30,100,0"},
            {"COLOR", "8", white ? "AreaLoss|255,192,210" : "AreaLoss|94,0,26"},
            {"COLOR", "9", "Volume|Blue"},
            {"COLOR", "10", "TickBackground|LightCyan"},
            {"COLOR", "11", "Border|Grey"},
            {"COLOR", "12", "Positive|Olive"},
            {"COLOR", "13", "Negative|Red"},
            {"COLOR", "14", "PriceUp|Olive"},
            {"COLOR", "15", "PriceDown|Red"},
            {"COLOR", "16", "AreaNeutral|157,206,255"},
            {"PEN", "1", white ? "Default|Black|2" : "Default|White|2"},
            {"PEN", "2", "PriceUp|PriceUp|1"},
            {"PEN", "3", "PriceDown|PriceDown|1"},
            {"PEN", "4", "PriceHighLow|PriceHighLow|1"},
            {"PEN", "5", "Axis Line|Axis|2"},
            {"PEN", "6", "Axis Marks|Axis|1"},
            {"PEN", "7", "GridDot|Grid|1|Dot"},
            {"PEN", "8", "GridLine|Grid|1"},
            {"PEN", "9", "Volume|Volume|1"},
            {"PEN", "10", "Positive|Positive|3"},
            {"PEN", "11", "Negative|Negative|3"},
            {"PEN", "12", "Border|ChartBackground|1"},
            {"PEN", "13", "NegativeThin|Negative|1"},
            {"PEN", "14", "PositiveThin|Positive|1"},
            {"PEN", "15", "NeutralThin|Neutral|1"},
            {"PEN", "16", "Neutral|Neutral|3"},
            {"FONT", "1", "Default|Arial|20"},
            {"FONT", "2", "Chart Header|Arial|12|Bold"},
            {"FONT", "3", "Chart Axis|Arial|12"},
            {"FONT", "4", "Chart Text|Arial|12|Bold"},
        },
        overwrite);
}
