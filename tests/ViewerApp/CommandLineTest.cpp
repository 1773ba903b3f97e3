#include "Viewer/App/CommandLine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

// Paths come out absolute against the starting folder, so they survive the change to the
// home folder; wrong command lines are refused with a reason.
TEST(CommandLine, ParsesFilesAndPrintPdf) {
    CTempHome home;  // also the current folder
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
    EXPECT_EQ(ParseViewerArgs({"--print-pdf", "o.pdf", "in.fpg"}, pdf, err), 0);
    EXPECT_EQ(pdf.paper, "");
    EXPECT_EQ(pdf.cashDrawer, 0);
    EXPECT_EQ(ParseViewerArgs({"--print-pdf", "o.pdf", "in.fpg", "--paper"}, pdf, err), -1);
    EXPECT_EQ(err, "--paper needs a paper name");
    // The drawer and the paper belong to printing into a PDF; the window has its own dialogs.
    EXPECT_EQ(ParseViewerArgs({"--cash-drawer", "in.fpg"}, pdf, err), -1);
    EXPECT_EQ(err, "--paper and --cash-drawer go with --print-pdf");

    CViewerArgs help;
    EXPECT_EQ(ParseViewerArgs({"x.fpg", "--help"}, help, err), 0);
    EXPECT_EQ(help.help, 1);

    char prog[] = "FolioViewer", opt[] = "--print-pdf", dash[] = "--", file[] = "f.fpg";
    char* withPdf[] = {prog, file, opt};
    char* afterDash[] = {prog, dash, opt};
    EXPECT_TRUE(WantsPrintPdf(3, withPdf));
    EXPECT_FALSE(WantsPrintPdf(3, afterDash));
}
