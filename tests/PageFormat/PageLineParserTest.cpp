/*
 * Checks CPageLineParser::ParseLine and IsNewPageLine against fixed lines. A CEventLog sink writes
 * every callback as one word, so all of a line's events compare as one string, next to the
 * returned visible count. The second test passes no sink and reads only the page-break fields of
 * CPageLineInfo. The third checks three things: an explicit length stops the parser early, long
 * face names are cut to PAGE_FACE_MAX, and a long line of mixed tags gives its full count.
 */
#include "Report/PageFormat/PageLineParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// %g drops a zero fraction, so 3.0 prints as "3" and 2.5 as "2.5"; this is why the expected
// strings read X3, not X3.0.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Corners(const double c[4]) {
    return Num(c[0]) + "," + Num(c[1]) + "," + Num(c[2]) + "," + Num(c[3]);
}

// A missing coordinate prints as "-", so a Move with only Y=0.25 reads "-|Y0.25" and an absent X
// is never confused with X0.
std::string Place(const CPagePlace& p) {
    return (p.hasX ? "X" + Num(p.x) : std::string("-")) + "|" +
           (p.hasY ? "Y" + Num(p.y) : std::string("-"));
}

// Gives size, then face, then the bold, underline and italic flags as digits; "100" after the
// second bar means bold set and the other two clear.
std::string Font(const CPageFontTag& f) {
    return (f.hasSize ? std::to_string(f.size) : std::string("-")) + "|" +
           (f.hasFace ? f.face : std::string("-")) + "|" + std::to_string(f.bold) +
           std::to_string(f.underline) + std::to_string(f.italic);
}

// Writes every event as one word, separated by blanks.
class CEventLog : public CPageLineSink {
  public:
    std::string log;

    // Runs point into the middle of the parsed line, so only length bytes are copied rather than
    // reading to a terminating zero.
    void OnText(const char* text, int length) override {
        Add("T[" + std::string(text, static_cast<size_t>(length)) + "]");
    }
    void OnBreak() override { Add("BR"); }
    void OnFontDefault(const CPageFontTag& f) override { Add("FD[" + Font(f) + "]"); }
    void OnFont(const CPageFontTag& f) override { Add("F[" + Font(f) + "]"); }
    void OnFontEnd() override { Add("/F"); }
    void OnBold(int on) override { Add("B" + std::to_string(on)); }
    void OnUnderline(int on) override { Add("U" + std::to_string(on)); }
    void OnItalic(int on) override { Add("I" + std::to_string(on)); }
    void OnOrient(int o) override { Add("O" + std::to_string(o)); }
    void OnPosition(const CPagePlace& p) override { Add("POS[" + Place(p) + "]"); }
    void OnMove(const CPagePlace& p) override { Add("MOVE[" + Place(p) + "]"); }
    void OnRect(const double c[4]) override { Add("RECT[" + Corners(c) + "]"); }
    void OnLine(const double c[4]) override { Add("LINE[" + Corners(c) + "]"); }
    void OnPic(const double c[4], const char* file) override {
        Add("PIC[" + Corners(c) + "|" + file + "]");
    }
    void OnFunc(int number, const char* tag) override {
        Add("FUNC" + std::to_string(number) + "[" + tag + "]");
    }
    // Each byte is cast to unsigned char first, so values above 127 print as 128..255, not as
    // negative numbers.
    void OnBinary(const char* bytes, int length) override {
        std::string s;
        for (int i = 0; i < length; ++i)
            s += (i ? "," : "") + std::to_string(static_cast<unsigned char>(bytes[i]));
        Add("BIN[" + s + "]");
    }

  private:
    // Puts one blank between events and none in front, so an empty log means the line raised no
    // event at all.
    void Add(const std::string& e) { log += (log.empty() ? "" : " ") + e; }
};

// visible is both the expected return of ParseLine and the expected info.visible.
struct LineCase {
    const char* line;
    const char* events;
    int visible;
};

}  // namespace

TEST(PageLineParserTest, TurnsLinesIntoTextRunsAndTagEvents) {
    const LineCase cases[] = {
        {"Hello<br>", "T[Hello] BR", 5},
        {"a<b>", "T[a] B1", 1},  // a field value a<b> switches bold on
        {"<B>bold</B> plain<BR>", "B1 T[bold] B0 T[ plain] BR", 10},
        {"<U>u</U><I>i</I>", "U1 T[u] U0 I1 T[i] I0", 2},
        {"&amp; x", "T[&amp; x]", 7},  // only &nbsp; is decoded
        {"a&nbsp;b\tc&nbsp", "T[a b c&nbsp]", 10},
        {"<Font size=10 Bold=0>", "F[10|-|100]", 0},  // Bold=0 still turns bold on
        {"<FONT face=\"Times New Roman\" UL=1 Italic=0>x", "F[-|Times New Roman|011] T[x]", 1},
        {"<FontDefault size=14 face=\"Courier New\">", "FD[14|Courier New|000]", 0},
        {"</font>", "/F", 0},
        {"<Orient Name=\"Landscape\">", "O2", 0},
        {"<orient name=\"Portrait\">", "O1", 0},
        {"<!-- Position X=3.0  Y=2.5  -->at", "POS[X3|Y2.5] T[at]", 2},
        {"<!-- Move Y=0.25  -->", "MOVE[-|Y0.25]", 0},
        {"<!-- a comment -->", "", 0},
        {"<Rect,1,1.5,2,3><Line,0,0,8,0>", "RECT[1,1.5,2,3] LINE[0,0,8,0]", 0},
        {"<Rect,1,1,2>x", "T[x]", 1},  // too few corners: ignored
        {"<Pic,1,1,2,2,logo.bmp>", "PIC[1,1,2,2|logo.bmp]", 0},
        {"<Pic,1,1,2,2>", "", 0},
        {"<Func1>", "FUNC1[Func1]", 0},
        {"<Func2>", "FUNC2[Func2]", 0},
        {"<Binary27,112,0,60,120>", "BIN[27,112,0,60,120]", 0},
        {"<unknown tag>text", "T[text]", 4},
        {"ab@skipped@cd", "T[abcd]", 4},
        {"ab@unclosed", "T[ab]", 2},
        {"Total @x NEWPAGE@ rest<br>", "T[Total ]", 6},
        {"one<br>two<br>", "T[one] BR T[two] BR", 6},
        {"x<B", "T[x] B1", 1},  // a tag without '>' runs to the end of the line
        // Characters, not bytes: UTF-8 sequences count once, stray high bytes once each.
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac"
         "5 \xf0\x9f\x98\x80",
         "T[\xc3\xa9t\xc3\xa9 \xe2\x82\xac"
         "5 \xf0\x9f\x98\x80]",
         8},
        {"caf\xe9 \xb0"
         "C",
         "T[caf\xe9 \xb0"
         "C]",
         7},
        {"", "", 0},
    };
    // One parser serves every case, so these cases also show that no state carries over from one
    // line to the next.
    CPageLineParser parser;
    for (const LineCase& c : cases) {
        CEventLog sink;
        CPageLineInfo info;
        // A length of -1 makes the parser read up to the terminating zero.
        EXPECT_EQ(parser.ParseLine(c.line, -1, &sink, &info), c.visible) << c.line;
        EXPECT_EQ(sink.log, c.events) << c.line;
        EXPECT_EQ(info.visible, c.visible) << c.line;
    }
}

TEST(PageLineParserTest, ReportsPageEndsAndTextAfterTheLastBreak) {
    struct Case {
        const char* line;
        int pageBreak;
        int textSinceBreak;
    } cases[] = {
        {"Hello<br>", PAGE_BREAK_NONE, 0},
        {"Hello", PAGE_BREAK_NONE, 1},
        {"a<br>b", PAGE_BREAK_NONE, 1},
        {"a<B><br>", PAGE_BREAK_NONE, 0},
        {"x<B>", PAGE_BREAK_NONE, 1},
        {"Sum @/NewPage NEWPAGE@<br>", PAGE_BREAK_AFTER, 1},
        {"@a@ and later @NEWPAGE@", PAGE_BREAK_AFTER, 0},  // the first '@' already sees it
        {"@NEWPAGE", PAGE_BREAK_NONE, 0},
    };
    CPageLineParser parser;
    for (const Case& c : cases) {
        CPageLineInfo info;
        // With a null sink only info is filled in, so page ends can be read without any drawing
        // callbacks.
        parser.ParseLine(c.line, -1, nullptr, &info);
        EXPECT_EQ(info.pageBreak, c.pageBreak) << c.line;
        EXPECT_EQ(info.textSinceBreak, c.textSinceBreak) << c.line;
    }
    // The marker counts only at the very start of the line and only in upper case, as the last two
    // checks show.
    EXPECT_TRUE(CPageLineParser::IsNewPageLine("@NEWPAGE@<br>"));
    EXPECT_TRUE(CPageLineParser::IsNewPageLine("@NEWPAGE@"));
    EXPECT_FALSE(CPageLineParser::IsNewPageLine(" @NEWPAGE@"));
    EXPECT_FALSE(CPageLineParser::IsNewPageLine("@newpage@"));
}

TEST(PageLineParserTest, HonoursTheGivenLengthAndCutsLongFaces) {
    CPageLineParser parser;
    CEventLog sink;
    // Only the first 5 bytes belong to the line.
    EXPECT_EQ(parser.ParseLine("Hello<br>more", 5, &sink), 5);
    EXPECT_EQ(sink.log, "T[Hello]");

    CEventLog font;
    std::string face(40, 'F');
    parser.ParseLine(("<Font face=\"" + face + "\">").c_str(), -1, &font);
    // The 40-character face arrives cut to PAGE_FACE_MAX characters.
    EXPECT_EQ(font.log, "F[-|" + std::string(PAGE_FACE_MAX, 'F') + "|000]");

    // A line of text and tags as long as a reader delivers.
    std::string longLine;
    for (int i = 0; i < 1000; ++i) longLine += "ab<B>cd&nbsp;";
    // Each piece adds 5 visible characters (a, b, c, d and the space from &nbsp;) and the bold tag
    // adds none, so 1000 pieces give 5000.
    EXPECT_EQ(parser.ParseLine(longLine.c_str(), -1, nullptr), 5000);
}
