// CTxt path operations: slashes, splitting into drive/directory/name/extension, numbered names.

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "Core/Text/Txt.h"

namespace {

// A path split the way the system has always split it: an optional drive "X:", the directory up
// to and including the last separator, the name, and the extension from the last dot (with it).
struct PathParts {
    std::string drive, dir, name, ext;
};

// "C:/a/b.tar.gz" gives drive "C:", dir "/a/", name "b.tar" and ext ".gz"; a drive is only a
// letter and a colon at the start.
PathParts SplitPath(const char* p, int len) {
    PathParts parts;
    int i = 0;
    if (len >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
        parts.drive.assign(p, 2);
        i = 2;
    }
    int lastSep = -1;
    for (int k = i; k < len; ++k)
        if (p[k] == '/' || p[k] == '\\') lastSep = k;
    int nameAt = i;
    if (lastSep >= 0) {
        parts.dir.assign(p + i, static_cast<size_t>(lastSep + 1 - i));
        nameAt = lastSep + 1;
    }
    int dot = -1;
    // The dot search starts after the directory, so "a.d/file" has no extension, and ".profile" is
    // all extension with an empty name.
    for (int k = nameAt; k < len; ++k)
        if (p[k] == '.') dot = k;
    if (dot < 0) {
        parts.name.assign(p + nameAt, static_cast<size_t>(len - nameAt));
    } else {
        parts.name.assign(p + nameAt, static_cast<size_t>(dot - nameAt));
        parts.ext.assign(p + dot, static_cast<size_t>(len - dot));
    }
    return parts;
}

// Parts 0 to 7: 3 is the extension without its dot, 4 to 7 join pieces, and any other number gives
// empty text.
std::string PartOf(const PathParts& s, int part) {
    switch (part) {
        case 0:
            return s.drive;
        case 1:
            return s.dir;
        case 2:
            return s.name;
        case 3:
            return s.ext.empty() ? std::string() : s.ext.substr(1);
        case 4:
            return s.drive + s.dir;
        case 5:
            return s.name + s.ext;
        case 6:
            return s.drive + s.dir + s.name;
        case 7:
            return s.drive + s.dir + s.name + s.ext;
        default:
            return std::string();
    }
}

}  // namespace

void CTxt::MakeFn() {
    if (!m_data) return;
    ToForwardSlashes(m_data);
    m_length = static_cast<int>(std::strlen(m_data));
}

void CTxt::MakeFnDOS() {
    if (!m_data) return;
    for (int i = 0; i < m_length; ++i)
        if (m_data[i] == '/') m_data[i] = '\\';
    // Trailing separators are trimmed after the conversion, so "a/b/" ends as "a\b".
    TrimRight('/');
    TrimRight('\\');
}

int CTxt::GetFileTxt(int part, CTxt& out) const {
    // Split first: out may be this very text.
    std::string result;
    // An empty text yields an empty out for every part.
    if (m_length > 0) result = PartOf(SplitPath(m_data, m_length), part);
    out.MakeEmpty();
    out.Assign(result.c_str(), result.size());
    return out.m_length;
}

int CTxt::GetExeName(CTxt& out, int part) {
    char buf[PATH_MAX + 1];
    // readlink does not terminate the name, and reads at most PATH_MAX bytes so that the
    // terminator fits; on failure the path is empty and so is out.
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n < 0) n = 0;
    buf[n] = 0;
    CTxt path(buf);
    path.MakeFn();
    return path.GetFileTxt(part, out);
}

int CTxt::IsSameFileTxt(const char* other, int part) const {
    if (!other) return 0;
    CTxt a, b, o(other);
    GetFileTxt(part, a);
    o.GetFileTxt(part, b);
    // Parts compare without case: "C:/X/A.TXT" and "c:/x/a.txt" with part 5 give 1.
    return CompareNoCase(a, b, 1) == 0 ? 1 : 0;
}

// Returns 1, leaving the text alone, when the extension already matches without case; otherwise
// replaces or adds it: "a/b.dat" and "a/b" both become "a/b.txt", and ext "" leaves "a/b.".
int CTxt::MakeFileExt(const char* ext) {
    if (!ext) ext = "";
    CTxt current;
    GetFileTxt(3, current);
    if (CompareNoCase(current, ext, 1) == 0) return 1;
    std::string path = PartOf(SplitPath(m_data ? m_data : "", m_length), 6);
    path += '.';
    path += ext;
    SetTxt(path.c_str());
    return 0;
}

// Keeps drive and directory and replaces name and extension, and a null ext keeps the old one:
// "d/x.log" with name "y" gives "d/y.log", and a drive alone, "C:x", gives "C:/y" with the "/"
// added.
int CTxt::MakeFileName(const char* name, const char* ext) {
    PathParts parts = SplitPath(m_data ? m_data : "", m_length);
    std::string folder = parts.drive + parts.dir;
    std::string keepExt = parts.ext.empty() ? std::string() : parts.ext.substr(1);
    CTxt result;
    const char* e = ext ? ext : keepExt.c_str();
    // A bare file name stays in its folder; no lone dot when there is no extension to keep.
    const char* sep = (folder.empty() || folder.back() == '/' || folder.back() == '\\') ? "" : "/";
    if (!ext && keepExt.empty()) {
        result.Format("%s%s%s", folder.c_str(), sep, name ? name : "");
    } else {
        result.Format("%s%s%s.%s", folder.c_str(), sep, name ? name : "", e);
    }
    *this = result;
    MakeFn();
    return 0;
}

int CTxt::AddToFn(const char* suffix, int dash) {
    PathParts p = SplitPath(m_data ? m_data : "", m_length);
    CTxt result;
    // "dir/log.txt" with suffix "2" gives "dir/log-2.txt" with dash and "dir/log2.txt" without.
    result.Format(dash ? "%s%s%s-%s%s" : "%s%s%s%s%s", p.drive.c_str(), p.dir.c_str(),
                  p.name.c_str(), suffix ? suffix : "", p.ext.c_str());
    *this = result;
    return m_length;
}

// The first "%%" and every '%' right after it set the number's width: "out%%%.txt" tries
// "out001.txt", "out002.txt" and so on, leaving in the text the first name lstat fails on and
// returning its number. Returns -1 without "%%" and -2 when no number up to INT_MAX is free.
int CTxt::GetNextFile(const char* pattern) {
    std::string pat = pattern ? pattern : "";  // pattern may be this text
    int at = FindNoCase(pat.c_str(), "%%");
    if (at < 0) {
        Format("Missing Sequence Placeholder (%%) in: %s", pat.c_str());
        return -1;
    }
    size_t end = static_cast<size_t>(at);
    while (end < pat.size() && pat[end] == '%') ++end;
    std::string prefix = pat.substr(0, static_cast<size_t>(at));
    std::string suffix = pat.substr(end);
    int width = static_cast<int>(end) - at;
    for (int n = 1; n < INT_MAX; ++n) {
        Format("%s%0*d%s", prefix.c_str(), width, n, suffix.c_str());
        struct stat st;
        if (lstat(m_data, &st) != 0) return n;
    }
    return -2;
}
