// CXML's numbered error and warning texts and their message boxes.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/XML/XML.h"

int CXML::AddMessage(CTxtArray& list, const char* kind, const char* text) {
    const char* body = text ? text : "";
    int n = snprintf(nullptr, 0, "%s#%d:\n%s\n\nLine %ld, Column %ld\nFile %s", kind,
                     list.GetSize() + 1, body, m_line, m_col, m_fileName);
    std::string msg(static_cast<size_t>(n > 0 ? n : 0), '\0');
    snprintf(msg.data(), msg.size() + 1, "%s#%d:\n%s\n\nLine %ld, Column %ld\nFile %s", kind,
             list.GetSize() + 1, body, m_line, m_col, m_fileName);
    LOGTRACE("XML", 0, "%s", msg.c_str());
    list.Add(msg.c_str());
    return 0;
}

int CXML::AddErr(const char* text) {
    return AddMessage(m_errors, "ERROR", text);
}

int CXML::AddWarn(const char* text) {
    if (m_flags & XML_FLG_NO_WARNINGS) return 0;
    return AddMessage(m_warnings, "WARNING", text);
}

// A syntax error or an overflow: recorded, and the load stops with -103.
void CXML::Fail(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    AddErr(text);
    m_stop = true;
    m_result = -103;
}

// Errors from index firstError on (at most 12) unless switched off; warnings only when the
// flags ask for them.
void CXML::ShowBoxes(int firstError, bool withWarnings) {
    if (firstError < 0) firstError = 0;
    if (!(m_flags & XML_FLG_NO_ERROR_BOX)) {
        for (int i = firstError; i < m_errors.GetSize() && i < firstError + XML_MAX_BOXES; i++) {
            GetUiHost().MessageBox(m_errors.GetAtTxt(i), GetProgramTitle(), MB_OK | MB_ICONERROR);
        }
    }
    if (withWarnings && (m_flags & XML_FLG_WARNING_BOX)) {
        for (int i = 0; i < m_warnings.GetSize() && i < XML_MAX_BOXES; i++) {
            GetUiHost().MessageBox(m_warnings.GetAtTxt(i), GetProgramTitle(),
                                   MB_OK | MB_ICONWARNING);
        }
    }
}
