// Planning interval edits on a history's text, and applying a plan to the text.

#include "Tracker/IntervalEdits.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "Core/Text/Txt.h"
#include "Tracker/EventLineParse.h"
#include "Tracker/IntervalExport.h"
#include "Tracker/TaskEvent.h"

namespace {

std::string Stamp(const CHLXDateTime& t) {
    char buf[32];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.Month, t.Day, t.Hour,
             t.Minute, t.Second);
    return buf;
}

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
    explicit CPlanBuilder(const CHistoryText& history) : m_history(history) {}

    void Remove(const CHistoryInterval& iv) { m_removed.push_back(iv.line); }
    // In place of the line at anchor, or (anchor -1) by its start among the intervals.
    void Add(const CHistoryInterval& iv, int anchor) {
        m_fixed.push_back({iv, anchor < 0 ? SlotByStart(iv.start) : 2 * anchor});
    }

    // The user's other intervals lose what the fixed ones cover: trimmed, split or removed,
    // each told in plan.trims. -1 when a fixed interval ends after busy.
    int Resolve(const CHLXDateTime& busy, CEditPlan& plan, CTxt& error) {
        for (const CNew& n : m_fixed) {
            if (busy.IsFilled() && Before(busy, n.interval.end)) {
                error.Format("%s would overlap the running interval or the future (from %s)",
                             IntervalText(n.interval).c_str(), Stamp(busy).c_str());
                return -1;
            }
        }
        for (const CHistoryInterval& j : m_history.Intervals()) {
            if (IsRemoved(j.line)) continue;
            std::vector<CHistoryInterval> pieces{j};
            bool cut = false;
            for (const CNew& n : m_fixed) {
                if (n.interval.user != j.user) continue;
                std::vector<CHistoryInterval> next;
                for (const CHistoryInterval& p : pieces) {
                    if (!Before(p.start, n.interval.end) || !Before(n.interval.start, p.end)) {
                        next.push_back(p);
                        continue;
                    }
                    cut = true;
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
            for (const CHistoryInterval& p : pieces) m_soft.push_back({p, 2 * j.line});
        }
        return 0;
    }

    void Finish(CEditPlan& plan) {
        std::sort(m_removed.begin(), m_removed.end());
        m_removed.erase(std::unique(m_removed.begin(), m_removed.end()), m_removed.end());
        for (const int line : m_removed) plan.removed.push_back({line, m_history.Line(line)});
        std::vector<CNew> all = m_fixed;
        all.insert(all.end(), m_soft.begin(), m_soft.end());
        // Around a line taken out, what comes in goes by start; a line that stays keeps what
        // goes in front of it and what goes after it apart.
        auto key = [this](const CNew& n) {
            const int line = n.slot / 2;
            return std::make_pair(line, std::binary_search(m_removed.begin(), m_removed.end(), line)
                                            ? 0
                                            : n.slot % 2);
        };
        std::stable_sort(all.begin(), all.end(), [&key](const CNew& a, const CNew& b) {
            if (key(a) != key(b)) return key(a) < key(b);
            return Before(a.interval.start, b.interval.start);
        });
        for (size_t k = 0; k < all.size(); ++k) {
            // The old lines in front of the slot that stay, then the lines added before it.
            const int front = (all[k].slot + 1) / 2;
            const int gone = static_cast<int>(
                std::lower_bound(m_removed.begin(), m_removed.end(), front) - m_removed.begin());
            plan.added.push_back(
                {front - gone + static_cast<int>(k), IntervalLine(all[k].interval)});
        }
    }

  private:
    bool IsRemoved(int line) const {
        return std::find(m_removed.begin(), m_removed.end(), line) != m_removed.end();
    }
    // Just after the last interval line that starts no later; else in front of the first
    // interval; else at the end.
    int SlotByStart(const CHLXDateTime& start) const {
        const std::vector<CHistoryInterval>& all = m_history.Intervals();
        for (size_t i = all.size(); i-- > 0;)
            if (!Before(start, all[i].start)) return 2 * all[i].line + 1;
        return 2 * (all.empty() ? m_history.LineCount() : all.front().line);
    }

    const CHistoryText& m_history;
    std::vector<int> m_removed;
    std::vector<CNew> m_fixed;  // what the user asked for
    std::vector<CNew> m_soft;   // what is left of the intervals they cover
};

const CHistoryInterval* Known(const CHistoryText& history, int id, CTxt& error) {
    const CHistoryInterval* iv = history.Find(id);
    if (!iv) error.Format("No interval has the id %d", id);
    return iv;
}

bool Valid(const CHistoryInterval& iv, CTxt& error) {
    if (!Before(iv.start, iv.end)) {
        error.Format("The interval would end (%s) before it starts (%s)", Stamp(iv.end).c_str(),
                     Stamp(iv.start).c_str());
        return false;
    }
    return true;
}

// The user's interval that starts next after iv (ties by file order), or null.
const CHistoryInterval* NextOf(const CHistoryText& history, const CHistoryInterval& iv) {
    const CHistoryInterval* best = nullptr;
    for (const CHistoryInterval& j : history.Intervals()) {
        if (j.line == iv.line || j.user != iv.user) continue;
        const int c = j.start.Compare(&iv.start);
        if (c < 0 || (c == 0 && j.line < iv.line)) continue;
        if (!best || Before(j.start, best->start)) best = &j;
    }
    return best;
}

bool IsItemPath(const std::string& path, CTxt& error) {
    if (!path.empty() && path.back() == '/' && path[0] != '/') return true;
    error.Format("'%s' is no item path (e.g. Work/Project1/)", path.c_str());
    return false;
}

void SetPath(CHistoryInterval& iv, const std::string& path) {
    iv.path = path.c_str();
    const size_t slash = path.find('/');
    iv.category = (slash == std::string::npos ? path : path.substr(0, slash)).c_str();
    iv.level = static_cast<int>(std::count(path.begin(), path.end(), '/')) - 1;
    if (iv.level < 0) iv.level = 0;
}

}  // namespace

// ---- CHistoryText ----

int CHistoryText::Read(const char* path, CTxt& error) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            SetText(std::string());
            return 0;
        }
        error.Format("Cannot read '%s' (%s)", path, strerror(errno));
        return -1;
    }
    struct stat st;
    std::string text;
    bool ok = fstat(fd, &st) == 0;
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (ok && got < text.size()) {
            const ssize_t n = read(fd, &text[got], text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // shorter than it was: take what is there
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    close(fd);
    if (!ok) {
        error.Format("Cannot read '%s' (%s)", path, strerror(errno));
        return -1;
    }
    SetText(std::move(text));
    return 0;
}

void CHistoryText::SetText(std::string text) {
    m_text = std::move(text);
    m_lines.clear();
    m_intervals.clear();
    m_found.clear();
    m_allRead = false;
    const char* base = m_text.data();
    const size_t size = m_text.size();
    for (size_t at = 0; at < size;) {
        m_lines.push_back(at);
        const char* eol = static_cast<const char*>(memchr(base + at, '\n', size - at));
        at = eol ? static_cast<size_t>(eol - base) + 1 : size;
    }
}

bool CHistoryText::ReadInterval(CEventLineReader& reader, int index, CHistoryInterval& iv) const {
    // Only whole lines hold intervals; the header (line 0) never does.
    if (index <= 0 || index >= LineCount()) return false;
    const size_t at = m_lines[static_cast<size_t>(index)];
    const size_t end =
        index + 1 < LineCount() ? m_lines[static_cast<size_t>(index) + 1] : m_text.size();
    if (end == at || m_text[end - 1] != '\n') return false;
    CTaskEvent ev;
    if (!reader.Read(m_text.data() + at, end - 1 - at, ev) || ev.level < 0 || !ev.end.IsFilled())
        return false;
    iv.line = index;
    iv.user = ev.userId;
    iv.category = ev.category;
    iv.path = ev.itemPath;
    iv.level = ev.level;
    iv.rate = ev.rate;
    iv.start = ev.start;
    iv.end = ev.end;
    return true;
}

const std::vector<CHistoryInterval>& CHistoryText::Intervals() const {
    if (!m_allRead) {
        m_intervals.clear();
        CEventLineReader reader;
        CHistoryInterval iv;
        for (int index = 1; index < LineCount(); ++index)
            if (ReadInterval(reader, index, iv)) m_intervals.push_back(std::move(iv));
        m_allRead = true;
    }
    return m_intervals;
}

std::string CHistoryText::Line(int index) const {
    if (index < 0 || index >= LineCount()) return std::string();
    const size_t begin = m_lines[static_cast<size_t>(index)];
    const size_t end =
        index + 1 < LineCount() ? m_lines[static_cast<size_t>(index) + 1] : m_text.size();
    return m_text.substr(begin, end - begin);
}

const CHistoryInterval* CHistoryText::Find(int id) const {
    if (!m_allRead) {
        for (const CHistoryInterval& iv : m_found)
            if (iv.line == id) return &iv;
        CEventLineReader reader;
        CHistoryInterval iv;
        if (!ReadInterval(reader, id, iv)) return nullptr;
        m_found.push_back(std::move(iv));
        return &m_found.back();
    }
    auto it = std::lower_bound(m_intervals.begin(), m_intervals.end(), id,
                               [](const CHistoryInterval& iv, int line) { return iv.line < line; });
    return it != m_intervals.end() && it->line == id ? &*it : nullptr;
}

// ---- Plans ----

CEditPlan CEditPlan::Inverse() const {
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
    build.Add(changed, iv->line);
    // A neighbour that touched a moved edge follows it (unless the new edge passes it by:
    // then it is trimmed like any other).
    const bool endMoved = end && changed.end.Compare(&iv->end) != 0;
    const bool startMoved = start && changed.start.Compare(&iv->start) != 0;
    for (const CHistoryInterval& j : history.Intervals()) {
        if (j.line == iv->line || j.user != iv->user) continue;
        CHistoryInterval follows = j;
        if (endMoved && j.start.Compare(&iv->end) == 0 && Before(changed.end, j.end)) {
            follows.start = changed.end;
        } else if (startMoved && j.end.Compare(&iv->start) == 0 && Before(j.start, changed.start)) {
            follows.end = changed.start;
        } else {
            continue;
        }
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
    build.Add(first, iv->line);
    build.Add(second, iv->line);
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanMerge(const CHistoryText& history, int id, CEditPlan& plan, CTxt& error) {
    const CHistoryInterval* iv = Known(history, id, error);
    if (!iv) return -1;
    const CHistoryInterval* next = NextOf(history, *iv);
    if (!next) {
        error.Format("%s has no later interval to merge with", IntervalText(*iv).c_str());
        return -1;
    }
    CHistoryInterval merged = *iv;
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
    build.Remove(*iv);
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanAdd(const CHistoryText& history, const CEditItem& item, const CHLXDateTime& start,
            const CHLXDateTime& end, const CEditContext& context, CEditPlan& plan, CTxt& error) {
    if (!IsItemPath(item.path, error)) return -1;
    CHistoryInterval iv;
    iv.user = context.user.c_str();
    SetPath(iv, item.path);
    iv.rate = item.rate;
    iv.start = start;
    iv.end = end;
    if (!Valid(iv, error)) return -1;
    CEditPlan out;
    out.what = "adds " + IntervalText(iv);
    CPlanBuilder build(history);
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
        if (static_cast<size_t>(j.path.GetLength()) < oldPath.size() ||
            strncasecmp(j.path.c_str(), oldPath.c_str(), oldPath.size()) != 0)
            continue;
        CHistoryInterval renamed = j;
        SetPath(renamed, newPath + (j.path.c_str() + oldPath.size()));
        build.Remove(j);
        build.Add(renamed, j.line);
    }
    build.Finish(out);
    plan = std::move(out);
    return 0;
}

int PlanPieces(const std::string& text, const CEditPlan& plan, std::vector<CTextPiece>& pieces,
               CTxt& error) {
    pieces.clear();
    size_t at = 0;        // offset of the next line of the file before
    int oldIndex = 0;     // its index
    int newIndex = 0;     // index of the next line written
    size_t r = 0, a = 0;  // next removal, next addition
    size_t copyFrom = 0;  // start of the unchanged run not taken yet
    auto flush = [&]() {
        if (at > copyFrom) pieces.push_back({copyFrom, at - copyFrom, nullptr});
        copyFrom = at;
    };
    while (true) {
        if (a < plan.added.size() && plan.added[a].line == newIndex) {
            flush();
            pieces.push_back({0, plan.added[a].text.size(), &plan.added[a++].text});
            ++newIndex;
            continue;
        }
        if (at >= text.size()) break;
        if (r >= plan.removed.size() && a >= plan.added.size()) break;  // the rest stays
        const char* eol =
            static_cast<const char*>(memchr(text.data() + at, '\n', text.size() - at));
        const size_t next = eol ? static_cast<size_t>(eol - text.data()) + 1 : text.size();
        if (r < plan.removed.size() && plan.removed[r].line == oldIndex) {
            if (text.compare(at, next - at, plan.removed[r].text) != 0) {
                error.Format("Line %d of the history is no longer the one the edit was made for",
                             oldIndex);
                return -1;
            }
            flush();
            ++r;
            at = copyFrom = next;
            ++oldIndex;
            continue;
        }
        at = next;
        ++oldIndex;
        ++newIndex;
    }
    at = text.size();
    flush();
    if (r < plan.removed.size() || a < plan.added.size()) {
        error = "The history is shorter than the edit expects";
        return -1;
    }
    return 0;
}

int ApplyPlanToText(const std::string& text, const CEditPlan& plan, std::string& out, CTxt& error) {
    out.clear();
    std::vector<CTextPiece> pieces;
    if (PlanPieces(text, plan, pieces, error) < 0) return -1;
    size_t size = 0;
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
    ev.durationSeconds = iv.start.GetDiffSec(&iv.end);
    CTxt line;
    FormatEventRecord(ev, line);
    return std::string(static_cast<const char*>(line)) + "\r\n";
}

std::string IntervalText(const CHistoryInterval& iv) {
    return std::string(iv.path.c_str()) + " " + Stamp(iv.start) + " - " + Stamp(iv.end);
}
