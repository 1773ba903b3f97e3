// `cmake --install` puts the program, its desktop entry and the MIME type of *.fpg in place,
// and the MIME package compiles with the system's own tool.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

int Shell(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> DesktopEntry(const std::string& path) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadFileText(path));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

}  // namespace

TEST(Install, ProgramDesktopEntryAndMimeType) {
    CTempHome home;
    std::string prefix = home.File("prefix");
    ASSERT_EQ(Shell(std::string("cmake --install '") + FOLIOVIEWER_BUILD_DIR + "' --prefix '" +
                    prefix + "' --component folioviewer"),
              0);
    struct stat st;
    ASSERT_EQ(stat((prefix + "/bin/FolioViewer").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    auto entry = DesktopEntry(prefix + "/share/applications/folioviewer.desktop");
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Exec"], "FolioViewer %f");
    EXPECT_EQ(entry["MimeType"], "application/x-folioviewer-page;");

    std::string mime = prefix + "/share/mime";
    ASSERT_TRUE(std::filesystem::exists(mime + "/packages/folioviewer.xml"));
    ASSERT_EQ(Shell("update-mime-database '" + mime + "'"), 0);
    EXPECT_NE(ReadFileText(mime + "/globs2").find("application/x-folioviewer-page:*.fpg"),
              std::string::npos);
    if (Shell("command -v desktop-file-validate") == 0) {
        EXPECT_EQ(
            Shell("desktop-file-validate '" + prefix + "/share/applications/folioviewer.desktop'"),
            0);
    }
}
