#pragma once
// CPageFile: the page file open in the viewer - its page index, the current page, drawing a
// page onto a drawing context (screen, printer or PDF alike), printing, the printer choice,
// navigation and find. One object lives as long as the program; the window only turns its
// events into these calls and repaints when asked (through the UI host).
//
// Units: positions are inches from the paper's top-left corner; font sizes are 1/96 inch.
// Settings (section "SYS" of the program's settings file): MaxPortraitLen (107),
// MaxReceiptLen (40), LastFind, PrinterRegular, PrinterReceipts, PrinterUsed, CashDrawOpen,
// FindTrace (NO: a search logs one line per page only when YES, as the log syncs every 20
// lines and a long file has thousands of pages).

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Core/Graph/DrawContext.h"
#include "Core/Runtime/FontDesc.h"
#include "Core/Runtime/LineReader.h"
#include "Core/Text/Txt.h"
#include "Report/PageFormat/PageLineParser.h"

class CPrinterHost;

enum { ORIENT_PORTRAIT = 1, ORIENT_LANDSCAPE = 2 };
enum { PARSE_DRAW = 0, PARSE_INDEX = 1 };

// Scroll-bar notifications (OnScrollBar).
enum {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_ENDSCROLL = 8,
};
inline constexpr int PAGE_SCROLL_RANGE = 20000;
// Inches of desk between two sheets when pages scroll continuously.
inline constexpr double kPageGap = 0.25;

// What the Goto Page dialog says to a number it refuses.
inline constexpr const char* kInvalidPageNumber = "Invalid Page Number";
// What Find says before any file was opened.
inline constexpr const char* kNoFileOpen = "No page file is open.";

// Measures of the device drawn on, taken before every paint and printed page.
struct CPageDevice {
    int resX = 96;  // pixels per inch
    int resY = 96;
    double offsetX = 0;  // printable offset, inches
    double offsetY = 0;
    double paperWidth = 8.5;  // inches
    double paperHeight = 11;
    double lineHeight = 0;  // height of "TEST" in the current font, inches
    double charWidth = 0;   // a quarter of the width of "TEST", inches
    double viewHeight = 0;  // height of the area shown, inches (0: unknown)
};

// A piece of text as the last screen paint drew it: page position in inches and its text.
struct CTextRun {
    double x = 0, y = 0;           // top-left corner, inches from the paper's corner
    double width = 0, height = 0;  // inches
    std::string text;              // UTF-8
};

class CPageFile {
  public:
    // Reads the settings of the program's settings file (SetProgramName first).
    CPageFile();
    ~CPageFile();
    CPageFile(const CPageFile&) = delete;
    CPageFile& operator=(const CPageFile&) = delete;

    void LoadSettings();

    // Document.
    // Makes fileName the document. The index goes stale unless it is the indexed file
    // (same name, or a name differing only in case that names the same file). 1 when the
    // index was kept, 0 when it will be rebuilt.
    int Open(const char* fileName);
    // The file changed on disk: indexes it again and stays on the current page and place
    // (the last page when the file has fewer now). The page count, or -1 when it cannot be
    // read (shown on the page area at the next paint).
    int Reload();
    // The view's paint, for the screen and for each printed page: measures the device,
    // builds the index when stale, draws the current page, chooses the printer and updates
    // the window texts. A file that cannot be read shows "Cannot open '%s' (%s)" at (10, 10).
    void Paint(CDrawContext& dc);
    // mode PARSE_INDEX builds the index (dc may be null) and returns the page count;
    // PARSE_DRAW draws the current page on dc and returns the current page. -1 when the
    // file cannot be opened (GetOpenError holds the text).
    int ParsePage(CDrawContext* dc, int mode);

    const CTxt& GetFileName() const { return m_fileName; }
    // Threads that build the index (at most; small files take fewer): 0 reads the file line
    // by line in the calling thread. Up to 8 by default, as the machine has cores.
    void SetIndexWorkers(int workers) { m_indexWorkers = workers; }
    // Bytes each index thread reads at once (128 KiB; at least 1).
    void SetIndexReadSize(long long bytes) { m_indexReadSize = bytes > 0 ? bytes : 1; }
    int IsIndexed() const { return m_indexed; }
    int GetPageCount() const { return m_pageCount; }
    int GetCurrentPage() const { return m_curPage; }
    // Offset of page n's first byte (n from 1); -1 outside the index.
    long long GetPageOffset(int page) const;
    int GetOrientation() const { return m_orientation; }
    int IsOrientationFixed() const { return m_orientFixed; }
    int GetLongestLine() const { return m_longestLine; }
    const CTxt& GetOpenError() const { return m_openError; }
    const CPageDevice& GetDevice() const { return m_dev; }
    const CFontDesc& GetCurrentFont() const { return m_curFont; }
    const CFontDesc& GetDefaultFont() const { return m_defFont; }

    // Window texts: "Page %d of %d (%s)"; the status bar's "Page %d"; its message pane
    // ("Portrait " or "Landscape ", "- Printing - " while printing, "(file name)").
    void GetTitleText(CTxt& out) const;
    void GetPagePaneText(CTxt& out) const;
    void GetMessagePaneText(CTxt& out) const;

    // Navigation.
    // page > 0: that page; else the current page + step. Below 1 wraps to the last page,
    // beyond the last to page 1. 1 when the page did not change, else 0 (offset back to the
    // top, status updated, repainted with redraw).
    int GoToPage(int page, int step, int redraw);
    int NextPage(int redraw) { return GoToPage(0, 1, redraw); }
    int PrevPage(int redraw) { return GoToPage(0, -1, redraw); }
    // Half an inch; beyond the page's top or bottom the previous or next page (wrapping),
    // with a beep.
    void ScrollUp();
    void ScrollDown();
    // Continuous scrolling: scrolling runs on from a page's bottom into the next page (shown
    // below it, kPageGap apart) and back, without beeps, and stops at the document's ends.
    // Off by default (setting Continuous, NO).
    void SetContinuous(int on);
    int IsContinuous() const { return m_continuous; }
    // Draws page (from 1) below the current one on the screen, its top at topInches from the
    // window's top; the current page and place stay. Its text is not selectable.
    void PaintPageBelow(CDrawContext& dc, int page, double topInches);
    // Space and Shift+Space: most of the window's height down (dir 1) or up (-1); from the
    // bottom of a page to the next one's top, from the top to the previous one's bottom.
    void ScrollScreen(int dir);
    // Scroll-bar notification with the thumb position pos (0 .. PAGE_SCROLL_RANGE).
    void OnScrollBar(int code, int pos);
    // Wheel distance delta (120 per step): away from the user scrolls up.
    void OnMouseWheel(int flags, int delta, int x, int y);
    // Where the scroll bar's thumb belongs (0 .. PAGE_SCROLL_RANGE).
    int GetScrollBarPos() const;
    double GetScrollOffset() const { return m_scroll; }
    void SetScrollOffset(double inches) { m_scroll = inches; }
    double GetPageHeight() const { return m_dev.paperHeight; }
    // Called for a beep (the window's sound); none by default.
    void SetBeepHandler(std::function<void()> beep) { m_beep = std::move(beep); }

    // Goto Page: the number a dialog accepts (digits only, above 0), else 0.
    static int ParsePageNumber(const char* text);
    // The dialog's accepted text: a number beyond the last page shows "Invalid Page Number
    // %s" in an error box (-1), a text that is no page number "Invalid Page Number" (-1);
    // otherwise goes there (0).
    int GotoPageCommand(const char* text);

    // Selection: whole lines of the current page's text as drawn on the screen.
    // The pieces of text of the current page, from its last paint on the screen.
    const std::vector<CTextRun>& GetPageRuns() const { return m_runs; }
    // Selects the lines whose height meets the band from y1 to y2 (inches on the page, either
    // order); SelectAll the whole page. Paging clears the selection.
    void SelectLines(double y1, double y2);
    void SelectAll();
    void ClearSelection() { m_selected = 0; }
    int HasSelection() const { return m_selected; }
    bool IsRunSelected(const CTextRun& run) const;
    // The selected lines, each as drawn (pieces in their order, blanks for the gaps between
    // them), one per row. Empty without a selection.
    std::string GetSelectedText() const;

    // Find.
    // Searches the file's raw bytes page by page from the last hit. The page of the hit;
    // 0 not found; -1 the file cannot be opened ("Cannot open %s (%s)"); -2 a read error
    // ("ReadError Off=%d").
    int Find(const char* text, int up, int matchCase, CTxt& err);
    // The Find dialog's "Find Next": Find, then jump to the hit, or show why not. The next
    // paint scrolls so that the hit's line is in view and marks it apart from the other
    // lines holding the text. Returns the result of Find.
    int FindCommand(const char* text, int up, int matchCase);
    const CTxt& GetLastFind() const { return m_findText; }
    int GetFindPage() const { return m_findPage; }
    long long GetFindOffset() const { return m_findOffset; }
    double GetFindY() const { return m_findY; }
    int GetHighlightWidth() const { return m_highlightWidth; }

    // Printing.
    void SetPrinterHost(CPrinterHost* host) {
        m_printerHost = host;
        m_printerAsked = 0;
        m_appliedPrinter.clear();
    }
    // Sets the program's printer to the system default (at start-up).
    void InitPrinter();
    // Starts a print job (indexing the file when needed, for the job's page range).
    // cashDrawer: whether the job sends the cash-drawer command of the pages it prints (a
    // preview or a PDF for the records does not).
    void BeginPrinting(int cashDrawer = 1);
    // Draws page (from 1) of the job on the printer's context.
    void PrintPage(CDrawContext& dc, int page);
    // Ends the job: back to page 1 at its top.
    void EndPrinting();
    int IsPrinting() const { return m_printing; }
    // Regular printer when the longest line exceeds MaxReceiptLen, else the receipt
    // printer; stored as PrinterUsed and, with a printer host, made the program's printer
    // with the document's orientation. Runs after every index build and page draw, so a
    // printer picked by hand in a print dialog lasts for that one job.
    void ChoosePrinter();
    const std::string& GetChosenPrinter() const { return m_chosenPrinter; }
    int IsReceiptChosen() const { return m_receiptChosen; }
    // Custom function of a Func tag: 1 sends the cash-drawer command to CashDrawOpen;
    // others do nothing. 0.
    int ExecuteCustomFunc(int number, const char* text);
    // A Func tag met while drawing the current page: its function runs once when the page
    // is first shown after the file was opened and once per print job that prints the page;
    // never while indexing or repainting.
    void OnPageFunc(int number, const char* text);

  private:
    class CSink;
    friend class CSink;

    void ResetIndex();
    // Builds the index of the file (after ResetIndex) with several threads. The page count;
    // -1 when the file cannot be opened or is empty (read it line by line then).
    int BuildIndexParallel();
    int OpenReader();
    // The next line of the reader; -1 at the end of the text.
    int NextLine(char* line, int size);
    void MeasureDevice(CDrawContext& dc);
    // Scrolls the screen so that the last hit's line is in view (measured on dc).
    void ScrollToHit(CDrawContext& dc);
    void SelectFont(CDrawContext& dc);
    void UpdateStatus();
    void ScrollContinuous(double inches);
    void Repaint();
    void Beep();

    // Document and index.
    CTxt m_fileName;
    std::vector<long long> m_offsets;  // page n starts at m_offsets[n - 1]
    int m_pageCount = 0;
    int m_curPage = 1;
    int m_indexed = 0;
    int m_orientation = ORIENT_PORTRAIT;
    int m_orientFixed = 0;
    int m_longestLine = 0;
    CTxt m_openError;
    CLineReader m_reader;
    CPageLineParser m_parser;

    // Settings.
    int m_maxPortraitLen = 107;
    int m_maxReceiptLen = 40;
    int m_findTrace = 0;                    // a log line per page searched
    int m_continuous = 0;                   // pages scroll on into each other
    int m_indexWorkers = -1;                // -1: as many as the machine has cores, at most 8
    long long m_indexReadSize = 128 << 10;  // stays in the core's cache

    // Drawing.
    CPageDevice m_dev;
    CFontDesc m_curFont;  // size in 1/96 inch
    CFontDesc m_defFont;
    double m_scroll = 0;  // inches
    int m_printing = 0;
    std::string m_picPath;  // the one picture of the Pic tags
    int m_picFailed = 0;

    // Find.
    CTxt m_findText;
    int m_findMatchCase = 0;
    int m_findPage = 1;
    long long m_findOffset = 0;
    int m_findHasHit = 0;
    double m_findY = 0;
    int m_highlightWidth = 0;  // pixels
    int m_scrollToHit = 0;     // the next paint brings the hit's line into view
    int m_measuring = 0;       // a drawing pass that only measures (no output, no Func)
    int m_pageBelow = 0;       // drawing a page below the current one (continuous)
    double m_hitLineY = -1;    // where the measuring pass met the hit's line, inches
    double m_hitLineHeight = 0;

    // Printing.
    CPrinterHost* m_printerHost = nullptr;
    std::string m_chosenPrinter;
    int m_receiptChosen = 0;
    int m_printerAsked = 0;        // the host was asked for m_chosenPrinter
    std::string m_appliedPrinter;  // the host's printer after the last SetPrinter
    int m_printCashDrawer = 1;     // the running job sends the drawer command
    // Func tags (page, number) already run: on screen since the file was opened, and in the
    // running print job.
    std::set<std::pair<int, int>> m_funcShown;
    std::set<std::pair<int, int>> m_funcPrinted;

    // Selection.
    std::vector<CTextRun> m_runs;
    int m_selected = 0;
    double m_selTop = 0, m_selBottom = 0;  // inches on the page

    std::function<void()> m_beep;
};
