/*
 * Draws the document's current page on a sheet of the printer's paper inside a canvas widget, and
 * turns scroll-bar, wheel and mouse input into document calls. The inner CCanvas forwards its
 * paint, resize, mouse and wheel events to the CPageView, which owns both scroll bars. Each paint
 * stores the zoomed dpi and the sheet's left edge, so mouse presses and the selection overlay map
 * through the same measures; before the first paint the 96 dpi defaults apply. The document's
 * position rules: SyncBar copies it into the vertical bar after commands and paints.
 */
#include "Viewer/App/PageView.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Platform/Qt/QtDrawContext.h"
#include "Viewer/PageFile.h"

namespace {

// Mouse-button and key flags of a wheel event, as the document's trace writes them.
int WheelFlags(const QWheelEvent& e) {
    // Bits as set below; e.g. Shift+wheel with the left button held gives 0x05.
    int flags = 0;
    if (e.buttons() & Qt::LeftButton) flags |= 0x01;
    if (e.buttons() & Qt::RightButton) flags |= 0x02;
    if (e.modifiers() & Qt::ShiftModifier) flags |= 0x04;
    if (e.modifiers() & Qt::ControlModifier) flags |= 0x08;
    if (e.buttons() & Qt::MiddleButton) flags |= 0x10;
    return flags;
}

// One notch of a standard wheel in Qt's angleDelta, which counts eighths of a degree.
const int kWheelStep = 120;
// Zoom steps of Ctrl++ and Ctrl+-, as document viewers offer them.
const double kZoomSteps[] = {0.25, 0.5, 0.67, 0.8, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
// The limits match the first and last zoom steps, so zoom steps and clamping agree.
const double kZoomMin = 0.25, kZoomMax = 4.0;

}  // namespace

class CPageView::CCanvas : public QWidget {
  public:
    explicit CCanvas(CPageView& view) : QWidget(&view), m_view(view) {
        // Every paint fills the whole canvas, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::WheelFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override { m_view.PaintPage(*this); }
    void resizeEvent(QResizeEvent*) override { m_view.SyncSideBar(); }
    void mousePressEvent(QMouseEvent* e) override {
        // Only the left button starts a selection.
        if (e->button() == Qt::LeftButton) m_view.Press(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) m_view.Drag(e->position().toPoint());
    }
    void wheelEvent(QWheelEvent* e) override {
        QPoint at = e->position().toPoint();
        // Ctrl decides between zooming and scrolling; the event is accepted so it does not reach
        // parent widgets.
        m_view.Wheel(WheelFlags(*e), e->angleDelta().y(), at.x(), at.y(),
                     e->modifiers() & Qt::ControlModifier);
        e->accept();
    }

  private:
    CPageView& m_view;
};

CPageView::CPageView(CPageFile& doc, std::function<QSizeF()> paper, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_paper(std::move(paper)) {
    m_canvas = new CCanvas(*this);
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setRange(0, PAGE_SCROLL_RANGE);
    m_bar->setSingleStep(1);
    // The keys belong to the Navigate menu, not to a focused scroll bar.
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->hide();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_canvas, 0, 0);
    layout->addWidget(m_bar, 0, 1);
    layout->addWidget(m_hbar, 1, 0);
    // The side offset is read from this bar's value in PaintPage. The document is never told about
    // side scrolling; the canvas just repaints.
    connect(m_hbar, &QScrollBar::valueChanged, m_canvas, qOverload<>(&QWidget::update));
    connect(m_bar, &QScrollBar::actionTriggered, this, &CPageView::OnBarAction);
    // On release, the final thumb position goes to the document as a thumb position, followed by a
    // full refresh.
    connect(m_bar, &QScrollBar::sliderReleased, this, [this]() {
        m_doc.OnScrollBar(SB_THUMBPOSITION, m_bar->sliderPosition());
        Refresh();
        emit moved();
    });
}

void CPageView::Refresh() {
    SyncBar();
    SyncSideBar();
    m_canvas->update();
}

double CPageView::Zoom() const {
    // Example of a fitted zoom: a 864 px wide canvas at 96 dpi on 8.5 in paper gives (864 − 48) /
    // (8.5 × 96) = 1.0. Fit::Page also takes the smaller of this and the height ratio.
    if (m_fit == Fit::None) return m_zoom;
    // Fitted to the window: the sheet with its margins fills the width, or the whole page.
    QSizeF paper = m_paper ? m_paper() : QSizeF(8.5, 11);
    const double dpiX = m_canvas->logicalDpiX(), dpiY = m_canvas->logicalDpiY();
    double zoom = (m_canvas->width() - 2.0 * SheetLeft()) / (paper.width() * dpiX);
    if (m_fit == Fit::Page) zoom = std::min(zoom, m_canvas->height() / (paper.height() * dpiY));
    return std::clamp(zoom, kZoomMin, kZoomMax);
}

void CPageView::SetZoom(double zoom) {
    // Setting a factor leaves any fit mode.
    m_fit = Fit::None;
    m_zoom = std::clamp(zoom, kZoomMin, kZoomMax);
    Refresh();
    emit moved();
}

void CPageView::ZoomIn() {
    double now = Zoom();
    // The next step strictly above the current zoom, with a small tolerance: 0.67 goes to 0.8, and
    // a fitted 0.9 goes to 1.0. ZoomOut mirrors this downward.
    for (double z : kZoomSteps)
        if (z > now + 1e-6) return SetZoom(z);
    SetZoom(kZoomMax);
}

void CPageView::ZoomOut() {
    double now = Zoom();
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < now - 1e-6) return SetZoom(*it);
    SetZoom(kZoomMin);
}

void CPageView::SetFit(Fit fit) {
    m_fit = fit;
    // A fitted whole page is shown from its top, so the scroll offset is reset.
    if (fit == Fit::Page) m_doc.SetScrollOffset(0);
    Refresh();
    emit moved();
}

QSize CPageView::SheetPixels() const {
    QSizeF paper = m_paper ? m_paper() : QSizeF(8.5, 11);
    const double zoom = Zoom();
    return QSize(static_cast<int>(std::lround(paper.width() * m_canvas->logicalDpiX() * zoom)),
                 static_cast<int>(std::lround(paper.height() * m_canvas->logicalDpiY() * zoom)));
}

void CPageView::SyncSideBar() {
    // Example: an 816 px sheet plus two 24 px margins in an 800 px canvas gives extra 64, so the
    // bar ranges over 0..64. The single step is a tenth of the canvas width, at least 1.
    int extra = SheetPixels().width() + 2 * SheetLeft() - m_canvas->width();
    if (extra > 0) {
        m_hbar->setRange(0, extra);
        m_hbar->setPageStep(m_canvas->width());
        m_hbar->setSingleStep(std::max(1, m_canvas->width() / 10));
        m_hbar->show();
    } else {
        // A zero range also puts the hidden bar's value at 0, which PaintPage relies on.
        m_hbar->setRange(0, 0);
        m_hbar->hide();
    }
}

bool CPageView::ScrollSideways(int dir) {
    if (!m_hbar->isVisible()) return false;
    // The slider clamps the value to its range. The method still returns true at an edge, so Left
    // and Right there do not turn the page.
    m_hbar->setValue(m_hbar->value() + dir * m_hbar->singleStep());
    return true;
}

void CPageView::SyncBar() {
    // Signals are blocked so that moving the thumb here does not reach OnBarAction or the
    // document.
    m_bar->blockSignals(true);
    // The thumb is one page long.
    int pages = m_doc.GetPageCount();
    // Example: 4 pages give a page step of 20000 / 4 = 5000. With one page or none, the thumb
    // spans the whole range.
    m_bar->setPageStep(pages > 1 ? PAGE_SCROLL_RANGE / pages : PAGE_SCROLL_RANGE);
    m_bar->setSliderPosition(m_doc.GetScrollBarPos());
    m_bar->setValue(m_doc.GetScrollBarPos());
    m_bar->blockSignals(false);
}

void CPageView::PaintPage(QWidget& canvas) {
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), QColor(128, 128, 128));  // the desk around the sheet

    // The window shows a sheet of the printer's paper, so a page scrolls over its whole
    // height whatever the window's size.
    // The zoom is a resolution: every position and font of the page scales with it.
    CDeviceCaps caps = CQtDrawContext::WidgetCaps(canvas);
    const double zoom = Zoom();
    // The zoom is folded into the resolution: 96 dpi at 1.25 becomes 120.
    caps.dpiX = static_cast<int>(std::lround(caps.dpiX * zoom));
    caps.dpiY = static_cast<int>(std::lround(caps.dpiY * zoom));
    QSizeF paper = m_paper ? m_paper() : QSizeF(8.5, 11);
    caps.physicalWidth = static_cast<int>(std::lround(paper.width() * caps.dpiX));
    caps.physicalHeight = static_cast<int>(std::lround(paper.height() * caps.dpiY));
    // The scroll offset is in inches: 2.5 in at 120 dpi puts the sheet's top at −300.
    int top = -static_cast<int>(std::lround(m_doc.GetScrollOffset() * caps.dpiY));
    const int left = SheetLeft() - (m_hbar->isVisible() ? m_hbar->value() : 0);
    painter.fillRect(QRect(left, top, caps.physicalWidth, caps.physicalHeight), Qt::white);
    // Only the horizontal offset is applied to the painter, and the width left to the document
    // shrinks by the same amount.
    painter.translate(left, 0);
    caps.width -= left;
    // Stored for PageY and PaintSelection, which map through this paint's measures.
    m_dpiX = caps.dpiX;
    m_dpiY = caps.dpiY;
    m_left = left;
    {
        // The scope ends the draw context before the painter is used directly for the selection.
        CQtDrawContext dc(painter, caps);
        m_doc.Paint(dc);
    }
    PaintSelection(painter);
    // Continuous scrolling: the next pages below the current one, as far as the window goes.
    std::vector<int> sheetTops{top};
    if (m_doc.IsContinuous() && m_doc.IsIndexed()) {
        const double span = paper.height() + kPageGap;
        // The first following page starts one paper height plus the gap below the current page's
        // top, measured in inches from the window's top.
        double topInches = paper.height() + kPageGap - m_doc.GetScrollOffset();
        // The loop stops after the last page, or once a sheet's top lies below the canvas.
        for (int page = m_doc.GetCurrentPage() + 1;
             page <= m_doc.GetPageCount() && topInches * caps.dpiY < canvas.height();
             ++page, topInches += span) {
            int y = static_cast<int>(std::lround(topInches * caps.dpiY));
            painter.fillRect(QRect(0, y, caps.physicalWidth, caps.physicalHeight), Qt::white);
            CQtDrawContext dc(painter, caps);
            m_doc.PaintPageBelow(dc, page, topInches);
            sheetTops.push_back(y);
        }
    }
    // Lines wider or longer than the paper end at its edge, as on paper (the find marks left
    // of the text stay on the desk).
    painter.resetTransform();
    painter.setClipping(false);
    const QColor desk(128, 128, 128);
    const int right = left + caps.physicalWidth;
    painter.fillRect(QRect(right, 0, canvas.width() - right, canvas.height()), desk);
    for (size_t i = 0; i < sheetTops.size(); ++i) {
        int bottom = sheetTops[i] + caps.physicalHeight;
        // The last sheet's gap runs to the canvas bottom.
        int next = i + 1 < sheetTops.size() ? sheetTops[i + 1] : canvas.height();
        if (next > bottom) painter.fillRect(QRect(0, bottom, canvas.width(), next - bottom), desk);
    }
    painter.end();
    // Painting may have moved the document, so the bar is synced again afterwards.
    SyncBar();
    // Indexing may have turned the document, and with it the printer's paper: show the sheet
    // as it is now.
    if (m_paper && m_paper() != paper) {
        SyncSideBar();
        m_canvas->update();
    }
    emit painted();
}

void CPageView::PaintSelection(QPainter& painter) {
    if (!m_doc.HasSelection()) return;
    const double scroll = m_doc.GetScrollOffset();
    const double offsetX = m_doc.GetDevice().offsetX;
    for (const CTextRun& r : m_doc.GetPageRuns()) {
        if (!m_doc.IsRunSelected(r)) continue;
        // Run positions are in inches. They are shifted by the device offset and the scroll, then
        // scaled by the last paint's dpi.
        QRectF box((r.x - offsetX) * m_dpiX, (r.y - scroll) * m_dpiY, r.width * m_dpiX,
                   r.height * m_dpiY);
        painter.fillRect(box, QColor(51, 153, 255, 90));
    }
}

double CPageView::PageY(int canvasY) const {
    // Example: canvas y 240 at 96 dpi with a 1 in scroll offset gives 3.5 in.
    return static_cast<double>(canvasY) / m_dpiY + m_doc.GetScrollOffset();
}

void CPageView::Press(const QPoint& at) {
    // The press is kept in page inches, so dragging after a scroll still selects from the same
    // line.
    m_pressY = PageY(at.y());
    m_doc.ClearSelection();
    m_canvas->update();
}

void CPageView::Drag(const QPoint& at) {
    // −1 means no left press has been seen, so there is nothing to drag from.
    if (m_pressY < 0) return;
    m_doc.SelectLines(m_pressY, PageY(at.y()));
    m_canvas->update();
}

void CPageView::Wheel(int flags, int delta, int x, int y, bool zoom) {
    if (zoom) {
        // Partial deltas add up: two deltas of 60 make one zoom step, and the remainder waits for
        // later events.
        m_zoomRest += delta;
        for (; m_zoomRest >= kWheelStep; m_zoomRest -= kWheelStep) ZoomIn();
        for (; m_zoomRest <= -kWheelStep; m_zoomRest += kWheelStep) ZoomOut();
        return;
    }
    // Fine-grained wheels send parts of a step: they add up to whole steps.
    m_wheelRest += delta;
    // Integer division rounds toward zero: a remainder of 200 sends 120 and keeps 80, and −200
    // sends −120 and keeps −80.
    int whole = m_wheelRest / kWheelStep * kWheelStep;
    if (whole == 0) return;
    m_wheelRest -= whole;
    // The document receives only whole multiples of a notch.
    m_doc.OnMouseWheel(flags, whole, x, y);
    Refresh();
    emit moved();
}

void CPageView::OnBarAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            // Each slider action maps to the matching scroll code for the document. Only thumb
            // dragging passes the live slider position.
            m_doc.OnScrollBar(SB_LINEUP, 0);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            m_doc.OnScrollBar(SB_LINEDOWN, 0);
            break;
        case QAbstractSlider::SliderPageStepSub:
            m_doc.OnScrollBar(SB_PAGEUP, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            m_doc.OnScrollBar(SB_PAGEDOWN, 0);
            break;
        case QAbstractSlider::SliderMove:
            m_doc.OnScrollBar(SB_THUMBTRACK, m_bar->sliderPosition());
            break;
        case QAbstractSlider::SliderToMinimum:
            m_doc.OnScrollBar(SB_THUMBPOSITION, 0);
            break;
        case QAbstractSlider::SliderToMaximum:
            m_doc.OnScrollBar(SB_THUMBPOSITION, PAGE_SCROLL_RANGE);
            break;
        default:
            // Any other action leaves the document and the canvas untouched.
            return;
    }
    // The thumb goes where the document says, not where the action would put it.
    m_bar->setSliderPosition(m_doc.GetScrollBarPos());
    // Only the canvas is repainted here; its paint syncs the bar again.
    m_canvas->update();
    emit moved();
}
