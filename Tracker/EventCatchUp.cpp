/*
 * Brings a database's Events table up to date with the history file. CEventTableKeys tells whether
 * a history line's event is in the table. On first need per user, it loads the newest start and
 * the keys of the rows in a window of days before it; older events count as present unless Remove
 * marked them deleted. CatchUpFromHistory walks the history's finished lines and writes each
 * missing one. ApplyRemovedEvents deletes the rows listed in the .removed side file and then runs
 * that walk, both in one transaction on a copy of the keys; CatchUpEventTable chooses between the
 * two by whether the side file exists.
 */
#include "Tracker/EventCatchUp.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/AppendedFile.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Database/DbMgr.h"
#include "Database/DbQuery.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTable.h"
#include "Platform/Sql/SqlConnection.h"
#include "Tracker/RejectedEvents.h"
#include "Tracker/TaskEvent.h"

namespace {

// "user|start|path" with the start in one text form whatever form the database gives.
std::string Key(const char* user, const char* start, const char* path) {
    // The start is parsed and printed again in text form 9, the form LoadUser prints table rows
    // in, so a line's key and a row's key agree whatever text the history wrote. A start that does
    // not parse leaves the middle part empty.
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

namespace {

// Field positions in a history line. Columns and DeleteEventRows use the same numbers for the
// Events table's columns, so the table's columns follow the line's field order.
enum { kUser = 0, kStart = 3, kPath = 10 };

struct CLineKey {
    std::string user, start, path, text;
    CHLXDateTime when;
    bool hasWhen = false;
};

bool LineKey(const std::string& line, CLineKey& out) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    char* f[11];
    if (SplitEventLine(text.data(), f, 11) < 11) return false;
    out.user = f[kUser];
    out.path = f[kPath];
    // Only a non-empty, parseable, valid start allows the window rule in Contains; without one,
    // the line counts as missing unless its key is known.
    out.hasWhen = *f[kStart] && out.when.SetDT(f[kStart]) == 0 && out.when.IsValid();
    out.text = Key(f[kUser], f[kStart], f[kPath]);
    return true;
}

// The event table's name and its user, start and path columns, quoted.
bool Columns(CDbMgr* db, std::string& table, std::string& user, std::string& start,
             std::string& path) {
    CDbTable* t = db ? db->FindTable("Events") : nullptr;
    if (!t || t->GetFieldCount() < 11) return false;
    table = DbQuoteName(static_cast<const char*>(t->Name));
    user = DbQuoteName(static_cast<const char*>(t->GetField(kUser)->Name));
    start = DbQuoteName(static_cast<const char*>(t->GetField(kStart)->Name));
    path = DbQuoteName(static_cast<const char*>(t->GetField(kPath)->Name));
    return true;
}

}  // namespace

std::vector<std::string> EventCatchUpStatements(CDbMgr* db) {
    std::string table, user, start, path;
    if (!Columns(db, table, user, start, path)) return {};
    // The newest row as the first of a backward walk of the index: a server stops there, where
    // MAX() under row-level security reads every index entry of the user.
    const bool top = db->GetProvider() == ProviderKind::SQLServer;
    return {std::string("SELECT ") + (top ? "TOP 1 " : "") + start + " FROM " + table + " WHERE " +
                user + " = ? AND " + start + " IS NOT NULL ORDER BY " + start + " DESC" +
                (top ? "" : " LIMIT 1"),
            "SELECT " + start + ", " + path + " FROM " + table + " WHERE " + user + " = ? AND " +
                start + " >= ?"};
}

int CEventTableKeys::LoadUser(const std::string& user, CTxt& error) {
    // The user's entry exists from here on. Every failure below erases it so the next Contains
    // loads again; a success keeps it even with no rows.
    UserRows& rows = m_users[user];
    const std::vector<std::string> sql = EventCatchUpStatements(m_db);
    if (sql.empty()) {
        m_users.erase(user);
        error = "The database has no event table Events";
        return -1;
    }
    CDbQuery newest(*m_db);
    CHLXDateTime last;
    if (newest.Prepare(sql[0], error) < 0 || newest.BindText(1, user) < 0 ||
        newest.Execute(error) < 0) {
        m_users.erase(user);
        return -1;
    }
    const int found = newest.Fetch(error);
    if (found < 0) {
        m_users.erase(user);
        return -1;
    }
    // With no rows, any stays false, so Contains answers by key alone and the user's events count
    // as missing until Add records them.
    if (found == 0 || newest.DateTime(0, last) < 0) return 0;  // none of the user's rows yet
    rows.any = true;
    rows.from = last;
    // Example: a newest row at 10:00 with 31 window days gives a from of 10:00 thirty-one days
    // earlier, and rows from there on are read.
    rows.from.ShiftDate(-m_windowDays);
    CDbQuery window(*m_db);
    if (window.Prepare(sql[1], error) < 0 || window.BindText(1, user) < 0 ||
        window.BindDateTime(2, rows.from) < 0 || window.Execute(error) < 0) {
        m_users.erase(user);
        return -1;
    }
    int rc;
    while ((rc = window.Fetch(error)) == 1) {
        CHLXDateTime start;
        CTxt when;
        if (window.DateTime(0, start) == 0) start.GetTxt(when, 9);
        // Keys are built as Key builds them; a start that does not read leaves the middle part
        // empty.
        m_keys.insert(user + "|" + (when.GetData() ? when.GetData() : "") + "|" + window.Text(1));
    }
    // Fetch ends with 0 after the last row, and that 0 is returned. On a failure the user is
    // erased, but the keys already inserted remain.
    if (rc < 0) m_users.erase(user);
    return rc;
}

int CEventTableKeys::Contains(const std::string& line, CTxt& error) {
    CLineKey key;
    if (!LineKey(line, key)) return 1;
    auto it = m_users.find(key.user);
    if (it == m_users.end()) {
        if (LoadUser(key.user, error) < 0) return -1;
        it = m_users.find(key.user);
    }
    // The order matters: a known key is present even if it was removed and then added again, and a
    // removed key is missing even when older than the window. Otherwise an unknown line older than
    // from answers 1, and a newer one answers 0.
    if (m_keys.count(key.text)) return 1;
    if (m_removed.count(key.text)) return 0;
    return it->second.any && key.hasWhen && key.when.Compare(&it->second.from, 6) < 0 ? 1 : 0;
}

void CEventTableKeys::Add(const std::string& line) {
    const std::string key = EventKeyOfLine(line);
    if (!key.empty()) m_keys.insert(key);
}

void CEventTableKeys::Remove(const std::string& line) {
    const std::string key = EventKeyOfLine(line);
    if (key.empty()) return;
    m_keys.erase(key);
    // m_removed keeps the key; a later Add puts it back in m_keys, which Contains checks first.
    m_removed.insert(key);
}

int CatchUpFromHistory(CDbMgr* db, const char* historyPath, CEventTableKeys& keys,
                       std::vector<std::string>* added, CTxt& error,
                       const std::atomic<bool>* stop) {
    std::ifstream in(historyPath, std::ios::binary);
    if (!in) {
        error.Format("Cannot open '%s' (%s)", historyPath, strerror(errno));
        return EVT_CATCH_UP_UNREAD;
    }
    // The whole file is read at once. The first line is skipped as the header, and a file without
    // any line break adds nothing.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int count = 0;
    size_t pos = text.find('\n');  // the header
    while (pos != std::string::npos) {
        const size_t begin = pos + 1;
        pos = text.find('\n', begin);
        if (pos == std::string::npos) break;  // unfinished last line
        // The stop flag is checked before each line, so rows written before it stay.
        if (stop && stop->load()) return EVT_CATCH_UP_STOPPED;
        size_t end = pos;
        if (end > begin && text[end - 1] == '\r') --end;
        const std::string line = text.substr(begin, end - begin);
        const int present = keys.Contains(line, error);
        if (present < 0) return EVT_CATCH_UP_UNREAD;
        if (present) continue;
        const int rc = WriteEventRowFromLine(db, line, error);
        if (rc == EVT_ROW_REFUSED) {
            // Set aside and counted as present, so the scan goes on past it.
            RejectEventLine(historyPath, line, "ODBC event table", error);
            // This also makes a later line with the same key in this scan count as present.
            keys.Add(line);
            continue;
        }
        if (rc < 0) return EVT_CATCH_UP_UNWRITTEN;
        keys.Add(line);
        if (added) added->push_back(EventKeyOfLine(line));
        ++count;
    }
    if (count) LOGTRACE("KRNMgr", 1, "Added %d missing events to the event table", count);
    return count;
}

int CatchUpEventTable(CDbMgr* db, const char* historyPath, CTxt& error, int windowDays) {
    CEventTableKeys present(db, windowDays);
    // When FileLength gives a negative value for the side file, the plain catch-up runs, without a
    // transaction.
    if (FileLength(RemovedSideFileName(historyPath).c_str()) < 0)
        return CatchUpFromHistory(db, historyPath, present, nullptr, error);
    long long size = -1;
    const int rc = ApplyRemovedEvents(db, historyPath, present, nullptr, nullptr, size, error);
    // The side file goes only after success, and only if it still has the length that was read.
    if (rc >= 0) DropRemovedEvents(historyPath, size);
    return rc;
}

std::string RemovedSideFileName(const char* historyPath) {
    return std::string(historyPath) + ".removed";
}

int RecordRemovedEvents(const char* historyPath, const std::vector<std::string>& lines,
                        CTxt& error) {
    if (lines.empty()) return 0;
    const std::string path = RemovedSideFileName(historyPath);
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    CAppendedFile file;
    if (file.Open(path.c_str()) != 0 || file.Append(text) != 0 || file.Sync() != 0) {
        error.Format("Cannot write '%s' (%s)", path.c_str(), strerror(errno));
        return -1;
    }
    return 0;
}

int DeleteEventRows(CDbMgr* db, const std::vector<std::string>& lines, CEventTableKeys* keys,
                    CTxt& error) {
    if (lines.empty()) return 0;
    std::shared_ptr<CSqlConnection> conn =
        db->HasAdo() ? db->GetAdoConnection() : db->GetDaoConnection();
    std::string table, user, start, path;
    if (!conn || !Columns(db, table, user, start, path)) {
        error = "No event table to delete from";
        return -2;
    }
    const std::string sql = "DELETE FROM " + table + " WHERE " + user + " = ? AND " + start +
                            " = ? AND " + path + " = ?";
    std::unique_ptr<CSqlStatement> st = conn->Prepare(sql);
    if (!st) {
        error.Format("Cannot delete replaced events: %s", conn->LastError().message.c_str());
        return -2;
    }
    int deleted = 0;
    for (const std::string& line : lines) {
        std::vector<char> text(line.begin(), line.end());
        text.push_back(0);
        char* f[11];
        CHLXDateTime dt;
        // Lines with fewer than eleven fields, or with a start that does not give a filled date,
        // are skipped: no delete and no change to keys.
        if (SplitEventLine(text.data(), f, 11) < 11 || dt.SetDT(f[kStart]) != 0 || !dt.IsFilled())
            continue;
        const CSqlTimestamp ts{dt.GetYear(), dt.Month, dt.Day, dt.Hour, dt.Minute, dt.Second};
        // Bound the way the rows were written: SQLite files keep dates as ISO text.
        st->Bind(1, CSqlValue::Text(f[kUser]));
        st->Bind(2, conn->Engine() == ESqlEngine::SQLite ? CSqlValue::Text(ts.ToIso())
                                                         : CSqlValue::Time(ts));
        st->Bind(3, CSqlValue::Text(f[kPath]));
        if (st->Execute() < 0) {
            error.Format("Cannot delete replaced events: %s", st->LastError().message.c_str());
            return -2;
        }
        if (st->RowsAffected() > 0) deleted += static_cast<int>(st->RowsAffected());
        // The cursor is closed before the prepared statement runs again for the next line.
        st->CloseCursor();
        // The key is removed even when no row matched, so the event counts as missing and the
        // catch-up writes it if the history still has it.
        if (keys) keys->Remove(line);
    }
    return deleted;
}

int ApplyRemovedEvents(CDbMgr* db, const char* historyPath, CEventTableKeys& keys,
                       std::vector<std::string>* removed, std::vector<std::string>* added,
                       long long& size, CTxt& error) {
    const std::string side = RemovedSideFileName(historyPath);
    std::vector<std::string> lines;
    std::string text;
    // Without a side file, size stays -1 and there are no lines, but the catch-up still runs
    // inside the transaction.
    size = -1;
    std::ifstream in(side, std::ios::binary);
    if (in) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        size = static_cast<long long>(text.size());
    }
    for (size_t at = 0; at < text.size();) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        std::string l = text.substr(at, eol - at);
        while (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) lines.push_back(l);
        at = eol + 1;
    }
    std::shared_ptr<CSqlConnection> conn =
        db->HasAdo() ? db->GetAdoConnection() : db->GetDaoConnection();
    if (!conn || conn->Begin() < 0) {
        error = "Cannot start a transaction for the replaced events";
        return -2;
    }
    // Keys change only once the transaction holds: a rollback leaves the caller's as they were.
    CEventTableKeys work = keys;
    std::vector<std::string> addedKeys;
    const int deleted = DeleteEventRows(db, lines, &work, error);
    // deleted counts rows, so zero is success; any failure of the deletions becomes -2.
    int rc = deleted < 0 ? -2 : 0;
    if (rc == 0) {
        CTxt historyError;
        rc = CatchUpFromHistory(db, historyPath, work, &addedKeys, historyError);
        // No history to read leaves the table as the deletions made it.
        if (rc == EVT_CATCH_UP_UNREAD && access(historyPath, R_OK) != 0) {
            LOGTRACE("KRNMgr", 1, "Event table catch-up: %s",
                     static_cast<const char*>(historyError));
            rc = 0;
        } else if (rc < 0) {
            error = historyError;
        }
    }
    if (rc >= 0 && conn->Commit() < 0) {
        error = "Cannot commit the deletion of replaced events";
        rc = -2;
    }
    // On any failure the transaction is rolled back, and keys, removed and added stay untouched.
    if (rc < 0) {
        conn->Rollback();
        return rc;
    }
    keys = std::move(work);
    if (removed)
        for (const std::string& l : lines) removed->push_back(EventKeyOfLine(l));
    if (added) added->insert(added->end(), addedKeys.begin(), addedKeys.end());
    if (deleted) LOGTRACE("KRNMgr", 1, "Deleted %d replaced events from the event table", deleted);
    return rc;
}

void DropRemovedEvents(const char* historyPath, long long size) {
    const std::string side = RemovedSideFileName(historyPath);
    // A side file appended to after it was read has another length and stays, so its new lines are
    // applied next time.
    if (size >= 0 && FileLength(side.c_str()) == size) unlink(side.c_str());
}
