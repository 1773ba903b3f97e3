// The --report verb of the command line.

#include "Tracker/App/ReportCommand.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/CommandDocument.h"
#include "Tracker/ItemTotals.h"
#include "Tracker/TrackerModel.h"

namespace {

const char kUsage[] =
    "usage: KRNMgr --report RANGE [--format text|csv|json] [--document DOC]\n"
    "RANGE: Today, Yesterday, This Week, Prev Week, This Month, Prev Month, This Quarter,\n"
    "       Prev Quarter, This Year, Prev Year, All Data or all (case, blanks and '-'\n"
    "       ignored), or FROM..TO, e.g. 2026-01-01..2026-01-31 (FROM~TO too)\n";

// Prints the message and the usage to stderr. Bad input exits with 2, while the later failures
// below return 1.
int BadInput(const std::string& message) {
    std::fprintf(stderr, "KRNMgr: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A relative path is made absolute against the current folder before the chdir below changes it.
// If getcwd fails, the path is returned unchanged.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

}  // namespace

// Looks through all arguments, so "--report" anywhere on the line selects the report mode.
bool IsReportCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--report") == 0) return true;
    return false;
}

int RunReportCommand(int argc, char** argv) {
    SetProgramName("KRNMgr");
    SetProgramTitle(kKRNMgrTitle);
    std::string range, format = "text", document;
    bool haveRange = false;
    // Every argument must be one of the three options followed by its value, and a repeated option
    // keeps its last value. For example, "--report Today --format csv" gives range "Today" and
    // format "csv", with the document left empty.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i] ? argv[i] : "";
        if (a != "--report" && a != "--format" && a != "--document")
            return BadInput("unknown argument '" + a + "'");
        // A missing or empty value is refused. Any other next argument, even one starting with
        // "--", is taken as the value.
        if (i + 1 >= argc || !argv[i + 1][0]) return BadInput(a + " needs a value");
        const std::string value = argv[++i];
        if (a == "--report") {
            range = value;
            haveRange = true;
        } else if (a == "--format") {
            format = value;
        } else {
            document = Absolute(value);
        }
    }
    if (!haveRange) return BadInput("--report needs a RANGE");
    if (format != "text" && format != "csv" && format != "json")
        return BadInput("unknown format '" + format + "'");
    // The working folder becomes the program's home folder, which is why the document path was
    // made absolute beforehand.
    if (chdir(GetAppDir()) != 0) {
        std::fprintf(stderr, "KRNMgr: cannot use the home folder %s\n", GetAppDir());
        return 1;
    }
    CHLXDateTime from, to;
    CTxt why;
    // The range text is parsed before the document is opened, so a bad range fails fast with the
    // parser's reason and exit code 2.
    if (CTrackerModel::ParseRangeText(range.c_str(), from, to, why) < 0)
        return BadInput(std::string(why));
    CTrackerModel model;
    const std::string doc = CommandDocumentPath(document);
    CTxt error;
    if (OpenCommandDocument(model, doc, false, error) < 0) {
        std::fprintf(stderr, "KRNMgr: cannot open the document '%s': %s\n", doc.c_str(),
                     static_cast<const char*>(error));
        return 1;
    }
    const std::string text = ItemTotalsReport(model, from, to, format);
    // A short write or a failed flush gives exit code 1, so a closed or full output is reported to
    // the caller.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
