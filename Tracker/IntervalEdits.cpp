// Planning interval edits on a history's text, and applying a plan to the text.

#include "Tracker/IntervalEdits.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Core/Text/Txt.h"
#include "Tracker/EventLineParse.h"
#include "Tracker/IntervalExport.h"
#include "Tracker/TaskEvent.h"

namespace {

// Same layout as the listing's stamps, used in plan texts and errors.
std::string Stamp(const CHLXDateTime& t) {
    char buf[32];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.Month, t.Day, t.Hour,
             t.Minute, t.Second);
    return buf;
}

// Strict order: equal times are not before each other.
bool Before(const CHLXDateTime& a, const CHLXDateTime& b) {
    return a.Compare(&b) < 0;
}

// An interval the plan puts in, and where in the file before: slot 2n is in place of (or in
// front of) line n, slot 2n + 1 just after it.
struct CNew {
    CHistoryInterval interval;
    int slot;
};

// A plan being built: intervals out, intervals in.
class CPlanBuilder {
  public:
    // Keeps a reference to history, which must outlive the builder.
    explicit CPlanBuilder(const CHistoryText& history) : m_history(history) {}

    // Only line numbers are kept. A line may be removed twice; Finish drops the duplicates.
    void Remove(const CHistoryInterval& iv) { m_removed.push_back(iv.line); }
    // In place of the line at anchor, or (anchor -1) by its start among the intervals.
    void Add(const CHistoryInterval& iv, int anchor) {
        // With an anchor the slot is 2 * anchor: in place of that line when the line is removed,
        // in front of it when the line stays.
        m_fixed.push_back({iv, anchor < 0 ? SlotByStart(iv.start) : 2 * anchor});
    }

    // The user's other intervals lose what the fixed ones cover: trimmed, split or removed,
    // each told in plan.trims. -1 when a fixed interval ends after busy.
    int Resolve(const CHLXDateTime& busy, CEditPlan& plan, CTxt& error) {
        // An end equal to busy is allowed; only an end after it is refused.
        for (const CNew& n : m_fixed) {
            if (busy.IsFilled() && Before(busy, n.interval.end)) {
                error.Format("%s would overlap the running interval or the future (from %s)",
                             IntervalText(n.interval).c_str(), Stamp(busy).c_str());
                return -1;
            }
        }
        for (const CHistoryInterval& j : Candidates()) {
            // Lines already removed are skipped: the edited interval and any neighbour that
            // follows it, so they are not cut against their own replacements.
            if (IsRemoved(j.line)) continue;
            // Pieces start as the whole of j, and each fixed interval of the same user cuts away
            // what it covers.
            std::vector<CHistoryInterval> pieces{j};
            bool cut = false;
            for (const CNew& n : m_fixed) {
                if (n.interval.user != j.user) continue;
                std::vector<CHistoryInterval> next;
                for (const CHistoryInterval& p : pieces) {
                    // The overlap test is half-open, so intervals that only touch at an edge are
                    // left whole.
                    if (!Before(p.start, n.interval.end) || !Before(n.interval.start, p.end)) {
                        next.push_back(p);
                        continue;
                    }
                    cut = true;
                    // Examples on j 9:00-12:00: a fixed 10:00-11:00 leaves 9:00-10:00 and
                    // 11:00-12:00 ("splits"); a fixed 8:00-10:00 leaves 10:00-12:00 ("trims"); a
                    // fixed 8:00-13:00 leaves nothing ("removes").
                    if (Before(p.start, n.interval.start)) {
                        CHistoryInterval left = p;
                        left.end = n.interval.start;
                        next.push_back(left);
                    }
                    if (Before(n.interval.end, p.end)) {
                        CHistoryInterval right = p;
                        right.start = n.interval.end;
                        next.push_back(right);
                    }
                }
                pieces.swap(next);
            }
            if (!cut) continue;
            Remove(j);
            std::string told;
            if (pieces.empty()) {
                told = "removes " + IntervalText(j);
            } else if (pieces.size() == 1) {
                told = "trims " + IntervalText(j) + " to " + Stamp(pieces[0].start) + " - " +
                       Stamp(pieces[0].end);
            } else {
                told = "splits " + IntervalText(j) + " around the new time";
            }
            plan.trims.push_back(told);
            // The pieces left go in place of j, which is now removed, so Finish orders them by
            // start together with anything else aimed at that line.
            for (const CHistoryInterval& p : pieces) m_soft.push_back({p, 2 * j.line});
        }
        return 0;
    }

    void Finish(CEditPlan& plan) {
        // Sorted and unique, so the binary_search and lower_bound below can work on it.
        std::sort(m_removed.begin(), m_removed.end());
        m_removed.erase(std::unique(m_removed.begin(), m_removed.end()), m_removed.end());
        // Each removed line's text is kept in the plan, so PlanPieces can check it still stands in
        // the history before changing anything.
        for (const int line : m_removed) plan.removed.push_back({line, m_history.Line(line)});
        std::vector<CNew> all = m_fixed;
        all.insert(all.end(), m_soft.begin(), m_soft.end());
        // Around a line taken out, what comes in goes by start; a line that stays keeps what
        // goes in front of it and what goes after it apart.
        auto key = [this](const CNew& n) {
            // Inserts aimed at a removed line share the key (line, 0) and are ordered by start.
            // Around a line that stays, those in front (0) sort before those after (1).
            const int line = n.slot / 2;
            return std::make_pair(line, std::binary_search(m_removed.begin(), m_removed.end(), line)
                                            ? 0
                                            : n.slot % 2);
        };
        // The stable sort keeps fixed intervals ahead of soft ones when both key and start are
        // equal.
        std::stable_sort(all.begin(), all.end(), [&key](const CNew& a, const CNew& b) {
            if (key(a) != key(b)) return key(a) < key(b);
            return Before(a.interval.start, b.interval.start);
        });
        for (size_t k = 0; k < all.size(); ++k) {
            // The old lines in front of the slot that stay, then the lines added before it.
            const int front = (all[k].slot + 1) / 2;
            // The number of those front lines that are removed.
            const int gone = static_cast<int>(
                std::lower_bound(m_removed.begin(), m_removed.end(), front) - m_removed.begin());
            plan.added.push_back(
                {front - gone + static_cast<int>(k), IntervalLine(all[k].interval)});
        }
    }

  private:
    // The intervals the fixed ones may overlap: those of their users between their times.
    std::vector<CHistoryInterval> Candidates() const {
        if (m_fixed.empty()) return {};
        // The span runs from the earliest fixed start to the latest fixed end.
        CHLXDateTime from = m_fixed[0].interval.start, to = m_fixed[0].interval.end;
        const char* user = m_fixed[0].interval.user.c_str();
        for (const CNew& n : m_fixed) {
            if (Before(n.interval.start, from)) from = n.interval.start;
            if (Before(to, n.interval.end)) to = n.interval.end;
            if (n.interval.user.c_str() != user)
                user = nullptr;  // interned: same text, same pointer
        }
        // A null user, set when the fixed intervals belong to different users, takes every user's
        // intervals in that span.
        return m_history.IntervalsBetween(user, from, to);
    }
    bool IsRemoved(int line) const {
        return std::find(m_removed.begin(), m_removed.end(), line) != m_removed.end();
    }
    // Just after the last interval line that starts no later; else in front of the first
    // interval; else at the end.
    int SlotByStart(const CHLXDateTime& start) const {
        int last = -1, first = -1;
        CEventLineReader reader;
        CTaskEvent ev;
        m_history.ForEachLine([&](int index, const char* line, size_t len) {
            if (index == 0 || len == 0 || line[len - 1] != '\n' ||
                !reader.Read(line, len - 1, ev) || ev.level < 0 || !ev.end.IsFilled())
                return true;
            if (first < 0) first = index;
            // Last is the last line in file order whose start is not after start, not the line
            // with the latest such start.
            if (!Before(start, ev.start)) last = index;
            return true;
        });
        if (last >= 0) return 2 * last + 1;
        // 2 * LineCount is in front of a line past the end, so the interval is appended.
        return 2 * (first >= 0 ? first : m_history.LineCount());
    }

    const CHistoryText& m_history;
    std::vector<int> m_removed;
    std::vector<CNew> m_fixed;  // what the user asked for
    std::vector<CNew> m_soft;   // what is left of the intervals they cover
};

// The id is the interval's line number, as the listing prints it.
const CHistoryInterval* Known(const CHistoryText& history, int id, CTxt& error) {
    const CHistoryInterval* iv = history.Find(id);
    if (!iv) error.Format("No interval has the id %d", id);
    return iv;
}

bool Valid(const CHistoryInterval& iv, CTxt& error) {
    // A zero-length interval is refused too.
    if (!Before(iv.start, iv.end)) {
        error.Format("The interval would end (%s) before it starts (%s)", Stamp(iv.end).c_str(),
                     Stamp(iv.start).c_str());
        return false;
    }
    return true;
}

// The user's interval that starts next after iv (ties by file order), or null. A week after
// it is looked at first: the whole history only when nothing starts in that week.
bool NextOf(const CHistoryText& history, const CHistoryInterval& iv, CHistoryInterval& next) {
    // One week ahead is 604800 seconds.
    CHLXDateTime weekLater = iv.start;
    weekLater.ShiftTime(7 * 86400);
    for (const bool whole : {false, true}) {
        const CHistoryInterval* best = nullptr;
        const std::vector<CHistoryInterval> near =
            whole ? std::vector<CHistoryInterval>()
                  : history.IntervalsBetween(iv.user, iv.start, weekLater);
        for (const CHistoryInterval& j : whole ? history.Intervals() : near) {
            if (j.line == iv.line || j.user != iv.user) continue;
            const int c = j.start.Compare(&iv.start);
            // An interval with the same start counts only when it lies later in the file.
            if (c < 0 || (c == 0 && j.line < iv.line)) continue;
            // A strictly earlier start is needed to replace best, so the first one found among
            // equal starts is kept.
            if (!best || Before(j.start, best->start)) best = &j;
        }
        if (best) {
            next = *best;
            return true;
        }
    }
    return false;
}

bool IsItemPath(const std::string& path, CTxt& error) {
    // An item path is non-empty, ends with '/' and does not start with '/'.
    if (!path.empty() && path.back() == '/' && path[0] != '/') return true;
    error.Format("'%s' is no item path (e.g. Work/Project1/)", path.c_str());
    return false;
}

void SetPath(CHistoryInterval& iv, const std::string& path) {
    iv.path = path.c_str();
    const size_t slash = path.find('/');
    // "Work/Project1/" gives category "Work" and level 1. A path with no slash gives the whole
    // path as its category and level 0.
    iv.category = (slash == std::string::npos ? path : path.substr(0, slash)).c_str();
    iv.level = static_cast<int>(std::count(path.begin(), path.end(), '/')) - 1;
    if (iv.level < 0) iv.level = 0;
}

}  // namespace

// ---- Plans ----

CEditPlan CEditPlan::Inverse() const {
    // Removed lines are numbered in the old text and added lines in the new one. Swapping them
    // gives a plan that fits the edited text and brings back the old one.
    CEditPlan inverse;
    inverse.what = "undo: " + what;
    inverse.removed = added;
    inverse.added = removed;
    return inverse;
}

int PlanChange(const CHistoryText& history, int id, const CHLXDateTime* start,
               const CHLXDateTime* end, const CEditItem* item, const CEditContext& context,
               CEditPlan& plan, CTxt& error) {
    const CHistoryInterval* iv = Known(history, id, error);
    if (!iv) return -1;
    CHistoryInterval changed = *iv;
    if (start) changed.start = *start;
    if (end) changed.end = *end;
    if (item) {
        if (!IsItemPath(item->path, error)) return -1;
        SetPath(changed, item->path);
        changed.rate = item->rate;
    }
    if (!Valid(changed, error)) return -1;
    CEditPlan out;
    out.what = "changes " + IntervalText(*iv) + " to " + IntervalText(changed);
    CPlanBuilder build(history);
    build.Remove(*iv);
    // The changed interval takes the old one's place in the file.
    build.Add(changed, iv->line);
    // A neighbour that touched a moved edge follows it (unless the new edge passes it by:
    // then it is trimmed like any other).
    const bool endMoved = end && changed.end.Compare(&iv->end) != 0;
    const bool startMoved = start && changed.start.Compare(&iv->start) != 0;
    // Neighbours are looked for among the user's intervals in the old span only.
    for (const CHistoryInterval& j : history.IntervalsBetween(iv->user, iv->start, iv->end)) {
        if (j.line == iv->line || j.user != iv->user) continue;
        CHistoryInterval follows = j;
        // Example: iv 9:00-10:00 and j 10:00-11:00. An end moved to 10:30 gives j 10:30-11:00. An
        // end moved to 11:30 does not pass this test, so Resolve removes j as covered.
        if (endMoved && j.start.Compare(&iv->end) == 0 && Before(changed.end, j.end)) {
            follows.start = changed.end;
        } else if (startMoved && j.end.Compare(&iv->start) == 0 && Before(j.start, changed.start)) {
            follows.end = changed.start;
        } else {
            continue;
        }
        // A following neighbour is added as fixed: Resolve does not trim it but does check it
        // against busy.
        build.Remove(j);
        build.Add(follows, j.line);
        out.trims.push_back("moves the touching " + IntervalText(j) + " to " +
                            Stamp(follows.start) + " - " + Stamp(follows.end));
    }
    if (build.Resolve(context.busy, out, error) < 0) return -1;
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanSplit(const CHistoryText& history, int id, const CHLXDateTime& at, CEditPlan& plan,
              CTxt& error) {
    const CHistoryInterval* iv = Known(history, id, error);
    if (!iv) return -1;
    // The split time must lie strictly inside; a split at either edge is refused.
    if (!Before(iv->start, at) || !Before(at, iv->end)) {
        error.Format("%s lies outside %s", Stamp(at).c_str(), IntervalText(*iv).c_str());
        return -1;
    }
    CHistoryInterval first = *iv, second = *iv;
    first.end = at;
    second.start = at;
    CEditPlan out;
    out.what = "splits " + IntervalText(*iv) + " at " + Stamp(at);
    CPlanBuilder build(history);
    build.Remove(*iv);
    // Both halves are anchored on the removed line, and Finish orders them by start. No Resolve is
    // needed because together they cover exactly the old time.
    build.Add(first, iv->line);
    build.Add(second, iv->line);
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanMerge(const CHistoryText& history, int id, CEditPlan& plan, CTxt& error) {
    const CHistoryInterval* iv = Known(history, id, error);
    if (!iv) return -1;
    CHistoryInterval following;
    if (!NextOf(history, *iv, following)) {
        error.Format("%s has no later interval to merge with", IntervalText(*iv).c_str());
        return -1;
    }
    CHistoryInterval merged = *iv;
    const CHistoryInterval* next = &following;
    // The merged interval keeps iv's user, item, rate and start. Its end is the later of the two
    // ends, so any gap between them becomes part of it.
    if (Before(merged.end, next->end)) merged.end = next->end;
    CEditPlan out;
    out.what = "merges " + IntervalText(*iv) + " with " + IntervalText(*next);
    CPlanBuilder build(history);
    build.Remove(*iv);
    build.Remove(*next);
    build.Add(merged, iv->line);
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanDelete(const CHistoryText& history, int id, CEditPlan& plan, CTxt& error) {
    const CHistoryInterval* iv = Known(history, id, error);
    if (!iv) return -1;
    CEditPlan out;
    out.what = "deletes " + IntervalText(*iv);
    CPlanBuilder build(history);
    // Only a removal, so the plan adds no lines.
    build.Remove(*iv);
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanAdd(const CHistoryText& history, const CEditItem& item, const CHLXDateTime& start,
            const CHLXDateTime& end, const CEditContext& context, CEditPlan& plan, CTxt& error) {
    if (!IsItemPath(item.path, error)) return -1;
    CHistoryInterval iv;
    // The added interval belongs to the current user.
    iv.user = context.user.c_str();
    SetPath(iv, item.path);
    iv.rate = item.rate;
    iv.start = start;
    iv.end = end;
    if (!Valid(iv, error)) return -1;
    CEditPlan out;
    out.what = "adds " + IntervalText(iv);
    CPlanBuilder build(history);
    // Anchor -1 places the new line by its start through SlotByStart.
    build.Add(iv, -1);
    if (build.Resolve(context.busy, out, error) < 0) return -1;
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanRenamePath(const CHistoryText& history, const std::string& oldPath,
                   const std::string& newPath, CEditPlan& plan, CTxt& error) {
    if (oldPath.empty() || newPath.empty() || oldPath.back() != '/' || newPath.back() != '/') {
        error = "Item paths end with '/'";
        return -1;
    }
    CEditPlan out;
    out.what = "renames " + oldPath + " to " + newPath + " in the history";
    CPlanBuilder build(history);
    for (const CHistoryInterval& j : history.Intervals()) {
        // The prefix match ignores case, and it only applies to paths at least as long as oldPath.
        if (static_cast<size_t>(j.path.GetLength()) < oldPath.size() ||
            strncasecmp(j.path.c_str(), oldPath.c_str(), oldPath.size()) != 0)
            continue;
        CHistoryInterval renamed = j;
        // The remainder after the prefix is kept: "Work/Old/Sub/" with old "Work/Old/" and new
        // "Home/New/" becomes "Home/New/Sub/".
        SetPath(renamed, newPath + (j.path.c_str() + oldPath.size()));
        build.Remove(j);
        build.Add(renamed, j.line);
    }
    // No Resolve, because no times change. When nothing matches, the plan holds no lines and still
    // returns 0.
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanPieces(const CHistoryText& history, const CEditPlan& plan, std::vector<CTextPiece>& pieces,
               CTxt& error) {
    pieces.clear();
    int oldIndex = 0;     // next line of the history before
    int newIndex = 0;     // next line written
    size_t r = 0, a = 0;  // next removal, next addition
    size_t copyFrom = 0;  // start of the unchanged run not taken yet
    auto lineStart = [&](int index, size_t& at) {
        if (history.LineStart(index, at)) return true;
        error = "The history is shorter than the edit expects";
        return false;
    };
    // Emits the unchanged history bytes from copyFrom up to at as one piece.
    auto flush = [&](size_t at) {
        if (at > copyFrom) pieces.push_back({copyFrom, at - copyFrom, nullptr});
        copyFrom = at;
    };
    while (r < plan.removed.size() || a < plan.added.size()) {
        // Unchanged lines up to the next line taken out or put in.
        int run = INT_MAX;
        // Added lines are numbered in the output and removed lines in the old text. Equal
        // unchanged runs advance both counts, so the run is the smaller distance.
        if (a < plan.added.size()) run = plan.added[a].line - newIndex;
        if (r < plan.removed.size()) run = std::min(run, plan.removed[r].line - oldIndex);
        // A negative run means the plan's lines go backwards, and nothing is produced.
        if (run < 0) {
            error = "The edit's lines are out of order";
            return -1;
        }
        oldIndex += run;
        newIndex += run;
        size_t at = 0;
        if (a < plan.added.size() && plan.added[a].line == newIndex) {
            if (!lineStart(oldIndex, at)) return -1;
            flush(at);
            // The piece points into plan.added, so the plan must outlive the pieces.
            pieces.push_back({0, plan.added[a].text.size(), &plan.added[a].text});
            ++a;
            ++newIndex;
            continue;
        }
        size_t next = 0;
        std::string line;
        if (!lineStart(oldIndex, at) || !lineStart(oldIndex + 1, next)) return -1;
        // The old line must still be byte for byte the text the plan recorded. Otherwise the
        // history changed since planning, and the edit is refused before any output.
        if (!history.Bytes(at, next - at, line) || line != plan.removed[r].text) {
            error.Format("Line %d of the history is no longer the one the edit was made for",
                         oldIndex);
            return -1;
        }
        flush(at);
        // Copying resumes after the removed line, so that line never reaches the output.
        copyFrom = next;
        ++r;
        ++oldIndex;
    }
    // Everything after the last change is copied as it stands.
    flush(history.Size());
    return 0;
}

int ApplyPlanToText(const std::string& text, const CEditPlan& plan, std::string& out, CTxt& error) {
    out.clear();
    CHistoryText history;
    history.SetText(text);
    std::vector<CTextPiece> pieces;
    if (PlanPieces(history, plan, pieces, error) < 0) return -1;
    size_t size = 0;
    // The pieces give the exact output size, so out is allocated once.
    for (const CTextPiece& p : pieces) size += p.len;
    out.reserve(size);
    for (const CTextPiece& p : pieces)
        if (p.added)
            out += *p.added;
        else
            out.append(text, p.from, p.len);
    return 0;
}

std::string IntervalLine(const CHistoryInterval& iv) {
    CTaskEvent ev;
    ev.userId = iv.user.c_str();
    ev.category = iv.category.c_str();
    ev.itemPath = iv.path.c_str();
    ev.level = iv.level;
    ev.rate = iv.rate;
    ev.start = iv.start;
    ev.end = iv.end;
    // The duration is derived from start and end, so it always matches them.
    ev.durationSeconds = iv.start.GetDiffSec(&iv.end);
    CTxt line;
    FormatEventRecord(ev, line);
    // Each written line ends in CRLF.
    return std::string(static_cast<const char*>(line)) + "\r\n";
}

// Item path and both stamps, the form used in plan summaries and error messages.
std::string IntervalText(const CHistoryInterval& iv) {
    return std::string(iv.path.c_str()) + " " + Stamp(iv.start) + " - " + Stamp(iv.end);
}
