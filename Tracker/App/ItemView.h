#pragma once
// CKRNMgrView: the item view of KRNMgr's main window. It paints the model's picture of the
// task tree (double-buffered on the screen, straight onto a printer's page), hands mouse input
// and its menu commands to the model's command dispatcher, counts the running interval up
// every 500 ms, shows the event list of the item under the mouse as a tooltip, and opens an
// item's context menu, rebuilt for every right click.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

#include "Core/Graph/GraphTypes.h"
#include "Tracker/TrackerView.h"

class CTrackerModel;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QTimer;

class CKRNMgrView : public QWidget, public CTrackerView {
    Q_OBJECT
  public:
    // model is not owned and must outlive the view.
    explicit CKRNMgrView(CTrackerModel* model, QWidget* parent = nullptr);
    ~CKRNMgrView() override;

    CTrackerModel* Model() const { return m_model; }

    // What the model asks of its window.
    void WindowCommand(int code, CTaskItem* item) override;
    bool ShowsTips() const override { return m_tip != nullptr; }
    void ShowTip() override;

    // A menu command of the view (Del key, the Edit menu): commandHandler when set (the main
    // window serves its commands), else the model's dispatcher on the selected item.
    void OnCommand(int id);
    // A context-menu entry: OnCommand on the item the menu was opened on.
    void OnContextCommand(int id);
    std::function<void(int id)> commandHandler;
    // A double-click on the event-list tooltip: the level and path of the item it lists.
    std::function<void(int level, const std::string& path)> tipDoubleClicked;

    // Paints the picture on a printer's first page, the painter being open on printer. 0, or 1
    // when only a message (or nothing) was drawn. The view's own layout is restored afterwards.
    int PrintTo(QPainter& painter, QPrinter& printer);

    // The popup refilled on every right click (it exists from the start).
    QMenu* ContextMenu() const { return m_menu; }
    // The event-list tooltip; null before the first paint.
    QLabel* ToolTip() const { return m_tip; }
    // The 500 ms timer of the running interval.
    QTimer* LiveTimer() const { return m_timer; }

    // The widest tooltip, in pixels.
    static constexpr int kTipMaxWidth = 1000;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Where a tip of size goes for the mouse at mouse (global): on the screen.
    QPoint TipPlace(QPoint mouse, QSize size) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // The first paint (or print): the tooltip is made.
    void Attach();
    void Dispatch(int code, const QPoint& at);
    void FillContextMenu(CTaskItem* item);
    void ShowContextMenu(CTaskItem* item);
    // The model's tipText in the tooltip; shown now when show is set or it is already visible.
    void UpdateTip(bool show);
    // Lays the items out for this window again (after a printer page took the model's sizes).
    void LayoutForScreen();

    CTrackerModel* m_model;
    QTimer* m_timer = nullptr;
    QMenu* m_menu = nullptr;
    QMenu* m_addMenu = nullptr;
    QMenu* m_moveMenu = nullptr;
    QMenu* m_lookbackMenu = nullptr;
    QLabel* m_tip = nullptr;
    int m_tipLevel = -1;  // the item the tooltip lists
    std::string m_tipPath;
    POINT m_menuPoint{0, 0};  // where the context menu was opened
    QRect m_tipArea;  // the tool: from the last mouse point 1000 x 1000 pixels down and right
    bool m_attached = false;
};
