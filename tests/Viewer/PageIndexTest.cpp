/*
 * Checks what CPageFile learns when it indexes a page file: where each page starts, how many pages
 * there are, the orientation chosen from the longest line, the settings it reads and writes back,
 * and the texts it gives the window. Files come either from Data or from WritePages, which ends
 * each line with CR LF. The index is built by ParsePage with PARSE_INDEX or by a first Paint.
 * Reopening the same file keeps the index and the current page, while any other file starts
 * afresh.
 */
#include <cctype>
#include <string>
#include <vector>

#include "Viewer/PageFile.h"
#include "tests/Viewer/ViewerTestSupport.h"

namespace {

class PageIndexTest : public ViewerTest {};

// The offset just after each "@NEWPAGE@" line of the text.
std::vector<long long> OffsetsAfterMarkers(const std::string& text) {
    // Page 1 always starts at byte 0. Each later page starts after the newline that ends its
    // marker's line.
    std::vector<long long> out = {0};
    for (size_t at = text.find("@NEWPAGE@"); at != std::string::npos;
         at = text.find("@NEWPAGE@", at + 1))
        out.push_back(static_cast<long long>(text.find('\n', at) + 1));
    return out;
}

}  // namespace

TEST_F(PageIndexTest, IndexesPagesAtTheLinesAfterEachBreak) {
    std::string path = Data("three_pages.fpg");
    CPageFile doc;
    doc.Open(path.c_str());
    // In index mode ParsePage returns the number of pages found.
    ASSERT_EQ(doc.ParsePage(nullptr, PARSE_INDEX), 3);
    std::vector<long long> expected = OffsetsAfterMarkers(ReadFileText(path));
    ASSERT_EQ(expected.size(), 3u);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(doc.GetPageOffset(page), expected[static_cast<size_t>(page) - 1]) << page;
    // A page past the last has no offset and gives -1.
    EXPECT_EQ(doc.GetPageOffset(4), -1);
    EXPECT_TRUE(doc.IsIndexed());

    // A break inside a line ends the page after that line; no break at all is one page.
    CPageFile inside;
    inside.Open(WritePages("inside.fpg", {"a<br>", "Sum @ NEWPAGE@<br>", "b<br>"}).c_str());
    EXPECT_EQ(inside.ParsePage(nullptr, PARSE_INDEX), 2);
    // "a<br>" plus CR LF is 7 bytes and "Sum @ NEWPAGE@<br>" plus CR LF is 20, so page 2 starts at
    // byte 27.
    EXPECT_EQ(inside.GetPageOffset(2), 27);  // after "a<br>" and the "Sum" line, CR LF each
    CPageFile single;
    single.Open(WritePages("single.fpg", {"only<br>", "page<br>"}).c_str());
    EXPECT_EQ(single.ParsePage(nullptr, PARSE_INDEX), 1);

    // A Ctrl-Z at the start of a line ends the text; an empty line does not.
    CPageFile ended;
    // The empty line stays part of page 1. The Ctrl-Z line cuts off the second break, so only two
    // pages are found and page 2 holds just "b".
    ended.Open(WritePages("ctrlz.fpg",
                          {"a<br>", "", "@NEWPAGE@<br>", "b<br>", "\x1a", "@NEWPAGE@<br>", "c<br>"})
                   .c_str());
    EXPECT_EQ(ended.ParsePage(nullptr, PARSE_INDEX), 2);
    ended.GoToPage(2, 0, 0);
    // A default-sized context is enough here, since only the text runs are compared.
    CRecordingDrawContext dc;
    ended.ParsePage(&dc, PARSE_DRAW);
    EXPECT_EQ(Calls(dc, {"TextOut"}), std::vector<std::string>{"TextOut 0,0|b"});
}

TEST_F(PageIndexTest, ReopeningTheSameFileKeepsIndexAndPage) {
    std::string path = Data("three_pages.fpg");
    std::string other = WritePages("other.fpg", {"x<br>"});
    CPageFile doc;
    CRecordingDrawContext dc;
    EXPECT_EQ(doc.Open(path.c_str()), 0);
    doc.Paint(dc);
    doc.GoToPage(2, 0, 0);
    // Open returns 1 when it finds this file already open and 0 when it starts on a new one.
    EXPECT_EQ(doc.Open(path.c_str()), 1);
    EXPECT_EQ(doc.GetCurrentPage(), 2);
    EXPECT_TRUE(doc.IsIndexed());

    // Another file starts on its own index.
    EXPECT_EQ(doc.Open(other.c_str()), 0);
    EXPECT_FALSE(doc.IsIndexed());
    EXPECT_EQ(doc.GetCurrentPage(), 1);
    doc.Paint(dc);
    EXPECT_EQ(doc.GetPageCount(), 1);

    // Names differing in case are other files here unless they name the same file.
    std::string upper = other;
    // Only the name after the last slash is upper-cased. That name is not the same file here, so
    // Open starts afresh and returns 0.
    for (size_t i = upper.rfind('/') + 1; i < upper.size(); ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    EXPECT_EQ(doc.Open(upper.c_str()), 0);
}

TEST_F(PageIndexTest, LongLinesTurnTheDocumentToLandscapeUnlessOrientIsFixed) {
    const std::string x107(107, 'x');
    struct Case {
        std::vector<std::string> lines;
        int orientation;
        int longest;
    } cases[] = {
        {{x107 + "<br>"}, ORIENT_PORTRAIT, 107},
        {{x107 + "y<br>"}, ORIENT_LANDSCAPE, 108},
        {{"<Orient Name=\"Portrait\">", x107 + "y<br>"}, ORIENT_PORTRAIT, 108},
        {{x107 + "y<br>", "<Orient Name=\"Portrait\">"}, ORIENT_PORTRAIT, 108},
        {{"<Orient Name=\"Landscape\">", "short<br>"}, ORIENT_LANDSCAPE, 5},
        // Mark-up does not count; a tab and &nbsp; count one each.
        {{"<B>" + x107 + "</B><Font size=9><br>"}, ORIENT_PORTRAIT, 107},
        {{std::string(106, 'x') + "\t&nbsp;<br>"}, ORIENT_LANDSCAPE, 108},
        // The longest line of any page counts.
        {{"a<br>", "@NEWPAGE@<br>", x107 + "yz<br>"}, ORIENT_LANDSCAPE, 109},
    };
    // With the default limit of 107 characters, a line of 107 keeps portrait and 108 turns
    // landscape. An Orient tag, before or after the long line, fixes the orientation, while the
    // longest line is still measured.
    for (const Case& c : cases) {
        CPageFile doc;
        doc.Open(WritePages("o.fpg", c.lines).c_str());
        doc.ParsePage(nullptr, PARSE_INDEX);
        EXPECT_EQ(doc.GetOrientation(), c.orientation) << c.lines.back();
        EXPECT_EQ(doc.GetLongestLine(), c.longest) << c.lines.back();
    }

    // A limit of 0 switches nothing.
    SetSetting("MaxPortraitLen", "0");
    // With any nonzero limit, the 300-character line would turn the page landscape.
    CPageFile off;
    off.Open(WritePages("o.fpg", {std::string(300, 'x')}).c_str());
    off.ParsePage(nullptr, PARSE_INDEX);
    EXPECT_EQ(off.GetOrientation(), ORIENT_PORTRAIT);
}

TEST_F(PageIndexTest, SettingsAreReadWithTheirDefaultsWrittenBack) {
    SetSetting("LastFind", "alpha");
    CPageFile doc;
    EXPECT_STREQ(doc.GetLastFind(), "alpha");
    // Constructing a CPageFile reads LastFind from the settings. It also writes back the defaults
    // of settings not yet there: 107 and 40.
    EXPECT_EQ(Setting("MaxPortraitLen"), "107");
    EXPECT_EQ(Setting("MaxReceiptLen"), "40");
}

TEST_F(PageIndexTest, AnUnreadableFileShowsWhyOnThePage) {
    CScriptedUiHost ui;
    std::string missing = home.File("gone.fpg");
    CPageFile doc;
    doc.Open(missing.c_str());
    CRecordingDrawContext dc;
    doc.Paint(dc);
    // The reason is drawn as text at 10,10 in place of the page, and nothing is indexed.
    EXPECT_EQ(Calls(dc, {"TextOut"}),
              std::vector<std::string>{"TextOut 10,10|Cannot open '" + missing +
                                       "' (No such file or directory)"});
    EXPECT_FALSE(doc.IsIndexed());
    // Indexing a file that cannot be opened gives -1.
    EXPECT_EQ(doc.ParsePage(nullptr, PARSE_INDEX), -1);
}

TEST_F(PageIndexTest, WindowTextsNameThePageAndTheFile) {
    CScriptedUiHost ui;
    std::string path = Data("three_pages.fpg");
    CPageFile doc;
    doc.Open(path.c_str());
    CRecordingDrawContext dc;
    doc.Paint(dc);
    doc.GoToPage(3, 0, 0);
    CTxt text;
    // The title names the page, the page count and the file. The message pane gives the
    // orientation and is also sent to the status bar.
    doc.GetTitleText(text);
    EXPECT_EQ(std::string(text), "Page 3 of 3 (" + path + ")");
    doc.GetPagePaneText(text);
    EXPECT_STREQ(text, "Page 3");
    doc.GetMessagePaneText(text);
    EXPECT_EQ(std::string(text), "Portrait (" + path + ")");
    ASSERT_FALSE(ui.statusTexts.empty());
    EXPECT_EQ(ui.statusTexts.back(), "Portrait (" + path + ")");
    // After BeginPrinting, the message pane marks the document as printing.
    doc.BeginPrinting();
    doc.GetMessagePaneText(text);
    EXPECT_EQ(std::string(text), "Portrait - Printing - (" + path + ")");
}
