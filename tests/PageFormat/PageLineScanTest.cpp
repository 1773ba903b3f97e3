// ScanLine, the index's reading of a line, against ParseLine, the drawing one: the same
// visible count and page break, and the same events that change fonts, orientation or call a
// custom function, in the same order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Report/PageFormat/PageLineParser.h"

namespace {

// The state events only, one word each.
class CStateLog : public CPageLineSink {
  public:
    // Every word ends in a blank, so two equal logs mean the same state events in the same order.
    std::string log;

    // Only callbacks that change state are overridden; text, breaks, positions and drawing leave
    // no word, because ScanLine is compared on state alone.
    void OnFontDefault(const CPageFontTag& f) override { Add("FD", f); }
    void OnFont(const CPageFontTag& f) override { Add("F", f); }
    void OnFontEnd() override { log += "/F "; }
    void OnBold(int on) override { log += "B" + std::to_string(on) + " "; }
    void OnUnderline(int on) override { log += "U" + std::to_string(on) + " "; }
    void OnItalic(int on) override { log += "I" + std::to_string(on) + " "; }
    void OnOrient(int o) override { log += "O" + std::to_string(o) + " "; }
    void OnFunc(int number, const char* tag) override {
        log += "FUNC" + std::to_string(number) + "[" + tag + "] ";
    }

  private:
    void Add(const char* what, const CPageFontTag& f) {
        // Uses the same layout as the font word in the parser test: size or "-", face or "-", then
        // the bold, underline and italic digits.
        log += std::string(what) + "[" + (f.hasSize ? std::to_string(f.size) : "-") + "|" +
               (f.hasFace ? f.face : "-") + "|" + std::to_string(f.bold) +
               std::to_string(f.underline) + std::to_string(f.italic) + "] ";
    }
};

// The three results compared between the two readers; text runs are not among them.
struct Reading {
    int visible;
    int pageBreak;
    std::string events;
};

// Each reading gets a fresh parser, so neither can pick up state from the other's pass over the
// same line.
Reading Parse(const std::string& line) {
    CPageLineParser parser;
    CStateLog log;
    CPageLineInfo info;
    // Passes the exact byte count instead of -1, so both readers are bounded by length, not by a
    // terminating zero.
    parser.ParseLine(line.data(), static_cast<int>(line.size()), &log, &info);
    return {info.visible, info.pageBreak, log.log};
}

Reading Scan(const std::string& line) {
    CPageLineParser parser;
    CStateLog log;
    CPageLineInfo info;
    // The returned count must equal the one written into info, so every compared line checks this
    // as well.
    const int visible = parser.ScanLine(line.data(), static_cast<int>(line.size()), &log, &info);
    EXPECT_EQ(visible, info.visible);
    return {info.visible, info.pageBreak, log.log};
}

void ExpectSameReading(const std::string& line) {
    // ParseLine is the reference; every mismatch is reported as ScanLine's result against it.
    const Reading want = Parse(line), got = Scan(line);
    EXPECT_EQ(got.visible, want.visible) << '"' << line << '"';
    EXPECT_EQ(got.pageBreak, want.pageBreak) << '"' << line << '"';
    EXPECT_EQ(got.events, want.events) << '"' << line << '"';
}

TEST(PageLineScan, ReadsLinesAsTheDrawingParserDoes) {
    // Lines picked at the edges: unclosed tags and @ runs, NEWPAGE@ with and without an opening @,
    // tag case variants, tabs, partial &nbsp; and cut multibyte sequences beside tags.
    const char* lines[] = {
        "",
        "plain text of a line that is longer than one look of sixteen bytes",
        "Work@/Bold@    <U>Project00001</U>\tSub-branch 01   1:00:07   12.50   1.25<br>",
        "<b><B></b></B><u></U><I></i><BR><br ><Bx><B1></Bx> <bold>",
        "<FontDefault size=9 face=\"Courier New\"><Font size=14 Bold=0 UL Italic=no>x</Font>",
        "<Orient Name=\"Landscape\"><orient name=portrait><Func1><Func 7><FUNCx>",
        "<!-- Position X=3.0  Y=1 --><Rect,1,2,3,4><Line,1,2,3,4><Pic,1,2,3,4,a.bmp><Binary65>",
        "a&nbsp;b&amp;c&nbsp&&nbsp;",
        "&nbsp",
        "text <B unclosed tag to the end",
        "<",
        ">>> <> < >",
        "@skipped@ shown @open to the end",
        "@",
        "Sum @ NEWPAGE@ rest <B> not read",
        "@NEWPAGE",
        "x@NEWPAGE@",
        "@@NEWPAGE@",
        "@x@ NEWPAGE@ tail",
        "<a@b> NEWPAGE@ after an @ in a tag",
        "NEWPAGE@ without a first @",
        "@1234567@NEWPAGE@",
        "@123456NEWPAGE@",
        "@NEWPAGE NEWPAGE@",
        "\t\t<B>\t",
        "\xc3\xa9<B>\xc3\xa9\xc3</B>\xa9 \xe2\x82 \xf0\x9f\x98\x80&nbsp;\xe9",
    };
    for (const char* line : lines) ExpectSameReading(line);
}

// A size no page can hold is read at the limit, so that text widths in the font stay countable.
TEST(PageLineScan, FontSizesBeyondTheLimitAreReadAtIt) {
    // size is the text written after size=, and read is what both readers must report for it.
    struct Case {
        const char* size;
        int read;
    } cases[] = {{"12", 12},
                 {"960", PAGE_FONT_SIZE_MAX},
                 {"961", PAGE_FONT_SIZE_MAX},
                 {"888888888", PAGE_FONT_SIZE_MAX},
                 {"99999999999999999999", PAGE_FONT_SIZE_MAX},
                 {"-5", -5},
                 {"-888888888", -PAGE_FONT_SIZE_MAX}};
    // Records the size from both font callbacks, so each line yields two values: one from
    // FontDefault and one from Font.
    struct Sizes : CPageLineSink {
        std::vector<int> seen;
        void OnFont(const CPageFontTag& f) override { seen.push_back(f.size); }
        void OnFontDefault(const CPageFontTag& f) override { seen.push_back(f.size); }
    };
    for (const Case& c : cases) {
        // Both tags carry the same size text, so both entries in seen must equal c.read.
        const std::string line =
            std::string("<FontDefault size=") + c.size + "><Font size=" + c.size + " Bold=1>x";
        Sizes parsed, scanned;
        CPageLineParser parser;
        parser.ParseLine(line.c_str(), -1, &parsed);
        parser.ScanLine(line.c_str(), -1, &scanned);
        // Clamping works both ways: -5 passes through unchanged, while -888888888 becomes
        // -PAGE_FONT_SIZE_MAX.
        EXPECT_EQ(parsed.seen, std::vector<int>({c.read, c.read})) << c.size;
        EXPECT_EQ(scanned.seen, parsed.seen) << c.size;
    }
}

TEST(PageLineScan, RandomLinesOfMarkupPiecesReadAlike) {
    const char* pieces[] = {"a",
                            "bc ",
                            "\t",
                            "&",
                            "&nbsp;",
                            "&nbsp",
                            "<",
                            ">",
                            "<br>",
                            "<B>",
                            "</b>",
                            "<U>",
                            "</I>",
                            "<i>",
                            "@",
                            "@x@",
                            "NEWPAGE",
                            "NEWPAGE@",
                            "<Font size=",
                            "12",
                            " Bold=1>",
                            "</Font>",
                            "<FontDefault face=\"A\">",
                            "<Orient Name=",
                            "Landscape>",
                            "<Func",
                            "2>",
                            "<!-- Position X=1 -->",
                            "<Rect,1,2,3,4>",
                            "0123456789abcdef0123456789"};
    const int count = static_cast<int>(sizeof pieces / sizeof pieces[0]);
    // A fixed seed makes every run build the same 3000 lines, so a reported line can be
    // reproduced.
    uint64_t s = 12345;
    auto next = [&s](int n) {
        // One 64-bit linear congruential step; only the high bits, taken by >>33, feed the result,
        // because the low bits of such a step repeat with short periods.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((s >> 33) % static_cast<uint64_t>(n));
    };
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        // next(40) gives 0..39 and the loop runs k+1 times, so a line has 1 to 40 pieces; pieces
        // such as "<Font size=" and "12" may join into tags or break them apart.
        for (int k = next(40); k >= 0; --k) line += pieces[next(count)];
        ExpectSameReading(line);
        if (HasFailure()) break;  // one line in the output is enough to see the fault
    }
}

}  // namespace
