#pragma once
// The program's command line:
//   FolioViewer [FILE]                       shows FILE (a page file)
//   FolioViewer --print-pdf OUT.pdf [--paper NAME] [--cash-drawer] FILE
//                                            prints FILE into OUT.pdf, no window
// Paths are made absolute against the folder the program started in, before the program
// changes to its home folder.

#include <string>
#include <vector>

struct CViewerArgs {
    std::string file;    // page file to open; empty when none
    std::string pdfOut;  // PDF to print into; empty without --print-pdf
    std::string paper;   // --paper: paper name for --print-pdf; empty: the locale's paper
    int cashDrawer = 0;  // --cash-drawer: the drawer command of printed pages is sent
    int help = 0;        // --help: show the usage and stop
    int version = 0;     // --version: show the version and stop
};

// The usage text shown for --help and for a wrong command line.
const char* ViewerUsage();

// Reads the arguments after the program's name. 0; -1 with the reason in err.
int ParseViewerArgs(const std::vector<std::string>& args, CViewerArgs& out, std::string& err);

// Reads the raw arguments before the toolkit starts, leaving the toolkit's own options out:
// --help, --version and a wrong line are answered without a display. The exit code (usage or
// version on stdout: 0; the fault and the usage on stderr: 2), or -1 when the program is to run.
int AnswerViewerArgsEarly(int argc, char** argv);

// Whether the raw arguments ask for --print-pdf (looked at before the toolkit starts).
bool WantsPrintPdf(int argc, char** argv);
