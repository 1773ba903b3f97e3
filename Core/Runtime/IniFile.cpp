// Reader and writer of the settings file format (IniFindValue, IniWriteTxt).

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/ReplacedFile.h"

namespace {

// Writers of one process take turns, so two threads never lose each other's keys.
std::mutex g_writeMutex;

// Holds a file split into lines plus the two format traits that the writer puts back, so a rewrite
// keeps the file's line ends and byte-order mark.
struct IniLines {
    std::vector<std::string> lines;  // without line ends
    bool crlf = false;               // the file ends its lines with CR LF
    bool bom = false;                // the file starts with a UTF-8 byte-order mark
};

// A null file means the program's own settings file from GetIniFileName.
const char* ResolveFile(const char* file) {
    return file ? file : GetIniFileName();
}

// Reads the whole file. A missing file is empty; false when it exists but cannot be read.
bool ReadWhole(const char* path, std::string& out) {
    out.clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    // ENOENT counts as success with empty text, so a write to a missing file creates it holding
    // just the new section and key.
    if (fd < 0) return errno == ENOENT;
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

void Split(const std::string& text, IniLines& out) {
    size_t pos = 0;
    // A UTF-8 byte-order mark belongs to no line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        pos = 3;
        out.bom = true;
    }
    // Example: "a\r\n\nb" gives the lines "a", "" and "b"; a final '\n' adds no empty line,
    // because pos then equals the size.
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t stop = end;
        if (stop > pos && text[stop - 1] == '\r') {
            --stop;
            // Only the first line decides the line-end style; IniWriteTxt then writes every line
            // with that one ending.
            if (out.lines.empty()) out.crlf = true;
        }
        out.lines.emplace_back(text, pos, stop - pos);
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
}

std::string Trim(const std::string& s, size_t from = 0, size_t to = std::string::npos) {
    if (to > s.size()) to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '\t')) ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r')) --to;
    return s.substr(from, to - from);
}

bool ParseSection(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    // A missing ']' takes the rest of the line as the name: "[ Net ]x" gives "Net", and "[Net"
    // also gives "Net".
    name = Trim(t, 1, close == std::string::npos ? t.size() : close);
    return true;
}

bool ParseKey(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    // Lines starting with ';' or '#' are comments and never match a key.
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t, 0, eq);
    if (key.empty()) return false;
    value = Trim(t, eq + 1);
    // One pair of matching outer quotes is removed: 'Path = "a b"' gives key "Path" and value "a
    // b"; a lone quote stays.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return true;
}

bool SameName(const std::string& a, const char* b) {
    // Section and key names compare without regard to case.
    return strcasecmp(a.c_str(), b) == 0;
}

bool HasLineBreak(const char* s) {
    return s && strpbrk(s, "\r\n");
}

// Replaces the file whole (through a link, keeping its permissions). 1, or 0 on failure.
int ReplaceFile(const std::string& path, const std::string& content) {
    CReplacedFile out;
    if (out.Open(path.c_str()) != 0 || out.Write(content) != 0) return 0;
    return out.Commit() == 0 ? 1 : 0;
}

}  // namespace

int IniFindValue(const char* section, const char* key, std::string& out, const char* file) {
    out.clear();
    if (!section || !key) return 0;
    std::string text;
    if (!ReadWhole(ResolveFile(file), text)) return 0;
    IniLines ini;
    Split(text, ini);
    bool inSection = false;
    std::string name, value;
    // Every section with the wanted name is searched, so a key may come from a repeated section
    // later in the file; the first match in file order wins.
    for (const std::string& line : ini.lines) {
        if (ParseSection(line, name)) {
            inSection = SameName(name, section);
        } else if (inSection && ParseKey(line, name, value) && SameName(name, key)) {
            out = value;
            return 1;
        }
    }
    return 0;
}

int IniWriteTxt(const char* section, const char* key, const char* value, const char* file) {
    // A null value deletes the key; a null section or an empty key is refused with 0.
    if (!section || !key || !*key) return 0;
    // A line break would split the written line into extra lines that the reader would parse as
    // other sections or keys.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return 0;
    // The lock spans the read, the edit and the replace, so a second thread reads only after the
    // first has written.
    std::lock_guard<std::mutex> lock(g_writeMutex);
    const std::string path = ResolveFile(file);
    std::string text;
    if (!ReadWhole(path.c_str(), text)) return 0;
    IniLines ini;
    Split(text, ini);
    std::vector<std::string>& lines = ini.lines;

    size_t sec = lines.size();
    std::string name, stored;
    // Only the first section with the wanted name is edited.
    for (size_t i = 0; i < lines.size() && sec == lines.size(); ++i)
        if (ParseSection(lines[i], name) && SameName(name, section)) sec = i;

    if (sec == lines.size()) {
        if (!value) return 1;  // nothing to delete
        // A new section goes at the end of the file.
        lines.push_back(std::string("[") + section + "]");
        lines.push_back(std::string(key) + "=" + value);
    } else {
        size_t end = sec + 1;
        // lastFilled tracks the section's last non-blank line, so a new key goes right after its
        // content and before the blank lines separating it from the next section.
        size_t lastFilled = sec;
        size_t found = lines.size();
        for (; end < lines.size() && !ParseSection(lines[end], name); ++end) {
            if (!Trim(lines[end]).empty()) lastFilled = end;
            // Only the first matching key in the section is changed or deleted.
            if (found == lines.size() && ParseKey(lines[end], name, stored) && SameName(name, key))
                found = end;
        }
        if (found != lines.size()) {
            if (!value) {
                lines.erase(lines.begin() + static_cast<long>(found));
            } else {
                // The key is parsed again because name was overwritten by later lines of the scan;
                // its stored spelling is kept, so "key" written over "Key" stays "Key".
                ParseKey(lines[found], name, stored);
                std::string line = name + "=" + value;
                // Example: a stored "Key = 5" written with "5" becomes "Key=5" and the file is
                // rewritten; only a line already reading "Key=5" skips the write.
                if (line == lines[found]) return 1;  // already so
                lines[found] = line;
            }
        } else {
            if (!value) return 1;
            lines.insert(lines.begin() + static_cast<long>(lastFilled) + 1,
                         std::string(key) + "=" + value);
        }
    }

    const char* eol = ini.crlf ? "\r\n" : "\n";
    std::string content = ini.bom ? "\xEF\xBB\xBF" : "";
    content.reserve(text.size() + 64);
    // Every line, the last included, gets the line end, so the written file always ends with one.
    for (const std::string& line : lines) content.append(line).append(eol);
    return ReplaceFile(path, content);
}
