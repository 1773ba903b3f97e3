// The export and import verbs of the real KRNMgr program, without a display, on files written
// by the real trackers (timewarrior, hamster); exports checked by Python's json and icalendar.

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Runs the built KRNMgr binary through a shell in a temporary home and checks its exit codes,
// console text and written files. RunShell and Have wrap popen with stderr merged into the output.
// The fixture's KRNMgr adds the home folder, removes the display variables and sets TZ to a zone
// with daylight saving, and SetUp writes three identical one-category documents. Reference totals
// come from the other trackers themselves and are compared with the seconds summed from KRNMgr's
// JSON export.
int RunShell(const std::string& command, std::string& out) {
    out.clear();
    // 2>&1 folds stderr into the captured text, so error messages can be searched in out.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    // A process that did not exit normally yields -1, which no real exit code can equal.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True only for exit status 0; used to skip tests whose outside tools are absent.
bool Have(const std::string& probe) {
    std::string out;
    return RunShell(probe, out) == 0;
}

// Sum of the "seconds" members of a JSON export.
long long SumSeconds(const std::string& json) {
    // The pattern needs exactly one space after the colon; JSON with other spacing adds nothing to
    // the sum.
    static const std::regex kSeconds("\"seconds\": (\\d+)");
    long long total = 0;
    for (std::sregex_iterator it(json.begin(), json.end(), kSeconds), end; it != end; ++it)
        total += std::stoll((*it)[1]);
    return total;
}

// "12:34:56" -> seconds.
long long HmsSeconds(const std::string& text) {
    int h = 0, m = 0, s = 0;
    // Returns -1 unless all three fields parse; "2:05:30" gives 2*3600 + 5*60 + 30 = 7530.
    if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return -1;
    return h * 3600LL + m * 60 + s;
}

class ImportExportProgram : public ::testing::Test {
  protected:
    // KRNMgr with the home folder, no display and a zone with daylight saving.
    int KRNMgr(const std::string& args, std::string& out) {
        // args is pasted in unquoted, so callers quote paths themselves; env -u keeps the runner's
        // display variables out, and Europe/Berlin brings in the daylight-saving changes.
        return RunShell("cd '" + home.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                            "-u QT_QPA_PLATFORM TZ=Europe/Berlin CHRONOTALLY_HOME='" + home.Path() +
                            "' '" KRNMGR_EXE "' " + args,
                        out);
    }
    void SetUp() override {
        WriteFileText(home.File("a.krn"),
                      "<ROOT><SystemSection><Title>A</Title></SystemSection><CategorySection>"
                      "<Category Name=\"STOP\" Color=\"Grey\"/></CategorySection></ROOT>");
        // b.krn and c.krn start as byte copies of a.krn, so imports into them begin from the same
        // document.
        for (const char* doc : {"b.krn", "c.krn"})
            WriteFileText(home.File(doc), ReadFileText(home.File("a.krn")));
    }
    CTempHome home;
};

TEST_F(ImportExportProgram, BadInputExitsWithTwoAndSaysWhy) {
    const struct {
        const char* args;
        const char* says;
    } kCases[] = {
        {"--export xml --range all --document a.krn", "unknown export format 'xml'"},
        {"--export csv --document a.krn", "--export needs --range RANGE"},
        {"--export csv --range someday --document a.krn", "unknown range 'someday'"},
        {"--export csv --range 2024-02-30..2024-03-01 --document a.krn", "unknown range"},
        {"--export csv --range all --document missing.krn", "cannot open the document"},
        {"--import timewarrior --document a.krn", "--import needs a FILE"},
        {"--import lotus x.wk1 --document a.krn", "unknown import format 'lotus'"},
        {"--import timewarrior missing.json --document a.krn", "cannot read"},
        {"--import csv a.krn --columns start=x --document a.krn", "the column mapping needs"},
        {"--import json a.krn --frobnicate", "unknown option '--frobnicate'"},
    };
    // Each bad command must exit with 2 and print the given reason; the arguments and output are
    // shown on failure.
    for (const auto& c : kCases) {
        std::string out;
        EXPECT_EQ(KRNMgr(c.args, out), 2) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
}

TEST_F(ImportExportProgram, TimewarriorExportAndDataFolderGiveItsOwnTotals) {
    if (!Have("command -v timew")) GTEST_SKIP() << "timewarrior missing";
    const std::string db = home.File("timew");
    const std::string timew = "TZ=Europe/Berlin TIMEWARRIORDB='" + db + "' timew ";
    std::string out;
    // timew is pointed at a fresh database through TIMEWARRIORDB; its data folder and config file
    // are created first.
    ASSERT_EQ(RunShell("mkdir -p '" + db + "/data' && touch '" + db + "/timewarrior.cfg'", out), 0);
    const char* kTracks[] = {
        "track 2024-03-29T10:00 - 2024-03-29T11:30 work email :yes",
        "track 2024-03-28T22:00 - 2024-03-29T00:45 'Cafè Project' 'client x' :yes",  // midnight
        "track 2024-03-30T23:00 - 2024-03-31T04:00 'late shift' :yes",  // to summer time
        "track 2024-10-27T01:30 - 2024-10-27T02:30 night :yes",         // back to winter time
        "track 2024-10-26T12:00 - 2024-10-26T13:00 :yes",               // no tags
        "start 2024-12-01T09:00 'still running' :yes",
    };
    // Six entries, one still running, so KRNMgr can add at most five intervals.
    for (const char* t : kTracks) ASSERT_EQ(RunShell(timew + t, out), 0) << t << out;
    ASSERT_EQ(RunShell(timew + "export > '" + home.File("timew.json") + "'", out), 0) << out;
    // awk keeps the last line that has a single field, which HmsSeconds then turns into seconds.
    ASSERT_EQ(
        RunShell(timew + "summary 2024-03-01 - 2024-11-30 | awk 'NF==1{t=$1} END{print t}'", out),
        0);
    const long long timewTotal = HmsSeconds(out);
    ASSERT_GT(timewTotal, 0) << out;

    // --dry-run reports the count but must not write the history, so a.csv is expected to stay
    // empty.
    ASSERT_EQ(KRNMgr("--import timewarrior timew.json --document a.krn --dry-run", out), 0) << out;
    EXPECT_NE(out.find("Would add 5 of 6 intervals"), std::string::npos) << out;
    EXPECT_NE(out.find("still running - skipped"), std::string::npos) << out;
    EXPECT_EQ(ReadFileText(home.File("a.csv")), "");

    ASSERT_EQ(KRNMgr("--import timewarrior timew.json --document a.krn", out), 0) << out;
    EXPECT_NE(out.find("Added 5 of 6 intervals"), std::string::npos) << out;
    EXPECT_NE(out.find("new item: Cafè Project/client x/"), std::string::npos) << out;
    // The timewarrior database folder itself is accepted as input and gives the same count as the
    // export file.
    ASSERT_EQ(KRNMgr("--import timewarrior '" + db + "' --document b.krn", out), 0) << out;
    EXPECT_NE(out.find("Added 5 of 6 intervals"), std::string::npos) << out;
    // A second import of the same file adds nothing: all five finished intervals are found already
    // present.
    ASSERT_EQ(KRNMgr("--import timewarrior timew.json --document a.krn", out), 0) << out;
    EXPECT_NE(out.find("Added 0 of 6 intervals"), std::string::npos) << out;
    EXPECT_NE(out.find("5 already there"), std::string::npos) << out;

    std::string a, b;
    ASSERT_EQ(KRNMgr("--export json --range 2024-03-01..2024-11-30 --document a.krn", a), 0);
    ASSERT_EQ(KRNMgr("--export json --range 2024-03-01..2024-11-30 --document b.krn", b), 0);
    EXPECT_EQ(SumSeconds(a), timewTotal) << a;
    // The two documents must export identically, not just with equal totals.
    EXPECT_EQ(a, b);
    // The local event table got the same intervals (the change to summer time cut in two).
    ASSERT_EQ(
        RunShell("sqlite3 '" + home.File("a.sqlite") + "' 'SELECT COUNT(*) FROM Events'", out), 0);
    EXPECT_EQ(out, "6\n");
}

TEST_F(ImportExportProgram, HamsterDatabaseGivesItsOwnTotals) {
    if (!Have("command -v dbus-run-session && /usr/bin/python3 -c 'import hamster.storage'"))
        GTEST_SKIP() << "hamster or dbus missing";
    std::string out;
    // The hamster script runs in its own D-Bus session, limited to 120 s; only its last line is
    // kept and parsed as the reference total in seconds.
    ASSERT_EQ(RunShell("TZ=Europe/Berlin XDG_DATA_HOME='" + home.Path() +
                           "' timeout 120 dbus-run-session -- /usr/bin/python3 '" +
                           CHRONOTALLY_TEST_DATA "/import/hamster_facts.py' | tail -1",
                       out),
              0)
        << out;
    const long long hamsterTotal = std::stoll(out);
    ASSERT_EQ(
        KRNMgr("--import hamster '" + home.File("hamster/hamster.db") + "' --document a.krn", out),
        0)
        << out;
    EXPECT_NE(out.find("Added 3 of 4 intervals"), std::string::npos) << out;
    EXPECT_NE(out.find("new item: Büro/Écriture/"), std::string::npos) << out;
    EXPECT_NE(out.find("new item: Unsorted/no category/"), std::string::npos) << out;
    ASSERT_EQ(KRNMgr("--export json --range 2024-03-01..2024-03-31 --document a.krn", out), 0);
    EXPECT_EQ(SumSeconds(out), hamsterTotal) << out;
}

TEST_F(ImportExportProgram, ExportsReadByPythonAndBackIntoAnEmptyDocument) {
    if (!Have("/usr/bin/python3 -c 'import icalendar'"))
        GTEST_SKIP() << "python3-icalendar missing";
    // The history holds a Login line and two intervals; the second name holds a semicolon, a comma
    // and quotes, so quoting must survive each format.
    WriteFileText(home.File("a.csv"),
                  "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
                  "ItemPath\r\n"
                  "user1,,Login,3/28/2024 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
                  "anna,Work,Inbox,3/28/2024 09:00:00,3/28/2024 10:30:00,1:30:00,5400,3,SUBBRANCH,"
                  "12.50,Work/Email/Inbox/\r\n"
                  "anna,Consulting,\"Café; Bar, \"\"x\"\"\",3/28/2024 22:00:00,3/29/2024 01:15:00,"
                  "3:15:00,11700,2,BRANCH,60.00,\"Consulting/Café; Bar, \"\"x\"\"/\"\r\n");
    std::string out, original;
    // original is the CSV export before any round trip; each re-imported document must export the
    // same text.
    ASSERT_EQ(KRNMgr("--export csv --range all --document a.krn", original), 0);
    // Each script asserts on the export: 5400 and 11700 seconds, the quoted name, the +01:00
    // offset of Berlin winter time and a charge of 3.25 h x 60.00 = 195.0; the iCalendar script
    // also expects five VTODO entries.
    const struct {
        const char* format;
        const char* check;
    } kCases[] = {
        {"json",
         "import json,sys; d=json.load(open(sys.argv[1])); "
         "assert [x['seconds'] for x in d]==[5400,11700], d; "
         "assert d[1]['item']=='Consulting/Café; Bar, \"x\"', d[1]['item']; "
         "assert d[0]['start']=='2024-03-28T09:00:00+01:00' and d[1]['charge']==195.0"},
        {"ical",
         "import icalendar,sys; c=icalendar.Calendar.from_ical(open(sys.argv[1],'rb').read()); "
         "ev=[e for e in c.walk('VEVENT')]; "
         "assert [int((e.decoded('DTEND')-e.decoded('DTSTART')).total_seconds()) for e in ev]"
         "==[5400,11700]; assert str(ev[1]['SUMMARY'])=='Café; Bar, \"x\"', ev[1]['SUMMARY']; "
         "assert len(c.walk('VTODO'))==5"},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.format);
        const std::string file = home.File(std::string("out.") + c.format);
        ASSERT_EQ(KRNMgr(std::string("--export ") + c.format + " --range all --output '" + file +
                             "' --document a.krn",
                         out),
                  0)
            << out;
        WriteFileText(home.File("check.py"), c.check);
        EXPECT_EQ(RunShell("/usr/bin/python3 '" + home.File("check.py") + "' '" + file + "'", out),
                  0)
            << out;
        // The first format goes into b.krn and the second into c.krn, so each round trip starts
        // from an untouched copy.
        const std::string doc = n++ == 0 ? "b.krn" : "c.krn";
        ASSERT_EQ(
            KRNMgr(std::string("--import ") + c.format + " '" + file + "' --document " + doc, out),
            0)
            << out;
        // Only the two intervals travel through the export; the Login line does not come back.
        EXPECT_NE(out.find("Added 2 of 2"), std::string::npos) << out;
        ASSERT_EQ(KRNMgr("--export csv --range all --document " + doc, out), 0);
        // The re-imported document's CSV export must equal the original one.
        EXPECT_EQ(out, original);
    }
}

}  // namespace
