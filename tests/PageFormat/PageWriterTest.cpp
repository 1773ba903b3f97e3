/*
 * Checks the page-markup writers and CPageWriter, and reads their output back with CPageLineParser
 * to see what a viewer makes of it. AppendPageLayoutCommand turns a comma-separated command into
 * one tag or nothing. AppendPageFieldValue copies values into a line. The CPageWriter tests call
 * Begin, AddLine, AddNewPage, End and then Save, and check the CR LF file, whole replacement under
 * an open reader, and the error codes when a file cannot be written.
 */
#include "Report/PageFormat/PageWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Core/Text/Txt.h"
#include "Report/PageFormat/PageLineParser.h"
#include "tests/support/TestSupport.h"

namespace {

// The return value must be 1 when markup was appended and 0 when nothing was; out starts empty, so
// any text in it comes from this command.
std::string Layout(const char* command, int plain = 0) {
    std::string out;
    int wrote = AppendPageLayoutCommand(out, command, plain);
    EXPECT_EQ(wrote, out.empty() ? 0 : 1) << command;
    return out;
}

// Counts events of a line as the viewer reads it.
class CCounter : public CPageLineSink {
  public:
    // bold adds up the on values, so only switches to on are counted.
    int breaks = 0, bold = 0;
    std::string text;
    void OnBreak() override { ++breaks; }
    void OnBold(int on) override { bold += on; }
    void OnText(const char* t, int n) override { text.append(t, static_cast<size_t>(n)); }
};

}  // namespace

TEST(PageWriterTest, LayoutCommandsWriteTheirMarkup) {
    const struct {
        const char* command;
        const char* markup;
    } cases[] = {
        {"+Bold", "<B>"},
        {"-bold", "</B>"},
        {"+UL", "<U>"},
        {"-UL", "</U>"},
        {"+Italic", "<I>"},
        {"-Italic", "</I>"},
        {"Font,12,Arial,1,,1", "<Font size=12 face=\"Arial\" Bold=1 Italic=1>"},
        {"+Font,,Courier New", "<Font face=\"Courier New\">"},
        {"Font", "<Font>"},
        {"-Font", "</Font>"},
        {"Rect,1,1,2,2", "<Rect,1,1,2,2>"},
        {"Rect,1,1,2", ""},
        {"Line,0,5,8,5", "<Line,0,5,8,5>"},
        {"Line,0,5,8,5,9", ""},
        {"Pic,1,1,2,2,logo.bmp", "<Pic,1,1,2,2,logo.bmp>"},
        {"Pic,1,1,2,2", ""},  // a Pic with five parts writes nothing
        {"Pos,1.5,2", "<!-- Position X=1.5  Y=2  -->"},
        {"Pos,,2", "<!-- Position Y=2  -->"},
        {"Move,0.5", "<!-- Move X=0.5  -->"},
        {"NewPage", "@NEWPAGE@<br>"},
        {"Shout,loud", ""},
    };
    // Unknown commands, and commands with the wrong number of parts, yield an empty string.
    for (const auto& c : cases) EXPECT_EQ(Layout(c.command), c.markup) << c.command;

    // Plain text keeps only page breaks.
    EXPECT_EQ(Layout("+Bold", 1), "");
    EXPECT_EQ(Layout("Rect,1,1,2,2", 1), "");
    // In plain mode NewPage still writes the page marker and its break, while style and drawing
    // commands vanish.
    EXPECT_EQ(Layout("NewPage", 1), "@NEWPAGE@<br>");

    std::string func;
    // The blank in the argument becomes an underscore in the tag name.
    AppendPageFuncTag(func, "1 2");
    EXPECT_EQ(func, "<Func1_2>");
}

TEST(PageWriterTest, FieldValuesBreakAtCarriageReturnsAndAreReadBackSo) {
    std::string line = "Note: ";
    AppendPageFieldValue(line, "first\rsecond", 0);
    // The value's CR gets a break tag written in front of it, and the caller adds the line's own
    // break, so the line holds two.
    line += kPageBreakTag;
    EXPECT_EQ(line, "Note: first<br>\rsecond<br>");

    std::string plain;
    AppendPageFieldValue(plain, "first\rsecond", 1);
    EXPECT_EQ(plain, "first\rsecond");

    // The reader drops the CR and keeps the break: an extra line on the page.
    CPageLineParser parser;
    CCounter counter;
    std::string read = line;
    // Removes the CR before parsing, leaving both breaks on one line.
    read.erase(read.find('\r'), 1);
    parser.ParseLine(read.c_str(), -1, &counter);
    EXPECT_EQ(counter.breaks, 2);

    // Nothing is escaped: a value a<b> reads as the letter a and a bold switch.
    std::string value;
    AppendPageFieldValue(value, "a<b>", 0);
    CCounter tagged;
    parser.ParseLine(value.c_str(), -1, &tagged);
    EXPECT_EQ(tagged.text, "a");
    EXPECT_EQ(tagged.bold, 1);
}

class PageFileWriteTest : public HomeTest {};

TEST_F(PageFileWriteTest, WritesTheReportLayoutWithCrLf) {
    CPageWriter writer;
    // Begin gives the default-font and orientation lines, and End gives the closing </font> line,
    // as the expected text shows.
    writer.Begin(12, "Courier New", "Landscape");
    writer.AddLine("Total<br>");
    writer.AddNewPage();
    writer.AddLine("Next<br>");
    writer.End();
    CTxt err;
    ASSERT_EQ(writer.Save(home.File("r.fpg").c_str(), err), 0) << err;
    EXPECT_EQ(ReadFileText(home.File("r.fpg")),
              "<FontDefault size=12 face=\"Courier New\">\r\n"
              "<Orient Name=\"Landscape\">\r\n"
              "Total<br>\r\n"
              "@NEWPAGE@<br>\r\n"
              "Next<br>\r\n"
              "</font>\r\n");

    // An empty orientation writes no Orient line.
    writer.Begin(10, "Arial", "");
    writer.End();
    ASSERT_EQ(writer.Save(home.File("r.fpg").c_str(), err), 0) << err;
    EXPECT_EQ(ReadFileText(home.File("r.fpg")),
              "<FontDefault size=10 face=\"Arial\">\r\n</font>\r\n");
    // Only the file itself is left in the folder.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(home.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(PageFileWriteTest, ReplacesTheFileWholeSoAReaderNeverSeesHalfOfIt) {
    std::string path = home.File("r.fpg");
    WriteFileText(path, "old report\r\n");
    // This descriptor is opened on the old file before the save, so it shows whether Save replaced
    // the file or rewrote it in place.
    int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    CPageWriter writer;
    writer.Begin(12, "Arial", nullptr);
    for (int i = 0; i < 20000; ++i) writer.AddLine("row " + std::to_string(i) + "<br>");
    writer.End();
    CTxt err;
    ASSERT_EQ(writer.Save(path.c_str(), err), 0) << err;

    // The open reader still has the whole old file; a new open sees the whole new one.
    char buf[64] = {};
    // 12 bytes is the whole old text: "old report" plus CR LF.
    EXPECT_EQ(::pread(reader, buf, sizeof buf - 1, 0), 12);
    EXPECT_STREQ(buf, "old report\r\n");
    ::close(reader);
    std::string now = ReadFileText(path);
    EXPECT_EQ(now.substr(now.size() - 9), "</font>\r\n");
}

TEST_F(PageFileWriteTest, FailureLeavesNothingAndSaysWhy) {
    CTxt err;
    std::vector<std::string> lines = {"x"};
    std::string missing = home.File("no/such/folder/r.fpg");
    // -1 means the file could not be created, and err holds the system's reason.
    EXPECT_EQ(CPageWriter::WritePageFile(missing.c_str(), lines, err), -1);
    EXPECT_EQ(std::string(err), "Cannot write '" + missing + "' (No such file or directory)");

    // A folder in the way: the rename fails and the temporary file goes away.
    std::filesystem::create_directory(home.File("busy.fpg"));
    std::filesystem::create_directory(home.File("busy.fpg/inside"));
    // -3 means the rename failed, because a non-empty folder stands at the target; busy.fpg then
    // remains the only entry.
    EXPECT_EQ(CPageWriter::WritePageFile(home.File("busy.fpg").c_str(), lines, err), -3);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(home.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // An open stream is written and stays open.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // WritePageLines writes to a descriptor the caller owns and ends each line with CR LF, so two
    // lines give 6 bytes.
    ASSERT_EQ(CPageWriter::WritePageLines(fds[1], {"a", "b"}, err), 0);
    char buf[16] = {};
    EXPECT_EQ(::read(fds[0], buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "a\r\nb\r\n");
    // The write end still accepts data, so WritePageLines left it open.
    EXPECT_EQ(::write(fds[1], "z", 1), 1);
    ::close(fds[0]);
    ::close(fds[1]);
}
