#pragma once
// View > Charts: the charts of the range the main window shows, in a window of their own that
// follows range changes. The figures of the bar under the mouse show as a tooltip.

#include <QWidget>
#include <functional>

#include "Tracker/ChartData.h"
#include "Tracker/ChartPaint.h"

class CTrackerModel;

class CChartsWindow : public QWidget {
  public:
    CChartsWindow(CTrackerModel& model, QWidget* parent);

    // Recomputes the figures from the model's range and repaints.
    void Refresh();
    const CChartData& Data() const { return m_data; }
    const CChartLayout& Layout() const { return m_layout; }
    // A click on a day's bar (yyyymmdd); unset, a click does nothing.
    std::function<void(int day)> onDayClicked;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    CTrackerModel& m_model;
    CChartData m_data;
    CChartLayout m_layout;
};
