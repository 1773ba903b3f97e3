// CTrackerModel::NewLayout: a new task document from the built-in template.

#include "Core/Runtime/Files.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/Prompt.h"
#include "Tracker/TrackerModel.h"

namespace {

// Date (yyyymmdd), time (hhmmss), title and twice the name of the report section.
constexpr const char* kTemplate =
    "<!--- Date=\"%d\" Time=\"%d\" -->\r\n<ROOT>\r\n   <SystemSection>\r\n      "
    "<Title>%s</Title>\r\n   </SystemSection>\r\n   <CategorySection>\r\n      "
    "<Category Name=\"Work\" Color=\"128,255,128\">\r\n         <Branch Name=\"Project1\"/>\r\n"
    "      </Category>\r\n      <Category Name=\"Stop\" Color=\"Grey\"/>\r\n"
    "   </CategorySection>\r\n   <%s>\r\n   </%s>\r\n</ROOT>\r\n";

void ShowInfo(const CTxt& text) {
    GetUiHost().MessageBox(text, GetProgramTitle(), MB_OK | MB_ICONINFORMATION);
}

// Empty when title may name a new document, else the reason shown to the user.
void CheckTitle(CTxt& title, CTxt& reason) {
    reason.Empty();
    if (CompareNoCase(title, "New Layout", 1) == 0) {
        reason = "Enter your new Title for the new Layout";
        return;
    }
    // Only these characters: the title also names the file.
    const int bad = title.MaskNonVar(0, " ()-+_=$@!~#*");
    if (bad != 0) {
        // An empty title reports -1, shown as the character of code 255.
        reason.Format("Title contains invalid character '%c' in '%s'", bad < 0 ? 255 : bad,
                      static_cast<const char*>(title));
    }
}

}  // namespace

int CTrackerModel::NewLayout(CTxt& error) {
    CTxt title("New Layout"), reason, path;
    for (;;) {
        CPromptRequest request;
        request.title = "Enter New Feature Group";
        request.atView = view ? 1 : 0;
        if (DoPrompt(request, "New Title:|32", title) != 0) return 1;
        CheckTitle(title, reason);
        if (reason.IsFilled()) {
            ShowInfo(reason);
            continue;
        }
        path.Format("%s.%s", static_cast<const char*>(title), "krn");
        if (FileLength(path) < 0) break;
        // Never overwrite another document unasked.
        CTxt ask;
        ask.Format("The file '%s' already exists.\r\n\r\nReplace it with the new Layout?",
                   static_cast<const char*>(path));
        if (GetUiHost().MessageBox(ask, GetProgramTitle(),
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            break;
    }

    CHLXDateTime now;
    now.SetNow();
    CTxt text;
    text.Format(kTemplate, now.GetDate(), now.GetTime(), static_cast<const char*>(title),
                "ReportSection", "ReportSection");
    CTxt loadError("RAM");
    // Load ends the session of the document it replaces.
    if (Load(text, loadError) < 0) {
        error = loadError;
        return -1;
    }
    RemoveAllEvents();
    InvalidateEventIndex();
    fileName = path;
    return Save(fileName, error);
}
