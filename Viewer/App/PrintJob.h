#pragma once
// Print jobs of the page viewer: the same drawing code fills printer pages, preview pages and
// PDF pages - a QPainter on the QPrinter, one printer page per page of the file.

#include <QString>

class CPageFile;
class CTxt;
class QPageSize;
class QPrinter;

// The name a print job of file goes by (the CUPS job name, the PDF's title): the file's name.
QString JobName(const char* file);

// Builds the index when it is stale. The page count, or -1 when the file cannot be read.
int EnsureIndexed(CPageFile& doc);

// Prints pages from..to (kept within the document) onto printer: printing on for the job,
// each page drawn with the printer's measures, back to page 1 afterwards. cashDrawer: the job
// sends the cash-drawer command of its pages (not a preview). 0; -1 when the printer cannot be
// started (err holds why).
int PrintPages(CPageFile& doc, QPrinter& printer, int from, int to, int cashDrawer, CTxt& err);

// Opens file and prints every page into the PDF file pdf on paper with quarter-inch margins,
// in the orientation the document asks for. 0; -1 with the reason in err.
int PrintFileToPdf(CPageFile& doc, const char* file, const char* pdf, const QPageSize& paper,
                   int cashDrawer, CTxt& err);
