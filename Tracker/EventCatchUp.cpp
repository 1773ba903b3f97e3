#include "Tracker/EventCatchUp.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Tracker/RejectedEvents.h"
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

std::string EventKeyOfLine(const std::string& line) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    char* f[11];
    if (SplitEventLine(text.data(), f, 11) < 11) return std::string();
    return Key(f[0], f[3], f[10]);
}

int ReadEventTableKeys(CDbMgr* db, CEventKeySet& keys, CTxt& error) {
    CDbRecordSet rs;
    const int n = db->OpenQuery(rs, "Events", error, "", "", DBRS_COUNT);
    if (n < 0) return -1;
    for (int r = 0; r < n; ++r) {
        if (r > 0 && rs.MoveNext(error) < 0) return -1;
        CTxt user, start, path;
        rs.GetFieldValueByIdx(0, user, DB_DATE_TIME_FORMAT);
        rs.GetFieldValueByIdx(3, start, DB_DATE_TIME_FORMAT);
        rs.GetFieldValueByIdx(10, path, DB_DATE_TIME_FORMAT);
        keys.insert(Key(user, start, path));
    }
    return n;
}

int CatchUpFromHistory(CDbMgr* db, const char* historyPath, CEventKeySet& keys,
                       std::vector<std::string>* added, CTxt& error,
                       const std::atomic<bool>* stop) {
    std::ifstream in(historyPath, std::ios::binary);
    if (!in) {
        error.Format("Cannot open '%s' (%s)", historyPath, strerror(errno));
        return -1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int count = 0;
    size_t pos = text.find('\n');  // the header
    while (pos != std::string::npos) {
        const size_t begin = pos + 1;
        pos = text.find('\n', begin);
        if (pos == std::string::npos) break;  // unfinished last line
        if (stop && stop->load()) return -3;
        size_t end = pos;
        if (end > begin && text[end - 1] == '\r') --end;
        const std::string line = text.substr(begin, end - begin);
        const std::string key = EventKeyOfLine(line);
        if (key.empty() || !keys.insert(key).second) continue;
        const int rc = WriteEventRowFromLine(db, line, error);
        if (rc == EVT_ROW_REFUSED) {
            RejectEventLine(historyPath, line, "ODBC event table", error);
            continue;
        }
        if (rc < 0) {
            keys.erase(key);
            return -2;
        }
        if (added) added->push_back(key);
        ++count;
    }
    if (count) LOGTRACE("KRNMgr", 1, "Added %d missing events to the event table", count);
    return count;
}

int CatchUpEventTable(CDbMgr* db, const char* historyPath, CTxt& error) {
    CEventKeySet present;
    if (ReadEventTableKeys(db, present, error) < 0) return -1;
    return CatchUpFromHistory(db, historyPath, present, nullptr, error);
}
