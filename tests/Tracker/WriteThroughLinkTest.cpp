// Files saved through a symbolic link: the link stays a link, the file it names gets the new
// bytes and keeps its permissions (and, where the test may give one, its owner). Users keep a
// document or settings file in a synced folder behind a link.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Report/PageFormat/PageWriter.h"
#include "Tracker/TrackerModel.h"
#include "tests/Tracker/TrackerFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherOwner = 1;  // a system account that exists on every Debian machine

class WriteThroughLinkTest : public TrackerTest {
  protected:
    // The real file in real/<name> (old text, the given mode) and, in the home folder,
    // <name> -> links/<name> -> ../real/<name>: a chain of relative links.
    std::string LinkedFile(const std::string& name, const std::string& old, mode_t mode) {
        fs::create_directories(home.File("real"));
        fs::create_directories(home.File("links"));
        const std::string real = home.File("real/" + name);
        WriteFileText(real, old);
        EXPECT_EQ(chmod(real.c_str(), mode), 0);
        if (geteuid() == 0) {
            EXPECT_EQ(chown(real.c_str(), kOtherOwner, kOtherOwner), 0);
        }
        fs::create_symlink("../real/" + name, home.File("links/" + name));
        fs::create_symlink("links/" + name, home.File(name));
        return home.File(name);
    }

    // The link chain is intact, the real file holds `expected` and kept mode and owner, and
    // no temporary file is left beside it.
    void ExpectWrittenThrough(const std::string& name, const std::string& expected, mode_t mode) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_symlink(home.File(name)));
        EXPECT_EQ(fs::read_symlink(home.File(name)), "links/" + name);
        EXPECT_EQ(fs::read_symlink(home.File("links/" + name)), "../real/" + name);
        const std::string real = home.File("real/" + name);
        EXPECT_NE(ReadFileText(real).find(expected), std::string::npos) << ReadFileText(real);
        struct stat st;
        ASSERT_EQ(lstat(real.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode);
        if (geteuid() == 0) {
            EXPECT_EQ(st.st_uid, kOtherOwner);
            EXPECT_EQ(st.st_gid, kOtherOwner);
        }
        for (const auto& e : fs::directory_iterator(home.File("real")))
            EXPECT_EQ(e.path().filename().string().rfind(name + ".", 0), std::string::npos)
                << "left beside: " << e.path();
    }
};

TEST_F(WriteThroughLinkTest, WritersReplaceTheFileBehindTheLink) {
    struct Case {
        const char* name;
        mode_t mode;
        const char* expected;
        std::function<int(const std::string& path)> write;  // its result must be `ok`
        int ok;
    };
    RootPlainNode root;
    root.SetRootPlain(&root);
    root.AddNode()->SetTag("Saved");
    const Case cases[] = {
        {"doc.xml", 0640, "<Saved",
         [&root](const std::string& path) {
             CTxt err;
             return root.SaveXML(path.c_str(), err, &root, 0, nullptr) >= 0 ? 1 : 0;
         },
         1},
        {"settings.ini", 0600, "Key=new",
         [](const std::string& path) { return IniWriteTxt("Section", "Key", "new", path.c_str()); },
         1},
        {"report.fpg", 0664, "new page line\r\n",
         [](const std::string& path) {
             CTxt err;
             return CPageWriter::WritePageFile(path.c_str(), {"new page line"}, err);
         },
         0},
    };
    for (const Case& c : cases) {
        const std::string link = LinkedFile(c.name, "[Section]\nKey=old\n", c.mode);
        EXPECT_EQ(c.write(link), c.ok) << c.name;
        ExpectWrittenThrough(c.name, c.expected, c.mode);
    }
}

// The document as the tracker saves it, through its own Save.
TEST_F(WriteThroughLinkTest, TheModelSavesItsDocumentThroughALink) {
    const std::string link = LinkedFile("tasks.krn", "old", 0660);
    CTxt error;
    ASSERT_GT(model->Save(link.c_str(), error), 0) << static_cast<const char*>(error);
    ExpectWrittenThrough("tasks.krn", "<CategorySection>", 0660);
    CTrackerModel again;
    again.userId = "user1";
    again.flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    ASSERT_GT(again.Load(link.c_str(), error), 0) << static_cast<const char*>(error);
    EXPECT_NE(again.FindItemByPath(1, "Work/Project1/"), nullptr);
}

}  // namespace
