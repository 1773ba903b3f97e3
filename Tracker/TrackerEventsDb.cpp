// CTrackerModel: the database event outputs. Each event becomes one row of the "Events" table,
// its columns filled by position from the fields of the event line.

#include <cstring>
#include <vector>

#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Tracker/TrackerModel.h"

namespace {

constexpr int kEventFields = 11;

// Adds the event's row. Empty fields stay NULL. 0, or -2 with the manager's message.
int WriteEventRow(CTrackerModel* model, CDbMgr* db, CTaskItem* item, CTxt& error) {
    CTxt line;
    CTrackerModel::FormatEventLine(item, line, model);
    // Split like the history is read back, so quoted fields reach the table unquoted.
    const char* data = line;
    std::vector<char> text(data, data + strlen(data) + 1);
    char* fields[kEventFields];
    const int count = SplitEventLine(text.data(), fields, kEventFields);

    CDbRecordSet rs;
    if (rs.OpenTableForAdd(db, "Events", 0, error) < 0 || rs.AddNew(error) < 0) {
        rs.Close();
        return -2;
    }
    for (int i = 0; i < count; ++i) {
        if (!*fields[i]) continue;
        if (rs.SetFieldValue(i, fields[i], error) < 0) {
            rs.Close();
            return -2;
        }
    }
    if (rs.Update(0, error) < 0) {
        rs.Close();
        return -2;
    }
    rs.Close();
    return 0;
}

}  // namespace

int CTrackerModel::OutputAccess(CTaskItem* item, CTxt& error) {
    if (!accessDb || !accessDb->IsOpen()) {
        error = "The local event database is not open";
        return -1;
    }
    return WriteEventRow(this, accessDb, item, error);
}

int CTrackerModel::OutputOdbc(CTaskItem* item, CTxt& error) {
    if (!odbcDb) return 1;
    if (!odbcDb->IsOpen()) return 2;
    return WriteEventRow(this, odbcDb, item, error);
}
