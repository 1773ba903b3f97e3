// The charts window: the headless chart painter on the window's drawing context.

#include "Tracker/App/ChartsWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "Platform/Qt/QtDrawContext.h"
#include "Tracker/TrackerModel.h"

// Qt::Window makes the widget a top-level window despite its parent. Mouse tracking delivers move
// events with no button pressed, so the tooltip follows the pointer.
CChartsWindow::CChartsWindow(CTrackerModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model) {
    setWindowTitle(QStringLiteral("Charts"));
    setMouseTracking(true);
    // The background is not erased first, because paintEvent fills the whole rectangle white
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(900, 640);
    Refresh();
}

void CChartsWindow::Refresh() {
    CHLXDateTime now;
    now.SetNow();
    // BuildChartData fills m_data for the model's range as of this moment. The title then shows
    // that range in month/day/year form.
    BuildChartData(m_model, m_model.rangeStart, m_model.rangeEnd, now, m_data);
    CHLXDateTime from = m_model.rangeStart, to = m_model.rangeEnd;
    CTxt a, b;
    from.GetTxt(a, DTF_MM_DD_YYYY);
    to.GetTxt(b, DTF_MM_DD_YYYY);
    setWindowTitle(QStringLiteral("Charts - %1 to %2")
                       .arg(QString::fromUtf8(static_cast<const char*>(a)),
                            QString::fromUtf8(static_cast<const char*>(b))));
    update();
}

void CChartsWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    CQtDrawContext dc(painter, CQtDrawContext::WidgetCaps(*this));
    // Leaves a 12-pixel margin on each side. PaintCharts writes where it drew the bars into
    // m_layout, which the mouse handlers hit-test against, so tips and clicks follow the last
    // painted frame.
    const RECT area{12, 12, width() - 12, height() - 12};
    PaintCharts(dc, area, m_data, m_layout);
}

void CChartsWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    int day = -1;
    const std::string tip = ChartTipAt(m_data, m_layout, POINT{p.x(), p.y()}, day);
    // An empty tip means the pointer is over no bar.
    if (tip.empty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPosition().toPoint(), QString::fromUtf8(tip.c_str()), this);
    }
}

void CChartsWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    int day = -1;
    // The tip text is dropped; the call is used only for the index of the day under the press, -1
    // when there is none. That index picks the entry of m_data.days.
    ChartTipAt(m_data, m_layout, POINT{p.x(), p.y()}, day);
    if (day >= 0 && onDayClicked) onDayClicked(m_data.days[static_cast<size_t>(day)]);
}
