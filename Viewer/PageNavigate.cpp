// CPageFile: paging, scrolling, the scroll bar, the mouse wheel and Goto Page.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Viewer/PageFile.h"

namespace {

constexpr double kScrollStep = 0.5;  // inches
constexpr int kWheelStep = 120;

}  // namespace

// A positive page jumps there; otherwise the target is the current page plus step. Either way it
// wraps: with 5 pages, page 5 plus 1 gives 6, which becomes 1, and 0 becomes 5. Returns 1 when
// nothing changed and 0 after a change, which resets scroll and selection.
int CPageFile::GoToPage(int page, int step, int redraw) {
    if (m_pageCount < 1) return 1;
    int target = page > 0 ? page : m_curPage + step;
    if (target <= 0)
        target = m_pageCount;
    else if (target > m_pageCount)
        target = 1;
    // Returning 1 here lets callers tell that the page stayed, as it does with a single page, and
    // keep their own scroll position.
    if (target == m_curPage) return 1;
    m_curPage = target;
    m_scroll = 0;
    m_selected = 0;
    UpdateStatus();
    if (redraw) Repaint();
    return 0;
}

void CPageFile::ScrollContinuous(double inches) {
    // Pages are stacked with a gap, so one page plus its gap is the distance that moves the view
    // to the next page.
    const double span = GetPageHeight() + kPageGap;
    m_scroll += inches;
    // Looping lets a step longer than one span cross several pages; stopping at the last or first
    // page leaves the excess in m_scroll for the clamps below.
    while (m_scroll >= span && m_curPage < m_pageCount) {
        m_scroll -= span;
        ++m_curPage;
    }
    while (m_scroll < 0 && m_curPage > 1) {
        m_scroll += span;
        --m_curPage;
    }
    // The ends of the document stop the scroll.
    const double last =
        std::max(0.0, GetPageHeight() - (m_dev.viewHeight > 0 ? m_dev.viewHeight : kScrollStep));
    if (m_scroll < 0) m_scroll = 0;
    if (m_curPage == m_pageCount && m_scroll > last) m_scroll = last;
    m_selected = 0;
    UpdateStatus();
    Repaint();
}

void CPageFile::ScrollUp() {
    if (m_continuous) return ScrollContinuous(-kScrollStep);
    m_scroll -= kScrollStep;
    if (m_scroll < 0) {
        // GoToPage zeroes m_scroll, so the previous page's bottom is set after it; from page 1
        // this wraps to the last page.
        GoToPage(0, -1, 0);
        m_scroll = GetPageHeight() - kScrollStep;
        if (m_scroll < 0) m_scroll = 0;
        Beep();
    }
    Repaint();
}

void CPageFile::ScrollDown() {
    if (m_continuous) return ScrollContinuous(kScrollStep);
    m_scroll += kScrollStep;
    // With an 11-inch page, a scroll past 10.5 inches moves on to the next page, or wraps to page
    // 1 from the last.
    if (m_scroll > GetPageHeight() - kScrollStep) {
        m_scroll = 0;
        Beep();
        GoToPage(0, 1, 0);
    }
    Repaint();
}

void CPageFile::ScrollScreen(int dir) {
    const double view = m_dev.viewHeight > 0 ? m_dev.viewHeight : kScrollStep;
    // A line of the last screen stays in sight.
    const double step = std::max(kScrollStep, view - 2 * kScrollStep / 3);
    if (m_continuous) return ScrollContinuous(dir > 0 ? step : -step);
    const double last = std::max(0.0, GetPageHeight() - view);
    // The tolerance lets a scroll clamped to last count as the page end despite rounding, so the
    // next press changes page.
    constexpr double kEdge = 1e-6;
    if (dir > 0) {
        if (m_scroll >= last - kEdge) {
            // Only a real page change resets the position; on a single page GoToPage returns 1 and
            // the view stays.
            if (GoToPage(0, 1, 0) == 0) m_scroll = 0;
        } else {
            m_scroll = std::min(last, m_scroll + step);
        }
    } else {
        if (m_scroll <= kEdge) {
            // Going back shows the previous page's last screen, not its top.
            if (GoToPage(0, -1, 0) == 0) m_scroll = last;
        } else {
            m_scroll = std::max(0.0, m_scroll - step);
        }
    }
    UpdateStatus();
    Repaint();
}

void CPageFile::OnScrollBar(int code, int pos) {
    switch (code) {
        case SB_LINEUP:
            ScrollUp();
            break;
        case SB_LINEDOWN:
            ScrollDown();
            break;
        case SB_PAGEUP:
            GoToPage(0, -1, 1);
            break;
        case SB_PAGEDOWN:
            GoToPage(0, 1, 1);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            if (m_pageCount < 1) break;
            GetUiHost().SetWaitCursor(1);
            // The thumb's range covers all pages; its whole part is the page (from 1) and
            // the fraction the place within it. Divided, not multiplied by 0.00005, so
            // the middle of a page count lands exactly on a page's top.
            double v = static_cast<double>(pos) * m_pageCount / PAGE_SCROLL_RANGE + 1;
            // With 4 pages and pos at half the range, v is 3.0, so page 3 at its top with fraction
            // 0.
            int page = static_cast<int>(std::floor(v));
            double fraction = v - std::floor(v);
            // A pos at or beyond the range gives page count plus one, and a negative pos gives a
            // page below 1; both are clamped.
            if (page < 1) page = 1;
            if (page > m_pageCount) page = m_pageCount;
            if (fraction < 0) fraction = 0;
            if (fraction > 1) fraction = 1;
            // No redraw here, since GoToPage zeroes m_scroll, and the fraction is applied
            // afterwards.
            GoToPage(page, 0, 0);
            m_scroll = fraction * GetPageHeight();
            Repaint();
            GetUiHost().SetWaitCursor(0);
            break;
        }
        default:  // the end of a scroll and anything else
            break;
    }
}

void CPageFile::OnMouseWheel(int flags, int delta, int x, int y) {
    LOGTRACE("TEST", 1, "nFlags=%d, Delta=%4d, pt=%4d/%d", flags, delta, x, y);
    // Division truncates toward zero: 240 gives two ScrollUp calls, -120 one ScrollDown, and 60
    // none; the remainder is dropped.
    int steps = delta / kWheelStep;
    for (int i = 0; i < steps; ++i) ScrollUp();
    for (int i = 0; i < -steps; ++i) ScrollDown();
}

int CPageFile::GetScrollBarPos() const {
    double h = GetPageHeight();
    if (m_pageCount < 1 || h <= 0) return 0;
    // The inverse of the thumb mapping: page 3 at scroll 0 of 4 pages is 2h out of 4h, half the
    // range.
    double pos = ((m_curPage - 1) * h + m_scroll) / (h * m_pageCount) * PAGE_SCROLL_RANGE;
    return static_cast<int>(std::lround(pos));
}

// Only plain digits are read; null, empty, any other character, or a value above 1,000,000,000
// gives 0. The limit is checked per digit, so v cannot overflow and the result fits an int.
int CPageFile::ParsePageNumber(const char* text) {
    if (!text || !*text) return 0;
    long long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        v = v * 10 + (*p - '0');
        if (v > 1000000000) return 0;
    }
    return static_cast<int>(v);
}

int CPageFile::GotoPageCommand(const char* text) {
    int page = ParsePageNumber(text);
    // A 0 covers unreadable text, so the text is shown only when it parsed but exceeds the page
    // count.
    if (page <= 0 || page > m_pageCount) {
        CTxt msg;
        if (page <= 0)
            msg = kInvalidPageNumber;
        else
            msg.Format("%s %s", kInvalidPageNumber, text);
        GetUiHost().MessageBox(msg, GetProgramTitle(), MB_OK | MB_ICONERROR);
        return -1;
    }
    GoToPage(page, 0, 1);
    return 0;
}
