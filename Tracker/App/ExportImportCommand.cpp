// The export and import verbs of the command line.

#include "Tracker/App/ExportImportCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/CommandDocument.h"
#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalExport.h"
#include "Tracker/IntervalImport.h"
#include "Tracker/TrackerModel.h"

namespace {

// The text BadInput prints after every refusal; the options it lists for each verb are the ones
// ParseLine accepts for that verb, with --document accepted by both.
const char kUsage[] =
    "usage: KRNMgr --export FORMAT --range RANGE [--output FILE] [--document DOC]\n"
    "       KRNMgr --import FORMAT FILE [--document DOC] [--dry-run] [--replace]\n"
    "                      [--columns start=COL,end=COL,duration=COL,path=COL,user=COL,rate=COL]\n"
    "export formats: csv, json, ical\n"
    "import formats: timewarrior (export file or data folder), hamster (its database),\n"
    "                ical, csv, json\n"
    "RANGE: Today, Yesterday, This Week, Prev Week, This Month, Prev Month, This Quarter,\n"
    "       Prev Quarter, This Year, Prev Year, All Data or all (case, blanks and '-'\n"
    "       ignored), or FROM..TO, e.g. 2026-01-01..2026-01-31 (FROM~TO too)\n";

// Exit code 2 marks a refused command line, such as an unknown format, a bad range, a missing
// value or a document that cannot be opened. The usage follows the message so the accepted forms
// are shown.
int BadInput(const std::string& message) {
    std::fprintf(stderr, "KRNMgr: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Exit code 1 marks work that was accepted and then failed. No usage is printed, because the line
// itself was fine.
int Failed(const std::string& message) {
    std::fprintf(stderr, "KRNMgr: %s\n", message.c_str());
    return 1;
}

// Paths of the command line are taken from the folder the command was started in.
std::string Absolute(const std::string& path) {
    // An empty path stays empty, so an option that was not given keeps meaning "not given". For
    // example, 'out.csv' started in /work becomes /work/out.csv.
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    // If the current folder cannot be read, or its name does not fit the buffer, the relative path
    // is returned unchanged.
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// The parsed options of one command. An empty string means the option was not given: an empty
// output sends the export to standard output, and the document is passed to CommandDocumentPath as
// it is.
struct CCommandLine {
    std::string verb, format, range, output, document, file, columns;
    bool dryRun = false, replace = false;
};

// Reads the options after the verb; an empty text, or the reason the line is refused.
std::string ParseLine(int argc, char** argv, CCommandLine& line) {
    // Expects argc of at least 2 with the verb in argv[1], as IsExportImportCommand checks before
    // this runs. The verb itself is not checked here.
    line.verb = argv[1];
    int i = 2;
    // value takes the next argument as the option's value and moves i past it. It refuses a
    // missing or empty next argument but accepts one starting with '-', so '--output --document'
    // makes '--document' the output file.
    auto value = [&](std::string& out) -> bool {
        if (i + 1 >= argc || !argv[i + 1][0]) return false;
        out = argv[++i];
        return true;
    };
    // FORMAT must come right after the verb. For example, 'KRNMgr --export --range Today' is
    // refused here, because the second word starts with '-'.
    if (i >= argc || argv[i][0] == '-' || !argv[i][0]) return line.verb + " needs a FORMAT";
    line.format = argv[i];
    for (++i; i < argc; ++i) {
        const std::string arg = argv[i];
        if (line.verb == "--export" && arg == "--range") {
            if (!value(line.range)) return "--range needs a RANGE";
        } else if (line.verb == "--export" && arg == "--output") {
            if (!value(line.output)) return "--output needs a FILE";
        } else if (arg == "--document") {
            if (!value(line.document)) return "--document needs a DOC";
        } else if (line.verb == "--import" && arg == "--columns") {
            if (!value(line.columns)) return "--columns needs a MAPPING";
        } else if (line.verb == "--import" && arg == "--dry-run") {
            line.dryRun = true;
        } else if (line.verb == "--import" && arg == "--replace") {
            line.replace = true;
        } else if (line.verb == "--import" && line.file.empty() && !arg.empty() && arg[0] != '-') {
            line.file = arg;
        } else {
            return "unknown option '" + arg + "'";
        }
    }
    // The required values are checked after the loop, so the options may come in any order.
    if (line.verb == "--export" && line.range.empty()) return "--export needs --range RANGE";
    if (line.verb == "--import" && line.file.empty()) return "--import needs a FILE";
    // An empty string means the line was accepted.
    return std::string();
}

// Writes text to path through a file beside it renamed over it; 0 or -1.
int WriteWhole(const std::string& path, const std::string& text) {
    // Commit is the step that replaces path, so a failure in Open or Write never reaches the file
    // at path.
    CReplacedFile out;
    if (out.Open(path.c_str()) != 0 || out.Write(text) != 0) return -1;
    return out.Commit() == 0 ? 0 : -1;
}

// The checks run in order: format, then range, then document. Each refusal exits with 2 before any
// export text is made.
int RunExport(const CCommandLine& line) {
    EExportFormat format;
    if (!ParseExportFormat(line.format, format))
        return BadInput("unknown export format '" + line.format + "'");
    CHLXDateTime from, to;
    CTxt why;
    // On success from and to hold the bounds of the range; on failure why holds the reason shown
    // to the user.
    if (CTrackerModel::ParseRangeText(line.range.c_str(), from, to, why) < 0)
        return BadInput(std::string(why));
    CTrackerModel model;
    const std::string doc = CommandDocumentPath(line.document);
    CTxt error;
    // The false argument matches a dry-run import and a LIST edit; the callers that write to the
    // document pass true.
    if (OpenCommandDocument(model, doc, false, error) < 0)
        return BadInput("cannot open the document '" + doc + "': " + std::string(error));
    std::string text;
    // count is reported only when writing to a file. Standard output carries nothing but the
    // export text, so it stays usable in a pipe.
    const int count = ExportEvents(model.events, from, to, format, text);
    if (line.output.empty()) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
            return Failed("cannot write the export");
        return 0;
    }
    // Any message about a written file goes to standard error, keeping standard output for the
    // export text alone.
    if (WriteWhole(line.output, text) < 0)
        return Failed("cannot write '" + line.output + "': " + std::strerror(errno));
    std::fprintf(stderr, "KRNMgr: %d intervals written to %s\n", count, line.output.c_str());
    return 0;
}

// The source is read before the document is opened, so a bad file or column mapping is refused
// with exit 2 without opening the document.
int RunImport(const CCommandLine& line) {
    EImportFormat format;
    if (!ParseImportFormat(line.format, format))
        return BadInput("unknown import format '" + line.format + "'");
    CImportSource source;
    std::string why;
    // line.columns is empty unless --columns was given, and it is handed to the reader whatever
    // the format.
    if (ReadImportSource(format, line.file, line.columns, source, why) < 0) return BadInput(why);
    CTrackerModel model;
    const std::string doc = CommandDocumentPath(line.document);
    CTxt error;
    // A dry run opens the document with false, as the export does; a real import opens it with
    // true.
    if (OpenCommandDocument(model, doc, !line.dryRun, error) < 0)
        return BadInput("cannot open the document '" + doc + "': " + std::string(error));
    CImportOptions options;
    options.dryRun = line.dryRun;
    options.replace = line.replace;
    CImportReport report;
    // The problems the reader met are put into the report before ImportIntervals runs, each marked
    // as skipped.
    for (const std::string& p : source.problems) report.messages.push_back(p + " - skipped");
    // source.intervals is moved in; source is not used after this call.
    const int rc = ImportIntervals(model, std::move(source.intervals), options, report, error);
    // The report is printed even when the import failed. The error then goes to standard error
    // with exit 1.
    std::fputs(ImportReportText(report, line.dryRun).c_str(), stdout);
    if (rc < 0) return Failed(std::string(error));
    return 0;
}

}  // namespace

// Only argv[1] is looked at, so these verbs must come first. The interval edit verbs, by contrast,
// may appear anywhere on the line.
bool IsExportImportCommand(int argc, char** argv) {
    if (argc < 2 || !argv[1]) return false;
    return std::strcmp(argv[1], "--export") == 0 || std::strcmp(argv[1], "--import") == 0;
}

int RunExportImportCommand(int argc, char** argv) {
    SetProgramName("KRNMgr");
    SetProgramTitle(kKRNMgrTitle);
    CCommandLine line;
    const std::string refusal = ParseLine(argc, argv, line);
    if (!refusal.empty()) return BadInput(refusal);
    // Relative paths are made absolute here, while the starting folder is still current, because
    // the chdir below changes it. Empty paths stay empty.
    line.output = Absolute(line.output);
    line.document = Absolute(line.document);
    line.file = Absolute(line.file);
    if (chdir(GetAppDir()) != 0)
        return Failed(std::string("cannot use the home folder ") + GetAppDir());
    if (line.verb == "--export") return RunExport(line);
    // Any verb other than --export runs as an import. IsExportImportCommand lets only these two
    // verbs reach this point.
    return RunImport(line);
}
