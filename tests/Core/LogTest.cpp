/*
 * Checks the log writer: where its file goes, the layout of each line, and the settings it reads
 * once and writes back. It also covers the '*' commands that open, copy and close the log,
 * flushing, and use from several threads. A fixed clock and the UTC time zone make the time stamps
 * 050312|14:30:05.123 and the path logs/20050312/<program>.log under the home folder.
 * ResetLogState runs before and after each test, so each test opens the log afresh and rereads
 * settings. Error and message boxes are caught by CScriptedUiHost, echoed lines by SetLogEcho.
 */
#include "Core/Runtime/Log.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/BackgroundSync.h"
#include "Core/Runtime/Ini.h"
#include "Core/Text/Txt.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Splits at CR LF and fails the test if any text follows the last one.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0, end;
    while ((end = text.find("\r\n", pos)) != std::string::npos) {
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    EXPECT_EQ(pos, text.size()) << "every line ends with CR LF";
    return lines;
}

// A log in a fresh home folder, on 12 March 2005 at 14:30:05.123 UTC.
class LogTest : public HomeTest {
  protected:
    LogTest() : tz("UTC"), clock(LocalTime(2005, 3, 12, 14, 30, 5), 123) {}
    void SetUp() override {
        ResetAppDirCache();
        ResetLogState();
        SetProgramName("KRNMgr");
    }
    void TearDown() override { ResetLogState(); }

    // The date folder and the lower-case program name come from the fixed clock and
    // SetProgramName.
    std::string LogPath() const { return home.File("logs/20050312/krnmgr.log"); }
    std::vector<std::string> Lines() const { return SplitLines(ReadFileText(LogPath())); }
    void Settings(const char* text) { WriteFileText(home.File("KRNMgr.ini"), text); }

    CScopedTimeZone tz;
    CFixedClock clock;
};

}  // namespace

TEST_F(LogTest, LineLayout) {
    // LOGTRACE returns 0 after writing a line.
    EXPECT_EQ(LOGTRACE("DateTime", 0, "Invalid Date: %d", 0), 0);
    LOGTRACE("LoadFromDirectory", 1, "cut category");
    LOGTRACE("X", 2, "%s", "a\r\nb");
    LOGTRACE("Lvl", 10, "j");
    LOGTRACE("Neg", -5, "blank");
    LOGTRACE(nullptr, 1, "no category");
    LOGTRACE("*CLOSELOG", 0, "not a command");

    // The category is padded or cut to 16 characters, then come the yymmdd date, the time with
    // milliseconds and a level mark: a space for 0 and below, 'a' for 1, 'b' for 2, up to 'j' for
    // 10; each line-break character becomes '+', so "a\r\nb" gives "a++b"; a null category drops
    // category and date; "*CLOSELOG" is not a command and is logged as text.
    std::vector<std::string> expected = {
        "ACTION-INIT     |050312|14:30:05.123 |====== Opening " + LogPath() + " ======",
        "DateTime        |050312|14:30:05.123 |Invalid Date: 0",
        "LoadFromDirector|050312|14:30:05.123a|cut category",
        "X               |050312|14:30:05.123b|a++b",
        "Lvl             |050312|14:30:05.123j|j",
        "Neg             |050312|14:30:05.123 |blank",
        "14:30:05.123a|no category",
        "*CLOSELOG       |050312|14:30:05.123 |not a command",
    };
    EXPECT_EQ(Lines(), expected);
    // The first line read the settings and wrote their defaults back.
    CTxt value;
    for (const char* key : {"LogShowDate", "LogShowTime", "LogFileAppend"}) {
        IniReadTxt("SYS", key, "", value);
        EXPECT_STREQ(value, "YES") << key;
    }
    IniReadTxt("RELEASE", "WriteLog", "", value);
    EXPECT_STREQ(value, "YES");
}

TEST_F(LogTest, ColumnsCanBeSwitchedOff) {
    // With both columns off, only the level mark is left between the bars.
    Settings("[SYS]\nLogShowDate=NO\nLogShowTime=NO\n");
    LOGTRACE("Category", 0, "text");
    LOGTRACE("Category", 1, "text");
    Settings("[SYS]\nLogShowDate=YES\nLogShowTime=YES\n");
    // The settings were read with the first line and are not read again, so the columns stay off.
    LOGTRACE("Category", 0, "read once per process");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Category        | |text");
    EXPECT_EQ(lines[2], "Category        |a|text");
    EXPECT_EQ(lines[3], "Category        | |read once per process");
}

TEST_F(LogTest, LogLineReplacesLineBreaksInTheCallersTextAndEchoes) {
    static std::vector<std::string> echoed;
    SetLogEcho([](const char* category, const char* text, int level) {
        echoed.push_back(std::string(category) + "/" + text + "/" + std::to_string(level));
    });
    char text[] = "one\ntwo\r";
    // LogLine edits the caller's buffer in place and passes the edited text to the echo hook.
    EXPECT_EQ(LogLine("Cat", text, 3), 0);
    SetLogEcho(nullptr);
    EXPECT_STREQ(text, "one+two+");
    EXPECT_EQ(echoed, std::vector<std::string>{"Cat/one+two+/3"});
}

TEST_F(LogTest, CommandsOpenCloseAndCopy) {
    LOGTRACE("Init", 0, "first");
    std::string other = home.File("other.log");
    // While a log is open, *OPENLOG returns -1 and keeps it; the other file is not created.
    EXPECT_EQ(WriteLog("*OPENLOG", other.data(), 0), -1);
    LOGTRACE("Init", 0, "still the first file");
    EXPECT_FALSE(fs::exists(other));
    // Three lines: the opening line and the two texts.
    EXPECT_EQ(Lines().size(), 3u);

    // Command names match in any case; *copy writes LogCpy.tmp in the home folder.
    EXPECT_EQ(WriteLog("*copy", nullptr, 0), 0);
    EXPECT_EQ(ReadFileText(home.File("LogCpy.tmp")), ReadFileText(LogPath()));

    EXPECT_EQ(WriteLog("*Close", nullptr, 0), 0);
    EXPECT_FALSE(LogIsOpen());
    // After *Close lines are dropped and the log is not reopened.
    LOGTRACE("Init", 0, "dropped");
    EXPECT_EQ(Lines().size(), 3u);

    WriteFileText(other, "old\r\n");
    // Level 1 truncates the file, so "old" is gone and only the opening line and one text remain;
    // the return is 1.
    EXPECT_EQ(WriteLog("*OPENLOG", other.data(), 1), 1);
    LOGTRACE("Init", 0, "second");
    std::vector<std::string> lines = SplitLines(ReadFileText(other));
    ASSERT_EQ(lines.size(), 2u) << "level 1 starts the file afresh";
    EXPECT_EQ(lines[1], "Init            |050312|14:30:05.123 |second");
    EXPECT_EQ(WriteLog("*OPENLOG", home.File("no/such/dir.log").data(), 0), -1);
    WriteLog("*CLOSE", nullptr, 0);
    // Once nothing is open, a file that cannot be created gives -2 instead of -1.
    EXPECT_EQ(WriteLog("*OPENLOG", home.File("no/such/dir.log").data(), 0), -2);
}

TEST_F(LogTest, FlushesEveryTwentyLinesOrTenSeconds) {
    LOGTRACE("Init", 0, "open");
    long base = LogFlushCount();
    for (int i = 0; i < 19; ++i) LOGTRACE("L", 0, "%d", i);  // 20 lines since the open
    EXPECT_EQ(LogFlushCount(), base);
    LOGTRACE("L", 0, "21st");
    EXPECT_EQ(LogFlushCount(), base + 1);

    // Ten seconds on the clock do not flush; eleven do.
    clock.Advance(10);
    LOGTRACE("L", 0, "10 s later");
    EXPECT_EQ(LogFlushCount(), base + 1);
    clock.Advance(1);
    LOGTRACE("L", 0, "11 s later");
    EXPECT_EQ(LogFlushCount(), base + 2);
    // These syncs run on a thread of their own, each on a copy of the log's descriptor.
    auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    WaitForBackgroundSyncs();
    // After the syncs finish, the descriptor count must be back where it was, so each copy is
    // closed.
    const auto before = openFiles();
    for (int i = 0; i < 100; ++i) LOGTRACE("L", 0, "more %d", i);
    WaitForBackgroundSyncs();
    EXPECT_EQ(openFiles(), before);
}

TEST_F(LogTest, FlushOnEachLine) {
    // With LogFileFlushOnEach set, each line is flushed.
    Settings("[SYS]\nLogFileFlushOnEach=YES\n");
    LOGTRACE("Init", 0, "open");
    long base = LogFlushCount();
    LOGTRACE("L", 0, "a");
    LOGTRACE("L", 0, "b");
    EXPECT_EQ(LogFlushCount(), base + 2);
}

TEST_F(LogTest, NothingWhenSwitchedOffOrEmpty) {
    // An empty text returns 0 without creating the log folder.
    EXPECT_EQ(LOGTRACE("X", 0, "%s", ""), 0);
    EXPECT_FALSE(fs::exists(home.File("logs"))) << "an empty text does not open the log";

    // RELEASE/WriteLog=NO keeps the log closed while LOGTRACE still returns 0.
    Settings("[RELEASE]\nWriteLog=NO\n");
    EXPECT_EQ(LOGTRACE("X", 0, "dropped"), 0);
    EXPECT_FALSE(LogIsOpen());
    EXPECT_FALSE(fs::exists(home.File("logs")));
}

TEST_F(LogTest, AppendOrAfreshByProgram) {
    // KRNMgr appends by default, so 2 old lines + the opening line + the new one make 4;
    // FolioViewer starts afresh with 2 unless LogFileAppend=YES.
    const struct {
        const char* program;
        const char* file;
        const char* settings;
        size_t lines;  // after one more line
    } cases[] = {
        {"KRNMgr", "krnmgr.log", "", 4},
        {"FolioViewer", "folioviewer.log", "", 2},
        {"FolioViewer", "folioviewer.log", "[SYS]\nLogFileAppend=YES\n", 4},
    };
    for (const auto& c : cases) {
        // Resetting per case lets the next program name and its settings take effect.
        ResetLogState();
        SetProgramName(c.program);
        std::string ini = home.File(std::string(c.program) + ".ini");
        WriteFileText(ini, c.settings);
        std::string path = home.File(std::string("logs/20050312/") + c.file);
        fs::create_directories(fs::path(path).parent_path());
        WriteFileText(path, "A|earlier\r\nB|earlier\r\n");
        LOGTRACE("Run", 0, "now");
        EXPECT_EQ(SplitLines(ReadFileText(path)).size(), c.lines) << c.program << c.settings;
        // The settings file is removed so the next case starts from its own.
        fs::remove(ini);
    }
}

TEST_F(LogTest, OverlongTextIsCutAndReported) {
    CScriptedUiHost ui;
    // Fifty characters over the limit.
    std::string big(LOG_TEXT_MAX + 50, 'z');
    EXPECT_EQ(LOGTRACE("Big", 0, "%s", big.c_str()), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The overrun is reported in a box showing the text cut to LOG_TEXT_MAX, and the cut text is
    // still logged.
    EXPECT_EQ(ui.boxes[0].title, "LOGTRACE Buffer overrun!");
    EXPECT_EQ(ui.boxes[0].text, big.substr(0, LOG_TEXT_MAX));
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_EQ(Lines().back(),
              "Big             |050312|14:30:05.123 |" + big.substr(0, LOG_TEXT_MAX));
}

TEST_F(LogTest, LogBoxLogsAndShows) {
    CScriptedUiHost ui;
    // The scripted answer is what LOGBOX returns.
    ui.answers.push_back(IDOK);
    EXPECT_EQ(LOGBOX("KRNMgr", "Saved %d items\nto disk", 3), IDOK);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Saved 3 items\nto disk");
    EXPECT_EQ(ui.boxes[0].title, "KRNMgr");
    EXPECT_EQ(ui.boxes[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_OK));
    // The box keeps the line break, while the logged copy, under MessageBox as "title: text", has
    // '+' in its place.
    EXPECT_EQ(Lines().back(),
              "MessageBox      |050312|14:30:05.123 |KRNMgr: Saved 3 items+to disk");
    // An empty text shows no box and returns 0.
    EXPECT_EQ(LOGBOX("KRNMgr", "%s", ""), 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole) {
    const int threads = 4, perThread = 300;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) LOGTRACE("Worker", 1, "thread %d line %04d", t, i);
        });
    for (std::thread& th : pool) th.join();
    std::vector<std::string> lines = Lines();
    // One opening line plus 1200 worker lines, none merged or split.
    ASSERT_EQ(lines.size(), 1u + threads * perThread);
    std::vector<int> next(threads, 0);
    for (size_t i = 1; i < lines.size(); ++i) {
        int t = -1, n = -1;
        // Each line must match the full layout, so no line is torn.
        ASSERT_EQ(sscanf(lines[i].c_str(),
                         "Worker          |050312|14:30:05.123a|thread %d line %d", &t, &n),
                  2)
            << lines[i];
        ASSERT_TRUE(t >= 0 && t < threads);
        EXPECT_EQ(n, next[t]++) << "lines of one thread keep their order";
    }
}
