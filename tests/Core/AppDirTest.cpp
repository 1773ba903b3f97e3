/*
 * Tests how the program finds its home folder, ini file name and program name. The
 * CHRONOTALLY_HOME variable wins. Without it, the executable's folder is used, with a trailing
 * build folder dropped, and an XDG data folder when that folder cannot be used. GetAppDir keeps
 * its first result for the whole process, so the fixture resets that cache around every test and
 * clears the test executable path and the program name afterwards. ScopedEnv objects restore the
 * variables they touch when they leave scope, in reverse order of declaration.
 */
#include "Core/Runtime/AppDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Sets or unsets an environment variable for one test.
class ScopedEnv {
  public:
    // The old value is saved only when the variable was set, so the destructor knows whether to
    // restore it or unset it again. A null value unsets the variable for the duration of the test.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = getenv(name)) m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts the variable back as it was before construction, so later tests see the original
    // environment.
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

  private:
    std::string m_name, m_old;
    // Tells a variable that was absent apart from one that had a value, including a value that is
    // empty.
    bool m_had = false;
};

class AppDirTest : public HomeTest {
  protected:
    // Without this reset, a folder cached by an earlier test in the same process would be returned
    // unchanged.
    void SetUp() override { ResetAppDirCache(); }
    // Undoes the overrides a test may have set, so the next test computes the folder from scratch.
    void TearDown() override {
        SetExePathForTests(nullptr);
        SetProgramName(nullptr);
        ResetAppDirCache();
    }
};

}  // namespace

// This fixture's home folder is what GetAppDir returns here, and the ini file is named after the
// program.
TEST_F(AppDirTest, HomeVariableWinsAndIsKeptOnceComputed) {
    SetProgramName("KRNMgr");
    EXPECT_EQ(std::string(GetAppDir()), home.Path());
    EXPECT_EQ(std::string(GetIniFileName()), home.File("KRNMgr.ini"));

    // Changing the variable after the first call has no effect, because the folder is already
    // cached.
    ScopedEnv moved("CHRONOTALLY_HOME", "/elsewhere");
    EXPECT_EQ(std::string(GetAppDir()), home.Path()) << "computed once per process";
    // With an 8-byte buffer, GetIniFileName still returns the full length of the name, but it
    // copies only 7 characters plus the terminator.
    char small[8];
    EXPECT_EQ(GetIniFileName(small, sizeof small),
              static_cast<int>(home.File("KRNMgr.ini").size()));
    EXPECT_EQ(std::string(small), home.File("KRNMgr.ini").substr(0, 7));
}

// A trailing Release or debug suffix is dropped in any letter case. A name that is only "Release"
// is kept whole, since nothing would remain.
TEST_F(AppDirTest, ProgramNameDropsBuildSuffix) {
    const struct {
        const char* set;
        const char* name;
    } cases[] = {
        {"KRNMgr", "KRNMgr"},
        {"KRNMgrRelease", "KRNMgr"},
        {"FolioViewerdebug", "FolioViewer"},
        {"KRNMgrRELEASE", "KRNMgr"},
        {"Release", "Release"},
    };
    for (const auto& c : cases) {
        SetProgramName(c.set);
        EXPECT_STREQ(GetProgramName(), c.name) << c.set;
        EXPECT_EQ(std::string(GetIniFileName()), home.File(std::string(c.name) + ".ini")) << c.set;
    }
}

// The extension and the build suffix are removed to name the ini file, for example
// KRNMgrRelease.exe gives KRNMgr.ini. A parent folder named Release or DEBUG is skipped, while bin
// is kept.
TEST_F(AppDirTest, ExecutableFolderWithoutBuildFolder) {
    ScopedEnv unset("CHRONOTALLY_HOME", nullptr);
    const struct {
        const char* exe;     // below the temporary folder
        const char* folder;  // expected home, below the temporary folder
        const char* ini;
    } cases[] = {
        {"x/Release/KRNMgrRelease.exe", "x", "x/KRNMgr.ini"},
        {"y/DEBUG/FolioViewer", "y", "y/FolioViewer.ini"},
        {"z/bin/KRNMgr", "z/bin", "z/bin/KRNMgr.ini"},
    };
    for (const auto& c : cases) {
        std::string exe = home.File(c.exe);
        fs::create_directories(fs::path(exe).parent_path());
        SetExePathForTests(exe.c_str());
        EXPECT_EQ(std::string(GetAppDir()), home.File(c.folder)) << c.exe;
        EXPECT_EQ(std::string(GetIniFileName()), home.File(c.ini)) << c.exe;
    }
}

// Reads the real executable path. The test only expects the parent folder when the leaf is exactly
// Debug or Release, and it assumes the executable's folder is writable.
TEST_F(AppDirTest, RealExecutableFolderWhenWritable) {
    ScopedEnv unset("CHRONOTALLY_HOME", nullptr);
    fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    std::string dir = exeDir.string();
    std::string leaf = exeDir.filename().string();
    if (leaf == "Debug" || leaf == "Release") dir = exeDir.parent_path().string();
    EXPECT_EQ(std::string(GetAppDir()), dir);
}

// A path that does not exist cannot be written to, so the folder falls back to
// XDG_DATA_HOME/chronotally, which is created.
TEST_F(AppDirTest, DataFolderWhenExecutableFolderIsNotWritable) {
    ScopedEnv unset("CHRONOTALLY_HOME", nullptr);
    SetExePathForTests("/nonexistent-chronotally/bin/KRNMgr");
    {
        ScopedEnv xdg("XDG_DATA_HOME", home.File("data").c_str());
        EXPECT_EQ(std::string(GetAppDir()), home.File("data/chronotally"));
        EXPECT_TRUE(fs::is_directory(home.File("data/chronotally")));
    }
    // The cache must be cleared before the second fallback is checked. Otherwise the XDG folder
    // found above would be returned again.
    ResetAppDirCache();
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv userHome("HOME", home.File("user").c_str());
    EXPECT_EQ(std::string(GetAppDir()), home.File("user/.local/share/chronotally"));
    EXPECT_TRUE(fs::is_directory(home.File("user/.local/share/chronotally")));
}
