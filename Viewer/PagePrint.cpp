// CPageFile: print jobs, the choice of printer and the cash drawer.

#include <string>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Viewer/PageFile.h"
#include "Viewer/PrinterHost.h"

namespace {

// A text setting of "SYS"; a missing one is written back with its (empty) default so the
// settings file lists it.
std::string ReadSetting(const char* key) {
    std::string value;
    if (!IniFindValue("SYS", key, value, nullptr)) {
        value.clear();
        IniWriteTxt("SYS", key, "");
    }
    return value;
}

// ESC p 0 60 120: pulse pin 0 of the drawer port, 60 on, 120 off.
const char kDrawerPulse[5] = {27, 112, 0, 60, 120};

}  // namespace

void CPageFile::InitPrinter() {
    if (m_printerHost) SetPrinter(*m_printerHost, nullptr);
}

void CPageFile::BeginPrinting(int cashDrawer) {
    // The job's page range is the page count, so the index must exist first.
    if (!m_indexed && !m_fileName.IsEmpty()) ParsePage(nullptr, PARSE_INDEX);
    m_printing = 1;
    m_printCashDrawer = cashDrawer;
    m_funcPrinted.clear();
    UpdateStatus();
}

void CPageFile::PrintPage(CDrawContext& dc, int page) {
    m_curPage = page;
    LOGTRACE("FolioView", 1, "OnPrint: Page: %d of %d", page, m_pageCount);
    Paint(dc);
}

void CPageFile::EndPrinting() {
    m_printing = 0;
    m_scroll = 0;
    m_curPage = 1;
    UpdateStatus();
    Repaint();
}

void CPageFile::ChoosePrinter() {
    m_receiptChosen = m_longestLine > m_maxReceiptLen ? 0 : 1;
    std::string name = ReadSetting(m_receiptChosen ? "PrinterReceipts" : "PrinterRegular");
    std::string used;
    if (!IniFindValue("SYS", "PrinterUsed", used, nullptr) || used != name)
        IniWriteTxt("SYS", "PrinterUsed", name.c_str());
    bool changed = name != m_chosenPrinter;
    m_chosenPrinter = name;
    if (!m_printerHost) return;
    // Every paint lands here: the printer list is asked again only when the choice changed
    // or the program's printer is no longer the one chosen (picked by hand for a job).
    if (!m_printerAsked || changed || m_printerHost->CurrentPrinterName() != m_appliedPrinter) {
        SetPrinter(*m_printerHost, name.c_str());
        m_printerAsked = 1;
        // Also after a failure, so a printer that cannot be found is traced once.
        m_appliedPrinter = m_printerHost->CurrentPrinterName();
    }
    SetPrinterOrientation(*m_printerHost, m_orientation);
}

void CPageFile::OnPageFunc(int number, const char* text) {
    if (m_printing && !m_printCashDrawer) return;
    std::set<std::pair<int, int>>& done = m_printing ? m_funcPrinted : m_funcShown;
    if (done.insert({m_curPage, number}).second) ExecuteCustomFunc(number, text);
}

int CPageFile::ExecuteCustomFunc(int number, const char* text) {
    if (number != 1) return 0;
    std::string device = ReadSetting("CashDrawOpen");
    if (device.empty()) return 0;
    if (WriteToExisting(device.c_str(), kDrawerPulse, sizeof kDrawerPulse) != 0)
        LOGTRACE("FolioView", 1, "ExecuteCustomFunc: Func=%d(%s), Cannot open file %s", number,
                 text ? text : "", device.c_str());
    return 0;
}
