#include "Viewer/App/CommandLine.h"

#include <cstring>
#include <filesystem>

namespace {

std::string Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    if (ec) return path;
    return abs.lexically_normal().string();
}

}  // namespace

const char* ViewerUsage() {
    return "Usage: FolioViewer [FILE.fpg]\n"
           "       FolioViewer --print-pdf OUT.pdf [--paper NAME] [--cash-drawer] FILE.fpg\n"
           "  --paper: Letter, Legal, A3, A4, A5, Executive or Tabloid (default: LC_PAPER)\n"
           "  --cash-drawer: send the cash-drawer command of printed pages\n";
}

int ParseViewerArgs(const std::vector<std::string>& args, CViewerArgs& out, std::string& err) {
    out = CViewerArgs();
    bool printPdf = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out.help = 1;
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
            files.insert(files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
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
    if (!files.empty() && !files[0].empty()) out.file = Absolute(files[0]);
    if (printPdf && out.file.empty()) {
        err = "--print-pdf needs the page file to print";
        return -1;
    }
    if (!printPdf && (!out.paper.empty() || out.cashDrawer)) {
        err = "--paper and --cash-drawer go with --print-pdf";
        return -1;
    }
    return 0;
}

bool WantsPrintPdf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--print-pdf") == 0) return true;
    }
    return false;
}
