/*
 * Picks a printer by name and makes it the program's printer through a CPrinterHost. MatchPrinter
 * finds the index in a listed set, SetPrinter lists the printers, matches and applies one, tracing
 * each failure and returning 0, and SetPrinterOrientation passes on only 1 or 2.
 */
#include "Viewer/PrinterHost.h"

#include <strings.h>

#include "Core/Runtime/Log.h"

int MatchPrinter(const std::vector<CPrinterInfo>& printers, const char* name) {
    if (!name || !*name) return -1;
    size_t n = std::char_traits<char>::length(name);
    for (size_t i = 0; i < printers.size(); ++i) {
        const CPrinterInfo& p = printers[i];
        // The full name matches as a prefix, so "HP" selects "HP LaserJet 4"; the share name must
        // match whole; the first listed printer that fits wins.
        if (strncasecmp(p.printerName.c_str(), name, n) == 0 ||
            strcasecmp(p.shareName.c_str(), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int SetPrinter(CPrinterHost& host, const char* name) {
    // An empty result from DefaultPrinterName makes MatchPrinter return -1, so no default printer
    // ends in the "Cannot get the printer port" trace.
    std::string wanted = name && *name ? name : host.DefaultPrinterName();
    std::vector<CPrinterInfo> printers;
    int error = host.ListPrinters(printers);
    if (error != 0) {
        LOGTRACE("PrinterCfg", 1, "GetDefaultPort: EnumPrinters Error %1d", error);
        return 0;
    }
    int found = MatchPrinter(printers, wanted.c_str());
    if (found < 0) {
        LOGTRACE("PrinterCfg", 1, "Cannot get the printer port for %s", wanted.c_str());
        return 0;
    }
    const CPrinterInfo& printer = printers[static_cast<size_t>(found)];
    if (host.UsePrinter(printer) != 0) {
        LOGTRACE("PrinterCfg", 1, "Cannot open printer %s", printer.printerName.c_str());
        return 0;
    }
    return 1;
}

void SetPrinterOrientation(CPrinterHost& host, int orientation) {
    if (orientation == 1 || orientation == 2) host.SetOrientation(orientation);
}
