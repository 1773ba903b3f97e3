// One event line as one row of an "Events" table, its columns filled by position from the
// fields of the line.

#include <string>
#include <vector>

#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/TaskEvent.h"

constexpr int kEventFields = 11;

namespace {

// Clears the manager's error box for the scope: a failed event row is told by its output (an
// outage once, a refused row once), never in a box of its own per row.
class CNoErrorBox {
  public:
    explicit CNoErrorBox(CDbMgr* db) : m_db(db), m_options(db->GetOptions()) {
        db->SetOptions(m_options & ~static_cast<unsigned>(CDbMgr::OptErrBox));
    }
    ~CNoErrorBox() { m_db->SetOptions(m_options); }
    CNoErrorBox(const CNoErrorBox&) = delete;
    CNoErrorBox& operator=(const CNoErrorBox&) = delete;

  private:
    CDbMgr* m_db;
    unsigned m_options;
};

}  // namespace

int WriteEventRowFromLine(CDbMgr* db, const std::string& line, CTxt& error) {
    // Split like the history is read back, so quoted fields reach the table unquoted.
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    char* fields[kEventFields];
    const int count = SplitEventLine(text.data(), fields, kEventFields);

    CNoErrorBox quiet(db);
    CDbRecordSet rs;
    if (rs.OpenTableForAdd(db, "Events", 0, error) < 0 || rs.AddNew(error) < 0) {
        rs.Close();
        return -2;
    }
    for (int i = 0; i < count; ++i) {
        if (!*fields[i]) continue;
        if (rs.SetFieldValue(i, fields[i], error) < 0) {
            rs.Close();
            return rs.LastFailureRefusedData() ? EVT_ROW_REFUSED : -2;
        }
    }
    if (rs.Update(0, error) < 0) {
        rs.Close();
        return rs.LastFailureRefusedData() ? EVT_ROW_REFUSED : -2;
    }
    rs.Close();
    return 0;
}
