#pragma once
// CAppPrinterHost: the viewer's printers as Qt lists them (CUPS queues) and the program's
// printer, a QPrinter that the print dialog, the preview and the print job use.
//
// A CUPS queue has no share name or port of its own: its queue name is the printer name and the
// port, and its description (the name print dialogs show) serves as the share name.

#include <QPrinter>
#include <QSizeF>
#include <string>
#include <vector>

#include "Viewer/PrinterHost.h"

class CAppPrinterHost : public CPrinterHost {
  public:
    CAppPrinterHost();

    int ListPrinters(std::vector<CPrinterInfo>& printers) override;
    std::string DefaultPrinterName() override;
    int UsePrinter(const CPrinterInfo& printer) override;
    void SetOrientation(int orientation) override;
    std::string CurrentPrinterName() override;

    QPrinter& Printer() { return m_printer; }
    // The program printer's paper in inches, turned as the page orientation says.
    QSizeF PaperInches() const;

  private:
    QPrinter m_printer;
};
