/*
 * Exercises CLineReader over memory buffers and files, and the process-wide BGetL functions that
 * behave the same way. GetLine copies one line without its ending into the caller's buffer,
 * returns its length, and returns -1 after the last line. Tell and Seek work in byte offsets of
 * line starts. The file tests set BGETLRAM through CScopedEnv to force a small block, so lines
 * cross block edges. They also check buffer sizes taken from the environment and that binary or
 * huge files end without overruns.
 */
#include "Core/Runtime/LineReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

// Every line of the reader, read into a buffer of exactly size bytes (so an overrun is caught
// by the address sanitizer).
std::vector<std::string> ReadAll(CLineReader& r, int size = 100) {
    std::vector<std::string> lines;
    std::vector<char> buf(static_cast<size_t>(size));
    for (int n; (n = r.GetLine(buf.data(), size)) >= 0;) {
        // The returned length must equal the stored text's length, so no NUL sits inside a stored
        // line.
        EXPECT_EQ(n, static_cast<int>(std::string(buf.data()).size()));
        lines.emplace_back(buf.data(), static_cast<size_t>(n));
    }
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineReader, SplitsMemoryTextIntoLines) {
    struct Case {
        std::string text;
        int ctrlZBlank, crEndsLine;
        // With ctrlZBlank set Ctrl-Z becomes a space instead of ending the line; with crEndsLine
        // set "a\rb" splits at the CR; NUL, LF, CR LF and CR CR LF end a line, and a last line
        // without an ending is still read.
        Lines lines;
    } cases[] = {
        {"a\r\nb", 0, 0, {"a", "b"}},
        {"a\n\nb\n", 0, 0, {"a", "", "b"}},
        {"one\r\r\ntwo\r", 0, 0, {"one", "two"}},
        {std::string("a\0b", 3), 0, 0, {"a", "b"}},
        {"a\x1a"
         "b",
         0,
         0,
         {"a", "b"}},
        {"a\x1a"
         "b\n",
         1,
         0,
         {"a b"}},
        {"a\rb\r\nc\n", 0, 1, {"a", "b", "c"}},
        {"\n", 0, 0, {""}},
        {"x", 0, 0, {"x"}},
    };
    for (const Case& c : cases) {
        CLineReader r;
        r.SetFlags(c.ctrlZBlank, c.crEndsLine);
        ASSERT_EQ(r.SetBuffer(c.text.data(), static_cast<long long>(c.text.size())), 0);
        EXPECT_EQ(ReadAll(r), c.lines) << "text: " << c.text;
        // After the end, further calls keep returning -1, even with no buffer.
        EXPECT_EQ(r.GetLine(nullptr, 0), -1);
    }
}

TEST(LineReader, RejectsMissingInput) {
    CLineReader r;
    char line[8] = "keep";
    // A failed read still empties the caller's buffer.
    EXPECT_EQ(r.GetLine(line, sizeof line), -1);  // nothing open
    EXPECT_STREQ(line, "");
    // Null text gives -1, zero length -2.
    EXPECT_EQ(r.SetBuffer(nullptr, 5), -1);
    EXPECT_EQ(r.SetBuffer("x", 0), -2);
    // Open returns 0 for a missing path or a folder and 1 on success.
    EXPECT_EQ(r.Open("/nonexistent/file.txt"), 0);
    EXPECT_EQ(r.Open("/tmp"), 0);  // a folder is no file
    // Tell is -1 while nothing is open.
    EXPECT_EQ(r.Tell(), -1);
}

TEST(LineReader, DropsBytesBeyondTheLineSize) {
    const std::string text = "abcdefg\nxy\n" + std::string(5000, 'z');
    CLineReader r;
    r.SetBuffer(text.data(), static_cast<long long>(text.size()));
    // A 4-byte buffer keeps 3 characters; the rest of a line is skipped, not returned as a next
    // line.
    EXPECT_EQ(ReadAll(r, 4), (Lines{"abc", "xy", "zzz"}));

    // Sizes of 1 and 0 (or no line at all) consume lines without storing anything.
    r.Seek(0);
    char one[1];
    EXPECT_EQ(r.GetLine(one, 1), 0);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(r.GetLine(nullptr, 50), 0);
    // Two lines were consumed: "abcdefg\n" is 8 bytes and "xy\n" 3, so Tell is 11.
    EXPECT_EQ(r.Tell(), 11);
}

class LineReaderFile : public HomeTest {
  protected:
    // Lines of many lengths (some far longer than the smallest block) ending in LF or CR LF.
    void MakeFile() {
        // A fixed seed makes the file the same on each run.
        std::mt19937 rng(7);
        for (int i = 0; i < 400; ++i) {
            // Every 50th line is 2500 bytes, more than twice the 1010-byte block.
            int len = (i % 50 == 0) ? 2500 : static_cast<int>(rng() % 120);
            std::string line;
            for (int k = 0; k < len; ++k) line += static_cast<char>('a' + (i + k) % 26);
            offsets.push_back(static_cast<long long>(content.size()));
            lines.push_back(line);
            // Every third line, from the first, ends in CR LF.
            content += line + (i % 3 ? "\n" : "\r\n");
        }
        path = home.File("lines.txt");
        WriteFileText(path, content);
    }
    std::string content, path;
    Lines lines;
    std::vector<long long> offsets;
};

TEST_F(LineReaderFile, ReadsAcrossBlocksWithTellAndSeek) {
    MakeFile();
    CScopedEnv ram("BGETLRAM", "5");  // raised to the smallest block, 1010 bytes
    CLineReader r;
    ASSERT_EQ(r.Open(path.c_str()), 1);
    EXPECT_EQ(r.GetBufferSize(), 1010u);
    EXPECT_EQ(r.GetDataSize(), static_cast<long long>(content.size()));

    std::vector<char> buf(10000);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Before each read, Tell must equal the line's start offset, counting CR LF as two bytes.
        ASSERT_EQ(r.Tell(), offsets[i]) << "line " << i;
        ASSERT_EQ(r.GetLine(buf.data(), 10000), static_cast<int>(lines[i].size()));
        ASSERT_EQ(std::string(buf.data()), lines[i]);
    }
    EXPECT_EQ(r.GetLine(buf.data(), 10000), -1);
    EXPECT_EQ(r.Tell(), static_cast<long long>(content.size()));

    // Back to an early line (outside the loaded block), then to one inside it.
    ASSERT_EQ(r.Seek(offsets[3]), 0);
    r.GetLine(buf.data(), 10000);
    EXPECT_EQ(std::string(buf.data()), lines[3]);
    ASSERT_EQ(r.Seek(offsets[4]), 0);
    r.GetLine(buf.data(), 10000);
    EXPECT_EQ(std::string(buf.data()), lines[4]);

    // Offsets below 0 or past the end are refused; the end itself is allowed and reads nothing.
    EXPECT_EQ(r.Seek(-1), -1);
    EXPECT_EQ(r.Seek(static_cast<long long>(content.size()) + 1), -1);
    EXPECT_EQ(r.Seek(static_cast<long long>(content.size())), 0);
    EXPECT_EQ(r.GetLine(buf.data(), 10000), -1);
}

TEST_F(LineReaderFile, BufferSizeComesFromTheEnvironment) {
    WriteFileText(home.File("x.txt"), "x\n");
    struct Case {
        const char* ram;
        size_t size;
    } cases[] = {{nullptr, 300000}, {"2000", 2000}, {"1", 1010}, {"junk", 300000}};
    // An unset or unreadable value gives 300000, and values below 1010 are raised to it.
    for (const Case& c : cases) {
        CScopedEnv ram("BGETLRAM", c.ram);
        CLineReader r;
        ASSERT_EQ(r.Open(home.File("x.txt").c_str()), 1);
        EXPECT_EQ(r.GetBufferSize(), c.size) << (c.ram ? c.ram : "unset");
    }
}

TEST_F(LineReaderFile, MalformedFilesEndCleanly) {
    CScopedEnv ram("BGETLRAM", "1010");
    std::mt19937 rng(11);
    std::string binary;
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>(rng() & 0xFF);
    struct Case {
        std::string name, content;
        int minLines, maxLines;
    } cases[] = {
        {"empty", "", 0, 0},
        {"long", std::string(1 << 20, 'q'), 1, 1},
        {"binary", binary, 1, 70000},
    };
    // A 1 MiB line counts as one line cut to 63 characters; random bytes give between 1 and as
    // many lines as bytes.
    for (const Case& c : cases) {
        WriteFileText(home.File(c.name), c.content);
        CLineReader r;
        ASSERT_EQ(r.Open(home.File(c.name).c_str()), 1);
        Lines got = ReadAll(r, 64);
        EXPECT_GE(static_cast<int>(got.size()), c.minLines) << c.name;
        EXPECT_LE(static_cast<int>(got.size()), c.maxLines) << c.name;
        for (const std::string& l : got) EXPECT_LE(l.size(), 63u);
        // Tell ends at the file size, so every byte was consumed.
        EXPECT_EQ(r.Tell(), static_cast<long long>(c.content.size())) << c.name;
    }
}

// The process-wide reader as the page viewer uses it: remember where pages start, go back.
TEST_F(LineReaderFile, ProcessReaderIndexesPages) {
    // "p1\r\n" is 4 bytes and "@NEWPAGE@\r\n" 11, so page 2 starts at 15; 5 + 5 + 10 more bytes
    // put page 3 at 35.
    WriteFileText(home.File("pages.txt"), "p1\r\n@NEWPAGE@\r\np2 a\np2 b\n@NEWPAGE@\np3\n");
    ASSERT_EQ(BGetLOpen(home.File("pages.txt").c_str()), 1);
    std::vector<long long> pages = {0};
    char line[10000];
    // Tell right after a marker line is the start of the next line, the page's first.
    while (BGetLine(line, sizeof line) >= 0)
        if (std::string(line).rfind("@NEWPAGE@", 0) == 0) pages.push_back(BGetLTell());
    EXPECT_EQ(pages, (std::vector<long long>{0, 15, 35}));

    const char* firsts[] = {"p1", "p2 a", "p3"};
    // Going backwards shows that seeking reaches earlier offsets too.
    for (int i = 2; i >= 0; --i) {
        ASSERT_EQ(BGetLSeek(pages[static_cast<size_t>(i)]), 0);
        BGetLine(line, sizeof line);
        EXPECT_STREQ(line, firsts[i]);
    }

    // Pointed at memory and back: the file is closed, the text is the caller's.
    char text[] = "m1\nm2";
    // Length 5 covers all of "m1\nm2".
    ASSERT_EQ(BGetLSetBuffer(text, 5), 0);
    EXPECT_EQ(BGetLine(line, sizeof line), 2);
    EXPECT_STREQ(line, "m1");
    BGetLClose();
    EXPECT_EQ(BGetLine(line, sizeof line), -1);
    // The reader left the caller's text unchanged.
    EXPECT_STREQ(text, "m1\nm2");
}
