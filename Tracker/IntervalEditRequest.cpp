// The interval verbs of the command line, run on an open document.

#include "Tracker/IntervalEditRequest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/DateTime/Clock.h"
#include "Core/Text/Txt.h"
#include "Tracker/IntervalEditApply.h"
#include "Tracker/IntervalEdits.h"
#include "Tracker/TrackerModel.h"

// The ID these lines speak of is the history line number that --intervals prints (iv->line in
// List), so any edit that adds or removes lines shifts the ids after it.
const char kIntervalEditUsage[] =
    "usage: KRNMgr --intervals RANGE [--format text|csv|json] [--document DOC]\n"
    "       KRNMgr --edit ID [--start TIME] [--end TIME] [--item PATH] [--document DOC]\n"
    "       KRNMgr --split ID TIME | --merge ID | --delete ID [--document DOC]\n"
    "       KRNMgr --add PATH START END [--document DOC]\n"
    "       KRNMgr --undo | --redo [--document DOC]\n"
    "ID: the id --intervals lists (good until the next edit)\n"
    "TIME: HH:MM[:SS] today, or YYYY-MM-DD HH:MM[:SS]\n"
    "PATH: an item path as the history writes it, e.g. Work/Project1/\n";

namespace {

// ParseEditRequest matches these options exactly and refuses a second one in the same request.
const char* const kVerbs[] = {"--intervals", "--edit", "--split", "--merge",
                              "--delete",    "--add",  "--undo",  "--redo"};

// Only digits, at most nine of them, so atoi cannot overflow an int (999999999 is below INT_MAX).
// An empty text, a sign or a blank is refused.
bool ReadId(const std::string& text, int& id) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    id = atoi(text.c_str());
    return true;
}

// Zero-padded year-month-day hour:minute:second, as all three listing formats print it.
std::string Stamp(const CHLXDateTime& t) {
    char buf[32];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.Month, t.Day, t.Hour,
             t.Minute, t.Second);
    return buf;
}

// Hours are not wrapped at 24: 3725 seconds gives "1:02:05", and 90000 gives "25:00:00".
std::string Hms(int seconds) {
    char buf[32];
    snprintf(buf, sizeof buf, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

std::string RateText(float rate) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.2f", static_cast<double>(rate));
    return buf;
}

// Only '"' and '\\' are escaped, each by a backslash in front of it.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A field holding a comma or a quote is wrapped in quotes with each quote doubled, so a"b becomes
// "a""b". Any other field goes out unchanged.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"") == std::string::npos) return s;
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Returns the exit code RunEditRequest hands on: 2 when the range text cannot be read, else 0 with
// the listing appended to out.
int List(const CHistoryText& history, const CEditRequest& r, std::string& out,
         std::string& errors) {
    CHLXDateTime from, to;
    CTxt why;
    if (CTrackerModel::ParseRangeText(r.range.c_str(), from, to, why) < 0) {
        errors = static_cast<const char*>(why);
        return 2;
    }
    // A null user takes every user's intervals. Those that start before from but reach into the
    // range are then dropped, so each interval is listed only under the range its start falls in.
    const std::vector<CHistoryInterval> near = history.IntervalsBetween(nullptr, from, to);
    std::vector<const CHistoryInterval*> list;
    for (const CHistoryInterval& iv : near)
        if (iv.start.Compare(&from) >= 0) list.push_back(&iv);
    // The sort is stable, so intervals with the same start keep their file order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto* a, const auto* b) { return a->start.Compare(&b->start) < 0; });
    char buf[64];
    if (r.format == "csv") out += "id,start,end,seconds,item,user,rate,charge\n";
    if (r.format == "json") out += "[";
    bool first = true;
    for (const CHistoryInterval* iv : list) {
        const int seconds = iv->start.GetDiffSec(&iv->end);
        // The charge is rate times hours: a rate of 30 over 5400 seconds gives 45.00. A rate of
        // zero or less charges nothing, and the text format then leaves the charge out.
        const double charge = iv->rate > 0 ? iv->rate * seconds / 3600.0 : 0.0;
        snprintf(buf, sizeof buf, "%.2f", charge);
        if (r.format == "csv") {
            out += std::to_string(iv->line) + "," + Stamp(iv->start) + "," + Stamp(iv->end) + "," +
                   std::to_string(seconds) + "," + CsvField(iv->path.c_str()) + "," +
                   CsvField(iv->user.c_str()) + "," + RateText(iv->rate) + "," + buf + "\n";
        } else if (r.format == "json") {
            // The first object is preceded by a bare newline and later ones by a comma and
            // newline. An empty list therefore prints "[]", and a filled one closes on a line of
            // its own. JSON carries no rate field.
            out += std::string(first ? "\n" : ",\n") + "  {\"id\": " + std::to_string(iv->line) +
                   ", \"start\": " + Quoted(Stamp(iv->start)) +
                   ", \"end\": " + Quoted(Stamp(iv->end)) +
                   ", \"seconds\": " + std::to_string(seconds) +
                   ", \"item\": " + Quoted(iv->path.c_str()) +
                   ", \"user\": " + Quoted(iv->user.c_str()) + ", \"charge\": " + buf + "}";
        } else {
            char line[128];
            snprintf(line, sizeof line, "%7d  %s  %s  %9s  ", iv->line, Stamp(iv->start).c_str(),
                     Stamp(iv->end).c_str(), Hms(seconds).c_str());
            out += line + std::string(iv->path.c_str()) +
                   (charge > 0 ? std::string("  ") + buf : std::string()) + "\n";
        }
        first = false;
    }
    if (r.format == "json") out += list.empty() ? "]\n" : "\n]\n";
    return 0;
}

// The item of a path in the tree, with the rate it gives an interval.
bool ResolveItem(CTrackerModel& model, const std::string& path, CEditItem& item,
                 std::string& errors) {
    // The level is the slash count minus one, so "Work/Project1/" with two slashes is level 1.
    // Only paths that end in '/' and have one to three slashes are looked up.
    int level = -1;
    for (const char c : path)
        if (c == '/') ++level;
    CTaskItem* found = path.empty() || path.back() != '/' || level < 0 || level > 2
                           ? nullptr
                           : model.FindItemByPath(level, path.c_str());
    if (!found) {
        errors = "no item has the path '" + path +
                 "' (write it as the history does, e.g. "
                 "Work/Project1/)";
        return false;
    }
    CTxt exact;
    found->GetItemPath(exact);
    // The path is stored as the tree writes it, not as the text given.
    item.path = static_cast<const char*>(exact);
    item.rate = found->GetEffectiveRate();
    return true;
}

bool Time(const std::string& text, CHLXDateTime& out, std::string& errors) {
    if (ParseEditTime(text, out)) return true;
    errors = "'" + text + "' is no TIME (HH:MM[:SS] or YYYY-MM-DD HH:MM[:SS])";
    return false;
}

// The plan's summary comes first, then each trim or moved neighbour it brings, one per line.
std::string PlanText(const CEditPlan& plan) {
    std::string out = plan.what + "\n";
    for (const std::string& t : plan.trims) out += "  and " + t + "\n";
    return out;
}

}  // namespace

bool IsIntervalEditVerb(const std::string& arg) {
    for (const char* v : kVerbs)
        if (arg == v) return true;
    return false;
}

int ParseEditRequest(const std::vector<std::string>& args, CEditRequest& r, std::string& error) {
    size_t i = 0;
    // Takes the argument after args[i] into out and moves i onto it. A missing or empty value
    // fails with a message naming what was expected.
    auto value = [&](std::string& out, const char* what) -> bool {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = args[i] + " needs " + what;
            return false;
        }
        out = args[++i];
        return true;
    };
    auto id = [&]() -> bool {
        std::string text;
        if (!value(text, "an ID")) return false;
        if (!ReadId(text, r.id)) {
            error = "'" + text + "' is no interval id";
            return false;
        }
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool verb = IsIntervalEditVerb(a);
        // Apart from the verb rule, the order of options matters: --start, --end and --item are
        // known only after --edit, and --format only after --intervals. So "--start 9:00 --edit 5"
        // fails as an unknown option, while --document is taken anywhere.
        if (verb && r.kind != CEditRequest::NONE) {
            error = "one interval verb at a time";
            return -1;
        }
        if (a == "--intervals") {
            r.kind = CEditRequest::LIST;
            if (!value(r.range, "a RANGE")) return -1;
        } else if (a == "--edit") {
            r.kind = CEditRequest::CHANGE;
            if (!id()) return -1;
        } else if (a == "--split") {
            r.kind = CEditRequest::SPLIT;
            if (!id() || !value(r.at, "a TIME")) return -1;
        } else if (a == "--merge" || a == "--delete") {
            r.kind = a == "--merge" ? CEditRequest::MERGE : CEditRequest::DELETE;
            if (!id()) return -1;
        } else if (a == "--add") {
            r.kind = CEditRequest::ADD;
            if (!value(r.item, "a PATH") || !value(r.start, "a START") || !value(r.end, "an END"))
                return -1;
        } else if (a == "--undo" || a == "--redo") {
            // Undo and redo take no value.
            r.kind = a == "--undo" ? CEditRequest::UNDO : CEditRequest::REDO;
        } else if (a == "--start" && r.kind == CEditRequest::CHANGE) {
            if (!value(r.start, "a TIME")) return -1;
        } else if (a == "--end" && r.kind == CEditRequest::CHANGE) {
            if (!value(r.end, "a TIME")) return -1;
        } else if (a == "--item" && r.kind == CEditRequest::CHANGE) {
            if (!value(r.item, "a PATH")) return -1;
        } else if (a == "--format" && r.kind == CEditRequest::LIST) {
            if (!value(r.format, "text, csv or json")) return -1;
            if (r.format != "text" && r.format != "csv" && r.format != "json") {
                error = "unknown format '" + r.format + "'";
                return -1;
            }
        } else if (a == "--document") {
            if (!value(r.document, "a DOC")) return -1;
        } else {
            error = "unknown option '" + a + "'";
            return -1;
        }
    }
    if (r.kind == CEditRequest::NONE) {
        error = "no interval verb";
        return -1;
    }
    // An --edit with nothing to change is refused here rather than planned as a no-op.
    if (r.kind == CEditRequest::CHANGE && r.start.empty() && r.end.empty() && r.item.empty()) {
        error = "--edit needs --start, --end or --item";
        return -1;
    }
    return 0;
}

bool ParseEditTime(const std::string& text, CHLXDateTime& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, n = 0;
    const char* p = text.c_str();
    struct tm now;
    CClock::NowLocal(now);
    // %n must reach 10, so the date is exactly four-two-two digits. "2-1-1" stops at 5, falls
    // through to today's date, and then fails as a time. After the date, one blank or 'T' must
    // follow.
    if (sscanf(p, "%4d-%2d-%2d%n", &y, &mo, &d, &n) == 3 && n == 10) {
        p += n;
        if (*p != ' ' && *p != 'T') return false;
        ++p;
    } else {
        y = now.tm_year + 1900;
        mo = now.tm_mon + 1;
        d = now.tm_mday;
    }
    n = 0;
    // The first %n records the end of HH:MM, and the second overwrites it after :SS, so p[n] is
    // the first unread character. "9:05" gives got 2 and n 4. "9:05:07x" leaves 'x' at p[n] and
    // "9:05:" leaves the lone colon, so both are refused.
    const int got = sscanf(p, "%2d:%2d%n:%2d%n", &h, &mi, &n, &s, &n);
    // The digit test rejects a leading blank or sign, which %d would otherwise skip or accept.
    if (got < 2 || p[n] != 0 || !isdigit(static_cast<unsigned char>(p[0]))) return false;
    // DayMonth bounds the day by month and year, so a 31st in a 30-day month is refused. Years
    // outside 1900..2100 are refused too.
    if (h > 23 || mi > 59 || s > 59 || mo < 1 || mo > 12 || d < 1 ||
        d > CHLXDateTime::DayMonth(y, mo) || y < 1900 || y > 2100)
        return false;
    CHLXDateTime t;
    if (t.SetDT(static_cast<unsigned>(CHLXDateTime::GetDateMDY(y, mo, d)),
                static_cast<unsigned>(CHLXDateTime::GetTimeHMS(h, mi, s))) < 0 ||
        !t.IsValid())
        return false;
    out = t;
    return true;
}

int RunEditRequest(CTrackerModel& model, const CEditRequest& r, std::string& out,
                   std::string& errors) {
    // The model lock is held from reading the history until the plan is applied, so no other
    // holder of the lock changes the document between planning and writing.
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CTxt historyPath, error;
    model.GetHistoryPath(historyPath);
    CHistoryText history;
    if (history.Read(historyPath, error) < 0) {
        errors = static_cast<const char*>(error);
        return 1;
    }
    // A listing stops here; it needs neither the user nor the busy time.
    if (r.kind == CEditRequest::LIST) return List(history, r, out, errors);

    CEditContext context;
    CTxt user;
    model.GetUserId(user);
    context.user = static_cast<const char*>(user);
    // Busy is the start of the running interval, or now when nothing runs. Resolve refuses any
    // edited or added interval that ends after it.
    if (model.activeItem && model.activeItem->start.IsFilled())
        context.busy = model.activeItem->start;
    else
        context.busy.SetNow();

    CEditPlan plan;
    int rc = 0;
    CHLXDateTime start, end, at;
    CEditItem item;
    switch (r.kind) {
        case CEditRequest::CHANGE: {
            // Each TIME given is parsed before planning. A bad one returns 2 with its message
            // already in errors.
            if ((!r.start.empty() && !Time(r.start, start, errors)) ||
                (!r.end.empty() && !Time(r.end, end, errors)))
                return 2;
            if (!r.item.empty() && !ResolveItem(model, r.item, item, errors)) return 2;
            // Fields not given are passed as null, and the interval keeps them as it has them.
            rc = PlanChange(history, r.id, r.start.empty() ? nullptr : &start,
                            r.end.empty() ? nullptr : &end, r.item.empty() ? nullptr : &item,
                            context, plan, error);
            break;
        }
        case CEditRequest::SPLIT:
            if (!Time(r.at, at, errors)) return 2;
            rc = PlanSplit(history, r.id, at, plan, error);
            break;
        case CEditRequest::MERGE:
            rc = PlanMerge(history, r.id, plan, error);
            break;
        case CEditRequest::DELETE:
            rc = PlanDelete(history, r.id, plan, error);
            break;
        case CEditRequest::ADD:
            if (!ResolveItem(model, r.item, item, errors) || !Time(r.start, start, errors) ||
                !Time(r.end, end, errors))
                return 2;
            rc = PlanAdd(history, item, start, end, context, plan, error);
            break;
        case CEditRequest::UNDO:
        case CEditRequest::REDO: {
            const bool redo = r.kind == CEditRequest::REDO;
            std::string what;
            rc = UndoLatestEdit(model, redo, what, error);
            if (rc == 0) {
                out = std::string(redo ? "redone: " : "") + what + "\n";
                return 0;
            }
            // Nothing to undo or redo (1) reports error as it stands. A failed write (-2) exits 1;
            // every other failure exits 2.
            errors = rc == 1 ? std::string(error)
                             : std::string("cannot ") + (redo ? "redo" : "undo") + ": " +
                                   static_cast<const char*>(error);
            return rc == -2 ? 1 : 2;
        }
        default:
            errors = "no interval verb";
            return 2;
    }
    if (rc < 0) {
        errors = static_cast<const char*>(error);
        return 2;
    }
    // The history read under the lock is passed on, so the plan is applied to the very text it was
    // made for.
    rc = ApplyAndJournal(model, plan, error, &history);
    // -1 means the plan no longer fits and nothing was written, which counts as bad input.
    if (rc == -1) {
        errors = static_cast<const char*>(error);
        return 2;
    }
    // -2 and -3 both exit 1. With -3 the history was already rewritten, so out still reports what
    // was done.
    if (rc < 0) {
        errors = static_cast<const char*>(error);
        if (rc == -2) return 1;
    }
    out = PlanText(plan);
    return rc < 0 ? 1 : 0;
}
