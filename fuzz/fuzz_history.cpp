// libFuzzer target for the history loader: any bytes as a history file are loaded into a
// model, and each line is also split and read on its own. Every loaded event has a valid start,
// the loader never keeps more events than there are lines after the header, and splitting
// never stores more fields than asked for. The load's fast line reader must give for every line
// what the general ReadEventLine gives.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Tracker/EventLineParse.h"
#include "Tracker/TaskEvent.h"
#include "Tracker/TrackerModel.h"
#include "fuzz/FuzzSupport.h"

using fuzz::Check;

namespace {

// The fast reader against ReadEventLine on the line as the load prepares it (CRs dropped, cut
// at the longest line kept). Interned texts compare by address.
void CheckSameAsGeneral(const char* line, size_t len) {
    static CEventLineReader* reader = new CEventLineReader;
    std::vector<char> prepared;
    for (size_t i = 0; i < len && prepared.size() < static_cast<size_t>(kHistoryLineMax); ++i)
        if (line[i] != '\r') prepared.push_back(line[i]);
    prepared.push_back(0);
    CTaskEvent fast, general;
    const bool ok = reader->Read(line, len, fast);
    Check(ok == ReadEventLine(prepared.data(), general));
    if (!ok) return;
    Check(fast.userId.c_str() == general.userId.c_str());
    Check(fast.category.c_str() == general.category.c_str());
    Check(fast.itemPath.c_str() == general.itemPath.c_str());
    Check(std::memcmp(&fast.start, &general.start, 6) == 0);
    Check(std::memcmp(&fast.end, &general.end, 6) == 0);
    Check(fast.durationSeconds == general.durationSeconds);
    Check(fast.level == general.level);
    Check(std::memcmp(&fast.rate, &general.rate, sizeof(float)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init("FuzzHistory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CTrackerModel* model = [] {
        CTrackerModel* m = new CTrackerModel;
        m->userId = "user1";
        m->filePath = (fuzz::Home() + "/fuzz.krn").c_str();
        return m;
    }();
    const std::string path = fuzz::Home() + "/fuzz.csv";
    fuzz::WriteFile(path.c_str(), data, size);

    CTxt error;
    const int lines = model->LoadEvents(error);
    Check(lines >= 0);
    Check(model->events.GetSize() <= (lines > 0 ? lines - 1 : 0));
    for (int i = 0; i < model->events.GetSize(); ++i) {
        const CTaskEvent* ev = static_cast<const CTaskEvent*>(model->events[i]);
        Check(ev->start.IsValid() != 0);
        Check(ev->durationSeconds >= 0 || ev->end.IsEmpty() == 0);
    }

    // Line by line, as the loader and the outputs read them.
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::vector<char> line(text.begin() + static_cast<long>(pos),
                               text.begin() + static_cast<long>(end));
        line.push_back(0);
        std::vector<char> copy = line;
        char* fields[4] = {};
        const int n = SplitEventLine(copy.data(), fields, 4);
        Check(n >= 0 && n <= 4);
        for (int i = 0; i < n; ++i)
            Check(fields[i] >= copy.data() && fields[i] < copy.data() + copy.size());
        CTaskEvent ev;
        if (ReadEventLine(line.data(), ev)) Check(ev.start.IsValid() != 0);
        CheckSameAsGeneral(text.data() + pos, end - pos);
        pos = end + 1;
    }
    return 0;
}
