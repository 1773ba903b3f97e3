#pragma once
// The KRNMgr command line: its options, the documents named on it, and what to do with them.
// Read before the toolkit starts, so --help and --version need no display and no document,
// and nothing is opened (nor any history written) for a line that is wrong.

#include <string>
#include <vector>

struct CCommandLine {
    enum Action { RUN, SHOW_HELP, SHOW_VERSION, FAIL };
    Action action = RUN;
    std::vector<std::string> documents;  // as given; RunKRNMgr makes them absolute
    std::string error;                   // for FAIL: what was wrong, one line
    bool showUsage = false;              // for FAIL: a fault of the options, not of a file
    bool tray = false;                   // --tray: start in the tray, the window hidden

    // The process's exit code for an action that ends the start (help, version, failure).
    int ExitCode() const { return action == FAIL ? 2 : 0; }
};

// Reads the arguments after the program name. Options of the window toolkit (-platform,
// -style ...) are left to it.
CCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Checks that every document of line can be read: else line becomes FAIL with the reason.
void CheckDocuments(CCommandLine& line);

// The usage text, one option a line.
std::string CommandLineUsage(const char* program);

// Acts on a line that ends the start: usage or version on stdout, or the error and the usage
// on stderr. Returns the exit code; -1 when the program is to run.
int AnswerCommandLine(const CCommandLine& line, const char* program);
