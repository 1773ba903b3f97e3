#include "Tracker/App/KRNMgrUiHost.h"

#include <QColorDialog>

#include "Core/Graph/GraphTypes.h"
#include "Platform/Qt/GuiThread.h"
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
