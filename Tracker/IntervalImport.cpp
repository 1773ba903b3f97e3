// The import into a document: matching against the recorded intervals, the new items, and the
// writes to the history and the event tables.

#include "Tracker/IntervalImport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "Core/Runtime/AppendedFile.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/IntervalExport.h"
#include "Tracker/IntervalTime.h"
#include "Tracker/OdbcOutputWorker.h"
#include "Tracker/SampleData.h"
#include "Tracker/TrackerModel.h"

namespace {

// Adds intervals read from another source to an open tracker document. ImportIntervals sorts them
// by start and skips those still running, empty, already recorded or overlapping. When the options
// allow replacing, it instead marks the recorded intervals an import overlaps for removal. The
// items the kept intervals name are found in the tree or created under the category section (on a
// dry run only listed), and the document is saved if it grew. The new history lines are then
// either appended or merged into a rewritten history. The local and server event tables get the
// same changes, and the events are reloaded, all under the model's lock.
const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath";
constexpr int kMaxLevels = 3;
constexpr int kMaxName = 255;
const char kNoTags[] = "Imported";

// Colours of new categories, in turn.
const char* const kColours[] = {"128,177,255", "255,178,102", "153,221,136", "238,136,170",
                                "187,153,238", "255,221,102", "119,204,204", "204,170,136"};

// Lower-cases each byte with tolower; the result serves as a case-insensitive key for paths.
std::string Lower(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A name the tree and the history can hold: no '/', no control characters, no blanks at the
// ends, at most 255 bytes (cut at a character boundary).
std::string CleanName(const std::string& name) {
    // '/' becomes '-' and control bytes become blanks before trimming, so "a/b\t" gives "a-b".
    // Only spaces are trimmed at the ends.
    std::string out;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        out += c == '/' ? '-' : (u < 0x20 || u == 0x7f) ? ' ' : c;
    }
    size_t b = out.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    out = out.substr(b, out.find_last_not_of(' ') - b + 1);
    if (out.size() > kMaxName) {
        // The cut steps back past UTF-8 continuation bytes, so a shortened name never ends inside
        // a multibyte character; names of 255 bytes or fewer are kept whole.
        size_t cut = kMaxName;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    return out;
}

// Up to three names; what lies deeper joins the third with blanks.
std::vector<std::string> TreePath(const std::vector<std::string>& source) {
    // Names that are empty after cleaning are dropped. Sources a, b, c, d give a, b, "c d", and
    // the joined name is cleaned again so it also stays within 255 bytes. When no usable name
    // remains, the result is the single category "Imported".
    std::vector<std::string> names;
    for (const std::string& s : source) {
        std::string n = CleanName(s);
        if (n.empty()) continue;
        if (static_cast<int>(names.size()) < kMaxLevels) {
            names.push_back(n);
        } else {
            names.back() = CleanName(names.back() + " " + n);
        }
    }
    if (names.empty()) names.push_back(kNoTags);
    return names;
}

std::string PathText(const std::vector<std::string>& names, size_t count) {
    // Joins the first count names, each followed by '/', as history paths are written:
    // {"Work","P1"} with count 2 gives "Work/P1/".
    std::string p;
    for (size_t i = 0; i < count; ++i) p += names[i] + "/";
    return p;
}

std::string DateText(long long epoch) {
    return IsoLocalText(epoch);
}

// A recorded interval as the matching sees it.
struct CRecorded {
    // start and end are epoch seconds, end taken as start plus the recorded duration. removed
    // marks an interval already picked for replacement, so a later import interval does not pick
    // it again.
    long long start, end;
    const CTaskEvent* event;
    bool removed = false;
};

std::string EventKey(int level, const std::string& lowerPath, const CHLXDateTime& start,
                     const CHLXDateTime& end) {
    char buf[64];
    snprintf(buf, sizeof buf, "%d|%d%02d%02d%02d%02d%02d|%d%02d%02d%02d%02d%02d|", level,
             start.GetYear(), start.Month, start.Day, start.Hour, start.Minute, start.Second,
             end.GetYear(), end.Month, end.Day, end.Hour, end.Minute, end.Second);
    return buf + lowerPath;
}

// What is added for one interval.
struct CAccepted {
    // One kept import interval: its cleaned names, the local pieces made from it, its user (empty
    // means the document's) and its rate (non-positive means the item's).
    std::vector<std::string> names;
    std::vector<CLocalPiece> pieces;
    std::string user;
    double rate;
};

// The item of a path in the tree, creating elements for the names missing. created: elements
// made by this import, by lower-case path.
PlainNode* EnsureElement(CTrackerModel& model, const std::vector<std::string>& names,
                         std::unordered_map<std::string, PlainNode*>& created, int& colour,
                         std::vector<std::string>& newItems) {
    // Walks level by level from the category section. An item already in the model wins, then an
    // element this import created, and only then is a node added with the level's tag and name;
    // top-level nodes take the next colour, wrapping after eight. Returns null when a node cannot
    // be added, leaving any higher levels it already made.
    PlainNode* parent = model.categorySection;
    for (size_t level = 0; level < names.size(); ++level) {
        const std::string path = PathText(names, level + 1);
        const std::string key = Lower(path);
        PlainNode* element = nullptr;
        if (CTaskItem* item = model.FindItemByPath(static_cast<int>(level), path.c_str())) {
            element = item->element;
        } else if (auto it = created.find(key); it != created.end()) {
            element = it->second;
        } else {
            element = parent->AddNode();
            if (!element) return nullptr;
            CTxt tag;
            GetLevelName(static_cast<int>(level), tag);
            element->SetTag(tag);
            element->AddAttr("Name", names[level].c_str());
            if (level == 0) element->AddAttr("Color", kColours[colour++ % 8]);
            created.emplace(key, element);
            newItems.push_back(path);
        }
        parent = element;
    }
    return parent;
}

// The history with its lines kept in order and the new lines placed by their start; the
// removed lines left out. Written beside the history and renamed over it.
int RewriteHistory(const std::string& path, const std::vector<std::string>& newLines,
                   const std::vector<CHLXDateTime>& newStarts,
                   const std::unordered_set<std::string>& removedKeys, CTxt& error) {
    std::string text;
    // A missing file (FileLength below 0) is treated as empty rather than as an error.
    if (FileLength(path.c_str()) >= 0 && !ReadWholeFile(path, text)) {
        error.Format("Cannot read '%s'", path.c_str());
        return -1;
    }
    std::string out;
    out.reserve(text.size() + newLines.size() * 100 + 100);
    // next indexes newLines, which must be in start order with newStarts beside it; at is the byte
    // offset of the next line to read.
    size_t next = 0, at = 0;
    bool header = false;
    std::vector<char> buf;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        eol = eol == std::string::npos ? text.size() : eol + 1;
        const std::string line = text.substr(at, eol - at);
        at = eol;
        // ReadEventLine gets a copy without the line end and with a terminating zero; the original
        // line, line end included, is what gets copied out.
        buf.assign(line.begin(), line.end());
        while (!buf.empty() && (buf.back() == '\n' || buf.back() == '\r')) buf.pop_back();
        buf.push_back(0);
        CTaskEvent ev;
        const bool isEvent = ReadEventLine(buf.data(), ev);
        if (!isEvent && !header && out.empty()) header = true;
        if (isEvent) {
            // Before each recorded event, the new lines that start strictly earlier are written,
            // so a new line with the same start follows the recorded one. Lines that are not
            // events never pull new lines ahead of them.
            while (next < newLines.size() && newStarts[next].Compare(&ev.start) < 0)
                out += newLines[next++];
            // A recorded interval whose key and user are among the removed is left out. Only
            // finished lines of a non-negative level can match.
            if (ev.level >= 0 && ev.end.IsFilled() &&
                removedKeys.count(EventKey(ev.level, Lower(ev.itemPath.c_str()), ev.start, ev.end) +
                                  "|" + ev.userId.c_str()))
                continue;
        }
        out += line;
        // A last line without a line end gets CRLF, so the next line starts on a line of its own.
        if (!out.empty() && out.back() != '\n') out += "\r\n";
    }
    // A history that was missing or empty gets the header first. New lines that start after every
    // recorded event go at the end.
    if (out.empty()) out = std::string(kHeader) + "\r\n";
    while (next < newLines.size()) out += newLines[next++];
    // -1 means the history could not be read, and -2 that it could not be written or replaced.
    CReplacedFile file;
    if (file.Open(path.c_str()) != 0 || file.Write(out) != 0) {
        error.Format("Cannot write '%s'", path.c_str());
        return -2;
    }
    if (file.Commit() != 0) {
        error.Format("Cannot replace '%s'", path.c_str());
        return -2;
    }
    return 0;
}

int AppendLines(const std::string& path, const std::string& lines, CTxt& error) {
    CAppendedFile file;
    if (file.Open(path.c_str()) != 0) {
        error.Format("Cannot open '%s'", path.c_str());
        return -1;
    }
    std::string text;
    // A new or empty file gets the header before the lines.
    if (file.Size() <= 0) {
        text = std::string(kHeader) + "\r\n";
    } else if (file.EndsInsideALine()) {
        text = "\r\n";  // a line cut short must not swallow ours
    }
    text += lines;
    const int rc = file.Append(text);
    // Close is attempted even after a failed Append, and either failure gives -2; a failed open
    // gives -1.
    if (file.Close() != 0 || rc != 0) {
        error.Format("Cannot write '%s'", path.c_str());
        return -2;
    }
    return 0;
}

}  // namespace

// Returns 0, or -1 when no document is open, an item cannot be added or the history cannot be
// opened or read. It returns -2 for a failed save, server record or history write, and -3 for a
// failed reload.
int ImportIntervals(CTrackerModel& model, std::vector<CImportInterval> intervals,
                    const CImportOptions& options, CImportReport& report, CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    if (!model.categorySection) {
        error = "No document is open";
        return -1;
    }
    // Only a real import calls FinishTrackingForSample; a dry run leaves tracking alone.
    if (!options.dryRun) FinishTrackingForSample(model);
    // Report counters are added to, never reset, so one report can sum several imports.
    report.read += static_cast<int>(intervals.size());

    // The recorded intervals, by start, with the longest end so far for the overlap test.
    std::vector<CRecorded> recorded;
    std::unordered_set<std::string> recordedKeys;
    // Only finished intervals with a non-negative level count. All of them go into the key set for
    // the already-there test, but only those with a valid start and a positive duration take part
    // in the overlap test.
    for (int i = 0; i < model.events.GetSize(); ++i) {
        const CTaskEvent* e = static_cast<const CTaskEvent*>(model.events[i]);
        if (!e || e->level < 0 || e->end.IsEmpty()) continue;
        recordedKeys.insert(EventKey(e->level, Lower(e->itemPath.c_str()), e->start, e->end));
        const long long s = LocalToEpoch(e->start);
        if (s < 0 || e->durationSeconds <= 0) continue;
        recorded.push_back({s, s + e->durationSeconds, e});
    }
    std::sort(recorded.begin(), recorded.end(),
              [](const CRecorded& a, const CRecorded& b) { return a.start < b.start; });
    // longest bounds the backward scan: a recorded interval that starts longest seconds or more
    // before an import start must end by that start.
    long long longest = 0;
    for (const CRecorded& r : recorded) longest = std::max(longest, r.end - r.start);

    // The sort is stable, so import intervals sharing a start keep their source order.
    std::stable_sort(
        intervals.begin(), intervals.end(),
        [](const CImportInterval& a, const CImportInterval& b) { return a.start < b.start; });

    std::vector<CAccepted> accepted;
    long long acceptedEnd = 0;  // the latest end of the intervals taken so far
    std::string acceptedPath;
    std::unordered_set<std::string> removedKeys;
    std::vector<std::string> removedLines;  // for the server table, as the history held them
    size_t scan = 0;  // recorded intervals starting before the current one's end lie below
    for (CImportInterval& iv : intervals) {
        const std::vector<std::string> names = TreePath(iv.path);
        const std::string path = PathText(names, names.size());
        // A negative end marks an interval that is still running.
        if (iv.end < 0) {
            ++report.running;
            report.messages.push_back(iv.where + ": " + path + " from " + DateText(iv.start) +
                                      " is still running - skipped");
            continue;
        }
        // A zero or negative length counts as empty, with no message.
        if (iv.end <= iv.start) {
            ++report.empty;
            continue;
        }
        std::vector<CLocalPiece> pieces;
        // A wall-clock interval becomes one piece from the local times of its ends, its seconds
        // being the local difference; otherwise LocalPieces cuts it. A failed conversion leaves no
        // pieces, which is reported as outside the years the history holds.
        if (iv.wallClock) {
            CLocalPiece p;
            p.startEpoch = iv.start;
            if (EpochToLocal(iv.start, p.start) && EpochToLocal(iv.end, p.end)) {
                p.seconds = p.start.GetDiffSec(&p.end);
                pieces.push_back(p);
            }
        } else {
            pieces = LocalPieces(iv.start, iv.end);
        }
        if (pieces.empty()) {
            ++report.empty;
            report.messages.push_back(iv.where + ": outside the years the history holds");
            continue;
        }
        const int level = static_cast<int>(names.size()) - 1;
        const std::string lowerPath = Lower(path);
        // An interval is already there only when every one of its pieces matches a recorded key;
        // otherwise it goes on to the overlap tests.
        bool there = true;
        for (const CLocalPiece& p : pieces)
            there = there && recordedKeys.count(EventKey(level, lowerPath, p.start, p.end)) > 0;
        if (there) {
            ++report.already;
            continue;
        }
        // Kept intervals come in start order, so the latest kept end is enough to test against. Of
        // two overlapping import intervals, the later one is skipped.
        if (acceptedEnd > iv.start) {
            ++report.overlapping;
            report.messages.push_back(iv.where + ": " + path + " " + DateText(iv.start) + " - " +
                                      DateText(iv.end) + " overlaps the imported " + acceptedPath +
                                      " - skipped");
            continue;
        }
        while (scan < recorded.size() && recorded[scan].start < iv.end) ++scan;
        std::vector<size_t> hits;
        // Walks back from scan and stops once starts lie too early to reach this interval. Each
        // interval not yet removed that ends after this start is a hit. Hits are gathered latest
        // start first, so hits.back() is the earliest.
        for (size_t j = scan; j-- > 0;) {
            if (recorded[j].start + longest <= iv.start) break;
            if (!recorded[j].removed && recorded[j].end > iv.start) hits.push_back(j);
        }
        // Without replace, any overlap skips the import interval, and the message names the
        // earliest recorded interval it hit.
        if (!hits.empty() && !options.replace) {
            const CTaskEvent* e = recorded[hits.back()].event;
            ++report.overlapping;
            report.messages.push_back(iv.where + ": " + path + " " + DateText(iv.start) + " - " +
                                      DateText(iv.end) + " overlaps the recorded " +
                                      e->itemPath.c_str() + " from " +
                                      DateText(recorded[hits.back()].start) + " - skipped");
            continue;
        }
        // With replace, each hit is marked removed. Its key with user is kept so the history can
        // leave it out, and its record text is kept for the server table.
        for (const size_t j : hits) {
            recorded[j].removed = true;
            const CTaskEvent* e = recorded[j].event;
            removedKeys.insert(EventKey(e->level, Lower(e->itemPath.c_str()), e->start, e->end) +
                               "|" + e->userId.c_str());
            CTxt text;
            FormatEventRecord(*e, text);
            removedLines.push_back(static_cast<const char*>(text));
            ++report.replaced;
        }
        accepted.push_back({names, std::move(pieces), iv.user, iv.rate});
        acceptedEnd = iv.end;
        acceptedPath = path;
        ++report.added;
        // addedSeconds counts the epoch length, not the pieces' local seconds.
        report.addedSeconds += iv.end - iv.start;
    }

    // The items: found, or created (only listed on a dry run).
    std::unordered_map<std::string, PlainNode*> created;
    std::unordered_set<std::string> listed;
    int colour = 0;
    // New colours continue after the top-level items already present: with three categories, the
    // first new one takes the fourth colour.
    for (int id = 1; id <= model.tree.GetNumNode(); ++id)
        if (CTaskItem* item = model.ItemOfNode(static_cast<unsigned long>(id));
            item && item->level == 0)
            ++colour;
    for (const CAccepted& a : accepted) {
        // A dry run only lists paths, each missing level once by lower-case path, and changes
        // nothing.
        if (options.dryRun) {
            for (size_t level = 0; level < a.names.size(); ++level) {
                const std::string path = PathText(a.names, level + 1);
                if (!model.FindItemByPath(static_cast<int>(level), path.c_str()) &&
                    listed.insert(Lower(path)).second)
                    report.newItems.push_back(path);
            }
        } else if (!EnsureElement(model, a.names, created, colour, report.newItems)) {
            error = "Cannot add an item to the tree";
            return -1;
        }
    }
    // A dry run, or an import that adds and removes nothing, stops here with 0 and writes nothing.
    if (options.dryRun || (accepted.empty() && removedKeys.empty())) return 0;

    // Created items are built into the model and the document is saved before any history line
    // names them. A failed save returns -2 with the history untouched.
    if (!created.empty()) {
        model.BuildItems();
        model.InvalidateItemIndex();
        if (model.Save(model.filePath, error) < 0) return -2;
    }

    // The lines, in start order of their pieces.
    struct CNewLine {
        CHLXDateTime start;
        std::string text;
    };
    std::vector<CNewLine> lines;
    CTxt userId, line;
    model.GetUserId(userId);
    for (const CAccepted& a : accepted) {
        const std::string path = PathText(a.names, a.names.size());
        // The item is looked up again after BuildItems, for its effective rate when the import
        // gives none; if it is not found, the rate is 0.
        CTaskItem* item = model.FindItemByPath(static_cast<int>(a.names.size()) - 1, path.c_str());
        CTaskEvent ev;
        ev.userId = a.user.empty() ? static_cast<const char*>(userId) : a.user.c_str();
        ev.category = a.names[0].c_str();
        ev.itemPath = path.c_str();
        ev.level = static_cast<int>(a.names.size()) - 1;
        ev.rate = a.rate > 0 ? static_cast<float>(a.rate) : item ? item->GetEffectiveRate() : 0.0f;
        // Each piece becomes one history line with the interval's shared fields, and its start is
        // kept for placing the line.
        for (const CLocalPiece& p : a.pieces) {
            ev.start = p.start;
            ev.end = p.end;
            ev.durationSeconds = p.seconds;
            FormatEventRecord(ev, line);
            lines.push_back({p.start, std::string(static_cast<const char*>(line)) + "\r\n"});
        }
    }
    // RewriteHistory needs the lines in start order; the stable sort keeps pieces with one start
    // in their order.
    std::stable_sort(lines.begin(), lines.end(), [](const CNewLine& a, const CNewLine& b) {
        return a.start.Compare(&b.start) < 0;
    });

    CTxt historyPath;
    model.GetHistoryPath(historyPath);
    const std::string history(static_cast<const char*>(historyPath));
    // New lines after every recorded start are appended; others need the history rewritten.
    bool append = removedKeys.empty();
    // Appending is chosen only when nothing is removed and no event in the model starts after the
    // earliest new line; an equal start still appends.
    for (int i = 0; append && i < model.events.GetSize(); ++i) {
        const CTaskEvent* e = static_cast<const CTaskEvent*>(model.events[i]);
        if (e && !lines.empty() && e->start.Compare(&lines.front().start) > 0) append = false;
    }
    // The server table's removals are recorded before the history loses the events: a run that
    // ends first leaves them to the next catch-up, which re-adds what the history still has.
    const bool odbc = (model.flags & TRK_EVENTS_ODBC) != 0;
    // A failed removal record returns -2 before the history is changed. The worker records it when
    // there is one, and RecordRemovedEvents does otherwise.
    if (odbc && !removedLines.empty()) {
        // The new lines too: deleted (if ever there) and re-added from the history by key, so
        // the catch-up finds them even when they lie before the window it compares.
        for (const CNewLine& l : lines) removedLines.push_back(l.text.substr(0, l.text.size() - 2));
        std::string why;
        CTxt err;
        const int recorded = model.odbcWorker
                                 ? model.odbcWorker->RecordRemoval(history, removedLines, why)
                                 : RecordRemovedEvents(history.c_str(), removedLines, err);
        if (recorded < 0) {
            error = model.odbcWorker ? why.c_str() : static_cast<const char*>(err);
            return -2;
        }
    }
    int rc;
    if (append) {
        std::string text;
        for (const CNewLine& l : lines) text += l.text;
        rc = AppendLines(history, text, error);
    } else {
        std::vector<std::string> texts;
        std::vector<CHLXDateTime> starts;
        for (const CNewLine& l : lines) {
            texts.push_back(l.text);
            starts.push_back(l.start);
        }
        rc = RewriteHistory(history, texts, starts, removedKeys, error);
    }
    // A failed history write returns its code before either event table is touched.
    if (rc < 0) return rc;

    // The event tables get the same lines; the local one is refilled when intervals were
    // replaced, so it never keeps what the history lost.
    if ((model.flags & TRK_EVENTS_MDB) && model.accessDb && model.accessDb->IsOpen()) {
        CTxt err;
        // After a replacement, the local table is emptied and refilled from every line of the
        // rewritten history, stopping at the first row that fails to write. Otherwise only the new
        // lines are written, between BEGIN and COMMIT.
        if (!removedKeys.empty()) {
            model.accessDb->ExecuteSQL("DELETE FROM Events", err);
            std::string text;
            ReadWholeFile(history, text);
            size_t at = text.find('\n');  // after the header
            while (at != std::string::npos && at + 1 < text.size()) {
                size_t eol = text.find('\n', at + 1);
                std::string l =
                    text.substr(at + 1, (eol == std::string::npos ? text.size() : eol) - at - 1);
                while (!l.empty() && (l.back() == '\r')) l.pop_back();
                if (!l.empty() && WriteEventRowFromLine(model.accessDb, l, err) < 0) break;
                at = eol;
            }
        } else {
            model.accessDb->ExecuteSQL("BEGIN", err);
            for (const CNewLine& l : lines)
                if (WriteEventRowFromLine(model.accessDb, l.text.substr(0, l.text.size() - 2),
                                          err) < 0)
                    break;
            model.accessDb->ExecuteSQL("COMMIT", err);
        }
        // Local table errors do not fail the import; they are added to the report as a message.
        if (err.IsFilled())
            report.messages.push_back(std::string("local event table: ") +
                                      static_cast<const char*>(err));
    }
    if (odbc && model.odbcWorker) {
        // A removal brings the new lines along: its catch-up adds them in the same transaction.
        if (!removedLines.empty()) {
            model.odbcWorker->PostRemoval(history);
        } else {
            // Without removals, each new line is posted to the worker on its own.
            for (const CNewLine& l : lines)
                model.odbcWorker->Post(history, l.text.substr(0, l.text.size() - 2));
        }
    }

    CTxt loadError;
    // The events are reloaded from the history so the model matches what was written. A failed
    // load returns -3 after the history has already changed.
    if (model.LoadEvents(loadError) < 0) {
        error = loadError;
        return -3;
    }
    model.InvalidateEventIndex();
    return 0;
}

// One summary line gives hours:minutes:seconds from addedSeconds (3725 gives 1:02:05), followed by
// a line per new item and per message. The replaced part appears only when some intervals were
// replaced, and its temporary string lasts until snprintf returns.
std::string ImportReportText(const CImportReport& r, bool dryRun) {
    char buf[512];
    snprintf(buf, sizeof buf,
             "%s %d of %d intervals (%lld:%02lld:%02lld), %d new items; %d already there, %d "
             "overlapping, %d still running, %d empty%s\n",
             dryRun ? "Would add" : "Added", r.added, r.read, r.addedSeconds / 3600,
             r.addedSeconds / 60 % 60, r.addedSeconds % 60, static_cast<int>(r.newItems.size()),
             r.already, r.overlapping, r.running, r.empty,
             r.replaced ? (std::string("; ") + std::to_string(r.replaced) +
                           (dryRun ? " recorded intervals would be replaced"
                                   : " recorded intervals replaced"))
                              .c_str()
                        : "");
    std::string out = buf;
    for (const std::string& item : r.newItems) out += "new item: " + item + "\n";
    for (const std::string& m : r.messages) out += m + "\n";
    return out;
}
