#pragma once
// CKRNMgrUiHost: the Qt UI host with what KRNMgr adds - the colour chooser offers the colours
// of the document's categories as its 16 custom colours, and once the process was asked to end
// no new box or prompt waits for an answer (the log keeps the text, the default is taken).

#include "Platform/Qt/QtUiHost.h"

class CTrackerModel;

class CKRNMgrUiHost : public CQtUiHost {
  public:
    void SetModel(CTrackerModel* model) { m_model = model; }
    int ChooseColor(COLORREF& rgb) override;
    int MessageBox(const char* text, const char* title, unsigned type) override;
    int Prompt(const char* title, const char* label, CTxt& value) override;

  private:
    CTrackerModel* m_model = nullptr;
};
