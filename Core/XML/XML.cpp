// CXML: construction, the tag stack and LoadFile (getting the text, running the scan).

#include "Core/XML/XML.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/Runtime/Log.h"

CXML::CXML() {
    // Clear leaves m_flags, the callback and the progress handler untouched, so flags set before
    // LoadFile survive the Clear inside it.
    Clear();
}

CXML::~CXML() {
    Clear();
}

void CXML::Clear() {
    m_errors.RemoveAll();
    m_warnings.RemoveAll();
    m_line = 0;
    m_col = 0;
    m_pos = 0;
    m_depth = 0;
    m_currTag = nullptr;
    memset(m_tags, 0, sizeof(m_tags));
    m_nodeTop = nullptr;
    memset(m_fileName, 0, sizeof(m_fileName));
    memset(m_attrName, 0, sizeof(m_attrName));
    memset(m_value, 0, sizeof(m_value));
    m_valueLen = 0;
}

XML_TAGITEM* CXML::AddTag(const char* name) {
    // A null name is pushed as an empty name.
    if (!name) name = "";
    return PushTag(name, strlen(name));
}

XML_TAGITEM* CXML::PushTag(const char* name, size_t len) {
    if (len > static_cast<size_t>(XML_TAG_NAME_MAX)) {
        // Show at most 100 characters of an absurdly long name.
        char shown[104];
        // The buffer holds 100 characters, "..." and the terminator: a 300-character name shows as
        // its first 100 followed by "...".
        size_t n = len > 100 ? 100 : len;
        memcpy(shown, name, n);
        strcpy(shown + n, len > n ? "..." : "");
        Fail("Tagname '%s' is too long (max %d)", shown, XML_TAG_NAME_MAX);
        return nullptr;
    }
    if (m_depth >= XML_MAX_DEPTH) {
        // The length was checked above, so the name fits.
        char shown[XML_TAG_NAME_MAX + 1];
        memcpy(shown, name, len);
        shown[len] = 0;
        Fail("Too many nested tags in '%s' (max depth %d)", shown, XML_MAX_DEPTH);
        return nullptr;
    }
    XML_TAGITEM* item = &m_tags[m_depth];
    // Node, parent and flags left from an earlier tag at this depth must not leak into the new
    // one.
    memset(item, 0, sizeof(*item));
    memcpy(item->name, name, len);
    if (m_depth == 0) item->flags = XML_TAG_FIRST;
    m_currTag = item;
    m_depth++;
    return item;
}

XML_TAGITEM* CXML::GetTag(int up) {
    if (up < 0 || up >= m_depth) return nullptr;
    // up 0 is the current tag and up 1 its parent: at depth 3, up 1 gives m_tags[1].
    return &m_tags[m_depth - 1 - up];
}

XML_TAGITEM* CXML::GetCurrTag() {
    if (m_depth > XML_MAX_DEPTH) m_depth = XML_MAX_DEPTH;
    return m_depth > 0 ? &m_tags[m_depth - 1] : nullptr;
}

void CXML::CloseTag() {
    if (m_depth <= 0) return;
    // The popped slot is zeroed, and the current tag becomes the one below it.
    memset(&m_tags[m_depth - 1], 0, sizeof(XML_TAGITEM));
    m_depth--;
    m_currTag = m_depth > 0 ? &m_tags[m_depth - 1] : nullptr;
}

// Reads the whole file into a zero-padded buffer. Failures before the object is cleared
// leave the previous messages in place.
int CXML::ReadFile(const char* fileName, char*& buffer, long& size) {
    char msg[XML_FILE_NAME_SIZE + 4200];
    const char* name = fileName ? fileName : "";
    struct stat st;
    // A missing or empty name and a failed stat all give -1; an empty file gives -5, no memory -2,
    // an unopenable file -3 and a short read -4.
    if (!fileName || !*fileName || stat(fileName, &st) != 0) {
        snprintf(msg, sizeof(msg), "LoadFile: File '%s' does not exist", name);
        AddErr(msg);
        return -1;
    }
    size = static_cast<long>(st.st_size);
    if (size <= 0) {
        snprintf(msg, sizeof(msg), "LoadFile: File '%s' is empty", name);
        AddErr(msg);
        return -5;
    }
    // The 10 extra zero bytes follow the data, so the text is NUL-terminated for the scan.
    buffer = static_cast<char*>(calloc(static_cast<size_t>(size) + 10, 1));
    if (!buffer) {
        snprintf(msg, sizeof(msg), "LoadFile: Out of memory, file '%s' (%ld bytes)", name, size);
        AddErr(msg);
        return -2;
    }
    Clear();
    snprintf(m_fileName, sizeof(m_fileName), "%s", name);
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        snprintf(msg, sizeof(msg), "LoadFile: Cannot open file '%s' (%s)", name, strerror(errno));
        AddErr(msg);
        free(buffer);
        buffer = nullptr;
        return -3;
    }
    size_t got = fread(buffer, 1, static_cast<size_t>(size), f);
    fclose(f);
    if (got != static_cast<size_t>(size)) {
        snprintf(msg, sizeof(msg), "LoadFile: Read error %ld%%, file '%s' (%ld bytes)",
                 static_cast<long>(got), name, size);
        AddErr(msg);
        free(buffer);
        // On failure the buffer is freed and set to null, so the caller has nothing to free.
        buffer = nullptr;
        return -4;
    }
    return 0;
}

int CXML::LoadFile(const char* fileOrText, XMLHookFunc callback, void* user) {
    char* buffer = nullptr;
    const char* text = nullptr;
    long size = 0;
    // In this mode fileOrText is the text itself, and its length is measured with strlen.
    if (m_flags & XML_FLG_FROM_MEMORY) {
        text = fileOrText ? fileOrText : "";
        size = static_cast<long>(strlen(text));
        Clear();
        // The name records the size and address of the text for messages.
        snprintf(m_fileName, sizeof(m_fileName), "(%ld Bytes RAM, %p)", size,
                 static_cast<const void*>(fileOrText));
    } else {
        int r = ReadFile(fileOrText, buffer, size);
        if (r < 0) {
            ShowBoxes(m_errors.GetSize() - 1, false);  // only the new error, not an older load's
            return r;
        }
        text = buffer;
    }

    // The hook and its user data are set only for the length of the scan.
    m_callback = callback;
    m_user = user;
    Scan(text, size);
    m_callback = nullptr;
    m_user = nullptr;
    // m_p points into text that is freed next.
    m_p = nullptr;

    // In memory mode buffer is still null, so free does nothing.
    free(buffer);
    // Shows every message of this load, starting from the first.
    ShowBoxes(0, true);
    if (m_progress) m_progress(200.0f, m_fileName);
    // The result that Scan stored.
    return m_result;
}
