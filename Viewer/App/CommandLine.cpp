/*
 * Turns the argument list into a CViewerArgs and checks how the options combine. Help and version
 * are answered on the raw argv before the toolkit starts. AnswerViewerArgsEarly first drops the
 * toolkit's own options and then reuses ParseViewerArgs, so both read the line the same way. Paths
 * are resolved at parse time.
 */
#include "Viewer/App/CommandLine.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Platform/Qt/ToolkitOptions.h"

#ifndef CHRONOTALLY_VERSION
#define CHRONOTALLY_VERSION "0"
#endif

namespace {

std::string Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    // When the path cannot be resolved it is returned unchanged. Otherwise "." and ".." are folded
    // away, e.g. "docs/../a.fpg" run from /home/u gives /home/u/a.fpg.
    if (ec) return path;
    return abs.lexically_normal().string();
}

}  // namespace

const char* ViewerUsage() {
    return "Usage: FolioViewer [FILE.fpg]\n"
           "       FolioViewer --help | --version\n"
           "       FolioViewer --print-pdf OUT.pdf [--paper NAME] [--cash-drawer] FILE.fpg\n"
           "  --paper: Letter, Legal, A3, A4, A5, Executive or Tabloid (default: LC_PAPER)\n"
           "  --cash-drawer: send the cash-drawer command of printed pages\n";
}

int ParseViewerArgs(const std::vector<std::string>& args, CViewerArgs& out, std::string& err) {
    // --help or --version returns at once and skips every later check, so "--print-pdf --help"
    // shows the usage instead of an error.
    out = CViewerArgs();
    bool printPdf = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out.help = 1;
            return 0;
        }
        if (a == "--version" || a == "-v") {
            out.version = 1;
            return 0;
        }
        if (a == "--print-pdf") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err = "--print-pdf needs the PDF file to write";
                return -1;
            }
            printPdf = true;
            out.pdfOut = Absolute(args[++i]);
            continue;
        }
        if (a == "--paper") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err = "--paper needs a paper name";
                return -1;
            }
            out.paper = args[++i];
            continue;
        }
        if (a == "--cash-drawer") {
            out.cashDrawer = 1;
            continue;
        }
        if (a == "--") {
            // Everything after "--" counts as a file, even names that start with a dash.
            files.insert(files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        // A lone "-" passes this test and is taken as a file name.
        if (a.size() > 1 && a[0] == '-') {
            err = "Unknown option " + a;
            return -1;
        }
        files.push_back(a);
    }
    if (files.size() > 1) {
        err = "Only one page file can be given";
        return -1;
    }
    // An empty file argument is ignored, so it counts as no file.
    if (!files.empty() && !files[0].empty()) out.file = Absolute(files[0]);
    if (printPdf && out.file.empty()) {
        err = "--print-pdf needs the page file to print";
        return -1;
    }
    // --paper and --cash-drawer are refused on their own, rather than silently ignored.
    if (!printPdf && (!out.paper.empty() || out.cashDrawer)) {
        err = "--paper and --cash-drawer go with --print-pdf";
        return -1;
    }
    return 0;
}

int AnswerViewerArgsEarly(int argc, char** argv) {
    std::vector<std::string> own;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i] ? argv[i] : "";
        if (a == "--") {
            // The "--" itself is kept, so ParseViewerArgs also treats what follows it as files.
            own.insert(own.end(), argv + i, argv + argc);
            break;
        }
        const int toolkit = ToolkitOption(a);
        // A result of 2 marks a toolkit option that takes a value: the value is skipped too. Any
        // nonzero result keeps the option out of the list.
        if (toolkit == 2) ++i;
        if (!toolkit) own.push_back(a);
    }
    CViewerArgs args;
    std::string err;
    if (ParseViewerArgs(own, args, err) != 0) {
        std::fprintf(stderr, "FolioViewer: %s\n%s", err.c_str(), ViewerUsage());
        return 2;
    }
    if (args.help) {
        std::fputs(ViewerUsage(), stdout);
    } else if (args.version) {
        std::printf("FolioViewer %s\n", CHRONOTALLY_VERSION);
    } else {
        // Neither help nor version was asked for, so the program goes on to start normally.
        return -1;
    }
    // A failed flush, e.g. stdout closed, turns the answer into exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// This scan skips no toolkit option values. It stops at "--", so a file literally named
// --print-pdf after it does not count.
bool WantsPrintPdf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--print-pdf") == 0) return true;
    }
    return false;
}
