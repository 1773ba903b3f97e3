/*
 * Checks the settings-file functions against real files in a per-test home folder. Each test
 * writes text with WriteFileText or the write calls, then reads it back through IniReadTxt, the
 * typed readers or ReadFileText. Calls without a file argument go to the program's own settings
 * file, named after the program name the fixture sets. The tests pin down several rules: sections
 * and keys match in any case, values are trimmed and unquoted, and long values are cut. Edits
 * happen in place and keep comments and line endings, line breaks are refused, typed reads write
 * their result back, and writes from several threads all survive.
 */
#include "Core/Runtime/Ini.h"

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Text/Txt.h"
#include "tests/support/TestSupport.h"

namespace {

class IniTest : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        SetProgramName("KRNMgr");
    }
    // The file that calls without a file argument read and write: KRNMgr.ini in the home folder,
    // because of the program name set in SetUp.
    std::string Own() const { return home.File("KRNMgr.ini"); }
};

}  // namespace

TEST_F(IniTest, ReadsMatchNamesInAnyCaseAndFallBackToDefault) {
    WriteFileText(Own(),
                  "; settings\n"
                  "[SYS]\n"
                  "Editor = vim \n"
                  "Quoted=\" padded \"\n"
                  "[Database]\n"
                  "DBConn=DSN=x;UID=y\n");
    CTxt out;
    // Section and key match in any case, and the unquoted value loses its surrounding spaces, so "
    // vim " gives 3.
    EXPECT_EQ(IniReadTxt("sys", "EDITOR", "def", out), 3);
    EXPECT_STREQ(out, "vim");
    // Quotes are removed but the spaces inside them stay, so the quoted padded value yields 8
    // characters.
    EXPECT_EQ(IniReadTxt("SYS", "Quoted", "def", out), 8);
    EXPECT_STREQ(out, " padded ");
    EXPECT_EQ(IniReadTxt("DATABASE", "dbconn", "", out), 11) << "split at the first '='";
    EXPECT_STREQ(out, "DSN=x;UID=y");
    EXPECT_EQ(IniReadTxt("SYS", "DBConn", "def", out), 3) << "keys belong to their section";
    EXPECT_STREQ(out, "def");
    // A null default with nothing found gives an empty text and length 0.
    EXPECT_EQ(IniReadTxt("None", "Key", nullptr, out), 0);
    EXPECT_STREQ(out, "");
    // A missing file behaves like a missing key, and the default comes back.
    EXPECT_EQ(IniReadTxt("SYS", "Editor", "d", out, home.File("missing.ini").c_str()), 1);
    EXPECT_STREQ(out, "d");
}

TEST_F(IniTest, ReadFormsCutLongValues) {
    std::string longValue(1200, 'v');
    ASSERT_TRUE(IniWriteTxt("S", "Long", longValue.c_str()));
    CTxt txt;
    // INI_VALUE_MAX bounds the text forms: the 1200-character value is cut, not rejected.
    EXPECT_EQ(IniReadTxt("S", "Long", "", txt), INI_VALUE_MAX);
    EXPECT_EQ(std::string(txt), longValue.substr(0, INI_VALUE_MAX));
    CString str;
    EXPECT_EQ(IniReadTxt("S", "Long", "", str), INI_VALUE_MAX);
    char buf[8];
    // The buffer form keeps one byte for the terminator, so 8 bytes hold 7 characters.
    EXPECT_EQ(IniReadTxt("S", "Long", "", buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "vvvvvvv");
}

TEST_F(IniTest, WritesEditInPlaceAndKeepEverythingElse) {
    WriteFileText(Own(),
                  "; comment kept\r\n"
                  "[SYS]\r\n"
                  "editor=old\r\n"
                  "junk line without equals\r\n"
                  "Other=1\r\n"
                  "\r\n"
                  "[Next]\r\n"
                  "A=1\r\n");
    // The existing key keeps its spelling "editor" and only its value changes.
    EXPECT_TRUE(IniWriteTxt("Sys", "EDITOR", "new"));
    // A new key goes after the last line of its section, before the blank line that ends it.
    EXPECT_TRUE(IniWriteTxt("SYS", "Added", "x"));
    EXPECT_TRUE(IniWriteTxt("next", "B", "2"));
    // A section that is not there yet is appended at the end of the file.
    EXPECT_TRUE(IniWriteTxt("Fresh", "C", "3"));
    // Added lines take the file's CR LF endings, and "[Next]" keeps its spelling although "next"
    // was asked for.
    EXPECT_EQ(ReadFileText(Own()),
              "; comment kept\r\n"
              "[SYS]\r\n"
              "editor=new\r\n"
              "junk line without equals\r\n"
              "Other=1\r\n"
              "Added=x\r\n"
              "\r\n"
              "[Next]\r\n"
              "A=1\r\n"
              "B=2\r\n"
              "[Fresh]\r\n"
              "C=3\r\n");
}

TEST_F(IniTest, WriteCreatesFileAndDeletesKeys) {
    std::string other = home.File("sub.ini");
    EXPECT_TRUE(IniWriteTxt("A", "K", "v", other.c_str()));
    EXPECT_TRUE(IniWriteTxt("A", "L", "w", other.c_str()));
    // A file made from scratch uses LF line endings.
    EXPECT_EQ(ReadFileText(other), "[A]\nK=v\nL=w\n");
    // A null value removes the key, which matches in any case ("k" removes "K").
    EXPECT_TRUE(IniWriteTxt("A", "k", nullptr, other.c_str()));
    EXPECT_EQ(ReadFileText(other), "[A]\nL=w\n");
    // Writing into a folder that does not exist fails instead of creating it.
    EXPECT_FALSE(IniWriteTxt("A", "K", "v", home.File("no/such/folder.ini").c_str()));
    // Only the settings files are in the folder: the temporary copies are gone.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(home.Path()))
        names.push_back(e.path().filename().string());
    // KRNMgr.ini is absent because every write in this test named sub.ini.
    EXPECT_EQ(names, std::vector<std::string>{"sub.ini"});
}

TEST_F(IniTest, LineBreaksCannotSmuggleInOtherKeys) {
    // A value holding a line break is refused, so it cannot add a [RELEASE] section or any other
    // line.
    EXPECT_FALSE(IniWriteTxt("SYS", "CurrFile", "a.krn\n[RELEASE]\nWriteLog=NO"));
    // The same holds for a key that ends in CR.
    EXPECT_FALSE(IniWriteTxt("SYS", "Key\r", "v"));
    CTxt out;
    // Had the first write gone through, WriteLog would now read NO instead of the default.
    IniReadTxt("RELEASE", "WriteLog", "unset", out);
    EXPECT_STREQ(out, "unset");
}

TEST_F(IniTest, TypedReadsRepairTheStoredText) {
    struct Case {
        const char* stored;  // null: key missing
        // Passed as the default to the typed read.
        int def;
        int result;
        const char* after;  // text left in the file
    };
    // Only "yes" (kept as written) and "true" in any case (rewritten as YES) give 1; any other
    // text, even "1", gives 0 and is stored as NO; an empty or missing value takes the default and
    // stores it as YES or NO.
    const Case yesNo[] = {
        {nullptr, 1, 1, "YES"}, {nullptr, 0, 0, "NO"}, {"true", 0, 1, "YES"}, {"True", 0, 1, "YES"},
        {"yes", 0, 1, "yes"},   {"NO", 1, 0, "NO"},    {"1", 1, 0, "NO"},     {"", 1, 1, "YES"},
    };
    for (const Case& c : yesNo) {
        // Each case first sets or deletes the key, so one case never sees another's value.
        if (c.stored)
            IniWriteTxt("SYS", "Flag", c.stored);
        else
            IniWriteTxt("SYS", "Flag", nullptr);
        // The key is asked for as "flag", so typed reads match keys in any case too.
        EXPECT_EQ(IniReadYesNo("SYS", "flag", c.def), c.result) << (c.stored ? c.stored : "-");
        CTxt out;
        IniReadTxt("SYS", "Flag", "", out);
        EXPECT_STREQ(out, c.after) << (c.stored ? c.stored : "-");
    }

    // Leading digits are read after quotes and spaces are dropped and the rest is ignored, and the
    // number is stored back in plain form; text with no digits gives 0, not the default; values
    // too big for int are clamped to 2147483647.
    const Case ints[] = {
        {nullptr, 42, 42, "42"},
        {"\" 12\"", 0, 12, "12"},
        {"12abc", 0, 12, "12"},
        {"007", 0, 7, "7"},
        {"-3", 0, -3, "-3"},
        {"abc", 5, 0, "0"},
        {"99999999999", 0, 2147483647, "2147483647"},
    };
    for (const Case& c : ints) {
        if (c.stored)
            IniWriteTxt("SYS", "Num", c.stored);
        else
            IniWriteTxt("SYS", "Num", nullptr);
        EXPECT_EQ(IniReadInt("SYS", "Num", c.def), c.result) << (c.stored ? c.stored : "-");
        CTxt out;
        IniReadTxt("SYS", "Num", "", out);
        EXPECT_STREQ(out, c.after) << (c.stored ? c.stored : "-");
    }
}

TEST_F(IniTest, FloatsReadWithFourDecimalsAndWriteWithTheCallers) {
    CTxt out;
    // A missing float returns the default and stores it with four decimals: 1.5 becomes "1.5000".
    EXPECT_FLOAT_EQ(IniReadFloat("Rate", "Hourly", 1.5f), 1.5f);
    IniReadTxt("Rate", "Hourly", "", out);
    EXPECT_STREQ(out, "1.5000");
    IniWriteTxt("Rate", "Hourly", "2.5");
    EXPECT_FLOAT_EQ(IniReadFloat("Rate", "Hourly", 0), 2.5f);
    // A read also rewrites what it found: "2.5" is now "2.5000".
    IniReadTxt("Rate", "Hourly", "", out);
    EXPECT_STREQ(out, "2.5000");
    // The last argument sets the decimals written: 3.14159 with 2 gives "3.14".
    IniWriteFloat("Rate", "Hourly", 3.14159f, 2);
    IniReadTxt("Rate", "Hourly", "", out);
    EXPECT_STREQ(out, "3.14");
    // Any non-zero flag is written as YES.
    IniWriteYesNo("Rate", "On", 7);
    IniReadTxt("Rate", "On", "", out);
    EXPECT_STREQ(out, "YES");
}

TEST_F(IniTest, CopyTxtMovesAKeyIntoTheOwnFile) {
    std::string other = home.File("Other.ini");
    WriteFileText(other, "[DB]\nConn=DSN=prod\n");
    // With 0 as the fourth argument, the key is read from the other file and written into the own
    // file; a key missing there is filled with the fallback.
    EXPECT_TRUE(IniCopyTxt("DB", "Conn", "fallback", 0, other.c_str()));
    EXPECT_TRUE(IniCopyTxt("DB", "User", "fallback", 0, other.c_str()));
    EXPECT_EQ(ReadFileText(Own()), "[DB]\nConn=DSN=prod\nUser=fallback\n");
    // With 1, the value lands in the other file, added to its [DB] section.
    EXPECT_TRUE(IniCopyTxt("DB", "User", "direct", 1, other.c_str()));
    EXPECT_EQ(ReadFileText(other), "[DB]\nConn=DSN=prod\nUser=direct\n");
}

TEST_F(IniTest, ConcurrentWritersKeepEachOthersKeys) {
    // Four threads each write 40 distinct keys into one section of the same file; all 160 values
    // must read back, so no write may undo another's edit.
    const int threads = 4, keys = 40;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            for (int k = 0; k < keys; ++k) {
                std::string key = "T" + std::to_string(t) + "K" + std::to_string(k);
                IniWriteTxt("Load", key.c_str(), std::to_string(k).c_str());
            }
        });
    for (std::thread& th : pool) th.join();
    for (int t = 0; t < threads; ++t)
        for (int k = 0; k < keys; ++k) {
            std::string key = "T" + std::to_string(t) + "K" + std::to_string(k);
            EXPECT_EQ(IniReadInt("Load", key.c_str(), -1), k) << key;
        }
}
