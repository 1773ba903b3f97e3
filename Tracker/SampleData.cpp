// CTrackerModel::CreateSampleData: replaces the event history with generated events, every day
// from 08:00 until after 19:00, from the first day of the month before last up to today.

#include "Tracker/SampleData.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/FileInfo.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Progress.h"
#include "Core/Runtime/SysInfo.h"
#include "Database/DbMgr.h"
#include "Tracker/TrackerModel.h"

namespace {

// With fewer leaf items than this, no sample data is made.
constexpr int kMinLeaves = 3;
constexpr int kMinSeconds = 120;
constexpr int kMaxSeconds = 5400;
constexpr int kDayStartHour = 8;
// Intervals start while the hour is before 19. One starting at 18:59 with the longest duration,
// 5400 s, ends at 20:29.
constexpr int kDayEndHour = 19;

// The history is the user's own record: it is copied to "Backup/<name>_<yyyymmdd_hhmmss>.csv"
// before it is removed. 0 (also when there is none), or the copy's negative result.
int BackupHistory(const CTxt& path, CTxt& target) {
    // A negative length means there is no history, so there is nothing to back up.
    if (FileLength(path) < 0) return 0;
    CTxt name;
    path.GetFileTxt(2, name);
    struct tm now;
    CClock::NowLocal(now);
    target.Format("Backup/%s_%04d%02d%02d_%02d%02d%02d.csv", static_cast<const char*>(name),
                  now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                  now.tm_sec);
    // The Backup folder must exist before the copy; a failure here returns -1.
    if (MakeDirPath(target, 1) < 0) return -1;
    return CopyFileData(path, target);
}

}  // namespace

int SampleLeafPosition(double r, int n) {
    if (n < 1) return 0;
    // Example with n = 4: r*3 + 0.5 gives 0 for r < 1/6, 1 up to 1/2, 2 up to 5/6 and 3 above.
    // Leaves 0 and 3 therefore get 1/6 each, and 1 and 2 get 1/3 each. The clamp keeps any r in
    // range, and n < 1 gives 0.
    const int pos = static_cast<int>(r * (n - 1) + 0.5);
    return pos < 0 ? 0 : (pos >= n ? n - 1 : pos);
}

int SampleDuration(double r) {
    // r = 0.01 gives 54 s, raised to 120; r = 0.5 gives 2700 s.
    const int seconds = static_cast<int>(r * kMaxSeconds);
    return seconds < kMinSeconds ? kMinSeconds : seconds;
}

void FinishTrackingForSample(CTrackerModel& model) {
    // The lock is recursive, so CreateSampleData can call this while it already holds the lock.
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CTaskItem* item = model.activeItem;
    if (!item) return;
    CHLXDateTime now;
    now.SetNow();
    model.FinishActive(&now);
    item->flags &= ~(ITEM_ACTIVE | ITEM_HOT);
    // The running marks come off the item and all its ancestors, so nothing looks tracked once
    // activeItem is cleared.
    for (CTaskItem* up = item->parent; up; up = up->parent) up->flags &= ~ITEM_ON_ACTIVE_PATH;
    model.activeItem = nullptr;
}

int CTrackerModel::CreateSampleData(CTxt& message) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // FirstRunSample sets this flag around its foreground run. It turns on the progress window,
    // the closing pause and the "initial " wording.
    const bool firstRun = (flags & TRK_CREATING_SAMPLE) != 0;
    const char* prefix = firstRun ? "initial " : "";
    FinishTrackingForSample(*this);

    std::vector<CTaskItem*> leaves;
    // Node ids run from 1 to GetNumNode. Ids without an item are skipped, and leaves are items
    // with no descendants.
    for (int id = 1; id <= tree.GetNumNode(); ++id) {
        CTaskItem* item = ItemOfNode(static_cast<unsigned long>(id));
        if (item && item->descendantCount <= 0) leaves.push_back(item);
    }
    const int leafCount = static_cast<int>(leaves.size());
    if (leafCount < kMinLeaves) {
        message.Format("Found only %d Items (Min 3)", leafCount);
        return -1;
    }

    CTxt history, backup;
    GetHistoryPath(history);
    // The backup is made before the delete, so a failed copy leaves the history in place and
    // returns -3.
    if (int rc = BackupHistory(history, backup); rc < 0) {
        const int err = errno;
        message.Format("Cannot copy old file %s to %s (Error %d, %s)",
                       static_cast<const char*>(history), static_cast<const char*>(backup), rc,
                       strerror(err));
        return -3;
    }
    if (DeleteFileForce(history, 1) < 0) {
        CTxt sys;
        sys.GetSysErrMsg();
        message.Format("Cannot remove old file %s (%s)", static_cast<const char*>(history),
                       static_cast<const char*>(sys));
        return -2;
    }

    progress = 10;
    // One statement for all rows: deleting row by row matches rows by their values, and two
    // equal rows (the Logins of one document opened twice in a run) make the second fail.
    if ((flags & TRK_EVENTS_MDB) && accessDb && accessDb->IsOpen() &&
        accessDb->ExecuteSQL("DELETE FROM Events", message) < 0)
        return -4;

    CHLXDateTime now;
    now.SetNow();
    const int today = now.GetDate();
    CHLXDateTime clock = now;
    // Setting day 1 at midnight and then going back two months gives the first day of the month
    // before last. days counts whole days from then to now and is used only for the progress
    // figures.
    clock.Day = 1;
    clock.SetTime(0, 0, 0);
    clock.ShiftMonth(-2);
    const int days = static_cast<int>(clock.GetDiffDays(&now));
    RandomUnit(0);

    int dayCount = 0, eventCount = 0;
    CTxt firstStart, lastEnd, text, date;
    while (clock.GetDate() <= today) {
        // Asked to stop (the program ends): every event so far is in every output.
        if (m_sampleGenerator.StopRequested()) {
            LOGTRACE("KRNMgr", 1, "Sample data stopped after %d Days", dayCount);
            break;
        }
        // Progress runs from 10 to 100. With days 60, at dayCount 30 it is 30/60*90 + 10 = 55.
        progress = days > 0 ? static_cast<float>(dayCount) / days * 90.0f + 10.0f : 10.0f;
        ++dayCount;
        clock.SetTime(kDayStartHour, 0, 0);
        rangeStart = clock;
        if (firstStart.IsEmpty()) clock.GetTxt(firstStart, DTF_MDY_TIME);
        clock.GetTxt(date, DTF_MM_DD_YYYY);
        // days + 1 because both the first day and today are generated.
        text.Format("%3d of %3d Days: Creating %sSample Data for %s", dayCount, days + 1, prefix,
                    static_cast<const char*>(date));
        LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(text));
        if (firstRun) ShowProgressPct(text, progress);

        while (clock.Hour < kDayEndHour) {
            CTaskItem* item =
                leaves[static_cast<size_t>(SampleLeafPosition(RandomUnit(1), leafCount))];
            // FinishActive records the interval of activeItem, so each drawn leaf becomes the
            // active item before its interval is recorded.
            activeItem = item;
            const int duration = SampleDuration(RandomUnit(1));
            // The item and its ancestors all run this interval, so all their totals grow.
            for (CTaskItem* p = item; p; p = p->parent) {
                p->start = clock;
                p->end = clock;
                p->end.ShiftTime(duration);
                p->currentSeconds = duration;
            }
            const CHLXDateTime end = item->end;
            FinishActive(&end);
            ++eventCount;
            // The next interval starts where this one ends, so a day's intervals follow each other
            // without gaps.
            clock.ShiftTime(duration);
            clock.GetTxt(lastEnd, DTF_MDY_TIME);
        }
        // The next day starts again at 08:00 when SetTime runs at the top of the loop. Today is
        // filled up to 19:00 too, even past the current time.
        clock.ShiftDate(1);
    }

    // If the run stopped before the first day, firstStart and lastEnd are empty.
    message.Format("Created %d %sEvents between %s and %s (%d Days)", eventCount, prefix,
                   static_cast<const char*>(firstStart), static_cast<const char*>(lastEnd),
                   dayCount);
    LOGTRACE("KRNMgr", 3, "%s", static_cast<const char*>(message));
    if (firstRun) {
        ShowProgressPct(message, 100.0f);
        // The pause keeps the final count readable before the progress window closes.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    // Cleared so that no generated leaf is left as the active item.
    activeItem = nullptr;
    progress = 100.0f;
    if (firstRun) CloseProgress();
    return 0;
}
