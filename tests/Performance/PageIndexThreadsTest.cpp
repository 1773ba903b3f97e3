// The page index built by several threads must equal the line-by-line one: page offsets,
// longest line, orientation and the fonts left behind, on generated files where font,
// orientation and page-break tags, overlong lines, CRs, NUL and Ctrl-Z fall on both sides of
// the workers' boundaries.

#include <gtest/gtest.h>

#include <string>

#include "Core/Runtime/AppDir.h"
#include "Viewer/PageFile.h"
#include "tests/Performance/HistoryGen.h"
#include "tests/support/PageIndexSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds 5000 rows after a default-font tag. For each row, rng.Below(100) picks k. A k below 31
// turns the row into a page break, a false break tag, a bold, font, default-font or orientation
// tag, a long or overlong line, inner CRs, a NUL, a Ctrl-Z or italics. A k of 31 or more leaves
// the row plain. The same seed always gives the same text.
std::string MakePages(uint64_t seed, bool orient, bool textEnd) {
    histgen::Rng rng(seed);
    std::string text = "<FontDefault size=10 face=\"Courier New\">\r\n";
    for (int i = 0; i < 5000; ++i) {
        const int k = rng.Below(100);
        std::string line = "Row " + std::to_string(i) + " <U>item</U>\tvalue&nbsp;" +
                           std::to_string(rng.Below(100000));
        if (k < 5)
            line = "@NEWPAGE@";
        else if (k < 8)
            line += " @x@ NEWPAGE@ tail";
        else if (k < 12)
            line = "<B>" + line;
        else if (k < 15)
            line += "</B>";
        else if (k < 18)
            line = "<Font size=" + std::to_string(8 + k) + " UL=1>" + line;
        else if (k < 20)
            line += "</Font>";
        else if (k < 21)
            line = "<FontDefault size=" + std::to_string(9 + rng.Below(5)) + ">";
        else if (k < 22 && orient)
            line = "<Orient Name=\"Landscape\">" + line;
        else if (k < 23 && orient)
            line = "<Orient Name=\"Portrait\">";
        else if (k < 25)
            line += std::string(static_cast<size_t>(100 + rng.Below(30)), 'w');
        else if (k < 26)
            line += std::string(12000, 'z');  // cut at the line size
        else if (k < 28)
            line += "\rin\rside";
        else if (k < 29)
            line += std::string(1, '\0') + "after NUL";
        else if (k < 30)
            line +=
                "\x1a"
                "after Ctrl-Z";
        else if (k < 31)
            line = "<I>" + line + "</I>";
        // Rows whose k is a multiple of 7 end in a bare LF, and all others end in "<br>" and CRLF.
        // For example, k = 14 gets "</B>" and then "\n".
        text += line + (k % 7 == 0 ? "\n" : "<br>\r\n");
        // With textEnd, a Ctrl-Z line follows row 4000 and the remaining rows come after it. The
        // serial and threaded indexes must agree on where reading stops.
        if (textEnd && i == 4000)
            text +=
                "\x1a"
                "not read\r\n";
    }
    // The file ends without a line end, so both indexes meet the same unfinished last line.
    return text + "last line without an end";
}

class PageIndexThreads : public HomeTest {
  protected:
    void SetUp() override {
        // The directory cache is cleared before the program name is set, so a value found by an
        // earlier test is not carried into this one.
        ResetAppDirCache();
        SetProgramName("FolioViewer");
    }
};

// Four cases cross orientation tags with the early Ctrl-Z. When orient is false, the two
// orientation slots fall through to the long-line case.
TEST_F(PageIndexThreads, SameIndexAndDocumentStateAsLineByLine) {
    struct Case {
        uint64_t seed;
        bool orient, textEnd;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, false, true}};
    for (const Case& c : cases) {
        const std::string path = home.File("pages" + std::to_string(c.seed) + ".fpg");
        WriteFileText(path, MakePages(c.seed, c.orient, c.textEnd));
        CPageFile serial;
        // Zero workers gives the line-by-line index, and its page count, which must be above 100,
        // is the reference.
        serial.SetIndexWorkers(0);
        serial.Open(path.c_str());
        const int pages = serial.ParsePage(nullptr, PARSE_INDEX);
        ASSERT_GT(pages, 100) << c.seed;
        // Each worker count opens the file afresh. With 1, 3 and 8 workers the cuts fall at
        // different offsets, so the generated tags land on both sides of boundaries before
        // ExpectSameIndex compares against the serial index.
        for (int workers : {1, 3, 8}) {
            SCOPED_TRACE("seed " + std::to_string(c.seed) + ", " + std::to_string(workers) +
                         " workers");
            CPageFile doc;
            doc.SetIndexWorkers(workers);
            doc.Open(path.c_str());
            ExpectSameIndex(doc, serial, pages);
        }
    }
}

}  // namespace
