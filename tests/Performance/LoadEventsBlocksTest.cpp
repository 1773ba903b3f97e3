// LoadEvents reads the history in blocks shared among threads; it must give what a plain
// line-by-line read gives (lines as CLineReader cuts them, each read by ReadEventLine) on a
// file larger than a block, with an overlong line, CRs, NUL and Ctrl-Z line ends.

#include <memory>
#include <string>

#include "Core/Runtime/LineReader.h"
#include "tests/Performance/HistoryGen.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

struct Loaded {
    int lines = 0;
    std::string events;  // one text line per event
};

void Describe(const CTaskEvent& e, std::string& out) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "|%d.%d|%d.%d|%d|%d|%d|%g|", e.start.GetDate(),
                  e.start.GetTime(), e.end.GetDate(), e.end.GetTime(), e.end.IsEmpty(),
                  e.durationSeconds, e.level, static_cast<double>(e.rate));
    out += e.userId.c_str();
    out += '|';
    out += e.category.c_str();
    out += buf;
    out += e.itemPath.c_str();
    out += '\n';
}

// The line-by-line read.
Loaded ReadLineByLine(const std::string& path) {
    Loaded out;
    CLineReader reader;
    if (reader.Open(path.c_str()) != 1) return out;
    std::unique_ptr<char[]> line(new char[8193]);
    while (reader.GetLine(line.get(), 8193) >= 0) {
        if (++out.lines == 1) continue;
        CTaskEvent e;
        if (ReadEventLine(line.get(), e)) Describe(e, out.events);
    }
    return out;
}

class LoadEventsBlocks : public TrackerTest {};

TEST_F(LoadEventsBlocks, SameEventsAsALineByLineRead) {
    CScopedTimeZone tz("UTC");
    const std::string path = home.File("tasks.csv");
    histgen::Options o;
    o.events = 100000;
    o.seed = 3;
    o.damaged = true;
    ASSERT_TRUE(histgen::WriteHistory(path, o));
    std::string text = ReadFileText(path);
    ASSERT_GT(text.size(), 8u << 20);  // more than one block

    const std::string good =
        "user1,Cat1,Task2,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,Cat1/Task2/";
    std::string odd;
    odd += std::string(9u << 20, 'x') + "\r\n";                       // longer than a block
    odd += good + std::string(9000, ' ') + "\r\n";                    // cut at the line size
    odd += std::string(5000, '\r') + good + std::string(4000, '\r');  // CRs dropped
    odd += '\n';
    odd += "\r\n";
    odd += good + '\0' + good + '\x1a' + good + "\r\n";
    odd += "user1,Cat1,Task2\r\n";  // too few fields
    text.insert(text.find('\n', 3u << 20) + 1, odd);
    text.insert(text.find('\n', 8u << 20) - 3, odd);  // also inside a line
    text += good + "\r\n";  // (a last line without its end is set aside, not read)
    WriteFileText(path, text);

    const Loaded expected = ReadLineByLine(path);
    ASSERT_GT(expected.lines, 100000);
    CTxt error;
    ASSERT_EQ(model->LoadEvents(error), expected.lines) << error;
    std::string got;
    for (int i = 0; i < model->events.GetSize(); ++i)
        Describe(*static_cast<const CTaskEvent*>(model->events[i]), got);
    EXPECT_TRUE(got == expected.events) << "event lists differ";
    EXPECT_GT(model->events.GetSize(), 99000);
}

}  // namespace
