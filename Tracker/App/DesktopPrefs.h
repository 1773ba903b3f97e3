#pragma once
// The desktop part of the Preferences: "Close to tray", the minutes without input that count
// as away (IdleMinutes; the idle source in use, or that idle detection is unavailable) and the
// two reminders.

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QSpinBox;

class CDesktopPrefs : public QGroupBox {
    Q_OBJECT
  public:
    explicit CDesktopPrefs(QWidget* parent = nullptr);
    // Writes the settings.
    void Apply();

    QCheckBox* closeToTray;
    QSpinBox* idleMinutes;
    QLabel* idleSource;
    QSpinBox* noTaskMinutes;
    QSpinBox* longTaskHours;
};
