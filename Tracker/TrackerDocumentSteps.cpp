// CTaskDocument: the File commands' steps around the model's Load, Save and NewLayout.

#include "Core/Runtime/UiHost.h"
#include "Tracker/HistoryCarry.h"
#include "Tracker/TaskDocument.h"

namespace {

// The wait cursor for the scope.
class CWaitCursor {
  public:
    CWaitCursor() { GetUiHost().SetWaitCursor(1); }
    ~CWaitCursor() { GetUiHost().SetWaitCursor(0); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

void ShowError(const CTxt& text) {
    GetUiHost().MessageBox(text, GetProgramTitle(), MB_OK | MB_ICONERROR);
}

}  // namespace

int CTaskDocument::OnNewDocument() {
    m_pathName.Empty();
    CWaitCursor wait;
    // NewLayout ends the running interval and writes Logout once the new document is certain;
    // a cancelled prompt leaves tracking as it was.
    CTxt error;
    model.NewLayout(error);
    if (attachReportOwner) attachReportOwner(model);
    SetTitle(model.title);
    GetUiHost().Invalidate();
    SetModifiedFlag(1);
    return 1;
}

int CTaskDocument::OnOpenDocument(const char* path) {
    CWaitCursor wait;
    CTxt error;
    if (model.Load(path, error) < 0) {
        ShowError(error);
        return 0;
    }
    if (attachReportOwner) attachReportOwner(model);
    if (firstRunSample && firstRunSample(model, error) < 0) return 0;

    error.Empty();
    if (model.OutputEvent(SystemEventItem(EVT_LOGIN), error, 'A') < 0) ShowError(error);
    error.Empty();
    if (model.LoadEvents(error) < 0) {
        ShowError(error);
        return 0;
    }
    model.InvalidateEventIndex();
    model.SetRangeAndCompute(CTrackerModel::RANGE_CURRENT, nullptr, nullptr);

    m_pathName = path;
    SetModifiedFlag(0);
    SetTitle(model.title);
    return 1;
}

int CTaskDocument::OnSaveDocument(const char* path) {
    CTxt error;
    // Saved under another name, the document takes its record along.
    if (CarryHistoryTo(model, path, error) < 0) {
        ShowError(error);
        return 0;
    }
    if (model.Save(path, error) < 0) {
        ShowError(error);
        return 0;
    }
    m_pathName = model.filePath;
    SetTitle(model.title);
    GetUiHost().MessageBox(error, GetProgramTitle(), MB_OK | MB_ICONINFORMATION);
    SetModifiedFlag(0);
    return 1;
}

int CTaskDocument::GetCaption(CTxt& out) const {
    CTxt base;
    model.filePath.GetFileTxt(6, base);
    out.Format("%s - %s", static_cast<const char*>(base), static_cast<const char*>(model.title));
    return out.GetLength();
}

void CTaskDocument::SetTitle(const char* title) {
    m_title = title ? title : "";
    CTxt caption;
    GetCaption(caption);
    if (onCaption) onCaption(caption);
    m_title = caption;
}
