#pragma once
// Paper for printing into a PDF: by name (--paper) or from the locale's paper category
// (LC_PAPER), the way desktop programs pick their default paper.

#include <QPageSize>
#include <QSizeF>
#include <string>

// The paper called name (Letter, Legal, A3, A4, A5, Executive, Tabloid; any case). 0, or -1
// for a name it does not know.
int PaperByName(const std::string& name, QPageSize& out);

// The paper of the locale in LC_ALL, LC_PAPER or LANG (in this order); Letter when none is set,
// it is C or POSIX, or it cannot be loaded.
QPageSize LocalePaper();
