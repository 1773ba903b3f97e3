#pragma once
// CKRNMgrUiHost: the Qt UI host with what KRNMgr adds - the colour chooser offers the colours
// of the document's categories as its 16 custom colours.

#include "Platform/Qt/QtUiHost.h"

class CTrackerModel;

class CKRNMgrUiHost : public CQtUiHost {
  public:
    void SetModel(CTrackerModel* model) { m_model = model; }
    int ChooseColor(COLORREF& rgb) override;

  private:
    CTrackerModel* m_model = nullptr;
};
