/*
 * Implements the --team-report command line. It scans the arguments, checks the range, format and
 * grouping, picks the document, runs the team report and writes the formatted result to standard
 * output. A bad command line goes through Usage and returns 2. A failure to open the database or
 * run the query returns 1.
 */
#include "Tracker/App/TeamReportCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Database/DbMgr.h"
#include "Tracker/TeamReport.h"
#include "Tracker/TrackerModel.h"

namespace {

const char kUsage[] =
    "usage: KRNMgr --team-report RANGE [--format text|csv|json] [--by user|category|item|day] "
    "[document.krn]\n"
    "  RANGE: Today, Yesterday, This Week, Prev Week, This Month, Prev Month, This Quarter,\n"
    "         Prev Quarter, This Year, Prev Year, All Data or all (case, blanks and '-'\n"
    "         ignored), or FROM..TO, e.g. 2026-01-01..2026-01-31 (FROM~TO too)\n";

// Prints the problem and the usage text to standard error and returns 2, the code for a bad
// command line.
int Usage(const char* problem) {
    std::fprintf(stderr, "KRNMgr: %s\n%s", problem, kUsage);
    return 2;
}

bool IsFile(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// A relative path is joined to the current folder so it still names the same file after the chdir
// below. If getcwd fails, the path stays relative.
std::string Absolute(const char* path) {
    if (path[0] == '/') return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : std::string(path);
}

}  // namespace

bool IsTeamReportCommand(int argc, char** argv) {
    // The flag may stand anywhere among the arguments, but only an exact match counts.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && strcmp(argv[i], "--team-report") == 0) return true;
    return false;
}

int RunTeamReportCommand(int argc, char** argv) {
    SetProgramName("KRNMgr");
    std::string range, format = "text", by = "user", document;
    bool haveRange = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i] ? argv[i] : "";
        const bool valued = a == "--team-report" || a == "--format" || a == "--by";
        // Each valued option needs a following argument, and this is checked before argv[++i] is
        // read.
        if (valued && i + 1 >= argc) return Usage((a + " needs a value").c_str());
        if (a == "--team-report") {
            range = argv[++i];
            haveRange = true;
        } else if (a == "--format") {
            format = argv[++i];
        } else if (a == "--by") {
            by = argv[++i];
        } else if (!a.empty() && a[0] != '-' && document.empty()) {
            // Only the first argument that does not start with '-' is taken as the document. A
            // second such argument falls into the unknown-argument branch.
            document = Absolute(a.c_str());
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    if (!haveRange) return Usage("--team-report needs a range");
    if (format != "text" && format != "csv" && format != "json")
        return Usage(("unknown format " + format).c_str());
    CTeamReport report;
    if (ParseTeamGroup(by.c_str(), report.by) < 0) return Usage(("unknown grouping " + by).c_str());

    // Like the window: paths are resolved first, then the home folder is the working folder.
    if (chdir(GetAppDir()) != 0)
        LOGTRACE("Init", 1, "Cannot change to the home folder %s", GetAppDir());
    CTxt err;
    // The range is parsed after the chdir, and ParseRangeText's message becomes the usage problem.
    if (CTrackerModel::ParseRangeText(range.c_str(), report.from, report.to, err) < 0)
        return Usage(static_cast<const char*>(err));
    if (document.empty()) {
        CTxt current;
        // With no document on the command line, the window's last file is used if it still exists
        // as a regular file. Otherwise Sample.krn in the home folder is used.
        IniReadTxt("KRNMgr", "CurrFile", "", current);
        document = current.IsFilled() && IsFile(current.GetData())
                       ? std::string(current)
                       : std::string(GetAppDir()) + "/Sample.krn";
    }
    CDbMgr db;
    if (OpenTeamReportDatabase(db, document, err) < 0 || RunTeamReport(db, report, err) < 0) {
        std::fprintf(stderr, "KRNMgr: team report: %s\n", static_cast<const char*>(err));
        return 1;
    }
    const std::string text = FormatTeamReport(report, format);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // A failed flush of standard output returns 1 instead of 0.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
