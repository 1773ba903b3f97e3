#include "Tracker/EventCatchUp.h"

#include <set>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Core/Text/TxtArray.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Tracker/TaskEvent.h"

namespace {

// "user|start|path" with the start in one text form whatever form the database gives.
std::string Key(const char* user, const char* start, const char* path) {
    CHLXDateTime dt;
    CTxt when;
    if (start && *start && dt.SetDT(start) == 0) dt.GetTxt(when, 9);
    return std::string(user ? user : "") + "|" + (when.GetData() ? when.GetData() : "") + "|" +
           (path ? path : "");
}

}  // namespace

int CatchUpEventTable(CDbMgr* db, const char* historyPath, CTxt& error) {
    std::set<std::string> present;
    {
        CDbRecordSet rs;
        const int n = db->OpenQuery(rs, "Events", error, "", "", DBRS_COUNT);
        if (n < 0) return -1;
        for (int r = 0; r < n; ++r) {
            if (r > 0 && rs.MoveNext(error) < 0) return -1;
            CTxt user, start, path;
            rs.GetFieldValueByIdx(0, user, DB_DATE_TIME_FORMAT);
            rs.GetFieldValueByIdx(3, start, DB_DATE_TIME_FORMAT);
            rs.GetFieldValueByIdx(10, path, DB_DATE_TIME_FORMAT);
            present.insert(Key(user, start, path));
        }
    }
    CTxtArray lines;
    if (lines.LoadFromFile(historyPath, error) < 0) return -1;
    int added = 0;
    for (int i = 1; i < lines.GetSize(); ++i) {
        const std::string line = static_cast<const char*>(lines.GetAtTxt(i));
        std::vector<char> text(line.begin(), line.end());
        text.push_back(0);
        char* f[11];
        if (SplitEventLine(text.data(), f, 11) < 11) continue;
        if (!present.insert(Key(f[0], f[3], f[10])).second) continue;
        if (WriteEventRowFromLine(db, line, error) < 0) return -2;
        ++added;
    }
    if (added) LOGTRACE("KRNMgr", 1, "Added %d missing events to the event table", added);
    return added;
}
