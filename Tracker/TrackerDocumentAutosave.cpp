// CTaskDocument: tree edits mark the document changed and are saved without a question.

#include "Core/Runtime/Log.h"
#include "Tracker/TaskDocument.h"

CTaskDocument::CTaskDocument() {
    // Every tree edit sets the modified flag first, then forwards to the document's own hook when
    // one is set.
    model.onTreeEdited = [this]() {
        SetModifiedFlag(1);
        if (onTreeEdited) onTreeEdited();
    };
}

int CTaskDocument::SaveChanges() {
    if (!m_modified) return 1;
    // The document's path wins over the model's; with neither filled, nothing is written and 0 is
    // returned.
    const CTxt& path = m_pathName.IsFilled() ? m_pathName : model.filePath;
    if (path.IsEmpty()) return 0;
    CTxt error;
    if (model.Save(path, error) < 0) {
        LOGTRACE("KRNMgr", 1, "Saving the changed tree: %s", static_cast<const char*>(error));
        return 0;
    }
    LOGTRACE("KRNMgr", 2, "%s", static_cast<const char*>(error));
    m_pathName = model.filePath;
    SetModifiedFlag(0);
    return 1;
}
