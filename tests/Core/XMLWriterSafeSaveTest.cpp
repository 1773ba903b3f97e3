// A save that cannot finish must leave the previous document as it was. Writes are made to
// fail for real with a file size limit (which also stops root): in this process with the
// limit's signal ignored, and in a child process that the limit's signal kills mid-save.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr rlim_t kLimit = 20000;  // bytes; the tree below needs about 200 000

// 2000 elements with a few attributes each.
void BigTree(RootPlainNode& root) {
    root.SetRootPlain(&root);
    for (int s = 0; s < 20; ++s) {
        PlainNode* sec = root.AddNode();
        sec->SetTag("Section");
        for (int i = 0; i < 100; ++i) {
            PlainNode* item = sec->AddNode();
            item->SetTag("Item");
            item->AddAttr("Name", ("Item number " + std::to_string(i)).c_str());
            item->AddAttr("Rate", "12.50");
            item->SetContent("some text to make the element longer than a line");
        }
    }
}

// The document and whatever was made beside it.
std::vector<std::string> DocFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("doc", 0) == 0) names.push_back(name);
    }
    return names;
}

class SafeSaveTest : public HomeTest {
  protected:
    SafeSaveTest() {
        BigTree(root);
        WriteFileText(home.File("doc.xml"), old);
    }

    const std::string old = "<ROOT>\r\n   <Old/>\r\n</ROOT>\r\n";
    RootPlainNode root;
};

// Lowers the soft file size limit for the scope of the object.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit lower = m_old;
        lower.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

  private:
    struct rlimit m_old;
};

TEST_F(SafeSaveTest, FailedWriteKeepsOldFileAndReportsError) {
    CScriptedUiHost ui;
    signal(SIGXFSZ, SIG_IGN);
    CTxt err;
    int r;
    {
        FileSizeLimit limit(kLimit);
        r = PlainNode::SaveXML("doc.xml", err, &root, SAVE_FLG_BOXES | SAVE_FLG_BACKUP, nullptr);
    }
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r, SAVE_ERR_WRITE);
    EXPECT_STREQ(err, "Save: Error -3 in file 'doc.xml'");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "SavXML");
    EXPECT_EQ(ReadFileText(home.File("doc.xml")), old);
    EXPECT_EQ(DocFiles(home.Path()), std::vector<std::string>{"doc.xml"});  // no temporary left
    EXPECT_FALSE(std::filesystem::exists(home.File("Backup")));             // no backup either

    // Without the limit the same save goes through.
    EXPECT_EQ(PlainNode::SaveXML("doc.xml", err, &root, 0, nullptr), 2021);
    EXPECT_GT(ReadFileText(home.File("doc.xml")).size(), 150000u);
}

TEST_F(SafeSaveTest, ProcessDyingMidSaveKeepsOldFile) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGXFSZ, SIG_DFL);
        struct rlimit lower;
        getrlimit(RLIMIT_FSIZE, &lower);
        lower.rlim_cur = kLimit;
        setrlimit(RLIMIT_FSIZE, &lower);
        CTxt err;
        (void)PlainNode::SaveXML("doc.xml", err, &root, 0, nullptr);
        _exit(0);  // not reached: the signal ends the process at the limit
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFileText(home.File("doc.xml")), old);
}

TEST_F(SafeSaveTest, ReplacedFileKeepsItsPermissions) {
    ASSERT_EQ(chmod(home.File("doc.xml").c_str(), 0640), 0);
    CTxt err;
    EXPECT_EQ(PlainNode::SaveXML("doc.xml", err, &root, 0, nullptr), 2021);
    struct stat st;
    ASSERT_EQ(stat(home.File("doc.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(ReadFileText(home.File("doc.xml")), old);
    EXPECT_EQ(DocFiles(home.Path()), std::vector<std::string>{"doc.xml"});
}

}  // namespace
