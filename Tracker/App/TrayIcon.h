#pragma once
// CTrayIcon: KRNMgr in the panel's tray (a status-notifier item where the desktop has one). Its
// tooltip names the running item and how long it runs; a left click shows or hides the window;
// its menu starts one of the ten items used last, stops, and quits. The window's title names
// the running item as well.

#include <QObject>
#include <QString>
#include <functional>

class CMainFrame;
class CTrackerModel;
class QMenu;
class QSystemTrayIcon;
class QTimer;

class CTrayIcon : public QObject {
    Q_OBJECT
  public:
    CTrayIcon(CMainFrame& frame, CTrackerModel& model, QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Whether the desktop shows tray icons.
    static bool IsAvailable();
    // Shows the icon (when the desktop has a tray). True when it is shown.
    bool Show();
    bool IsShown() const;
    // The menu, filled afresh (also each time before it opens).
    QMenu* Menu();
    // The tooltip and the window title from the running item (twice a second anyway).
    void Update();
    QString ToolTip() const { return m_tip; }
    // Shows a hidden or minimised window, hides a visible one (the icon's left click).
    void ToggleWindow();

    // Starts an item by path, stops, quits: set by the program (the same commands the window
    // and the session bus use).
    std::function<void(const QString& path)> startItem;
    std::function<void()> stop;
    std::function<void()> quit;

  private:
    void FillMenu();

    CMainFrame& m_frame;
    CTrackerModel& m_model;
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QTimer* m_timer = nullptr;
    QString m_tip;
};
