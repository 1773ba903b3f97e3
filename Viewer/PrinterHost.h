#pragma once
// CPrinterHost: what the viewer asks of the platform's printing (the printer list, the
// default printer, making one the program's printer, its orientation). The Qt program
// implements it over its printer information; without one nothing is configured.
// SetPrinter and MatchPrinter hold the choosing logic, which needs no printer at all.

#include <string>
#include <vector>

class CTxt;

// One printer as the platform lists it.
struct CPrinterInfo {
    std::string printerName;  // full name
    std::string shareName;    // name it is shared under; may be empty
    std::string portName;     // device or queue it prints to; may be empty
};

class CPrinterHost {
  public:
    virtual ~CPrinterHost() = default;

    // The local and connected printers. 0, or a positive system error number.
    virtual int ListPrinters(std::vector<CPrinterInfo>& printers) = 0;
    // The name of the system's default printer; empty when there is none.
    virtual std::string DefaultPrinterName() = 0;
    // Makes printer the program's printer, replacing the previous one. 0, or -1 when the
    // printer cannot be opened (the previous one stays).
    virtual int UsePrinter(const CPrinterInfo& printer) = 0;
    // 1 portrait, 2 landscape, for the program's printer.
    virtual void SetOrientation(int orientation) = 0;
    // The program's printer as it is now (a print dialog may have changed it); empty for none.
    virtual std::string CurrentPrinterName() = 0;
};

// The first printer whose name begins with name or whose share name equals it (both
// without case). Its index, or -1 when none matches (also for an empty name).
int MatchPrinter(const std::vector<CPrinterInfo>& printers, const char* name);

// Makes the named printer (the system default when name is null or empty) the program's
// printer. Failures are traced under "PrinterCfg" and leave the previous printer in place:
// "GetDefaultPort: EnumPrinters Error %1d", "Cannot get the printer port for %s",
// "Cannot open printer %s". 1 on success, 0 on failure.
int SetPrinter(CPrinterHost& host, const char* name);

// SetOrientation for 1 or 2; other values are ignored.
void SetPrinterOrientation(CPrinterHost& host, int orientation);
