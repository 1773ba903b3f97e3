// The real FolioViewer program printing page files into PDFs, read back with pdftotext.

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "tests/support/TestSupport.h"

namespace {

struct Result {
    int rc = -1;
    std::string output;
};

// Runs a shell command line in folder cwd; its exit code and its output (stdout and stderr).
Result RunIn(const std::string& cwd, const std::string& command) {
    Result r;
    std::string line = "cd '" + cwd + "' && " + command + " 2>&1";
    FILE* p = popen(line.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The viewer without a display: nothing tells it to use the offscreen platform.
std::string Viewer(const std::string& args) {
    return std::string("env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY '") + FOLIOVIEWER_EXE +
           "' " + args;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The PDF's text per page (pdftotext -layout), each page as its non-blank lines, trimmed.
std::vector<std::vector<std::string>> PdfPages(const std::string& pdf) {
    Result r = RunIn("/", "pdftotext -layout '" + pdf + "' -");
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (char c : r.output) {
        if (c == '\f' || c == '\n') {
            if (!Trim(line).empty()) pages.back().push_back(Trim(line));
            line.clear();
            if (c == '\f') pages.emplace_back();
        } else {
            line += c;
        }
    }
    if (!Trim(line).empty()) pages.back().push_back(Trim(line));
    if (pages.back().empty()) pages.pop_back();  // after the last form feed
    return pages;
}

std::string PdfInfo(const std::string& pdf, const std::string& key) {
    std::istringstream in(RunIn("/", "pdfinfo '" + pdf + "'").output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return Trim(line.substr(key.size() + 1));
    return std::string();
}

// A report as the engine writes it: default font, a title, positioned text, mark-up inside
// lines, a rectangle, three pages.
const char kReport[] =
    "<FontDefault size=16 face=\"Arial\">\r\n"
    "<Font size=24 Bold=1>Summary Report</Font><br>\r\n"
    "<!-- Position X=1.0  Y=1.5  -->Alpha <B>bold</B> and <I>italic</I><br>\r\n"
    "Alpha&nbsp;second &amp; last<br>\r\n"
    "<Rect,1,3,4,4>\r\n"
    "@NEWPAGE@<br>\r\n"
    "Beta first line<br>\r\n"
    "Beta\tsecond line<br>\r\n"
    "Beta third @skipped@line<br>\r\n"
    "@NEWPAGE@<br>\r\n"
    "Gamma only line<br>\r\n"
    "</font>\r\n";

}  // namespace

// Every page of the file becomes one PDF page holding that page's lines in order, as text.
// Relative paths are taken from the folder the program starts in; the settings it writes go
// to its home folder.
TEST(PrintPdf, EveryPageItsLinesInOrder) {
    CTempHome home;
    std::string work = home.File("work");
    std::filesystem::create_directories(work + "/in");
    std::filesystem::create_directories(work + "/out");
    std::string appHome = home.File("apphome");
    std::filesystem::create_directories(appHome);
    WriteFileText(work + "/in/report.fpg", kReport);

    Result r = RunIn(work, "CHRONOTALLY_HOME='" + appHome + "' " +
                               Viewer("--print-pdf out/report.pdf in/report.fpg"));
    ASSERT_EQ(r.rc, 0) << r.output;
    std::string pdf = work + "/out/report.pdf";
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
    EXPECT_EQ(PdfInfo(pdf, "Page size"), "612 x 792 pts (letter)");
    EXPECT_EQ(PdfInfo(pdf, "Title"), "report.fpg");  // the job is named after the document
    std::vector<std::vector<std::string>> expected = {
        {"Summary Report", "Alpha bold and italic", "Alpha second &amp; last"},
        {"Beta first line", "Beta second line", "Beta third line"},
        {"Gamma only line"},
    };
    EXPECT_EQ(PdfPages(pdf), expected);
    EXPECT_TRUE(std::filesystem::exists(appHome + "/FolioViewer.ini"));
    EXPECT_FALSE(std::filesystem::exists(work + "/FolioViewer.ini"));
}

// A line longer than the portrait limit turns the document, and so the PDF, to landscape.
TEST(PrintPdf, LongLinePrintsLandscape) {
    CTempHome home;
    std::string line(100, 'x');
    line += "12345678";  // 108 visible characters
    WriteFileText(home.File("wide.fpg"),
                  "<FontDefault size=12 face=\"Arial\">\r\nshort<br>\r\n" + line + "<br>\r\n");
    Result r = RunIn(home.Path(), Viewer("--print-pdf wide.pdf wide.fpg"));
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_EQ(PdfInfo(home.File("wide.pdf"), "Page size"), "792 x 612 pts (letter)");
    EXPECT_EQ(PdfPages(home.File("wide.pdf")),
              (std::vector<std::vector<std::string>>{{"short", line}}));
}

// A picture tag naming a FIFO is skipped (only regular files are read): the print ends.
TEST(PrintPdf, APictureThatIsNoFileIsSkipped) {
    CTempHome home;
    ASSERT_EQ(mkfifo(home.File("pic.fifo").c_str(), 0600), 0);
    WriteFileText(home.File("pic.fpg"),
                  "<Pic,1,1,2,2," + home.File("pic.fifo") + ">Beside the picture<br>\r\n");
    Result r = RunIn(home.Path(), "timeout 60 " + Viewer("--print-pdf pic.pdf pic.fpg"));
    ASSERT_EQ(r.rc, 0) << r.output;
    const auto pages = PdfPages(home.File("pic.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], std::vector<std::string>{"Beside the picture"});
}

// A print stopped half way (here by a file size limit) leaves the PDF that was there whole.
TEST(PrintPdf, AStoppedPrintLeavesTheOldPdf) {
    CTempHome home;
    WriteFileText(home.File("old.fpg"), "The old one<br>\r\n");
    ASSERT_EQ(RunIn(home.Path(), Viewer("--print-pdf out.pdf old.fpg")).rc, 0);
    const std::string before = ReadFileText(home.File("out.pdf"));
    ASSERT_GT(before.size(), 4096u);
    WriteFileText(home.File("new.fpg"), kReport);
    Result r = RunIn(home.Path(), "ulimit -f 4; " + Viewer("--print-pdf out.pdf new.fpg"));
    EXPECT_NE(r.rc, 0) << r.output;
    EXPECT_EQ(ReadFileText(home.File("out.pdf")), before);
}

TEST(PrintPdf, FailuresReportedWithExitCodes) {
    CTempHome home;
    WriteFileText(home.File("ok.fpg"), "text<br>\r\n");
    struct Case {
        std::string args;
        int rc;
        std::string message;
    } cases[] = {
        {"--print-pdf out.pdf missing.fpg", 1,
         "Cannot open '" + home.File("missing.fpg") + "' (No such file or directory)"},
        {"--print-pdf /no/such/dir/out.pdf ok.fpg", 1, "Cannot print to '/no/such/dir/out.pdf'"},
        {"--print-pdf", 2, "--print-pdf needs the PDF file to write"},
        {"--print-pdf out.pdf", 2, "--print-pdf needs the page file to print"},
    };
    for (const Case& c : cases) {
        Result r = RunIn(home.Path(), Viewer(c.args));
        EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_FALSE(std::filesystem::exists(home.File("out.pdf"))) << c.args;
    }
    // Without --print-pdf the window needs a display (here the offscreen one) to say more.
    Result r = RunIn(home.Path(), std::string("env QT_QPA_PLATFORM=offscreen '") + FOLIOVIEWER_EXE +
                                      "' --bogus ok.fpg");
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.output.find("Unknown option --bogus\nUsage: FolioViewer"), std::string::npos)
        << r.output;
}

namespace {

// Runs of blanks as one blank, ends trimmed.
std::string Squeeze(const std::string& s) {
    std::string out;
    for (char c : Trim(s)) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

}  // namespace

// A full page of the summary report (72 lines of Courier New, size 12) keeps every line on
// Letter and on A4: the face is drawn with a font of its metrics, not a taller fallback.
TEST(PrintPdf, FullSummaryPageKeepsEveryLineOnLetterAndA4) {
    CTempHome home;
    std::vector<std::string> lines;
    {
        std::istringstream in(
            ReadFileText(std::string(CHRONOTALLY_TEST_DATA) + "/reports/summary_golden.fpg"));
        std::string line;
        while (std::getline(in, line) && line.rfind("@NEWPAGE@", 0) != 0) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 72u);  // the font line and 71 report lines
    // Printed portrait, as a report with that orientation asks.
    std::string page = lines[0] + "\n<Orient Name=\"Portrait\">\n";
    std::vector<std::string> expected;
    for (size_t i = 1; i < lines.size(); ++i) {
        page += lines[i] + "\n";
        std::string text = lines[i].substr(0, lines[i].find("<br>"));
        if (!Squeeze(text).empty()) expected.push_back(Squeeze(text));
    }
    WriteFileText(home.File("page.fpg"), page);

    for (const char* paper : {"Letter", "A4"}) {
        Result r = RunIn(home.Path(),
                         Viewer(std::string("--print-pdf p.pdf --paper ") + paper + " page.fpg"));
        ASSERT_EQ(r.rc, 0) << r.output;
        std::vector<std::vector<std::string>> pages = PdfPages(home.File("p.pdf"));
        ASSERT_EQ(pages.size(), 1u) << paper;
        ASSERT_EQ(pages[0].size(), expected.size()) << paper;
        for (size_t i = 0; i < expected.size(); ++i) {
            // The widest lines reach past the paper's right edge: their start must be there.
            std::string got = Squeeze(pages[0][i]);
            EXPECT_EQ(expected[i].compare(0, got.size(), got), 0) << paper << " " << i;
            EXPECT_GE(got.size(), std::min<size_t>(expected[i].size(), 30)) << paper << " " << i;
        }
        EXPECT_NE(RunIn("/", "pdffonts '" + home.File("p.pdf") + "'").output.find("LiberationMono"),
                  std::string::npos);
    }
}

// --paper names the paper; without it the locale's paper category decides (A4 for en_GB),
// and without a locale the paper stays Letter.
TEST(PrintPdf, PaperFromTheLocaleOrTheOption) {
    CTempHome home;
    WriteFileText(home.File("one.fpg"), "text<br>\r\n");
    std::string locales = home.File("locales");
    std::filesystem::create_directories(locales);
    Result def = RunIn("/", "localedef -i en_GB -f UTF-8 '" + locales + "/en_GB.UTF-8'");
    ASSERT_EQ(def.rc, 0) << def.output;
    // glibc keeps the paths of a LOCPATH locale for the life of the process, which the leak
    // checker of a sanitized build would report: it does not look at these two runs.
    const std::string gb = "env -u LC_ALL -u LANG ASAN_OPTIONS=detect_leaks=0 LOCPATH='" + locales +
                           "' LC_PAPER=en_GB.UTF-8 ";
    const std::string none = "env -u LC_ALL -u LANG -u LC_PAPER ";
    struct Case {
        std::string env, option, size;
    } cases[] = {
        {gb, "", "595 x 842 pts (A4)"},
        {gb, "--paper letter", "612 x 792 pts (letter)"},
        {none, "", "612 x 792 pts (letter)"},
        {none, "--paper A4", "595 x 842 pts (A4)"},
        {none, "--paper Legal", "612 x 1008 pts"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(home.File("o.pdf"));
        Result r = RunIn(home.Path(), c.env + Viewer("--print-pdf o.pdf " + c.option + " one.fpg"));
        ASSERT_EQ(r.rc, 0) << c.option << "\n" << r.output;
        EXPECT_EQ(PdfInfo(home.File("o.pdf"), "Page size"), c.size) << c.env << c.option;
    }
    Result r = RunIn(home.Path(), Viewer("--print-pdf o.pdf --paper B9 one.fpg"));
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.output.find("Unknown paper B9"), std::string::npos) << r.output;
}

// Printing into a PDF opens no drawer unless --cash-drawer asks for it.
TEST(PrintPdf, CashDrawerOnlyWhenAsked) {
    CTempHome home;
    std::string drawer = home.File("drawer");
    WriteFileText(drawer, "");
    WriteFileText(home.File("FolioViewer.ini"), "[SYS]\nCashDrawOpen=" + drawer + "\n");
    WriteFileText(home.File("paid.fpg"), "Paid<Func1><br>\r\n@NEWPAGE@<br>\r\nMore<br>\r\n");
    const std::string env = "CHRONOTALLY_HOME='" + home.Path() + "' ";
    Result r = RunIn(home.Path(), env + Viewer("--print-pdf o.pdf paid.fpg"));
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_EQ(ReadFileText(drawer), "");
    r = RunIn(home.Path(), env + Viewer("--print-pdf o.pdf --cash-drawer paid.fpg"));
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_EQ(ReadFileText(drawer), std::string("\x1bp\0<x", 5));
}

// A page file of the old system, in Windows-1252, shows its accents and signs; UTF-8 lines
// stay as they are.
TEST(PrintPdf, Windows1252TextIsShownAsSuch) {
    CTempHome home;
    WriteFileText(home.File("old.fpg"),
                  "Caf\xe9 \x80"
                  "5 \x93quoted\x94<br>\r\n"
                  "Gr\xc3\xbc\xc3\x9f"
                  "e<br>\r\n");
    Result r = RunIn(home.Path(), Viewer("--print-pdf o.pdf old.fpg"));
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_EQ(PdfPages(home.File("o.pdf")),
              (std::vector<std::vector<std::string>>{{"Caf\xc3\xa9 \xe2\x82\xac"
                                                      "5 \xe2\x80\x9cquoted\xe2\x80\x9d",
                                                      "Gr\xc3\xbc\xc3\x9f"
                                                      "e"}}));
}
