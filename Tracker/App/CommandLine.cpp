/*
 * Turns the program's arguments into a CCommandLine, checks the named documents, and answers the
 * lines that end the start. ParseCommandLine walks the arguments once against the kOptions table,
 * taking plain words as documents and handing unknown options to the toolkit check; only the first
 * fault is kept. CheckDocuments then tests the files, but only while the line is still RUN.
 * CommandLineUsage builds the option list from the same table, and AnswerCommandLine prints help,
 * version or the error and returns the exit code.
 */
#include "Tracker/App/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Platform/Qt/ToolkitOptions.h"

#ifndef CHRONOTALLY_VERSION
// The version printed when the build defines none.
#define CHRONOTALLY_VERSION "0"
#endif

namespace {

// One option of the program. A new option is one more row here (and a field in CCommandLine
// for what it carries).
struct COption {
    const char* name;   // with its dashes
    const char* value;  // name of its value in the usage, null when it takes none
    const char* help;
    // Applies the option to the line. value is the text after '=' or the next argument, and is
    // empty for an option that takes none.
    void (*apply)(CCommandLine& line, const std::string& value);
};

const COption kOptions[] = {
    {"--help", nullptr, "show this help and exit",
     [](CCommandLine& l, const std::string&) { l.action = CCommandLine::SHOW_HELP; }},
    {"--version", nullptr, "show the version and exit",
     [](CCommandLine& l, const std::string&) { l.action = CCommandLine::SHOW_VERSION; }},
    {"--tray", nullptr, "start in the tray with the window hidden",
     [](CCommandLine& l, const std::string&) { l.tray = true; }},
};

void Fail(CCommandLine& line, const std::string& error, bool showUsage = true) {
    if (line.action == CCommandLine::FAIL) return;  // the first fault is the one to mend
    line.action = CCommandLine::FAIL;
    line.error = error;
    line.showUsage = showUsage;
}

}  // namespace

CCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CCommandLine line;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", any word not starting with '-', and everything after "--" are documents;
        // empty words are dropped.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            if (!arg.empty()) line.documents.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        std::string name = arg, value;
        const size_t eq = arg.find('=');
        // Only long options are split at '='. For example, "--tray=yes" becomes name "--tray" with
        // value "yes" and then fails as taking no value, while "-x=1" is looked up whole.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (name == "-h") name = "--help";
        if (name == "-v") name = "--version";
        const COption* option = nullptr;
        for (const COption& o : kOptions)
            if (name == o.name) option = &o;
        if (!option) {
            // The code treats 2 as a toolkit option that also takes the next argument, which is
            // skipped here, and 0 as unknown. Any other value passes the option on alone.
            const int toolkit = ToolkitOption(arg);
            if (toolkit == 2) ++i;
            if (!toolkit) Fail(line, "unknown option '" + arg + "'");
            continue;
        }
        // A value option without '=' takes the next argument, even one starting with '-'.
        if (option->value && eq == std::string::npos) {
            if (i + 1 >= args.size()) {
                Fail(line, "option '" + name + "' needs a " + option->value);
                continue;
            }
            value = args[++i];
        } else if (!option->value && eq != std::string::npos) {
            Fail(line, "option '" + name + "' takes no value");
            continue;
        }
        const CCommandLine::Action before = line.action;
        option->apply(line, value);
        // Help and version win over a run, never over a fault already found.
        if (before == CCommandLine::FAIL) line.action = before;
    }
    // Only counted for a line still to run: with help, version or a fault already set, extra
    // documents do not matter.
    if (line.action == CCommandLine::RUN && line.documents.size() > 1)
        Fail(line, "one document at a time, " + std::to_string(line.documents.size()) + " given");
    return line;
}

void CheckDocuments(CCommandLine& line) {
    if (line.action != CCommandLine::RUN) return;
    for (const std::string& doc : line.documents) {
        struct stat st;
        std::string why;
        // Checked in order: existence, then folder, then read permission, each giving its own
        // reason. Every failing document reaches Fail, but only the first is kept, and without the
        // usage text since the options were right.
        if (stat(doc.c_str(), &st) != 0)
            why = std::strerror(errno);
        else if (S_ISDIR(st.st_mode))
            why = "it is a folder";
        else if (access(doc.c_str(), R_OK) != 0)
            why = std::strerror(errno);
        if (!why.empty()) Fail(line, "cannot open the document '" + doc + "': " + why, false);
    }
}

std::string CommandLineUsage(const char* program) {
    std::string text = std::string("Usage: ") + program + " [option...] [document.krn]\n" +
                       "Tracks working time in the task document given, else in the last one "
                       "opened.\n\nOptions:\n";
    for (const COption& o : kOptions) {
        std::string left = std::string("  ") + o.name;
        if (o.value) left += std::string(" ") + o.value;
        // Pads the name and value to 24 columns so the help texts line up; a longer left part is
        // followed by just one space.
        if (left.size() < 24) left.resize(24, ' ');
        text += left + " " + o.help + "\n";
    }
    // The verbs that run without a window; each answers its own usage on a wrong line.
    text += std::string("\nWithout a window:\n") + "  " + program +
            " --export csv|json|ical --range RANGE [--output FILE] [--document DOC]\n" + "  " +
            program +
            " --import timewarrior|hamster|ical|csv|json FILE [--document DOC] [--dry-run] "
            "[--replace] [--columns MAPPING]\n" +
            "  " + program +
            " --team-report RANGE [--format text|csv|json] [--by user|category|item|day] "
            "[document.krn]\n" +
            "  " + program + " --intervals RANGE [--format text|csv|json] [--document DOC]\n" +
            "  " + program +
            " --edit ID [--start TIME] [--end TIME] [--item PATH] [--document DOC]\n" + "  " +
            program +
            " --split ID TIME | --merge ID | --delete ID | --add PATH START END | --undo | "
            "--redo\n" +
            "  " + program + " --report RANGE [--format text|csv|json] [--document DOC]\n" +
            "\nTo the running tracker (one is started in the tray when none runs):\n" + "  " +
            program + " --start PATH | --stop | --toggle | --status [--json]\n" +
            "RANGE: a range name of the View menu (\"Prev Month\", prev-month, all ...) or "
            "FROM..TO with dates YYYY-MM-DD.\n"
            "TIME: HH:MM[:SS] today or YYYY-MM-DD HH:MM[:SS]; ID: as --intervals lists it.\n";
    return text;
}

// RUN returns -1 without printing anything. Help and version give 0 and a fault gives 2, through
// ExitCode.
int AnswerCommandLine(const CCommandLine& line, const char* program) {
    switch (line.action) {
        case CCommandLine::RUN:
            return -1;
        case CCommandLine::SHOW_HELP:
            std::fputs(CommandLineUsage(program).c_str(), stdout);
            break;
        case CCommandLine::SHOW_VERSION:
            std::printf("KRNMgr %s\n", CHRONOTALLY_VERSION);
            break;
        case CCommandLine::FAIL:
            std::fprintf(stderr, "%s: %s\n", program, line.error.c_str());
            if (line.showUsage) std::fprintf(stderr, "\n%s", CommandLineUsage(program).c_str());
            break;
    }
    std::fflush(stdout);
    return line.ExitCode();
}
