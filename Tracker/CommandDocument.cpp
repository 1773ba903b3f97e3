// Opening a document for a command-line run, and the ranges of the command line.

#include "Tracker/CommandDocument.h"

#include <cctype>
#include <cstdio>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Tracker/TrackerModel.h"

namespace {

std::string Squeezed(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ReadDay(const std::string& text, CHLXDateTime& out) {
    int y, m, d;
    char rest;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3) return false;
    if (y < 1900 || y > 2155 || m < 1 || m > 12 || d < 1 || d > CHLXDateTime::DayMonth(y, m))
        return false;
    out.Year = static_cast<unsigned char>(y - 1900);
    out.Month = static_cast<unsigned char>(m);
    out.Day = static_cast<unsigned char>(d);
    return true;
}

}  // namespace

std::string CommandDocumentPath(const std::string& path) {
    if (!path.empty()) return path;
    CTxt current;
    IniReadTxt("KRNMgr", "CurrFile", "", current);
    if (current.IsFilled() && FileLength(current) >= 0) return std::string(current);
    return std::string(GetAppDir()) + "/Sample.krn";
}

int OpenCommandDocument(CTrackerModel& model, const std::string& path, bool tables, CTxt& error) {
    model.recordsSession = false;
    if (!tables) model.flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    // Loading names the document as the last one; a command leaves the user's choice alone.
    CTxt current;
    IniReadTxt("KRNMgr", "CurrFile", "", current);
    error.Empty();
    int rc = model.Load(path.c_str(), error);
    IniWriteTxt("KRNMgr", "CurrFile", current);
    if (rc < 0) {
        if (error.IsEmpty()) error.Format("Cannot read '%s'", path.c_str());
        return rc;
    }
    CTxt history;
    model.GetHistoryPath(history);
    if (FileLength(history) < 0) return 0;  // no history yet
    rc = model.LoadEvents(error);
    return rc < 0 ? rc : 0;
}

bool ParseRangeText(CTrackerModel& model, const std::string& text, CHLXDateTime& from,
                    CHLXDateTime& to) {
    const size_t dots = text.find("..");
    if (dots != std::string::npos) {
        from.Reset();
        to.Reset();
        if (!ReadDay(text.substr(0, dots), from) || !ReadDay(text.substr(dots + 2), to))
            return false;
        from.SetTime(0, 0, 0);
        to.SetTime(23, 59, 59);
        return from.Compare(&to) <= 0;
    }
    const std::string want = Squeezed(text);
    if (want == "all") {
        model.ComputeRange(CTrackerModel::RANGE_ALL_DATA, from, to);
        return true;
    }
    for (int i = 0; i < CTrackerModel::RANGE_CUSTOM; ++i) {
        CTxt name;
        CTrackerModel::GetRangeName(i, name);
        if (Squeezed(static_cast<const char*>(name)) == want) {
            model.ComputeRange(i, from, to);
            return true;
        }
    }
    return false;
}
