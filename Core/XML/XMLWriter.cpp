// PlainNode::SaveXML: writes a tree to a file, and optionally a dated copy under "Backup/".
//
// The file is written to a temporary file beside it, synced and renamed over the old one, so
// a full disk or a crash mid-save leaves the previous document whole.

#include <cstdio>
#include <cstring>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/XML/PlainNode.h"

namespace {

// "Backup/<yyyymmdd_hhmmss>_<name.ext>" for the current local time.
std::string BackupName(const char* fileName) {
    CHLXDateTime now;
    now.SetNow();
    CTxt stamp;
    now.GetTxt(stamp, DTF_STAMP);
    const char* slash = strrchr(fileName, '/');
    return std::string("Backup/") + static_cast<const char*>(stamp) + "_" +
           (slash ? slash + 1 : fileName);
}

int SaveTree(const char* fileName, const char* modeOf, CTxt& err, PlainNode* start, long flags,
             SAVE_INFO* info);

}  // namespace

int PlainNode::SaveXML(const char* fileName, CTxt& err, PlainNode* start, long flags,
                       SAVE_INFO* info) {
    if (!fileName) fileName = "Save.xml";
    return SaveTree(fileName, fileName, err, start, flags, info);
}

namespace {

int SaveTree(const char* fileName, const char* modeOf, CTxt& err, PlainNode* start, long flags,
             SAVE_INFO* info) {
    SAVE_INFO local;
    SAVE_INFO* use = info;
    if (!use) {
        local.flags = flags;
        use = &local;
    }

    // A replaced document keeps its permissions, and its backup copy has the same.
    CReplacedFile out;
    FILE* stream = out.Open(fileName, modeOf) == 0 ? out.Stream() : nullptr;
    if (!stream) {
        CTxt sys;
        sys.GetSysErrMsg();
        err.Format("Save: Cannot open file '%s' (%s)", fileName, static_cast<const char*>(sys));
        if (flags & SAVE_FLG_BOXES) LOGBOX("SaveXML", "%s", static_cast<const char*>(err));
        return SAVE_ERR_OPEN;
    }

    use->file = stream;
    use->writeError = 0;
    int result = PlainNode::SaveXMLPersistSaveIterate(start, 0, use);
    const bool written = !use->writeError;
    use->file = nullptr;

    if (result >= 0 && !written) result = SAVE_ERR_WRITE;
    if (result >= 0 && out.Commit() != 0) result = SAVE_ERR_WRITE;
    if (result < 0) {
        err.Format("Save: Error %d in file '%s'", result, fileName);
        if (flags & SAVE_FLG_BOXES) LOGBOX("SavXML", "%s", static_cast<const char*>(err));
        return result;
    }
    result = static_cast<int>(use->count);

    if (flags & SAVE_FLG_BACKUP) {
        // A folder that cannot be made fails the backup save below, which reports it.
        (void)MakeDirPath("Backup", 0);
        std::string backup = BackupName(fileName);
        result = SaveTree(backup.c_str(), fileName, err, start, flags & ~SAVE_FLG_BACKUP, info);
    }
    return result;
}

}  // namespace
