// PlainNode::SaveXML: writes a tree to a file, and optionally a dated copy under "Backup/".
//
// The file is written to a temporary file beside it, synced and renamed over the old one, so
// a full disk or a crash mid-save leaves the previous document whole.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/XML/PlainNode.h"

namespace {

// Opens a temporary file beside target as a stream; -1 (errno set) when it cannot be created.
// fd stays open for the commit, the stream writes through a duplicate of it. The file gets
// the permissions of modeOf before anything is written to it.
int OpenOutput(const char* target, const char* modeOf, std::string& tmpPath, int& fd,
               FILE*& stream) {
    fd = OpenTempBeside(target, tmpPath);
    if (fd < 0) return -1;
    // A replaced document keeps its permissions, and its backup copy has the same.
    struct stat st;
    if (stat(modeOf, &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
    int copy = dup(fd);
    stream = copy >= 0 ? fdopen(copy, "wb") : nullptr;
    if (stream) return 0;
    int e = errno;
    if (copy >= 0) close(copy);
    close(fd);
    unlink(tmpPath.c_str());
    errno = e;
    return -1;
}

void Discard(int fd, const std::string& tmpPath) {
    close(fd);
    unlink(tmpPath.c_str());
}

// "Backup/<yyyymmdd_hhmmss>_<name.ext>" for the current local time.
std::string BackupName(const char* fileName) {
    CHLXDateTime now;
    now.SetNow();
    CTxt stamp;
    now.GetTxt(stamp, 10);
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

    std::string tmpPath;
    int fd = -1;
    FILE* stream = nullptr;
    if (OpenOutput(fileName, modeOf, tmpPath, fd, stream) != 0) {
        CTxt sys;
        sys.GetSysErrMsg();
        err.Format("Save: Cannot open file '%s' (%s)", fileName, static_cast<const char*>(sys));
        if (flags & SAVE_FLG_BOXES) LOGBOX("SaveXML", "%s", static_cast<const char*>(err));
        return SAVE_ERR_OPEN;
    }

    use->file = stream;
    use->writeError = 0;
    int result = PlainNode::SaveXMLPersistSaveIterate(start, 0, use);
    bool written = !use->writeError;
    if (FaultPoint() < 0 || fflush(stream) != 0) written = false;
    if (fclose(stream) != 0) written = false;
    use->file = nullptr;

    if (result >= 0 && !written) result = SAVE_ERR_WRITE;
    if (result >= 0 && CommitTempFile(fd, tmpPath, fileName) != 0) {
        result = SAVE_ERR_WRITE;
    } else if (result < 0) {
        Discard(fd, tmpPath);
    }
    if (result < 0) {
        err.Format("Save: Error %d in file '%s'", result, fileName);
        if (flags & SAVE_FLG_BOXES) LOGBOX("SavXML", "%s", static_cast<const char*>(err));
        return result;
    }
    result = static_cast<int>(use->count);

    if (flags & SAVE_FLG_BACKUP) {
        MakeDirPath("Backup", 0);
        std::string backup = BackupName(fileName);
        result = SaveTree(backup.c_str(), fileName, err, start, flags & ~SAVE_FLG_BACKUP, info);
    }
    return result;
}

}  // namespace
