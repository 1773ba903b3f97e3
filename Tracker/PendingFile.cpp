/*
 * Keeps a history's unwritten event lines in a file of their own and reads them back.
 * SavePendingLines writes the history's header and then the lines through CReplacedFile (Open,
 * Write, Commit). For an empty list it syncs the history first and then removes the file.
 * ReadPendingLines reads the file and drops the header, then reads the end of the history and
 * leaves out the leading lines the history already ends with, so lines appended before a run ended
 * are not appended twice. ReadFrom and Lines are the shared raw read and the split into lines, and
 * Lines accepts both CR LF and LF ends.
 */
#include "Tracker/PendingFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Text/Txt.h"
#include "Tracker/TrackerModel.h"

namespace {

// How much of the history's end, beyond the pending file's size, is searched for lines that
// are in both.
constexpr long long kOverlapSlack = 1 << 20;

// Reads from byte `from` to the end of the file; false when it cannot be opened or read.
bool ReadFrom(const char* path, long long from, std::string& out, int& err) {
    out.clear();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    // A file no longer than from leaves out empty and still returns true. A read that returns 0 or
    // fails stops the loop, and out is cut to the bytes actually got.
    if (ok && st.st_size > from) {
        out.resize(static_cast<size_t>(st.st_size - from));
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t n =
                pread(fd, &out[got], out.size() - got, from + static_cast<long long>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        out.resize(got);
    }
    err = ok ? 0 : errno;
    close(fd);
    return ok;
}

// The complete lines of text without their line ends; a first line cut by the start of a tail
// is left out when skipFirst.
std::vector<std::string> Lines(const std::string& text, bool skipFirst) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // With skipFirst, everything up to and including the first newline is dropped, so a tail with
    // no newline gives no lines at all.
    if (skipFirst) {
        pos = text.find('\n');
        pos = pos == std::string::npos ? text.size() : pos + 1;
    }
    // Only text ended by '\n' becomes a line, so an unfinished last line is left out: "a\r\nb"
    // gives {"a"}.
    for (size_t nl; (nl = text.find('\n', pos)) != std::string::npos; pos = nl + 1) {
        size_t end = nl;
        if (end > pos && text[end - 1] == '\r') --end;
        lines.emplace_back(text, pos, end - pos);
    }
    return lines;
}

// -1 when stat fails; the caller then reads no history and keeps every line.
long long SizeOf(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace

// For example, "/x/Logs/Team.CSV" gives "<app dir>/Pending/Team.csv". The .csv test ignores case
// and needs more than four characters, so a bare ".csv" becomes ".csv.csv".
std::string PendingFileName(const char* historyPath) {
    std::string name(historyPath ? historyPath : "");
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".csv") == 0)
        name.resize(name.size() - 4);
    return std::string(GetAppDir()) + "/Pending/" + name + ".csv";
}

int SavePendingLines(const char* historyPath, const std::deque<std::string>& lines, CTxt& error) {
    const std::string target = PendingFileName(historyPath);
    if (lines.empty()) {
        // No file and nothing to keep: there is nothing to sync or remove.
        if (access(target.c_str(), F_OK) != 0) return 0;
        // The history must hold the lines on the disk before their only other copy goes.
        if (SyncFileData(historyPath) != 0 || RemoveFileSynced(target.c_str()) != 0) {
            error.Format("Cannot remove '%s' (%s)", target.c_str(), strerror(errno));
            return -1;
        }
        return 0;
    }
    CTxt header;
    CTrackerModel::FormatEventLine(SystemEventItem(EVT_HEADER), header, nullptr);
    std::string text(static_cast<const char*>(header));
    text += "\r\n";
    // Each line carries its own line end; only the header gets CR LF added here.
    for (const std::string& line : lines) text += line;
    CReplacedFile out;
    if (MakeDirPath(target.c_str(), 1) != 0 || out.Open(target.c_str()) != 0) {
        error.Format("Cannot create '%s' (%s)", target.c_str(), strerror(errno));
        return -1;
    }
    if (out.Write(text) != 0) {
        error.Format("Cannot write '%s' (%s)", target.c_str(), strerror(errno));
        return -1;
    }
    if (out.Commit() != 0) {
        error.Format("Cannot write '%s' (%s)", target.c_str(), strerror(errno));
        return -1;
    }
    return 0;
}

int ReadPendingLines(const char* historyPath, std::vector<std::string>& lines, CTxt& error) {
    lines.clear();
    const std::string path = PendingFileName(historyPath);
    std::string text;
    int err = 0;
    if (!ReadFrom(path.c_str(), 0, text, err)) {
        if (err == ENOENT) return 0;
        error.Format("Cannot read '%s' (%s)", path.c_str(), strerror(err));
        return -1;
    }
    CTxt header;
    CTrackerModel::FormatEventLine(SystemEventItem(EVT_HEADER), header, nullptr);
    std::vector<std::string> kept = Lines(text, false);
    // The header is dropped only when the first line matches it exactly.
    if (!kept.empty() && kept.front() == static_cast<const char*>(header)) kept.erase(kept.begin());
    if (kept.empty()) return 0;

    // The lines the history ends with already: from the last copy of the first kept line on.
    const long long size = SizeOf(historyPath);
    // The search starts this far back: a 5 MB history with a 2 KB pending file is read from 5 MB -
    // 2 KB - 1 MiB. A history shorter than that is read from 0.
    const long long from = size > static_cast<long long>(text.size()) + kOverlapSlack
                               ? size - static_cast<long long>(text.size()) - kOverlapSlack
                               : 0;
    std::string tail;
    size_t skip = 0;
    // When the history cannot be read, skip stays 0 and every kept line is returned.
    if (size > 0 && ReadFrom(historyPath, from, tail, err)) {
        const std::vector<std::string> have = Lines(tail, from > 0);
        // Only the last copy of kept[0] is tried. The lines after it are matched in order until
        // the first difference or the end of the history. If the history ends with A B and kept is
        // A B C, skip is 2 and only C is returned.
        for (size_t i = have.size(); i-- > 0;) {
            if (have[i] != kept[0]) continue;
            while (skip < kept.size() && i + skip < have.size() && have[i + skip] == kept[skip])
                ++skip;
            break;
        }
    }
    // The CR LF that Lines stripped is put back on each line.
    for (size_t i = skip; i < kept.size(); ++i) lines.push_back(kept[i] + "\r\n");
    return static_cast<int>(lines.size());
}
