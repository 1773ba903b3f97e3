// The threaded index reads each thread's stretch in blocks: lines cut by a block's end, a CR
// LF split across two blocks, CRs inside lines, lines beyond the kept 9,999 characters, NUL and
// Ctrl-Z must come out as the line-by-line index has them, whatever the block size.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Viewer/PageFile.h"
#include "tests/support/PageIndexSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Every awkward line once, then again after a shift of one byte, so each meets a block's end
// at a different place.
std::string AwkwardPages(bool textEnd) {
    const std::string lines[] = {
        "@NEWPAGE@ the first line, where the halves of the last case meet\r\n",
        "<FontDefault size=10 face=\"Courier New\"><br>\r\n",
        "Row <U>item</U>\tvalue&nbsp;1<br>\r\n",
        "@NEWPAGE@<br>\r\n",
        "in\rside a line\r\r\n",
        "\r\n",
        "\r\r\r\n",
        "@NEW\rPAGE@ a break once the CR is dropped\r\n",
        "<B\r>bold once the CR is dropped</B>\r\n",
        "Sum @x@ NEWPAGE@ tail\r\n",
        "<Font size=14 UL=1>" + std::string(10020, 'w') + "<Orient Name=\"Landscape\">\r\n",
        std::string(9990, 'c') + std::string(30, '\r') + "xyz@NEWPAGE@\r\n",
        "<Orient Name=\"Portrait\">" + std::string(120, 'p') + "\r\n",
        std::string(200, 'q') + "\n",
        "before NUL" + std::string(1, '\0') + "@NEWPAGE@ after NUL\r\n",
        "before Ctrl-Z\x1a"
        "@NEWPAGE@ after Ctrl-Z\r\n",
        "</Font><I>x</I>\r\n",
    };
    std::string text;
    for (int shift = 0; shift < 3; ++shift) {
        text += std::string(static_cast<size_t>(shift), 'a');
        for (const std::string& line : lines) text += line;
    }
    if (textEnd)
        text +=
            "\x1a"
            "@NEWPAGE@ not read\r\n";
    return text + "@NEWPAGE@ last line without an end\r";
}

class PageIndexBlocks : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        SetProgramName("FolioViewer");
    }
};

// 5,040 lines of 25 bytes, each a page break: cut into any number of equal pieces up to 16 but
// 11 and 13, every piece starts where a line does, and a line lost or read twice there shows.
std::string EqualBreakLines() {
    std::string text;
    for (int i = 0; i < 5040; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "@NEWPAGE@ line %08d\r\n", i);
        text += line;
    }
    return text;
}

TEST_F(PageIndexBlocks, AnyBlockSizeGivesTheLineByLineIndex) {
    // The third: two equal halves, so that two threads meet where a page starts.
    const std::string half = AwkwardPages(false) + "\n";
    const std::string texts[] = {AwkwardPages(false), AwkwardPages(true), half + half,
                                 EqualBreakLines()};
    for (const std::string& text : texts) {
        const std::string path = home.File("pages.fpg");
        WriteFileText(path, text);
        CPageFile serial;
        serial.SetIndexWorkers(0);
        serial.Open(path.c_str());
        const int pages = serial.ParsePage(nullptr, PARSE_INDEX);
        ASSERT_GT(pages, 10);
        for (long long readSize : {1, 2, 3, 7, 64, 1000, 9999, 1 << 20}) {
            for (int workers : {1, 2, 3, 8}) {
                SCOPED_TRACE("read " + std::to_string(readSize) + ", " + std::to_string(workers) +
                             " workers, " + std::to_string(text.size()) + " bytes");
                CPageFile doc;
                doc.SetIndexWorkers(workers);
                doc.SetIndexReadSize(readSize);
                doc.Open(path.c_str());
                ExpectSameIndex(doc, serial, pages);
            }
        }
    }
}

}  // namespace
