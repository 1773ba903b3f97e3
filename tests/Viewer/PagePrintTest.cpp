#include <sys/stat.h>

#include <string>
#include <vector>

#include "Viewer/PageFile.h"
#include "Viewer/PrinterHost.h"
#include "tests/Viewer/ViewerTestSupport.h"

namespace {

class PagePrintTest : public ViewerTest {};

// Stands in for the platform's printer list and remembers what it was asked to do.
class CListHost : public CPrinterHost {
  public:
    std::vector<CPrinterInfo> printers = {
        {"HP LaserJet 4 (Office)", "office", "usb://hp"},
        {"Epson TM-T88", "receipt", "/dev/usb/lp1"},
    };
    int listError = 0;
    int useResult = 0;
    std::string defaultName = "Epson TM-T88";
    std::vector<std::string> used;
    std::vector<int> orientations;

    int ListPrinters(std::vector<CPrinterInfo>& out) override {
        out = printers;
        return listError;
    }
    std::string DefaultPrinterName() override { return defaultName; }
    int UsePrinter(const CPrinterInfo& p) override {
        if (useResult == 0) used.push_back(p.printerName);
        return useResult;
    }
    void SetOrientation(int o) override { orientations.push_back(o); }
    std::string CurrentPrinterName() override { return used.empty() ? "" : used.back(); }
};

const std::string kPulse("\x1bp\0<x", 5);

}  // namespace

TEST_F(PagePrintTest, FortyCharactersGoToTheReceiptPrinterFortyOneToTheRegularOne) {
    SetSetting("PrinterReceipts", "receipt");
    SetSetting("PrinterRegular", "HP LaserJet");
    const struct {
        int width;
        const char* printer;
        const char* used;
    } cases[] = {{40, "receipt", "Epson TM-T88"}, {41, "HP LaserJet", "HP LaserJet 4 (Office)"}};
    for (const auto& c : cases) {
        CListHost host;
        CPageFile doc;
        doc.SetPrinterHost(&host);
        doc.Open(
            WritePages("r.fpg", {std::string(static_cast<size_t>(c.width), 'x') + "<br>"}).c_str());
        CRecordingDrawContext dc;
        doc.Paint(dc);
        EXPECT_EQ(doc.GetChosenPrinter(), c.printer) << c.width;
        EXPECT_EQ(Setting("PrinterUsed"), c.printer) << c.width;
        EXPECT_EQ(host.used, std::vector<std::string>{c.used}) << c.width;
        EXPECT_EQ(host.orientations.back(), ORIENT_PORTRAIT) << c.width;
        // Repainting the same document looks the printer up no more.
        doc.Paint(dc);
        EXPECT_EQ(host.used.size(), 1u);
        // The other printer picked by hand in a print dialog serves that job only: the next
        // index build or page draw brings the chosen one back.
        host.used.push_back(c.width == 40 ? "HP LaserJet 4 (Office)" : "Epson TM-T88");
        doc.Paint(dc);
        EXPECT_EQ(host.used.back(), c.used) << c.width;
        host.used.push_back("other");
        doc.Open(WritePages("r2.fpg", {std::string(static_cast<size_t>(c.width), 'y')}).c_str());
        doc.ParsePage(nullptr, PARSE_INDEX);
        EXPECT_EQ(host.used.back(), c.used) << c.width;
        EXPECT_EQ(host.used.size(), 5u) << c.width;
    }

    // Without settings both printers are the system default, stored as empty values.
    ResetAppDirCache();
    std::remove(home.File("FolioViewer.ini").c_str());
    CListHost host;
    CPageFile doc;
    doc.SetPrinterHost(&host);
    doc.Open(WritePages("r.fpg", {std::string(200, 'x')}).c_str());
    CRecordingDrawContext dc;
    doc.Paint(dc);
    EXPECT_EQ(Setting("PrinterRegular"), "");
    EXPECT_EQ(host.used, std::vector<std::string>{"Epson TM-T88"});
    EXPECT_EQ(host.orientations.back(), ORIENT_LANDSCAPE);
}

TEST_F(PagePrintTest, SetPrinterMatchesNamePrefixesAndShareNamesOrLeavesThePrinter) {
    CListHost host;
    const struct {
        const char* name;
        int index;
    } cases[] = {{"hp laserjet", 0}, {"RECEIPT", 1}, {"Epson TM-T88 II", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(MatchPrinter(host.printers, c.name), c.index) << c.name;

    EXPECT_EQ(SetPrinter(host, "office"), 1);
    EXPECT_EQ(SetPrinter(host, nullptr), 1);  // the system default
    EXPECT_EQ(host.used, (std::vector<std::string>{"HP LaserJet 4 (Office)", "Epson TM-T88"}));

    EXPECT_EQ(SetPrinter(host, "Plotter"), 0);
    EXPECT_TRUE(Logged("PrinterCfg: Cannot get the printer port for Plotter"));
    host.useResult = -1;
    EXPECT_EQ(SetPrinter(host, "office"), 0);
    EXPECT_TRUE(Logged("PrinterCfg: Cannot open printer HP LaserJet 4 (Office)"));
    host.listError = 5;
    EXPECT_EQ(SetPrinter(host, "office"), 0);
    EXPECT_TRUE(Logged("PrinterCfg: GetDefaultPort: EnumPrinters Error 5"));
    EXPECT_EQ(host.used.size(), 2u);

    SetPrinterOrientation(host, 3);
    SetPrinterOrientation(host, 2);
    EXPECT_EQ(host.orientations, std::vector<int>{2});
}

// The drawer opens when someone pays: once when the page holding Func1 is first shown, once
// per print job that prints it; not while indexing, repainting, previewing or printing other
// pages.
TEST_F(PagePrintTest, FuncOneOpensTheDrawerOncePerFirstShowAndPerPrintJob) {
    std::string drawer = home.File("drawer");
    WriteFileText(drawer, "");
    SetSetting("CashDrawOpen", drawer);
    auto pulses = [&]() { return ReadFileText(drawer).size() / kPulse.size(); };
    CPageFile doc;
    std::string file =
        WritePages("f.fpg", {"page one<br>", "@NEWPAGE@<br>", "Paid<Func1><Func1><br>",
                             "@NEWPAGE@<br>", "<Func2>three<br>"});
    doc.Open(file.c_str());
    CRecordingDrawContext dc;
    doc.Paint(dc);  // indexes the file and shows page 1
    EXPECT_EQ(pulses(), 0u);
    doc.GoToPage(2, 0, 0);
    for (int i = 0; i < 3; ++i) doc.Paint(dc);
    EXPECT_EQ(ReadFileText(drawer), kPulse);
    doc.GoToPage(3, 0, 0);
    doc.Paint(dc);  // Func 2 does nothing
    doc.GoToPage(2, 0, 0);
    doc.Paint(dc);  // shown before
    EXPECT_EQ(pulses(), 1u);

    struct Job {
        int drawer, from, to;
        size_t after;
    } jobs[] = {{1, 1, 3, 2}, {1, 2, 2, 3}, {1, 3, 3, 3}, {0, 1, 3, 3}};
    for (const Job& j : jobs) {
        doc.BeginPrinting(j.drawer);
        for (int page = j.from; page <= j.to; ++page) {
            doc.PrintPage(dc, page);
            doc.PrintPage(dc, page);  // a page drawn twice in one job (a copy)
        }
        doc.EndPrinting();
        EXPECT_EQ(pulses(), j.after) << j.drawer << " " << j.from;
    }

    // Opened again (after another file), page 2 is a first show once more.
    doc.Open(Data("three_pages.fpg").c_str());
    doc.Paint(dc);
    doc.Open(file.c_str());
    doc.Paint(dc);
    doc.GoToPage(2, 0, 0);
    doc.Paint(dc);
    EXPECT_EQ(pulses(), 4u);

    // A path that cannot be opened is traced; nothing is created there.
    std::string absent = home.File("no-drawer");
    SetSetting("CashDrawOpen", absent);
    EXPECT_EQ(doc.ExecuteCustomFunc(1, "Func1"), 0);
    struct stat st;
    EXPECT_NE(stat(absent.c_str(), &st), 0);
    EXPECT_TRUE(Logged("FolioView: ExecuteCustomFunc: Func=1(Func1), Cannot open file " + absent));
}

TEST_F(PagePrintTest, AnEmptyDrawerSettingSendsNothingAndIsStored) {
    CPageFile doc;
    EXPECT_EQ(doc.ExecuteCustomFunc(1, "Func1"), 0);
    EXPECT_EQ(Setting("CashDrawOpen"), "");
    EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(PagePrintTest, APrintJobDrawsEachPageAndReturnsToTheFirst) {
    CScriptedUiHost ui;
    CPageFile doc;
    doc.Open(Data("three_pages.fpg").c_str());
    CRecordingDrawContext screen(LetterWindow());
    doc.Paint(screen);
    doc.GoToPage(2, 0, 0);
    doc.SetScrollOffset(1.5);
    doc.BeginPrinting();
    CTxt pane;
    doc.GetMessagePaneText(pane);
    EXPECT_NE(std::string(pane).find("- Printing - "), std::string::npos);
    CDeviceCaps caps;
    caps.physicalWidth = 816;
    caps.physicalHeight = 1056;
    caps.isPrinter = 1;
    std::vector<std::string> printed;
    for (int page = 1; page <= doc.GetPageCount(); ++page) {
        CRecordingDrawContext printer(caps);
        doc.PrintPage(printer, page);
        // Printed from the top of the page, whatever the window's scroll offset.
        printed.push_back(Calls(printer, {"TextOut"}).front());
    }
    EXPECT_EQ(printed,
              (std::vector<std::string>{"TextOut 0,0|Page one alpha", "TextOut 0,0|Page two beta",
                                        "TextOut 0,0|Page three gamma"}));
    EXPECT_TRUE(Logged("FolioView: OnPrint: Page: 3 of 3"));
    doc.EndPrinting();
    EXPECT_EQ(doc.GetCurrentPage(), 1);
    EXPECT_EQ(doc.GetScrollOffset(), 0);
    EXPECT_FALSE(doc.IsPrinting());
}
