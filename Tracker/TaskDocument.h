#pragma once
// CTaskDocument: what the program's document does for the File commands New, Open and Save,
// without a toolkit. The program's document class owns one and forwards its overrides here;
// it embeds the tracker model, which lives as long as the document.

#include <functional>

#include "Core/Text/Txt.h"
#include "Tracker/TrackerModel.h"

class CTaskDocument {
  public:
    // Every tree edit of the model marks the document changed and calls onTreeEdited.
    CTaskDocument();
    CTaskDocument(const CTaskDocument&) = delete;
    CTaskDocument& operator=(const CTaskDocument&) = delete;

    CTrackerModel model;

    // Hooks of the program, each optional.
    // The main window caption changed.
    std::function<void(const char* caption)> onCaption;
    // The event databases were opened: give them the program's report owner.
    std::function<void(CTrackerModel& model)> attachReportOwner;
    // First-run sample data after a document was read; a negative result ends the open.
    std::function<int(CTrackerModel& model, CTxt& error)> firstRunSample;
    // The tree was edited (the document is marked changed already): schedule a save.
    std::function<void()> onTreeEdited;

    // File/New: a new document from the template (the user names it or cancels). 1.
    int OnNewDocument();
    // File/Open: reads path, writes Login, reloads the events and the range totals.
    // 1, or 0 after a failure shown to the user.
    int OnOpenDocument(const char* path);
    // File/Save: writes the tree to path and tells the user where. 1, or 0 after a failure
    // shown to the user.
    int OnSaveDocument(const char* path);
    // Saves a changed document to its file without a word to the user (a tracker runs all day
    // and ends with the session, where no question can be answered); the file is replaced
    // atomically. 1 saved or nothing to save; 0 failed (logged, the document stays changed).
    int SaveChanges();
    // Stores the title, then the caption "<path without extension> - <model title>" is shown
    // and kept as the document title.
    void SetTitle(const char* title);

    int IsModified() const { return m_modified; }
    void SetModifiedFlag(int modified = 1) { m_modified = modified ? 1 : 0; }
    const CTxt& GetPathName() const { return m_pathName; }
    const CTxt& GetTitle() const { return m_title; }
    // "<path without extension> - <model title>". The length.
    int GetCaption(CTxt& out) const;

  private:
    CTxt m_pathName;  // the file the document was opened from or saved to; empty after New
    CTxt m_title;
    int m_modified = 0;
};
