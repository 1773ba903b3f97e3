/*
 * Prints a CPageFile through Qt: one QPainter on a QPrinter takes every page the document draws,
 * one printer page per document page. PrintFileToPdf opens the file and makes sure its page index
 * exists. It then opens a temporary file beside the target through CReplacedFile, sets up a PDF
 * QPrinter from the paper and the document's orientation, and hands it to PrintPages. PrintPages
 * wraps the pages in BeginPrinting and EndPrinting, so the document's printing state lasts only
 * while the painter is active.
 */
#include "Viewer/App/PrintJob.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string>

#include <QPainter>
#include <QPrinter>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Text/Txt.h"
#include "Platform/Qt/QtDrawContext.h"
#include "Viewer/PageFile.h"

// A null file gives an empty name; only the last path part is kept, so "/data/rep/day.txt" gives
// "day.txt".
QString JobName(const char* file) {
    return QFileInfo(QString::fromUtf8(file ? file : "")).fileName();
}

int EnsureIndexed(CPageFile& doc) {
    if (doc.IsIndexed()) return doc.GetPageCount();
    return doc.ParsePage(nullptr, PARSE_INDEX);
}

int PrintPages(CPageFile& doc, QPrinter& printer, int from, int to, int cashDrawer, CTxt& err) {
    int count = EnsureIndexed(doc);
    if (count < 0) {
        err = doc.GetOpenError();
        return -1;
    }
    // Out-of-range bounds are clamped: from 0 becomes 1, and to 0 or 12 on a 9-page file becomes
    // 9. A from beyond to prints nothing, but BeginPrinting and EndPrinting still run.
    if (from < 1) from = 1;
    if (to < 1 || to > count) to = count;
    QPainter painter;
    // The painter starts before BeginPrinting, so a printer that fails to start leaves the
    // document's printing state untouched.
    if (!painter.begin(&printer)) {
        // The message names the output file when one is set, else the printer.
        QString target =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        err.Format("Cannot print to '%s'", target.toUtf8().constData());
        return -1;
    }
    doc.BeginPrinting(cashDrawer);
    for (int page = from; page <= to; ++page) {
        // Qt's first page exists as soon as the painter begins, so newPage runs only between
        // pages; calling it before the first page would leave a blank sheet.
        if (page > from) printer.newPage();
        // A fresh context per page: every page starts with the same tools.
        CQtDrawContext dc(painter, CQtDrawContext::PrinterCaps(printer));
        doc.PrintPage(dc, page);
    }
    painter.end();
    doc.EndPrinting();
    return 0;
}

int PrintFileToPdf(CPageFile& doc, const char* file, const char* pdf, const QPageSize& paper,
                   int cashDrawer, CTxt& err) {
    // Open keeps the index when it is the same file, and EnsureIndexed either reuses that index or
    // rebuilds it.
    doc.Open(file);
    if (EnsureIndexed(doc) < 0) {
        err = doc.GetOpenError();
        return -1;
    }
    // Written beside the target and renamed over it when whole: a run killed half way leaves
    // the PDF that was there before.
    CReplacedFile out;
    if (out.Open(pdf) != 0) {
        err.Format("Cannot print to '%s' (%s)", pdf, strerror(errno));
        return -1;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromUtf8(out.TempPath().c_str()));
    printer.setPageSize(paper);
    printer.setPageOrientation(doc.GetOrientation() == ORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    printer.setDocName(JobName(file));
    printer.setCreator(QStringLiteral("FolioViewer"));
    // All pages from 1 to the count; PrintPages sets err itself when the printer cannot start.
    if (PrintPages(doc, printer, 1, doc.GetPageCount(), cashDrawer, err) < 0) return -1;
    // Qt wrote and closed its own descriptor of the file; ours syncs it and renames.
    if (out.Commit() != 0) {
        // errno from the failed commit gives the cause after the PDF's name.
        err.Format("Cannot write '%s' (%s)", pdf, strerror(errno));
        return -1;
    }
    return 0;
}
