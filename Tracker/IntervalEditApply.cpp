// Carrying an edit plan to every output. Every write into the outputs for an edit is in this
// file, so that they can move behind one output interface together.

#include "Tracker/IntervalEditApply.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Parts.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Runtime/UiHost.h"
#include "Database/DbMgr.h"
#include "Platform/Sql/SqlConnection.h"
#include "Tracker/EditJournal.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/EventLineParse.h"
#include "Tracker/EventTailCatchUp.h"
#include "Tracker/IntervalEdits.h"
#include "Tracker/OdbcOutputWorker.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/TrackerModel.h"

namespace {

constexpr int kBackupsKept = 10;

std::string WithoutLineEnd(const std::string& text) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// The history's file name without folder and extension.
std::string HistoryName(const char* historyPath) {
    std::string name(historyPath);
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void PruneBackups(const std::string& name) {
    DIR* dir = opendir("Backup");
    if (!dir) return;
    std::vector<std::string> mine;
    const std::string prefix = name + "_";
    while (const dirent* e = readdir(dir)) {
        const std::string file = e->d_name;
        // "<name>_<yyyymmdd>_<hhmmss>[_n].csv": a digit follows the prefix, so a document
        // whose name extends this one's keeps its own copies.
        if (file.size() > prefix.size() + 4 && file.compare(0, prefix.size(), prefix) == 0 &&
            isdigit(static_cast<unsigned char>(file[prefix.size()])) &&
            file.compare(file.size() - 4, 4, ".csv") == 0)
            mine.push_back(file);
    }
    closedir(dir);
    if (static_cast<int>(mine.size()) <= kBackupsKept) return;
    std::sort(mine.begin(), mine.end());
    for (size_t i = 0; i + kBackupsKept < mine.size(); ++i) unlink(("Backup/" + mine[i]).c_str());
}

// The last line of a history's text, without its line end; empty when it holds no more than
// its header.
std::string LastLine(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    const size_t begin = text.rfind('\n', end ? end - 1 : 0);
    if (end == 0 || begin == std::string::npos) return std::string();
    return text.substr(begin + 1, end - begin - 1);
}

// The last line of the history made of pieces, as LastLine of the whole: only the pieces at
// the end are read, until they hold a line before the last line end.
std::string LastLine(const CHistoryText& history, const std::vector<CTextPiece>& pieces) {
    constexpr size_t kChunk = 4096;
    std::string tail, bytes;
    for (size_t i = pieces.size(); i-- > 0;) {
        const CTextPiece& p = pieces[i];
        for (size_t left = p.len; left > 0;) {
            const size_t n = std::min(left, kChunk);
            left -= n;
            if (p.added)
                bytes.assign(*p.added, left, n);
            else if (!history.Bytes(p.from + left, n, bytes))
                return std::string();
            tail.insert(0, bytes);
            size_t end = tail.size();
            while (end > 0 && (tail[end - 1] == '\n' || tail[end - 1] == '\r')) --end;
            if (end > 0 && tail.rfind('\n', end - 1) != std::string::npos) return LastLine(tail);
        }
    }
    return LastLine(tail);
}

// One transaction on the local table: the rows of out go, those of in come. The table's newest
// row must stay that of the history's last line, where the next open's catch-up of the tail
// starts: that row is added again last.
int ReplaceRows(CDbMgr* db, const std::vector<std::string>& out, const std::vector<std::string>& in,
                const std::string& last, CTxt& error) {
    std::shared_ptr<CSqlConnection> conn =
        db->HasAdo() ? db->GetAdoConnection() : db->GetDaoConnection();
    if (!conn || conn->Begin() < 0) {
        error = "Cannot start a transaction on the local event table";
        return -1;
    }
    // Rows are found by user and start: without an index each would cost a scan of the table.
    CTxt indexError;
    if (!out.empty() || !last.empty())
        db->ExecuteSQL("CREATE INDEX IF NOT EXISTS Events_User_Start ON Events (User, Start)",
                       indexError);
    int rc = DeleteEventRows(db, out, nullptr, error) < 0 ? -1 : 0;
    for (size_t i = 0; rc == 0 && i < in.size(); ++i)
        if (WriteEventRowFromLine(db, in[i], error) < 0) rc = -1;
    if (rc == 0 && !last.empty() &&
        (DeleteEventRows(db, {last}, nullptr, error) < 0 ||
         WriteEventRowFromLine(db, last, error) < 0))
        rc = -1;
    if (rc == 0 && conn->Commit() < 0) {
        error = "Cannot commit the edit to the local event table";
        rc = -1;
    }
    if (rc < 0) conn->Rollback();
    return rc;
}

bool SameEvent(const CTaskEvent* e, const CTaskEvent& other) {
    // Interned texts: the same characters are the same pointer.
    return e && e->userId.c_str() == other.userId.c_str() &&
           e->itemPath.c_str() == other.itemPath.c_str() && e->start.Compare(&other.start) == 0 &&
           e->end.Compare(&other.end) == 0;
}

// The position in the list of the event of a line out, or -1. The list holds the history's
// events in file order, so the search starts where the line is and widens from there.
// taken: positions already found.
int FindEvent(const CTrackerModel& model, const CTaskEvent& gone, int near,
              const std::vector<int>& taken) {
    const int size = model.events.GetSize();
    auto matches = [&](int i) {
        return i >= 0 && i < size &&
               SameEvent(static_cast<const CTaskEvent*>(model.events[i]), gone) &&
               std::find(taken.begin(), taken.end(), i) == taken.end();
    };
    for (int d = 0; near - d >= 0 || near + d < size; ++d) {
        if (matches(near - d)) return near - d;
        if (d > 0 && matches(near + d)) return near + d;
    }
    return -1;
}

// The events in memory follow the history: each line out takes its event with it, the lines
// in come where the first of them was.
void ReplaceEventsInMemory(CTrackerModel& model, const CEditPlan& plan,
                           const std::vector<std::string>& out,
                           const std::vector<std::string>& in) {
    CEventLineReader reader;
    std::vector<int> gone;
    for (size_t i = 0; i < out.size(); ++i) {
        CTaskEvent event;
        if (!reader.Read(out[i].data(), out[i].size(), event)) continue;
        // The header is line 0: the event of line n is near position n - 1.
        const int at = FindEvent(model, event, plan.removed[i].line - 1, gone);
        if (at >= 0) gone.push_back(at);
    }
    std::sort(gone.begin(), gone.end());
    int at = gone.empty() ? model.events.GetSize() : gone.front();
    for (size_t i = gone.size(); i-- > 0;) {
        delete static_cast<CTaskEvent*>(model.events[gone[i]]);
        model.events.RemoveAt(gone[i]);
    }
    for (const std::string& line : in) {
        CTaskEvent* e = new CTaskEvent;
        e->model = &model;
        if (!reader.Read(line.data(), line.size(), *e)) {
            delete e;
            continue;
        }
        model.events.InsertAt(at++, e);
    }
    model.InvalidateEventIndex();
}

void RecomputeRange(CTrackerModel& model) {
    if (model.rangeStart.IsFilled() || model.rangeEnd.IsFilled())
        model.SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &model.rangeStart, &model.rangeEnd);
}

}  // namespace

int BackupHistoryFile(const char* historyPath, std::string& backup) {
    backup.clear();
    if (FileLength(historyPath) < 0) return 0;
    struct tm now;
    CClock::NowLocal(now);
    const std::string name = HistoryName(historyPath);
    char stamp[32];
    snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1,
             now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    if (MakeDirPath("Backup", 0) < 0) return -1;
    for (int n = 0; n < 100; ++n) {
        char suffix[16] = "";
        if (n) snprintf(suffix, sizeof suffix, "_%d", n);
        backup = "Backup/" + name + "_" + stamp + suffix + ".csv";
        if (FileLength(backup.c_str()) >= 0) continue;
        // The history is replaced by a new file, so a link keeps the old one at no cost.
        if (link(historyPath, backup.c_str()) != 0 && CopyFileData(historyPath, backup.c_str()) < 0)
            return -1;
        PruneBackups(name);
        return 0;
    }
    return -1;
}

int ApplyEventReplacement(CTrackerModel& model, const CEditPlan& plan, CTxt& error,
                          const CHistoryText* current) {
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CTxt historyPath;
    model.GetHistoryPath(historyPath);
    const char* history = historyPath;

    CHistoryText read;
    if (!current) {
        if (read.Read(history, error) < 0) return -2;
        current = &read;
    }
    // The new history is written from runs of the old one and the plan's lines.
    std::vector<CTextPiece> pieces;
    if (PlanPieces(*current, plan, pieces, error) < 0) return -1;

    std::vector<std::string> out, in, both;
    for (const CEditLine& l : plan.removed) out.push_back(WithoutLineEnd(l.text));
    for (const CEditLine& l : plan.added) in.push_back(WithoutLineEnd(l.text));
    both = out;
    both.insert(both.end(), in.begin(), in.end());

    // The tables' change is recorded before the history changes: whatever step a crash ends,
    // the next open deletes these rows and adds back what the history holds.
    const bool local = (model.flags & TRK_EVENTS_MDB) && model.accessDb && model.accessDb->IsOpen();
    const bool odbc = (model.flags & TRK_EVENTS_ODBC) != 0;
    COdbcOutputWorker* worker = model.Outputs().OdbcTable()->Worker();
    if (local || odbc) {
        std::string why;
        CTxt err;
        const int rc = worker ? worker->RecordRemoval(history, both, why)
                              : RecordRemovedEvents(history, both, err);
        if (rc < 0) {
            error = worker ? why.c_str() : static_cast<const char*>(err);
            return -2;
        }
    }

    std::string backup;
    if (BackupHistoryFile(history, backup) < 0) {
        error.Format("Cannot keep a copy of '%s' under Backup/ (%s)", history, strerror(errno));
        return -2;
    }
    CReplacedFile file;
    bool written = file.Open(history) == 0;
    for (size_t i = 0; written && i < pieces.size(); ++i) {
        const CTextPiece& p = pieces[i];
        if (p.added)
            written = file.Write(*p.added) == 0;
        else if (current->Descriptor() >= 0)  // unchanged bytes go from file to file
            written = file.CopyFrom(current->Descriptor(), static_cast<long long>(p.from),
                                    static_cast<long long>(p.len)) == 0;
        else
            written = file.Write(current->Text().data() + p.from, p.len) == 0;
    }
    if (!written) {
        error.Format("Cannot write '%s' (%s)", history, strerror(errno));
        return -2;
    }
    // While the new history goes to the disk, the events in memory and the totals follow it
    // here, where the model is held; should it not get there, they are put back.
    int committed = 0, commitErrno = 0;
    RunInParts(2, [&](size_t part) {
        if (part == 1) {
            committed = file.Commit();
            commitErrno = errno;
            return;
        }
        ReplaceEventsInMemory(model, plan, out, in);
        RecomputeRange(model);
    });
    if (committed != 0) {
        ReplaceEventsInMemory(model, plan.Inverse(), in, out);
        RecomputeRange(model);
        error.Format("Cannot replace '%s' (%s)", history, strerror(commitErrno));
        return -2;
    }

    int rc = 0;
    if (local) {
        // A crash here leaves the history new and the table old: the side file mends it.
        // Rows the table lacks at its end come first, so its tail is in line with the history.
        CTxt tailError;
        if (CatchUpEventTableTail(model.accessDb, history, tailError) < 0)  // the next open retries
            LOGTRACE("KRNMgr", 1, "Event table catch-up: %s", static_cast<const char*>(tailError));
        if (FaultPoint() < 0 ||
            ReplaceRows(model.accessDb, both, in, LastLine(*current, pieces), error) < 0) {
            LOGTRACE("KRNMgr", 1, "Local event table: %s", static_cast<const char*>(error));
            rc = -3;
        } else if (!odbc) {
            DropRemovedEvents(history, FileLength(RemovedSideFileName(history).c_str()));
        }
    }
    if (odbc && worker) worker->PostRemoval(history);

    GetUiHost().Invalidate();
    return rc;
}

int ApplyAndJournal(CTrackerModel& model, const CEditPlan& plan, CTxt& error,
                    const CHistoryText* current) {
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CTxt history, journalError;
    model.GetHistoryPath(history);
    CEditJournal journal;
    journal.Load(history, journalError);  // a damaged one starts again
    const int rc = ApplyEventReplacement(model, plan, error, current);
    if (rc == -1 || rc == -2) return rc;
    journal.Record(plan);
    model.editUndo.RecordIntervalEdit(plan.what);
    if (journal.Save(journalError) < 0)
        LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(journalError));
    return rc;
}

int UndoIntervalEdit(CTrackerModel& model, bool redo, std::string& what, CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CTxt history;
    model.GetHistoryPath(history);
    CEditJournal journal;
    if (journal.Load(history, error) < 0) return -1;
    if (redo ? !journal.CanRedo() : !journal.CanUndo()) {
        error = redo ? "nothing to redo" : "nothing to undo";
        return 1;
    }
    const CEditPlan plan = redo ? journal.RedoPlan() : journal.UndoPlan();
    const int rc = ApplyEventReplacement(model, plan, error);
    if (rc == -1 || rc == -2) return rc;
    redo ? journal.Redone() : journal.Undone();
    if (journal.Save(error) < 0) return -2;
    what = plan.what;
    return 0;
}

int CatchUpEditedEventTable(CDbMgr* db, const char* historyPath, bool keepSideFile, CTxt& error) {
    if (FileLength(RemovedSideFileName(historyPath).c_str()) < 0) return 0;
    CEventTableKeys keys(db, kCatchUpWindowDays);
    long long size = -1;
    const int rc = ApplyRemovedEvents(db, historyPath, keys, nullptr, nullptr, size, error);
    if (rc < 0) return rc;
    // The rows of the edit were added last: the history's last line must be the newest again.
    CHistoryText history;
    CTxt readError;
    if (history.Read(historyPath, readError) == 0 &&
        ReplaceRows(db, {}, {}, LastLine(history, {{0, history.Size(), nullptr}}), error) < 0)
        return -2;
    if (!keepSideFile) DropRemovedEvents(historyPath, size);
    return rc;
}
