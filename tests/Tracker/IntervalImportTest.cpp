// Export and import of intervals: round trips through every export format, the import rules
// (already there, overlaps, running, deeper paths, order of the history, dry run, replace) and
// timewarrior's data lines.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalExport.h"
#include "Tracker/IntervalImport.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

// Imports and exports write the history with this header, followed by kHistory's rows.
const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

// Over midnight, over the change to summer time (recorded as the import cuts it), a name
// with a comma and non-ASCII letters, a rate, and a Login that is no interval.
const char kHistory[] =
    "user1,,Login,3/28/2024 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
    "user1,Work,Inbox,3/28/2024 09:00:00,3/28/2024 10:30:00,1:30:00,5400,3,SUBBRANCH,12.50,"
    "Work/Email/Inbox/\r\n"
    "anna,Consulting,\"Café, Bar\",3/28/2024 22:00:00,3/29/2024 01:15:00,3:15:00,11700,2,BRANCH,"
    "60.00,\"Consulting/Café, Bar/\"\r\n"
    "user1,Work,Project1,3/30/2024 23:00:00,3/31/2024 02:00:00,3:00:00,10800,2,BRANCH,,"
    "Work/Project1/\r\n"
    "user1,Work,Project1,3/31/2024 03:00:00,3/31/2024 04:00:00,1:00:00,3600,2,BRANCH,,"
    "Work/Project1/\r\n";

// A document whose only category is STOP, with no items for imported paths to fall under.
const char kEmptyDoc[] =
    "<ROOT><SystemSection><Title>Empty</Title></SystemSection>"
    "<CategorySection><Category Name=\"STOP\" Color=\"Grey\"/></CategorySection>"
    "<ReportSection></ReportSection></ROOT>";

class IntervalImportTest : public TrackerTest {
  protected:
    IntervalImportTest() : zone("Europe/Berlin") {}

    // A model on a document of its own (empty but for STOP unless text says otherwise).
    std::unique_ptr<CTrackerModel> Document(const std::string& name, const char* text = kEmptyDoc) {
        // The model does not record a session, so no Login or Logout lines are added to the
        // history it writes.
        auto m = std::make_unique<CTrackerModel>();
        m->recordsSession = false;
        m->userId = "user1";
        // TRK_EVENTS_MDB and TRK_EVENTS_ODBC are cleared before the document is loaded.
        m->flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
        m->filePath = home.File(name + ".krn").c_str();
        // The .krn file is written with the same text that is loaded, so later checks of that file
        // see items saved by the import.
        WriteFileText(home.File(name + ".krn"), text);
        EXPECT_EQ(LoadTaskText(*m, text), 0);
        return m;
    }

    static std::string Export(CTrackerModel& m, EExportFormat format) {
        std::string out;
        // Default CHLXDateTime for both bounds. The round trip below relies on this exporting all
        // four intervals.
        ExportEvents(m.events, CHLXDateTime(), CHLXDateTime(), format, out);
        return out;
    }

    CImportReport Import(CTrackerModel& m, EImportFormat format, const std::string& file,
                         CImportOptions options = {}, const std::string& columns = "") {
        CImportSource source;
        std::string why;
        // Reader problems go into the report's messages before the import adds its own, so one
        // report holds both.
        EXPECT_EQ(ReadImportSource(format, file, columns, source, why), 0) << why;
        CImportReport report;
        for (const std::string& p : source.problems) report.messages.push_back(p);
        CTxt error;
        EXPECT_EQ(ImportIntervals(m, source.intervals, options, report, error), 0)
            << static_cast<const char*>(error);
        return report;
    }

    CScopedTimeZone zone;
};

TEST_F(IntervalImportTest, EveryFormatRoundTripsIntoAnEmptyDocument) {
    // The history is read from source.csv, the file named after source.krn.
    auto source = Document("source");
    WriteFileText(home.File("source.csv"), std::string(kHeader) + kHistory);
    CTxt error;
    ASSERT_GE(source->LoadEvents(error), 0);
    // The source's CSV export is the reference that every imported document must reproduce.
    const std::string original = Export(*source, EExportFormat::Csv);
    ASSERT_NE(original.find("Café, Bar"), std::string::npos);

    const struct {
        EExportFormat out;
        EImportFormat in;
        const char* name;
    } kCases[] = {{EExportFormat::Csv, EImportFormat::Csv, "csv"},
                  {EExportFormat::Json, EImportFormat::Json, "json"},
                  {EExportFormat::ICal, EImportFormat::ICal, "ics"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string file = home.File(std::string("out.") + c.name);
        WriteFileText(file, Export(*source, c.out));
        auto target = Document(std::string("target_") + c.name);
        const CImportReport report = Import(*target, c.in, file);
        // Four intervals, since the Login line has no end and is not one.
        EXPECT_EQ(report.added, 4);
        EXPECT_EQ(report.messages.size(), 0u) << ImportReportText(report, false);
        // An equal CSV export means offsets across the summer-time change, the rate and the quoted
        // name all survived the format.
        EXPECT_EQ(Export(*target, EExportFormat::Csv), original);
        // The items were created and saved with the document.
        EXPECT_NE(target->FindItemByPath(1, "Consulting/Café, Bar/"), nullptr);
        EXPECT_NE(ReadFileText(home.File(std::string("target_") + c.name + ".krn")).find("Inbox"),
                  std::string::npos);
        // The second import of the same file adds nothing.
        const CImportReport again = Import(*target, c.in, file);
        EXPECT_EQ(again.added, 0);
        EXPECT_EQ(again.already, 4);
        EXPECT_EQ(Export(*target, EExportFormat::Csv), original);
    }
}

TEST_F(IntervalImportTest, JsonCarriesOffsetsRatesAndCharges) {
    auto source = Document("source");
    WriteFileText(home.File("source.csv"), std::string(kHeader) + kHistory);
    CTxt error;
    ASSERT_GE(source->LoadEvents(error), 0);
    const std::string json = Export(*source, EExportFormat::Json);
    // Berlin is at +01:00 before the change on 31 March and at +02:00 after it.
    EXPECT_NE(json.find("\"start\": \"2024-03-28T09:00:00+01:00\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"end\": \"2024-03-31T04:00:00+02:00\""), std::string::npos) << json;
    // Trace: 11700 seconds is 3.25 hours, and 3.25 × 60.00 gives the charge of 195.00.
    EXPECT_NE(json.find("\"seconds\": 11700, \"rate\": 60.00, \"charge\": 195.00"),
              std::string::npos);
    EXPECT_NE(json.find("\"user\": \"anna\", \"item\": \"Consulting/Café, Bar\""),
              std::string::npos);
}

// Uses the fixture's model and tasks.krn. Its history holds one recorded interval, Project1
// 09:00-10:00 on 3/29.
TEST_F(IntervalImportTest, RulesOfTheImport) {
    const std::string history = std::string(kHeader) +
                                "user1,Work,Project1,3/29/2024 09:00:00,3/29/2024 10:00:00,1:00:00,"
                                "3600,2,BRANCH,,Work/Project1/\r\n";
    WriteFileText(home.File("tasks.csv"), history);
    CTxt error;
    ASSERT_GE(model->LoadEvents(error), 0);
    model->recordsSession = false;
    const std::string file = home.File("in.csv");
    WriteFileText(file,
                  "task;x,begin,finish\n"
                  "Work/Project1,2024-03-29T09:00:00+01:00,2024-03-29 10:00:00\n"  // already
                  "Work/Email,2024-03-29 09:30:00,2024-03-29 10:30:00\n"           // overlaps
                  "Home/Garden,2024-03-29 08:00:00,2024-03-29 08:30:00\n"          // earlier
                  "a/b/c/d,2024-03-29 10:00:00,2024-03-29 11:00:00\n"              // deeper
                  "Home/Garden,2024-03-29 10:30:00,2024-03-29 10:45:00\n"          // overlaps d
                  "Home/Open,2024-03-29 12:00:00,\n"                               // running
                  "Home/Bad,yesterday,today\n");
    const std::string columns = "path=task;x,start=begin,end=finish";
    const std::string doc = ReadFileText(home.File("tasks.krn"));

    // The dry run reports the same counts but must leave both files unchanged and create no items.
    CImportOptions dry;
    dry.dryRun = true;
    const CImportReport preview = Import(*model, EImportFormat::Csv, file, dry, columns);
    EXPECT_EQ(ReadFileText(home.File("tasks.csv")), history);
    EXPECT_EQ(ReadFileText(home.File("tasks.krn")), doc);
    EXPECT_EQ(model->FindItemByPath(0, "Home/"), nullptr);

    const CImportReport report = Import(*model, EImportFormat::Csv, file, {}, columns);
    // read is 6: seven rows minus Home/Bad, whose times do not parse. The rest split into 2 added,
    // 1 already, 2 overlapping and 1 running. newItems shows the path a/b/c/d stored as a/b/c d/.
    for (const CImportReport* r : {&preview, &report}) {
        EXPECT_EQ(r->read, 6);
        EXPECT_EQ(r->added, 2);
        EXPECT_EQ(r->already, 1);
        EXPECT_EQ(r->overlapping, 2);
        EXPECT_EQ(r->running, 1);
        EXPECT_EQ(r->newItems,
                  (std::vector<std::string>{"Home/", "Home/Garden/", "a/", "a/b/", "a/b/c d/"}));
    }
    const std::string text = ImportReportText(report, false);
    EXPECT_NE(text.find("line 3: Work/Email/ 2024-03-29T09:30:00+01:00 - "
                        "2024-03-29T10:30:00+01:00 overlaps the recorded Work/Project1/"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("overlaps the imported a/b/c d/"), std::string::npos) << text;
    EXPECT_NE(text.find("line 8: no valid start or end"), std::string::npos) << text;
    // The history stays in time order: the earlier interval went before the recorded one.
    const std::string after = ReadFileText(home.File("tasks.csv"));
    // The only 08:00:00 is the Garden row. The first 09:00:00 is the recorded row, since
    // Work/Email's row was not added.
    const size_t garden = after.find("3/29/2024 08:00:00"), recorded = after.find("09:00:00"),
                 deeper = after.find("a/b/c d/");
    EXPECT_LT(garden, recorded);
    EXPECT_LT(recorded, deeper);
    EXPECT_NE(deeper, std::string::npos);
    // The new item "c d" was saved into the document file, not only into the history.
    EXPECT_NE(ReadFileText(home.File("tasks.krn")).find("\"c d\""), std::string::npos);

    // Asked to replace, each overlapping interval takes the place of the recorded one it
    // overlaps: Work/Email that of Work/Project1, the second Home/Garden that of a/b/c d.
    CImportOptions replace;
    replace.replace = true;
    // The same file is imported a third time. The added and replaced counts are both 2, for the
    // two overlapping rows.
    const CImportReport replaced = Import(*model, EImportFormat::Csv, file, replace, columns);
    EXPECT_EQ(replaced.added, 2);
    EXPECT_EQ(replaced.replaced, 2);
    const std::string last = ReadFileText(home.File("tasks.csv"));
    EXPECT_EQ(last.find("Work/Project1/"), std::string::npos) << last;
    EXPECT_EQ(last.find("a/b/c d/"), std::string::npos) << last;
    EXPECT_NE(last.find("Work/Email/"), std::string::npos);
}

// Times are Unix seconds, and an open interval has end -1. Trace: the first line gives 1711708200
// - 1711702800 = 5400 seconds, or 09:00 to 10:30. Text after a second '#' is no tag, and escaped
// quotes inside a tag are unescaped.
TEST(TimewarriorLine, ReadsTheDataFileForms) {
    CScopedTimeZone zone("UTC");
    const struct {
        const char* line;
        bool ok;
        long long start, end;
        std::vector<std::string> tags;
    } kCases[] = {
        {"inc 20240329T090000Z - 20240329T103000Z # email work",
         true,
         1711702800,
         1711708200,
         {"email", "work"}},
        {"inc 20240330T220000Z - 20240331T020000Z # \"Cafè Project\" \"client x\"",
         true,
         1711836000,
         1711850400,
         {"Cafè Project", "client x"}},
        {"inc 20240401T070000Z # \"open one\" # \"note with \\\"quote\\\"\"",
         true,
         1711954800,
         -1,
         {"open one"}},
        {"inc 20240401T070000Z - 20240401T080000Z", true, 1711954800, 1711958400, {}},
        {"inc 20240401T070000Z # \"say \\\"hi\\\"\"", true, 1711954800, -1, {"say \"hi\""}},
        {"exc monday", false, 0, 0, {}},
        {"inc 2024-04-01 - x", false, 0, 0, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        CImportInterval iv;
        // The length is passed explicitly along with the line.
        ASSERT_EQ(ReadTimewarriorLine(c.line, std::strlen(c.line), iv), c.ok);
        // A rejected line leaves nothing to check: "exc" lines and the dashed date form both fail.
        if (!c.ok) continue;
        EXPECT_EQ(iv.start, c.start);
        EXPECT_EQ(iv.end, c.end);
        EXPECT_EQ(iv.path, c.tags);
    }
}

}  // namespace

namespace {

// A file in the KDE tracker's storage form: VTODOs with RELATED-TO for subtasks, VEVENTs in a
// named zone (over the change to summer time) or in UTC with a DURATION, and an all-day entry
// that is no interval.
TEST_F(IntervalImportTest, KdeTrackerCalendarGivesItsDurations) {
    CScopedTimeZone utc("UTC");  // the file's zone, not the process's, decides
    CImportSource source;
    std::string why;
    ASSERT_EQ(ReadImportSource(EImportFormat::ICal,
                               CHRONOTALLY_TEST_DATA "/import/ktimetracker.ics", "", source, why),
              0)
        << why;
    // Two intervals are kept; the all-day entry becomes a problem instead.
    ASSERT_EQ(source.intervals.size(), 2u);
    EXPECT_EQ(source.problems.size(), 1u);  // the all-day entry
    // The parent task from RELATED-TO comes first in the path, and a name with a comma stays one
    // element.
    EXPECT_EQ(source.intervals[0].path, (std::vector<std::string>{"Kunden Ü", "Angebot, Entwurf"}));
    EXPECT_EQ(source.intervals[0].end - source.intervals[0].start, 14400);  // as the file says
    EXPECT_EQ(source.intervals[0].start, 1711836000);                       // 22:00 UTC
    EXPECT_EQ(source.intervals[1].path, (std::vector<std::string>{"Kunden Ü"}));
    // 5400 seconds is the 1.5-hour DURATION of the UTC entry.
    EXPECT_EQ(source.intervals[1].end - source.intervals[1].start, 5400);
}

}  // namespace
