// The program's start-up and end with a history that cannot be trusted to take a line: a torn
// last line is set aside before the Login, and a history that refuses every write (immutable,
// or on a full file system) loses no event across the end of the program and the next start.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Tracker/PendingFile.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Header and old events of exactly one page of 4 KiB: on a full file system the next line needs
// a new page.
std::string PageOfHistory() {
    std::string text = kHeader;
    const std::string line =
        ",Old,Old,1/1/2008 09:00:00,1/1/2008 09:01:00,1:00,60,1,CATEGORY,,Old/\r\n";
    while (text.size() + 2 * (line.size() + 1) < 4096) text += "u" + line;
    text += std::string(4096 - text.size() - line.size(), 'u') + line;
    return text;
}

// The item paths of the history's lines, in file order, the old ones left out.
std::vector<std::string> Paths(const std::string& history) {
    std::vector<std::string> paths;
    const std::string text = ReadFileText(history);
    size_t at = text.find('\n');
    while (at != std::string::npos && at + 1 < text.size()) {
        const size_t end = text.find('\r', at);
        const size_t comma = text.rfind(',', end);
        if (text.compare(comma + 1, end - comma - 1, "Old/") != 0)
            paths.push_back(text.substr(comma + 1, end - comma - 1));
        at = text.find('\n', at + 1);
    }
    return paths;
}

class KeptEventsTest : public KRNMgrTest {
  protected:
    // A working day in the program: start on the document, two clicks, the end of the program.
    void Day(const std::string& doc) {
        IniWriteYesNo("KRNMgr", "EventsMDB", 0);  // the history alone beside the document
        ASSERT_EQ(Start({doc}), 1);
        Model().Select(Item("Work/Project1/"), 1);
        clock.Advance(600);
        Model().Select(Item("Admin/Email/"), 1);
        clock.Advance(300);
        app.reset();
    }
};

TEST_F(KeptEventsTest, StartUpSetsATornLastLineAsideBeforeTheLogin) {
    const std::string doc = home.File("Doc.krn");
    WriteFileText(doc, ReadFileText(SourceSample()));
    const std::string torn =
        "u1,Work,Proj,1/1/2008 09:00:00,1/1/2008 11:00:00,120:00,7200,2,BRANCH,,Work/Proj/";
    WriteFileText(home.File("Doc.csv"), std::string(kHeader) + torn);
    ASSERT_EQ(Start({doc}), 1);
    for (int i = 0; i < Model().events.GetSize(); ++i)
        EXPECT_STRNE(static_cast<const CTaskEvent*>(Model().events[i])->itemPath, "Work/Proj/");
    EXPECT_EQ(ReadFileText(home.File("Doc.csv.torn")), torn + "\r\n");
    EXPECT_EQ(Paths(home.File("Doc.csv")), std::vector<std::string>{"Login"});
}

TEST_F(KeptEventsTest, AHistoryThatRefusesWritesLosesNothingAcrossAnExitAndAStart) {
    const struct {
        const char* how;
        const char* refuse;  // makes the history in folder $D refuse writes
        const char* allow;   // undoes it
    } cases[] = {
        {"immutable", "chattr +i \"$D/Doc.csv\"", "chattr -i \"$D/Doc.csv\""},
        {"full file system",
         "cp \"$D/Doc.krn\" \"$D/Doc.csv\" \"$D/..\" && mount -t tmpfs -o size=256k tmpfs "
         "\"$D\" && cp \"$D/../Doc.krn\" \"$D/../Doc.csv\" \"$D\" && (dd if=/dev/zero "
         "of=\"$D/fill\" bs=4k || true)",
         "rm -f \"$D/fill\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string dir = home.File(std::string("doc-") + (c.how[0] == 'i' ? "i" : "f"));
        std::filesystem::create_directories(dir);
        const std::string doc = dir + "/Doc.krn", history = dir + "/Doc.csv";
        WriteFileText(doc, ReadFileText(SourceSample()));
        WriteFileText(history, PageOfHistory());
        ASSERT_EQ(ReadFileText(history).size(), 4096u);
        const std::string env = "D='" + dir + "'; ";
        if (!Shell(env + c.refuse)) {
            Shell("umount '" + dir + "'");
            std::printf("skipped %s: not possible here\n", c.how);
            continue;
        }
        struct Undo {
            std::string run;
            ~Undo() { Shell(run); }
        } undo{env + c.allow + "; umount \"$D\" 2>/dev/null; true"};
        const std::string pending = PendingFileName(history.c_str());
        ASSERT_EQ(pending, home.File("Pending/Doc.csv"));
        const size_t boxes = ui.boxes.size();

        Day(doc);
        EXPECT_EQ(Paths(history), std::vector<std::string>{}) << ReadFileText(history);
        // Told where the events are, when the first one was refused and at the end.
        ASSERT_GE(ui.boxes.size(), boxes + 2);
        EXPECT_NE(ui.boxes[boxes].text.find("events are kept in " + pending), std::string::npos)
            << ui.boxes[boxes].text;
        EXPECT_NE(ui.boxes.back().text.find("they are kept in " + pending), std::string::npos)
            << ui.boxes.back().text;
        const std::vector<std::string> day = {"Login", "Work/Project1/", "Admin/Email/", "Logout"};
        EXPECT_EQ(Paths(pending), day);

        // The next start, with the history writable again, writes them first, once.
        ASSERT_TRUE(Shell(env + c.allow));
        clock.Advance(60);
        IniWriteYesNo("KRNMgr", "EventsMDB", 0);
        ASSERT_EQ(Start({doc}), 1);
        std::vector<std::string> expected = day;
        expected.push_back("Login");
        EXPECT_EQ(Paths(history), expected);
        EXPECT_FALSE(std::filesystem::exists(pending));
        const std::string text = ReadFileText(history);
        EXPECT_EQ(Model().events.GetSize(), std::count(text.begin(), text.end(), '\n') - 1);
        app.reset();
    }
}

}  // namespace
