// Hamster's SQLite database, read from a private copy: opening the tracker's own file would
// switch its journal mode and could meet the tracker writing it.

#include <unistd.h>

#include <cstdlib>

#include "Core/Runtime/Files.h"
#include "Platform/Sql/SqlConnection.h"
#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalTime.h"

namespace {

// Ordering by start time, then id, hands the facts over in time order, with a fixed order for
// facts that start together. The LEFT JOIN keeps activities that have no category, whose name then
// comes back NULL.
const char kQuery[] =
    "SELECT f.id, f.start_time, f.end_time, a.name, c.name FROM facts f "
    "JOIN activities a ON a.id = f.activity_id "
    "LEFT JOIN categories c ON c.id = a.category_id ORDER BY f.start_time, f.id";

// Removes the copy, and the -wal and -shm files SQLite may create beside it, on every return after
// the path is set.
class CTempCopy {
  public:
    ~CTempCopy() {
        if (!path.empty()) {
            unlink(path.c_str());
            unlink((path + "-wal").c_str());
            unlink((path + "-shm").c_str());
        }
    }
    std::string path;
};

}  // namespace

int ReadHamster(const std::string& path, CImportSource& out, std::string& error) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/hamster-XXXXXX";
    // mkstemp creates the file under a unique name, and only that name is kept. The descriptor is
    // closed at once and CopyFileData then writes the data to that path.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot make a temporary copy of '" + path + "'";
        return -1;
    }
    close(fd);
    CTempCopy copy;
    copy.path = pattern;
    if (CopyFileData(path.c_str(), copy.path.c_str()) != 0) {
        error = "cannot read '" + path + "'";
        return -1;
    }
    CSqlError err;
    std::unique_ptr<CSqlConnection> db = OpenSQLiteConnection(copy.path, false, err);
    // A failed open and a failed prepare, for example a file without these tables, are both
    // reported as not a hamster database.
    std::unique_ptr<CSqlStatement> st = db ? db->Prepare(kQuery) : nullptr;
    if (!st || st->Execute() < 0) {
        error = "'" + path + "' is no hamster database";
        return -1;
    }
    while (st->Fetch() == 1) {
        CImportInterval iv;
        iv.where = "fact " + st->GetValue(0).AsText();
        iv.wallClock = true;
        // A NULL end time is accepted and leaves iv.end as it is. A start that does not parse, or
        // an end that is present but does not parse, skips the fact and records a problem.
        const CSqlValue end = st->GetValue(2);
        if (!ParseTimeText(st->GetValue(1).AsText(), iv.start) ||
            (!end.IsNull() && !ParseTimeText(end.AsText(), iv.end))) {
            out.problems.push_back(iv.where + ": no valid start or end");
            continue;
        }
        const CSqlValue category = st->GetValue(4);
        // The path is category then activity, such as "Unsorted" and then the activity name. Facts
        // are skipped one by one, and the function still returns 0.
        iv.path.push_back(category.IsNull() ? std::string("Unsorted") : category.AsText());
        iv.path.push_back(st->GetValue(3).AsText());
        out.intervals.push_back(std::move(iv));
    }
    return 0;
}
