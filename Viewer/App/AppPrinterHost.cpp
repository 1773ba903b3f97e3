/*
 * Wraps the Qt printer list and one high-resolution QPrinter behind the CPrinterHost calls.
 * ListPrinters turns each Qt printer into a CPrinterInfo. UsePrinter points the kept QPrinter at
 * one of those queues, and SetOrientation turns its page. Whoever prints afterwards reads the
 * paper size through PaperInches, or uses the QPrinter itself through Printer().
 */
#include "Viewer/App/AppPrinterHost.h"

#include <QPrinterInfo>

CAppPrinterHost::CAppPrinterHost() : m_printer(QPrinter::HighResolution) {}

// Always returns 0; with no printers installed the list is simply left empty.
int CAppPrinterHost::ListPrinters(std::vector<CPrinterInfo>& printers) {
    printers.clear();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        CPrinterInfo p;
        p.printerName = info.printerName().toStdString();
        p.shareName = info.description().toStdString();
        p.portName = p.printerName;
        printers.push_back(p);
    }
    return 0;
}

std::string CAppPrinterHost::DefaultPrinterName() {
    return QPrinterInfo::defaultPrinterName().toStdString();
}

int CAppPrinterHost::UsePrinter(const CPrinterInfo& printer) {
    // The port is preferred over the name; since ListPrinters copies the name into the port, both
    // give the same queue for listed printers.
    QString name =
        QString::fromStdString(printer.portName.empty() ? printer.printerName : printer.portName);
    if (QPrinterInfo::printerInfo(name).isNull()) return -1;
    QString previous = m_printer.printerName();
    // The orientation is read before the switch and set again after it, so the new queue keeps the
    // page turn already chosen.
    QPageLayout::Orientation orientation = m_printer.pageLayout().orientation();
    m_printer.setOutputFormat(QPrinter::NativeFormat);
    m_printer.setPrinterName(name);
    if (!m_printer.isValid()) {
        // On an invalid printer the previous queue is put back, so a failed call leaves the
        // printer as it was.
        m_printer.setPrinterName(previous);
        return -1;
    }
    m_printer.setPageOrientation(orientation);
    return 0;
}

void CAppPrinterHost::SetOrientation(int orientation) {
    // Only 2 means landscape; every other value gives portrait.
    m_printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

std::string CAppPrinterHost::CurrentPrinterName() {
    return m_printer.printerName().toStdString();
}

QSizeF CAppPrinterHost::PaperInches() const {
    QSizeF size = m_printer.pageLayout().fullRect(QPageLayout::Inch).size();
    // A layout without a size falls back to US Letter, 8.5 by 11 inches.
    if (size.width() <= 0 || size.height() <= 0) return QSizeF(8.5, 11);
    return size;
}
