// KRNMgr --report RANGE as a process without a display: for every range name of the View menu
// the totals per item are the ones the window computes for that range.

#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "Tracker/CommandDocument.h"
#include "Tracker/TrackerModel.h"
#include "tests/support/TestSupport.h"

namespace {

class KRNMgrReport : public HomeTest {
  protected:
    void SetUp() override {
        // With InitSample=YES the program does not add its two months of first-run sample events,
        // so only the intervals written below are counted.
        WriteFileText(home.File("KRNMgr.ini"), "[KRNMgr]\nInitSample=YES\nStartup=NO\n");
        std::filesystem::copy_file(CHRONOTALLY_TEST_DATA "/../../Tracker/Sample.krn",
                                   home.File("Sample.krn"));
        // Intervals today, yesterday, 9, 40, 100 and 400 days ago, each on two items.
        std::string csv =
            "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
            "ItemPath\r\n";
        // The ages are spread out so that shorter ranges contain fewer of these days and All Data
        // contains every one.
        const int daysAgo[] = {0, 1, 9, 40, 100, 400};
        for (int i = 0; i < 6; ++i) {
            const time_t day = std::time(nullptr) - daysAgo[i] * 86400L;
            struct tm t;
            localtime_r(&day, &t);
            char date[32];
            // Dates are written as month/day/year without zero padding, for example 3/3/2008.
            std::snprintf(date, sizeof date, "%d/%d/%04d", t.tm_mon + 1, t.tm_mday,
                          t.tm_year + 1900);
            // Project1 runs from 00:10 for `minutes` minutes. For i=0 it ends at 00:20 (600 s),
            // and for i=5 it ends at 00:25 (900 s).
            const int minutes = 10 + i;
            csv += std::string("u,Work,Project1,") + date + " 00:10:00," + date +
                   " 00:" + std::to_string(10 + minutes) + ":00,x," + std::to_string(minutes * 60) +
                   ",2,BRANCH,,Work/Project1/\r\n";
            // Email lasts i+1 minutes from 00:30. Since i+1 is at most 6, the single digit after
            // "00:3" always gives a valid time, from 00:31 up to 00:36.
            csv += std::string("u,Admin,Email,") + date + " 00:30:00," + date + " 00:3" +
                   std::to_string(i + 1) + ":00,x," + std::to_string((i + 1) * 60) +
                   ",2,BRANCH,,Admin/Email/\r\n";
        }
        WriteFileText(home.File("Sample.csv"), csv);
    }
    // KRNMgr without a display: exit code and standard output.
    int Report(const std::string& args, std::string& out) {
        // Unsetting the display variables makes the report run without a window. The timeout stops
        // a hung process, and 2>&1 puts error messages into `out` as well.
        const std::string command = "cd '" + home.Path() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY "
                                    "-u QT_QPA_PLATFORM CHRONOTALLY_HOME='" +
                                    home.Path() + "' timeout 60 '" KRNMGR_EXE "' " + args + " 2>&1";
        return RunCommandOutput(command, out);
    }
};

TEST_F(KRNMgrReport, EveryRangeGivesTheWindowsTotals) {
    CTrackerModel model;
    CTxt err;
    // The same document is opened in-process so that the model can compute the totals the window
    // would show.
    ASSERT_EQ(OpenCommandDocument(model, home.File("Sample.krn"), false, err), 0) << err;
    long long allSeconds = 0;
    for (int range = CTrackerModel::RANGE_TODAY; range <= CTrackerModel::RANGE_ALL_DATA; ++range) {
        CTxt name;
        CTrackerModel::GetRangeName(range, name);
        SCOPED_TRACE(static_cast<const char*>(name));
        // What View > Show Statistics for the range puts on the items.
        model.SetRangeAndCompute(range, nullptr, nullptr);
        std::map<std::string, long long> expected;
        // Node ids run from 1 to GetNumNode(). Any node without an item gives null and is skipped.
        for (int id = 1; id <= model.tree.GetNumNode(); ++id)
            if (const CTaskItem* item = model.ItemOfNode(static_cast<unsigned long>(id))) {
                CTxt path;
                item->GetItemPath(path);
                expected[std::string(path)] = item->totalSeconds;
            }

        std::string out;
        // The range name is quoted because names such as "Prev Month" contain spaces.
        ASSERT_EQ(Report("--report '" + std::string(name) + "' --format csv", out), 0) << out;
        std::istringstream in(out);
        std::string line;
        std::getline(in, line);
        // getline splits on '\n' only, so the "\r" of each CSV line ending stays in the header.
        EXPECT_EQ(line, "ItemPath,Level,Seconds,Hours\r");
        std::map<std::string, long long> got;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string path, level, seconds;
            std::getline(fields, path, ',');
            std::getline(fields, level, ',');
            // The Hours column is not read; the comparison uses only the seconds.
            std::getline(fields, seconds, ',');
            got[path] = std::stoll(seconds);
        }
        EXPECT_EQ(got, expected);
        if (range == CTrackerModel::RANGE_ALL_DATA) allSeconds = got["Work/"] + got["Admin/"];
    }
    // The expected total is 75 minutes on Project1 plus 21 on Email, which is 96 × 60 = 5760
    // seconds.
    EXPECT_EQ(allSeconds, (10 + 11 + 12 + 13 + 14 + 15 + 1 + 2 + 3 + 4 + 5 + 6) * 60);
}

TEST_F(KRNMgrReport, TextJsonAndWrongLines) {
    std::string out;
    ASSERT_EQ(Report("--report today --document Sample.krn", out), 0) << out;
    EXPECT_EQ(out.find("Totals "), 0u) << out;
    EXPECT_NE(out.find("  Work/Project1/"), std::string::npos) << out;
    EXPECT_NE(out.find("0:10:00\n"), std::string::npos) << out;
    // This explicit date range covers every interval. Email totals 1+2+…+6 = 21 minutes, which is
    // 1260 seconds.
    ASSERT_EQ(Report("--report 2000-01-01..2100-01-01 --format json", out), 0) << out;
    EXPECT_NE(out.find("{\"path\":\"Admin/Email/\",\"level\":2,\"seconds\":1260}"),
              std::string::npos)
        << out;

    // Each argument error must exit with code 2 and print output that begins with its message. For
    // "someday" only the "KRNMgr: " prefix is fixed.
    const struct {
        const char* args;
        const char* error;
    } wrong[] = {
        {"--report", "KRNMgr: --report needs a value\nusage: KRNMgr --report RANGE"},
        {"--report today --format xml", "KRNMgr: unknown format 'xml'\n"},
        {"--report someday", "KRNMgr: "},
        {"--report today --bogus", "KRNMgr: unknown argument '--bogus'\n"},
    };
    for (const auto& c : wrong) {
        EXPECT_EQ(Report(c.args, out), 2) << c.args;
        EXPECT_EQ(out.find(c.error), 0u) << c.args << "\n" << out;
    }
    // An unreadable document is a different failure from a bad argument and exits with code 1.
    EXPECT_EQ(Report("--report today --document Missing.krn", out), 1) << out;
}

}  // namespace
