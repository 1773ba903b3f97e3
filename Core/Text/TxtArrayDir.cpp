// CTxtArray: directory listings and the recursive file-tree loader.
//
// Platform notes:
// - Patterns are shell wildcards matched case-insensitively, as on a case-insensitive file
//   system; "*.*" matches every name, with or without a dot.
// - The entries of each folder are taken in case-insensitive name order, so the listings that
//   do not sort come out in the same order on every file system.
// - Symbolic links to folders are listed but never descended into, so a link loop cannot
//   recurse forever. A link whose target is missing is skipped like any entry whose status
//   cannot be read.
// - Entry names are used as they are: '\' is an ordinary file-name byte here, not a separator.
// - TimeStyle 1 (creation time) takes the birth time when the file system reports one and
//   the status-change time otherwise. Times are read from the status without opening the
//   file, so a named pipe in the folder cannot block the listing.

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Core/Runtime/FileInfo.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/TxtArray.h"

namespace {

const char* Str(const char* s) {
    return s ? s : "";
}

std::string JoinPath(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The folder's entry names but "." and "..", in case-insensitive order; closes d.
void ReadNames(DIR* d, std::vector<std::string>& names) {
    while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int c = strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
}

bool MatchesPattern(const char* pattern, const char* name) {
    if (!pattern || !*pattern || strcmp(pattern, "*") == 0 || strcmp(pattern, "*.*") == 0) {
        return true;
    }
    return fnmatch(pattern, name, FNM_CASEFOLD) == 0;
}

// The second '.'-separated field of name equals ext, case-insensitively.
bool MatchesExt(const char* name, const std::string& ext) {
    char field[1024];
    strfld(name, '.', 2, 2, field, sizeof field);
    return CompareNoCase(field, ext.c_str(), 1) == 0;
}

// "yyyymmdd|hhmmss.mmm|" of a time in local time.
std::string TimeKey(const struct statx_timestamp& ts) {
    time_t sec = static_cast<time_t>(ts.tv_sec);
    struct tm tm {};
    if (!localtime_r(&sec, &tm)) return {};
    char key[64];
    snprintf(key, sizeof key, "%04d%02d%02d|%02d%02d%02d.%03d|", tm.tm_year + 1900, tm.tm_mon + 1,
             tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
    return key;
}

// The element for a file by time style; false when its time cannot be read.
bool MakeFileElement(int timeStyle, const std::string& full, std::string& out) {
    if (timeStyle == 1 || timeStyle == 2) {
        struct statx stx {};
        unsigned mask = timeStyle == 1 ? STATX_BTIME | STATX_CTIME : STATX_MTIME;
        if (statx(AT_FDCWD, full.c_str(), 0, mask, &stx) != 0) return false;
        const struct statx_timestamp* ts = &stx.stx_mtime;
        if (timeStyle == 1) {
            // Some file systems flag a birth time they never stored (all zero).
            bool birth = (stx.stx_mask & STATX_BTIME) &&
                         (stx.stx_btime.tv_sec != 0 || stx.stx_btime.tv_nsec != 0);
            ts = birth ? &stx.stx_btime : &stx.stx_ctime;
        }
        std::string key = TimeKey(*ts);
        if (key.empty()) return false;
        out = key + full;
        return true;
    }
    if (timeStyle == 3) {
        long long t = FileModTime(full.c_str());
        if (t < 0) return false;
        char key[32];
        snprintf(key, sizeof key, "%09u|", static_cast<unsigned>(t));
        out = key + full;
        return true;
    }
    out = full;
    return true;
}

// One walk over a folder tree: either the directory listing or the file-tree loader.
struct DirWalk {
    DirWalk(CTxtArray& a, bool fileTree) : out(a), tree(fileTree) {}

    CTxtArray& out;
    bool tree;                      // the file-tree loader: files only, always descending
    int descend = 0;                // listing: descend into folders when 1
    int noFiles = 0;                // listing: skip folders when 1
    const char* pattern = nullptr;  // listing: the caller's pattern, for traces
    const char* match = nullptr;    // name pattern; null matches all
    std::string ext;                // extension filter; empty for none
    int verbose = 0;

    const char* Category() const { return tree ? "LoadFromTree" : "LoadFromDir"; }

    // 0, or -1 when dir cannot be read.
    int Walk(const std::string& dir, int level) {
        const char* cat = Category();
        if (verbose > 0) {
            if (tree) {
                LOGTRACE(cat, 1, "Dir=%s, Ext=%s, nLev=%d", dir.c_str(), ext.c_str(), level);
            } else {
                LOGTRACE(cat, 1, "Dir=%s, Desc=%d, File=%d, Path=%s, nLev=%d", dir.c_str(), descend,
                         noFiles, Str(pattern), level);
            }
        }
        std::string searchPath = JoinPath(dir, match ? match : "*");
        DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
        if (verbose > 0) {
            if (tree) {
                LOGTRACE(cat, 1, "Dir=%s, Path=%s, nLev=%d, hFindFn=%p, File=%s", dir.c_str(),
                         searchPath.c_str(), level, static_cast<void*>(handle), ext.c_str());
            } else {
                LOGTRACE(cat, 1, "Dir=%s, Desc=%d, File=%d, Path=%s, nLev=%d, hFindFn=%p, File=%s",
                         dir.c_str(), descend, noFiles, Str(pattern), level,
                         static_cast<void*>(handle), searchPath.c_str());
            }
        }
        if (!handle) return -1;
        std::vector<std::string> names;
        ReadNames(handle, names);

        for (const std::string& name : names) {
            if (!MatchesPattern(match, name.c_str())) continue;
            std::string full = JoinPath(dir, name.c_str());
            if (verbose > 1)
                LOGTRACE(cat, 1, "Dir=%s, nLev=%d, File=%s", dir.c_str(), level, full.c_str());
            struct stat ls {};
            struct stat st {};
            if (lstat(full.c_str(), &ls) != 0 || stat(full.c_str(), &st) != 0) continue;
            bool link = S_ISLNK(ls.st_mode);

            if (S_ISDIR(st.st_mode)) {
                if (tree) {
                    if (!link) Walk(full, level + 1);
                    continue;
                }
                if (noFiles == 1) continue;
                if (descend == 1 && !link) Walk(full, level + 1);
                if (ext.empty()) out.Add(full.c_str());
                continue;
            }

            if (!ext.empty() && !MatchesExt(name.c_str(), ext)) continue;
            std::string element;
            if (!MakeFileElement(out.TimeStyle, full, element)) continue;
            out.Add(element.c_str());
            if (verbose > 0)
                LOGTRACE(cat, 1, "Dir=%s, nLev=%d, Found File=%s", dir.c_str(), level,
                         full.c_str());
        }
        return 0;
    }
};

}  // namespace

int CTxtArray::LoadFromDirNoSort(const char* dir, int descend, int noFiles, const char* pattern,
                                 int level, int verbose) {
    RemoveAll();
    DirWalk walk(*this, false);
    walk.descend = descend;
    walk.noFiles = noFiles;
    walk.pattern = pattern;
    walk.verbose = verbose;
    if (pattern && pattern[0] == '!') {
        walk.ext = pattern + 1;
    } else if (pattern && *pattern) {
        walk.match = pattern;
    }
    if (walk.Walk(Str(dir), level) < 0) return -1;
    return m_size;
}

int CTxtArray::LoadFromDir(const char* dir, int descend, int noFiles, const char* pattern,
                           int level, int verbose) {
    int n = LoadFromDirNoSort(dir, descend, noFiles, pattern, level, verbose);
    if (n < 0 || level != 0) return n;
    if (verbose > 0) {
        LOGTRACE("LoadFromDir", 1, "Dir=%s, Desc=%d, File=%d, Path=%s, nLev=%d, Sort %d Files",
                 Str(dir), descend, noFiles, Str(pattern), level, n);
    }
    Sort();
    if (verbose > 0) {
        LOGTRACE("LoadFromDir", 1,
                 "Dir=%s, Desc=%d, File=%d, Path=%s, nLev=%d, Sort %d Files - Completed", Str(dir),
                 descend, noFiles, Str(pattern), level, n);
    }
    return m_size;
}

int CTxtArray::LoadFromDirSortTime(const char* dir, int descend, int noFiles, const char* pattern,
                                   int level, int verbose) {
    TimeStyle = 1;
    return LoadFromDir(dir, descend, noFiles, pattern, level, verbose);
}

int CTxtArray::LoadFromDirSortTimeStyle(int style, const char* dir, int descend, int noFiles,
                                        const char* pattern, int level, int verbose) {
    TimeStyle = style;
    return LoadFromDir(dir, descend, noFiles, pattern, level, verbose);
}

int CTxtArray::LoadFromFilesFromTree(const char* dir, const char* ext, int level, int verbose) {
    RemoveAll();
    DirWalk walk(*this, true);
    walk.ext = Str(ext);
    walk.verbose = verbose;
    walk.Walk(Str(dir), level);  // a folder that cannot be read adds nothing
    return m_size;
}
