// CMainFrame: File/Print, Print Preview and Print Setup. The view's picture goes on one page.

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "Tracker/App/MainFrame.h"

namespace {

// Creates the printer used by Print, Print Preview and Print Setup. It is set to high resolution
// and landscape so the single page the picture goes on is wide. The caller keeps the pointer in
// m_printer.
QPrinter* MakePrinter() {
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setDocName(QStringLiteral("KRNMgr"));
    return printer;
}

}  // namespace

void CMainFrame::OnPrint() {
    // The printer is created on first use and then kept, so choices made in Print Setup or in the
    // print dialog carry over to the next print or preview.
    if (!m_printer) m_printer = MakePrinter();
    QPrintDialog dialog(m_printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(*m_printer);
}

void CMainFrame::OnPrintPreview() {
    if (!m_printer) m_printer = MakePrinter();
    QPrintPreviewDialog preview(m_printer, this);
    // The preview dialog asks for its pages through paintRequested each time it needs them, and
    // every request repaints through PrintTo.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintTo(*printer); });
    preview.exec();
}

void CMainFrame::OnPrintSetup() {
    if (!m_printer) m_printer = MakePrinter();
    QPageSetupDialog dialog(m_printer, this);
    dialog.exec();
}

// Returns -1 when no paint callback is set or the painter cannot start on the printer, otherwise
// the callback's result. end() closes the page, so the output is complete only after it.
int CMainFrame::PrintTo(QPrinter& printer) {
    if (!paintPicture) return -1;
    QPainter painter;
    if (!painter.begin(&printer)) return -1;
    const int rc = paintPicture(painter, printer);
    painter.end();
    return rc;
}
