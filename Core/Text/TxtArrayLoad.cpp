// CTxtArray: loaders from texts, other arrays and files.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Core/Runtime/LineReader.h"
#include "Core/Text/TxtArray.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void SetOpenError(CTxt& err, const char* path, int errnum) {
    err.Format("Cannot open %s (%s)", path ? path : "", strerror(errnum));
}

}  // namespace

int CTxtArray::LoadFromTxt(const char* text) {
    RemoveAll();
    if (!text) return 0;
    std::string line;
    for (const char* p = text; *p; p++) {
        if (*p == '\n') {
            Add(line.c_str());
            line.clear();
        } else if (*p != '\r') {
            line += *p;
        }
    }
    if (!line.empty()) Add(line.c_str());
    return m_size;
}

// Splitting at every delimiter and skipping what is empty after trimming gives the same
// fields as strfld, whose blank delimiter merges runs, without re-scanning per field.
int CTxtArray::LoadFromFields(const char* text, char delim) {
    RemoveAll();
    if (!text) return 0;
    const char* p = text;
    for (;;) {
        const char* end = delim ? strchr(p, delim) : nullptr;
        if (!end) end = p + strlen(p);
        const char* a = p;
        const char* b = end;
        while (a < b && IsBlank(*a)) a++;
        while (b > a && IsBlank(b[-1])) b--;
        if (b > a) Add(std::string(a, b).c_str());
        if (!*end) break;
        p = end + 1;
    }
    return m_size;
}

int CTxtArray::LoadFromTxtArray(CTxtArray* other, int append) {
    if (other == this) {
        // Loading from itself: keep the content, doubled when appending.
        if (append) {
            int n = m_size;
            for (int i = 0; i < n; i++) Add(GetAtTxt(i));
        }
        return m_size;
    }
    if (!append) RemoveAll();
    if (other) {
        for (int i = 0; i < other->m_size; i++) Add(other->GetAtTxt(i));
    }
    return m_size;
}

int CTxtArray::LoadFromStrArray(CStringArray& a) {
    RemoveAll();
    for (int i = 0; i < a.GetSize(); i++) Add(a.GetAt(i));
    return m_size;
}

// LF ends a line; CR ends a line too and takes a directly following LF with it, so CR LF,
// LF and lone CR files all read the same.
int CTxtArray::LoadFromFile(const char* path, CTxt& err) {
    RemoveAll();
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        SetOpenError(err, path, path ? errno : ENOENT);
        return -1;
    }
    std::unique_ptr<char[]> line(new char[kMaxLine + 2]);
    int len = 0;
    bool inLine = false;   // a line has started but not ended
    bool afterCR = false;  // the previous byte was a CR
    char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, f)) > 0) {
        for (size_t k = 0; k < got; k++) {
            char c = block[k];
            if (afterCR) {
                afterCR = false;
                if (c == '\n') continue;
            }
            if (c == '\n' || c == '\r') {
                line[len] = 0;
                Add(line.get());
                len = 0;
                inLine = false;
                afterCR = c == '\r';
                continue;
            }
            inLine = true;
            if (len < kMaxLine) line[len++] = c;
        }
    }
    fclose(f);
    if (inLine) {
        line[len] = 0;
        Add(line.get());
    }
    return m_size;
}

int CTxtArray::LoadFromFileBuf(const char* path, CTxt& err, int maxLines) {
    RemoveAll();
    int rc = path ? BGetLOpen(path) : 0;
    if (rc != 1) {
        int errnum = errno;
        BGetLClose();
        SetOpenError(err, path, rc == -2 ? ENOMEM : (path ? errnum : ENOENT));
        return -1;
    }
    std::unique_ptr<char[]> line(new char[kMaxLine + 1]);
    while (maxLines <= 0 || m_size < maxLines) {
        if (BGetLine(line.get(), kMaxLine + 1) < 0) break;
        Add(line.get());
    }
    BGetLClose();
    return m_size;
}

// Each line goes from comma-separated to tab-separated in place: the result is never longer,
// since quotes are dropped and a comma becomes one tab.
int CTxtArray::LoadFromCSV(const char* path, CTxt& err) {
    int rc = LoadFromFileBuf(path, err, 0);
    if (rc < 0) return rc;
    for (int i = 0; i < m_size; i++) {
        CTxt* t = static_cast<CTxt*>(m_data[i]);
        char* s = t ? t->GetData() : nullptr;
        if (!s) continue;
        bool quoted = false;
        int w = 0;
        for (int r = 0; s[r]; r++) {
            char c = s[r];
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            s[w++] = (c == ',' && !quoted) ? '\t' : c;
        }
        s[w] = 0;
        t->MakeLength(w);
    }
    return m_size;
}
