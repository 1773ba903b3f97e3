// `cmake --install` puts the program, its desktop entry and the MIME type of *.fpg in place,
// and the MIME package compiles with the system's own tool.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/InstallSupport.h"
#include "tests/support/TestSupport.h"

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
    EXPECT_EQ(entry["Icon"], "folioviewer");  // its own, not a stock icon
    EXPECT_TRUE(
        std::filesystem::exists(prefix + "/share/icons/hicolor/scalable/apps/folioviewer.svg"));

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
