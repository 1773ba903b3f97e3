#include "Viewer/App/PageView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "Platform/Qt/QtDrawContext.h"
#include "Viewer/PageFile.h"

namespace {

// Mouse-button and key flags of a wheel event, as the document's trace writes them.
int WheelFlags(const QWheelEvent& e) {
    int flags = 0;
    if (e.buttons() & Qt::LeftButton) flags |= 0x01;
    if (e.buttons() & Qt::RightButton) flags |= 0x02;
    if (e.modifiers() & Qt::ShiftModifier) flags |= 0x04;
    if (e.modifiers() & Qt::ControlModifier) flags |= 0x08;
    if (e.buttons() & Qt::MiddleButton) flags |= 0x10;
    return flags;
}

const int kWheelStep = 120;

}  // namespace

class CPageView::CCanvas : public QWidget {
  public:
    explicit CCanvas(CPageView& view) : QWidget(&view), m_view(view) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::WheelFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override { m_view.PaintPage(*this); }
    void wheelEvent(QWheelEvent* e) override {
        QPoint at = e->position().toPoint();
        m_view.Wheel(WheelFlags(*e), e->angleDelta().y(), at.x(), at.y());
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
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_canvas, 1);
    layout->addWidget(m_bar);
    connect(m_bar, &QScrollBar::actionTriggered, this, &CPageView::OnBarAction);
    connect(m_bar, &QScrollBar::sliderReleased, this, [this]() {
        m_doc.OnScrollBar(SB_THUMBPOSITION, m_bar->sliderPosition());
        Refresh();
        emit moved();
    });
}

void CPageView::Refresh() {
    SyncBar();
    m_canvas->update();
}

void CPageView::SyncBar() {
    m_bar->blockSignals(true);
    // The thumb is one page long.
    int pages = m_doc.GetPageCount();
    m_bar->setPageStep(pages > 1 ? PAGE_SCROLL_RANGE / pages : PAGE_SCROLL_RANGE);
    m_bar->setSliderPosition(m_doc.GetScrollBarPos());
    m_bar->setValue(m_doc.GetScrollBarPos());
    m_bar->blockSignals(false);
}

void CPageView::PaintPage(QWidget& canvas) {
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), QColor(128, 128, 128));

    // The window shows a sheet of the printer's paper, so a page scrolls over its whole
    // height whatever the window's size.
    CDeviceCaps caps = CQtDrawContext::WidgetCaps(canvas);
    QSizeF paper = m_paper ? m_paper() : QSizeF(8.5, 11);
    caps.physicalWidth = static_cast<int>(std::lround(paper.width() * caps.dpiX));
    caps.physicalHeight = static_cast<int>(std::lround(paper.height() * caps.dpiY));
    int top = -static_cast<int>(std::lround(m_doc.GetScrollOffset() * caps.dpiY));
    painter.fillRect(QRect(SheetLeft(), top, caps.physicalWidth, caps.physicalHeight), Qt::white);
    painter.translate(SheetLeft(), 0);
    caps.width -= SheetLeft();
    {
        CQtDrawContext dc(painter, caps);
        m_doc.Paint(dc);
    }
    painter.end();
    SyncBar();
    // Indexing may have turned the document, and with it the printer's paper: show the sheet
    // as it is now.
    if (m_paper && m_paper() != paper) m_canvas->update();
    emit painted();
}

void CPageView::Wheel(int flags, int delta, int x, int y) {
    // Fine-grained wheels send parts of a step: they add up to whole steps.
    m_wheelRest += delta;
    int whole = m_wheelRest / kWheelStep * kWheelStep;
    if (whole == 0) return;
    m_wheelRest -= whole;
    m_doc.OnMouseWheel(flags, whole, x, y);
    Refresh();
    emit moved();
}

void CPageView::OnBarAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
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
            return;
    }
    // The thumb goes where the document says, not where the action would put it.
    m_bar->setSliderPosition(m_doc.GetScrollBarPos());
    m_canvas->update();
    emit moved();
}
