/*
 * Tests CreateStartMenuShortcut, which writes a desktop entry named after the description into the
 * autostart folder under the XDG config home. It covers how the target is quoted on the Exec line,
 * the optional Path line, replacing an entry, removing one with the last argument set to 1, and
 * the error codes and messages. The two escaping helpers are also checked on their own.
 */
#include "Core/Runtime/Autostart.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "Core/Text/Txt.h"
#include "tests/support/TestSupport.h"

using Autostart = HomeTest;

// The message starts as "old" so the test can show that a successful call clears it.
TEST_F(Autostart, EntryAppearsAndDisappears) {
    CScopedEnv config("XDG_CONFIG_HOME", home.File("config").c_str());
    std::string entry = home.File("config/autostart/Time Tracker.desktop");
    CTxt msg = "old";
    // The target holds a quote, a dollar sign, a percent sign and a backslash. In the Exec line
    // the percent sign is doubled, and each quote, dollar sign and backslash gets an escaping
    // backslash. The desktop-entry string level then doubles every backslash again, so one
    // backslash in the target becomes four in the file. The Path line is written without escaping.
    const char* target = "/opt/My \"Tracker\" $HOME 100%\\bin/KRNMgr";
    ASSERT_EQ(CreateStartMenuShortcut(msg, target, "Time Tracker", "/srv/work dir", 0), 0);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(ReadFileText(entry),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Time Tracker\n"
              "Exec=\"/opt/My \\\\\"Tracker\\\\\" \\\\$HOME 100%%\\\\\\\\bin/KRNMgr\"\n"
              "Path=/srv/work dir\n"
              "X-GNOME-Autostart-enabled=true\n");

    // Replaced whole on a second call: a relative target becomes absolute, no workDir no Path.
    ASSERT_EQ(CreateStartMenuShortcut(msg, "bin/KRNMgr", "Time Tracker", nullptr, 0), 0);
    // The relative target is made absolute under this fixture's home folder.
    EXPECT_EQ(ReadFileText(entry),
              "[Desktop Entry]\nType=Application\nName=Time Tracker\n"
              "Exec=\"" +
                  home.Path() +
                  "/bin/KRNMgr\"\n"
                  "X-GNOME-Autostart-enabled=true\n");

    // With the remove flag set, the first call deletes the entry and returns 0. A second call
    // finds no entry and returns 1.
    EXPECT_EQ(CreateStartMenuShortcut(msg, "/x", "Time Tracker", nullptr, 1), 0);
    EXPECT_NE(access(entry.c_str(), F_OK), 0);
    EXPECT_EQ(CreateStartMenuShortcut(msg, "/x", "Time Tracker", nullptr, 1), 1);
}

// A missing or relative XDG_CONFIG_HOME is ignored, and HOME/.config/autostart is used instead.
TEST_F(Autostart, FolderFollowsTheConfigHome) {
    CScopedEnv homeVar("HOME", home.Path().c_str());
    for (const char* config : {(const char*)nullptr, "relative/config"}) {
        CScopedEnv cfg("XDG_CONFIG_HOME", config);
        EXPECT_EQ(GetAutostartDir(), home.Path() + "/.config/autostart");
    }
    CTxt msg;
    ASSERT_EQ(CreateStartMenuShortcut(msg, "/usr/bin/krn", "T", nullptr, 0), 0);
    EXPECT_EQ(access(home.File(".config/autostart/T.desktop").c_str(), F_OK), 0);
}

TEST_F(Autostart, Errors) {
    WriteFileText(home.File("plainfile"), "x");
    // Pointing the config home at a plain file means the autostart folder cannot be created, which
    // gives result -3.
    CScopedEnv config("XDG_CONFIG_HOME", home.File("plainfile").c_str());
    struct Case {
        const char *target, *name;
        int result;
        const char* msg;
    } cases[] = {
        {nullptr, "Time Tracker", -2, "CreateStartMenuShortcut: Shortcut file missing"},
        {"/x", nullptr, -2, "CreateStartMenuShortcut: Shortcut description missing"},
        {"/x", "Time Tracker", -3, "CreateStartMenuShortcut: Could not startup folder"},
    };
    // Each case uses a fresh message, so every expected text comes from that one call alone.
    for (const Case& c : cases) {
        CTxt msg;
        EXPECT_EQ(CreateStartMenuShortcut(msg, c.target, c.name, nullptr, 0), c.result);
        EXPECT_STREQ(msg, c.msg);
    }
}

// A leading space becomes \s, a backslash is doubled, and newline, tab and carriage return become
// \n, \t and \r. An Exec argument is wrapped in quotes, and its backtick is escaped and then
// escaped again.
TEST(DesktopEntry, StringEscapes) {
    EXPECT_EQ(DesktopEntryString(" a\\b\nc\td\r"), "\\sa\\\\b\\nc\\td\\r");
    EXPECT_EQ(DesktopEntryExecArg("a`b"), "\"a\\\\`b\"");
}
