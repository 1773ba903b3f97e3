/*
 * Checks the viewer's command-line parsing twice: in process, where ParseViewerArgs fills a
 * CViewerArgs or returns -1 with a reason, and through the built program run without any display.
 * Each table row gives the arguments, the expected return code, the expected absolute file and PDF
 * paths and the exact error text. The second test captures standard output and, through a file,
 * standard error, and compares only how each one begins.
 */
#include "Viewer/App/CommandLine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

// Paths come out absolute against the starting folder, so they survive the change to the
// home folder; wrong command lines are refused with a reason.
TEST(CommandLine, ParsesFilesAndPrintPdf) {
    CTempHome home;  // also the current folder
    // Relative paths in the table expect this prefix, and "sub/../r.fpg" expects cwd + "/r.fpg",
    // so the parser resolves ".." too.
    const std::string cwd = home.Path();
    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string file, pdf, err;
    } cases[] = {
        {{}, 0, "", "", ""},
        {{"report.fpg"}, 0, cwd + "/report.fpg", "", ""},
        {{"sub/../r.fpg"}, 0, cwd + "/r.fpg", "", ""},
        {{"/abs/r.fpg"}, 0, "/abs/r.fpg", "", ""},
        {{"--print-pdf", "out.pdf", "in.fpg"}, 0, cwd + "/in.fpg", cwd + "/out.pdf", ""},
        {{"in.fpg", "--print-pdf", "/tmp/o.pdf"}, 0, cwd + "/in.fpg", "/tmp/o.pdf", ""},
        {{"--", "-odd.fpg"}, 0, cwd + "/-odd.fpg", "", ""},
        {{"--print-pdf"}, -1, "", "", "--print-pdf needs the PDF file to write"},
        {{"--print-pdf", "o.pdf"}, -1, "", "", "--print-pdf needs the page file to print"},
        {{"a.fpg", "b.fpg"}, -1, "", "", "Only one page file can be given"},
        {{"-x"}, -1, "", "", "Unknown option -x"},
    };
    // On a refused line only the error text is compared; the label, the first argument or
    // "(none)", tells which row failed.
    for (const Case& c : cases) {
        CViewerArgs out;
        std::string err;
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(ParseViewerArgs(c.args, out, err), c.rc) << label;
        EXPECT_EQ(err, c.err) << label;
        if (c.rc == 0) {
            EXPECT_EQ(out.file, c.file) << label;
            EXPECT_EQ(out.pdfOut, c.pdf) << label;
        }
    }
    CViewerArgs pdf;
    std::string err;
    EXPECT_EQ(ParseViewerArgs({"--print-pdf", "o.pdf", "--paper", "A4", "--cash-drawer", "in.fpg"},
                              pdf, err),
              0);
    EXPECT_EQ(pdf.paper, "A4");
    EXPECT_EQ(pdf.cashDrawer, 1);
    // The same CViewerArgs is parsed again: paper and cashDrawer come back empty and 0, so each
    // parse clears what the last one set.
    EXPECT_EQ(ParseViewerArgs({"--print-pdf", "o.pdf", "in.fpg"}, pdf, err), 0);
    EXPECT_EQ(pdf.paper, "");
    EXPECT_EQ(pdf.cashDrawer, 0);
    // An option that needs a value fails at the end of the line, even after the files.
    EXPECT_EQ(ParseViewerArgs({"--print-pdf", "o.pdf", "in.fpg", "--paper"}, pdf, err), -1);
    EXPECT_EQ(err, "--paper needs a paper name");
    // The drawer and the paper belong to printing into a PDF; the window has its own dialogs.
    EXPECT_EQ(ParseViewerArgs({"--cash-drawer", "in.fpg"}, pdf, err), -1);
    EXPECT_EQ(err, "--paper and --cash-drawer go with --print-pdf");

    CViewerArgs help;
    EXPECT_EQ(ParseViewerArgs({"x.fpg", "--help"}, help, err), 0);
    EXPECT_EQ(help.help, 1);

    // Writable char arrays because WantsPrintPdf takes argv as char*; after "--" the option counts
    // as a file name, so afterDash is not a PDF request.
    char prog[] = "FolioViewer", opt[] = "--print-pdf", dash[] = "--", file[] = "f.fpg";
    char* withPdf[] = {prog, file, opt};
    char* afterDash[] = {prog, dash, opt};
    EXPECT_TRUE(WantsPrintPdf(3, withPdf));
    EXPECT_FALSE(WantsPrintPdf(3, afterDash));
}

// The real program answers these without a display: no DISPLAY, no QT_QPA_PLATFORM.
TEST(CommandLine, HelpVersionAndAWrongOptionNeedNoDisplay) {
    CTempHome home;
    const struct {
        const char* args;
        int rc;
        const char* out;
        const char* err;
    } cases[] = {
        {"--help", 0, "Usage: FolioViewer [FILE.fpg]\n", ""},
        {"-platform xcb --version", 0, "FolioViewer 0.", ""},
        {"--bogus", 2, "", "FolioViewer: Unknown option --bogus\nUsage: FolioViewer"},
    };
    for (const auto& c : cases) {
        const std::string err = home.File("err.txt");
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
            "CHRONOTALLY_HOME='" +
            home.Path() + "' timeout 60 '" FOLIOVIEWER_EXE "' " + c.args + " 2>'" + err + "'";
        std::string out;
        EXPECT_EQ(RunCommandOutput(command, out), c.rc) << c.args;
        // A find result of 0 means the output starts with the expected text; the version string is
        // matched only up to "0.".
        EXPECT_EQ(out.find(c.out), 0u) << c.args << "\n" << out;
        const std::string errText = ReadFileText(err);
        // An empty expected text means standard error must stay wholly empty.
        if (*c.err)
            EXPECT_EQ(errText.find(c.err), 0u) << c.args << "\n" << errText;
        else
            EXPECT_EQ(errText, "") << c.args;
    }
}
