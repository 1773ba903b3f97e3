// The logic of the "Create Summary Report" dialog.

#include "Tracker/SummaryReportDialogModel.h"

#include <cstdlib>

#include "Core/Runtime/Ini.h"
#include "Tracker/TeamReport.h"
#include "Tracker/TrackerModel.h"

namespace {

const char kSection[] = "KRNMgr";
const char kKey[] = "ReportParameter";
const char kDefault[] = "1|0|1|1|1|1|0|3|";

}  // namespace

int CSummaryReportDialogModel::GetRangeCount() {
    return CTrackerModel::RANGE_CUSTOM + 1;
}

// Writing the value straight back stores the default the first time, so the setting exists after
// the dialog's first open.
void CSummaryReportDialogModel::Open() {
    CTxt text;
    IniReadTxt(kSection, kKey, kDefault, text);
    IniWriteTxt(kSection, kKey, text);

    char field[INI_VALUE_MAX + 1];
    auto get = [&](int n) -> const char* {
        // A missing field reads as empty, and every call reuses the one buffer, so each result
        // must be taken before the next get.
        if (strfld(text, '|', n, n, field, sizeof field) < 1) field[0] = 0;
        return field;
    };
    // Only a field reading exactly 1 turns a box on; "2" or an empty field gives 0.
    auto box = [&](int n) { return atoi(get(n)) == 1 ? 1 : 0; };
    charges = box(1);
    user = box(2);
    category = box(3);
    loginLogout = box(4);
    categoryTotals = box(5);
    branchTotals = box(6);
    subBranchTotals = box(7);
    // A missing field reads as 0 through atoi, so it selects the first range rather than none.
    const int index = atoi(get(8));
    rangeIndex = index >= 0 && index < GetRangeCount() ? index : -1;
    startText = get(9);
    endText = get(10);
    teamReport = IniReadYesNo(kSection, "TeamReport", 0) ? 1 : 0;
    CTxt by;
    IniReadTxt(kSection, "TeamReportBy", "user", by);
    ETeamGroup group = ETeamGroup::User;
    ParseTeamGroup(by, group);
    teamBy = static_cast<int>(group);
    // Field 11 is present only when Run wrote it, so an older setting leaves the chart page off.
    chartPage = box(11);
    Preview();
}

void CSummaryReportDialogModel::SelectRange(int index) {
    rangeIndex = index >= 0 && index < GetRangeCount() ? index : -1;
    Preview();
}

void CSummaryReportDialogModel::Preview() {
    // With no selection the dates and their editability stay as they were.
    if (rangeIndex < 0) return;
    if (rangeIndex == CTrackerModel::RANGE_CUSTOM) {
        datesEditable = 1;
        return;
    }
    CHLXDateTime from, to;
    // Every range but the custom one is computed by the model and shown read-only.
    m_model.ComputeRange(rangeIndex, from, to);
    from.GetTxt(startText, DTF_MM_DD_YYYY_TIME);
    to.GetTxt(endText, DTF_MM_DD_YYYY_TIME);
    datesEditable = 0;
}

int CSummaryReportDialogModel::Run() {
    CTxt text;
    // A rangeIndex of -1 is written as "-1", which Open maps back to no selection.
    text.Format("%d|%d|%d|%d|%d|%d|%d|%d|%s|%s|", charges ? 1 : 0, user ? 1 : 0, category ? 1 : 0,
                loginLogout ? 1 : 0, categoryTotals ? 1 : 0, branchTotals ? 1 : 0,
                subBranchTotals ? 1 : 0, rangeIndex, static_cast<const char*>(startText),
                static_cast<const char*>(endText));
    // The chart page's field only when on, so the setting stays as it was for everyone else.
    if (chartPage) text += "1|";
    // The writes short-circuit: when ReportParameter cannot be written, the team settings are left
    // untouched.
    const bool written =
        IniWriteTxt(kSection, kKey, text) &&
        IniWriteYesNo(kSection, "TeamReport", teamReport ? 1 : 0) &&
        IniWriteTxt(kSection, "TeamReportBy", TeamGroupName(static_cast<ETeamGroup>(teamBy & 3)));
    return written ? 0 : -1;
}
