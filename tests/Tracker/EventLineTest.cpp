/*
 * Tests how the tracker model turns an item's interval or a system event into one comma-separated
 * history line, splits and reads such lines back, and writes them through OutputEvent. The
 * fixture's model, clock and home folder are shared by every test: Interval sets an item's start
 * and end, Line formats the item, and History reads the file the model wrote. OutputEvent takes a
 * format letter: 'C' appends to the history file and 'E' only adds a record to the model's event
 * list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/Tracker/TrackerFixture.h"

namespace {

const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath";

class EventLine : public TrackerTest {
  protected:
    // Sets an item's interval to start .. start + seconds (dates as yyyymmdd, hhmmss).
    CTaskItem* Interval(const char* path, unsigned date, unsigned time, int seconds) {
        CTaskItem* item = Item(path);
        item->start.SetDT(date, time);
        // The end is copied from the start before shifting, so a shift can cross midnight:
        // 23:30:00 plus 3600 ends at 00:30:00 the next day, as the ClientB case shows.
        item->end = item->start;
        item->end.ShiftTime(seconds);
        return item;
    }
    std::string Line(const CTaskItem* item) {
        CTxt out;
        const int len = CTrackerModel::FormatEventLine(item, out, model.get());
        // FormatEventLine's return value must equal the length of the text it wrote.
        EXPECT_EQ(len, out.GetLength());
        return static_cast<const char*>(out);
    }
};

TEST_F(EventLine, LinesOfItemsAndSystemEvents) {
    struct Case {
        const char* path;
        unsigned date, time;
        int seconds;
        const char* line;
    };
    const Case cases[] = {
        {"Work/Project1/", 20080303, 90000, 1815,
         "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,"
         "Work/Project1/"},
        // The rate comes from the nearest ancestor that has one.
        {"Consulting/ClientB/", 20081231, 233000, 3600,
         "user1,Consulting,ClientB,12/31/2008 23:30:00,1/1/2009 00:30:00,1:00:00,3600,2,BRANCH,"
         "60.00,Consulting/ClientB/"},
        {"Work/Email/Inbox/", 20080303, 80000, 45,
         "user1,Work,Inbox,3/3/2008 08:00:00,3/3/2008 08:00:45,45,45,3,SUBBRANCH,12.50,"
         "Work/Email/Inbox/"},
        {"Work/", 20080303, 80000, 90000,
         "user1,Work,Work,3/3/2008 08:00:00,3/4/2008 09:00:00,1.04Days,90000,1,CATEGORY,,Work/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A duration of more than a day prints in the days form, so Work's 90000 seconds show as
        // 1.04Days.
        EXPECT_EQ(Line(Interval(c.path, c.date, c.time, c.seconds)), c.line);
    }
    // 1800 seconds at the inherited rate of 60.00 charge 30.0, half the hourly rate.
    EXPECT_EQ(Item("Consulting/ClientB/")->GetCharge(1800), 30.0);

    EXPECT_EQ(Line(SystemEventItem(EVT_HEADER)), kHeader);
    EXPECT_EQ(Line(SystemEventItem(EVT_LOGIN)),
              "user1,,Login,3/3/2008 09:00:00,,0,0,0,SYSTEM,,Login");
    // Logout's interval runs from the login time to now, so 90 seconds later it prints 1:30 and
    // 90.
    clock.Advance(90);
    EXPECT_EQ(model->GetSecondsSinceLogin(), 90);
    EXPECT_EQ(Line(SystemEventItem(EVT_LOGOUT)),
              "user1,,Logout,3/3/2008 09:00:00,3/3/2008 09:01:30,1:30,90,0,SYSTEM,,Logout");

    // Without a model argument the item's own model is used.
    CTxt out;
    CTrackerModel::FormatEventLine(Item("Work/Project1/"), out, nullptr);
    EXPECT_EQ(std::string(out), Line(Item("Work/Project1/")));
}

TEST_F(EventLine, FieldsWithCommasOrQuotesAreQuotedAndReadBack) {
    model->userId = "Doe, Jane";
    CTaskItem* project = Interval("Work/Project1/", 20080303, 90000, 60);
    project->name = "Say \"hi\"";
    Item("Work/")->name = "Work,Home";
    const std::string line = Line(project);
    EXPECT_EQ(line,
              "\"Doe, Jane\",\"Work,Home\",\"Say \"\"hi\"\"\",3/3/2008 09:00:00,3/3/2008 09:01:00,"
              "60,60,2,BRANCH,,\"Work,Home/Say \"\"hi\"\"/\"");

    std::string copy = line;
    char* fields[12];
    // The written line has 11 fields, so the quoted commas split nothing, and the twelfth slot
    // stays unused.
    ASSERT_EQ(SplitEventLine(copy.data(), fields, 12), 11);
    EXPECT_STREQ(fields[0], "Doe, Jane");
    EXPECT_STREQ(fields[2], "Say \"hi\"");
    EXPECT_STREQ(fields[10], "Work,Home/Say \"hi\"/");

    copy = line;
    CTaskEvent event;
    ASSERT_TRUE(ReadEventLine(copy.data(), event));
    EXPECT_STREQ(event.userId, "Doe, Jane");
    EXPECT_STREQ(event.category, "Work,Home");
    EXPECT_STREQ(event.itemPath, "Work,Home/Say \"hi\"/");
    EXPECT_EQ(event.durationSeconds, 60);
    // The line writes level 2, but the read event holds 1. Read levels are one less than written
    // ones, as the memory record's -1 for a Login line's written 0 also shows.
    EXPECT_EQ(event.level, 1);
}

TEST_F(EventLine, SplittingKeepsUnquotedFieldsAsWritten) {
    struct Case {
        const char* line;
        int count;
        const char* fields;  // joined with '|'
    };
    const Case cases[] = {
        {"a,b,,d,", 5, "a|b||d|"},
        {"", 1, ""},
        {"x\"y,\"p,q\",\"\"", 3, "x\"y|p,q|"},  // a quote inside a field is a character
        {"\"a\"\"b\"tail,c", 2, "a\"btail|c"},  // text after the closing quote is kept
        {"\"open,never closed", 1, "open,never closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string copy = c.line;
        char* fields[8];
        const int n = SplitEventLine(copy.data(), fields, 8);
        ASSERT_EQ(n, c.count);
        std::string joined;
        for (int i = 0; i < n; ++i) joined += (i ? "|" : "") + std::string(fields[i]);
        EXPECT_EQ(joined, c.fields);
    }
    std::string many = "1,2,3,4,5";
    char* three[3];
    // With room for three fields, splitting stops at three, and the third holds only "3", not the
    // rest of the line.
    EXPECT_EQ(SplitEventLine(many.data(), three, 3), 3);
    EXPECT_STREQ(three[2], "3");
}

TEST_F(EventLine, TheHistoryFileGetsItsHeaderOnceAndWholeLines) {
    CTxt error;
    CTaskItem* project = Interval("Work/Project1/", 20080303, 90000, 1815);
    const std::string line = Line(project);
    const std::string login = Line(SystemEventItem(EVT_LOGIN));

    // A zero answer means the line was written. A new file gets the header before its first line.
    EXPECT_EQ(model->OutputEvent(SystemEventItem(EVT_LOGIN), error, 'C'), 0);
    EXPECT_EQ(model->OutputEvent(project, error, 'C'), 0);
    EXPECT_EQ(History(), std::string(kHeader) + "\r\n" + login + "\r\n" + line + "\r\n");

    // An existing empty file also gets the header.
    WriteFileText(home.File("tasks.csv"), "");
    EXPECT_EQ(model->OutputEvent(project, error, 'C'), 0);
    EXPECT_EQ(History(), std::string(kHeader) + "\r\n" + line + "\r\n");

    // A line cut short (a crash) is set aside before the next one is written: ended, it would
    // be read as an event.
    WriteFileText(home.File("tasks.csv"), std::string(kHeader) + "\r\n" + line.substr(0, 60));
    EXPECT_EQ(model->OutputEvent(project, error, 'C'), 0);
    EXPECT_EQ(History(), std::string(kHeader) + "\r\n" + line + "\r\n");
    EXPECT_EQ(ReadFileText(home.File("tasks.csv.torn")), line.substr(0, 60) + "\r\n");

    // Without a document the history is Sample.csv in the working folder.
    model->filePath.Empty();
    EXPECT_EQ(model->OutputEvent(project, error, 'C'), 0);
    EXPECT_EQ(ReadFileText(home.File("Sample.csv")), std::string(kHeader) + "\r\n" + line + "\r\n");
}

TEST_F(EventLine, OutputFailuresAndLetters) {
    CTxt error;
    CTaskItem* project = Interval("Work/Project1/", 20080303, 90000, 60);
    // A directory in place of the history file makes every write to it fail with -1, with an error
    // naming the path and the system's reason.
    ASSERT_EQ(mkdir(home.File("tasks.csv").c_str(), 0755), 0);
    EXPECT_EQ(model->OutputEvent(project, error, 'C'), -1);
    EXPECT_EQ(std::string(error), "Cannot open '" + home.File("tasks.csv") + "' (Is a directory)");

    EXPECT_EQ(model->OutputEvent(project, error, 'X'), -1);
    EXPECT_STREQ(error, "Unknown Output format X");
    // The databases are not open.
    EXPECT_EQ(model->OutputEvent(project, error, 'M'), -1);
    EXPECT_EQ(model->OutputEvent(project, error, 'S'), 1);

    // 'A' writes every output and answers with the last one written; memory still got it.
    model->flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    EXPECT_EQ(model->OutputEvent(project, error, 'A'), -1);  // the history failed
    model->flags |= TRK_EVENTS_ODBC;
    EXPECT_EQ(model->OutputEvent(project, error, 'A'), 1);
    // Each 'A' call added one record to memory whether or not the history failed, so two calls
    // leave two.
    EXPECT_EQ(model->events.GetSize(), 2);
}

TEST_F(EventLine, TheMemoryRecordHoldsWhatTheLineSays) {
    CTxt error;
    // Advancing the clock shows that the login record keeps the login time, not the time of
    // output.
    clock.Advance(5);
    ASSERT_EQ(model->OutputEvent(SystemEventItem(EVT_LOGIN), error, 'E'), 0);
    CTaskItem* client = Interval("Consulting/ClientA/", 20080303, 93000, 1800);
    client->name = "ClientA";
    ASSERT_EQ(model->OutputEvent(client, error, 'E'), 0);
    ASSERT_EQ(model->events.GetSize(), 2);
    EXPECT_EQ(History(), "");  // memory only

    const CTaskEvent* login = static_cast<CTaskEvent*>(model->events[0]);
    EXPECT_EQ(login->model, model.get());
    EXPECT_STREQ(login->userId, "user1");
    EXPECT_STREQ(login->category, "");
    EXPECT_STREQ(login->itemPath, "Login");
    EXPECT_EQ(login->level, -1);
    EXPECT_EQ(login->start.Compare(&model->loginTime), 0);
    EXPECT_TRUE(login->end.IsEmpty());
    EXPECT_EQ(login->durationSeconds, 0);

    const CTaskEvent* work = static_cast<CTaskEvent*>(model->events[1]);
    EXPECT_STREQ(work->category, "Consulting");
    EXPECT_STREQ(work->itemPath, "Consulting/ClientA/");
    EXPECT_EQ(work->level, 1);
    // The rate 60 comes from the Consulting ancestor, as in ClientB's line.
    EXPECT_EQ(work->rate, 60.0f);
    EXPECT_EQ(work->durationSeconds, 1800);
    EXPECT_EQ(work->start.GetTime(), 93000);
    // 93000 plus 1800 seconds is 10:00:00, stored as 100000.
    EXPECT_EQ(work->end.GetTime(), 100000);
    // The record maps back to the same item object.
    EXPECT_EQ(model->FindItemForEvent(work), client);
}

TEST_F(EventLine, TheUserNameIsLookedUpOnceAndCached) {
    model->userId.Empty();
    CScopedEnv user("USER", "pat");
    CTxt out;
    // GetUserId returns the length of the name it gave: 3 for "pat".
    EXPECT_EQ(model->GetUserId(out), 3);
    EXPECT_STREQ(out, "pat");
    CScopedEnv other("USER", "sam");
    // Changing USER afterwards has no effect, because the first answer is kept.
    model->GetUserId(out);
    EXPECT_STREQ(out, "pat");
}

}  // namespace
