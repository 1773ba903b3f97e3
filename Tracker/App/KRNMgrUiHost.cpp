/*
 * Overrides three Qt UI host calls. Before the colour chooser opens, it copies the model's 16
 * custom colours into the dialog on the GUI thread. Once a quit signal has arrived, message boxes
 * are only logged and answered with the type's default button, and prompts return IDCANCEL.
 */
#include "Tracker/App/KRNMgrUiHost.h"

#include <QColorDialog>

#include "Core/Graph/GraphTypes.h"
#include "Core/Runtime/Log.h"
#include "Platform/Qt/GuiThread.h"
#include "Tracker/App/QuitSignals.h"
#include "Tracker/TrackerModel.h"

int CKRNMgrUiHost::ChooseColor(COLORREF& rgb) {
    if (m_model) {
        COLORREF custom[16];
        m_model->GetCustomColours(custom);
        RunOnGui([&custom]() {
            for (int i = 0; i < 16; ++i)
                QColorDialog::setCustomColor(
                    i, QColor(GetRValue(custom[i]), GetGValue(custom[i]), GetBValue(custom[i])));
        });
    }
    return CQtUiHost::ChooseColor(rgb);
}

int CKRNMgrUiHost::MessageBox(const char* text, const char* title, unsigned type) {
    if (!CQuitSignals::Received()) return CQtUiHost::MessageBox(text, title, type);
    // The log keeps at most 200 bytes of the title and 9000 of the text; a null title falls back
    // to the program title.
    LOGTRACE("UiHost", 1, "%.200s: %.9000s", title ? title : GetProgramTitle(), text ? text : "");
    return DefaultButton(type);
}

int CKRNMgrUiHost::Prompt(const char* title, const char* label, CTxt& value) {
    if (CQuitSignals::Received()) return IDCANCEL;
    return CQtUiHost::Prompt(title, label, value);
}
