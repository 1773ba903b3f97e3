// CDesktopPrefs: the desktop settings in the Preferences.

#include "Tracker/App/DesktopPrefs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Tracker/App/DesktopSession.h"
#include "Tracker/App/IdleMonitor.h"

namespace {

// The settings section that holds every key written here.
const char kSection[] = "KRNMgr";

// Range 0 to max, where 0 shows as "off". The starting value is the stored one, read with def as
// IniReadInt's default.
QSpinBox* Minutes(QWidget* parent, int max, const char* key, int def) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, max);
    box->setSpecialValueText(QStringLiteral("off"));
    box->setValue(IniReadInt(kSection, key, def));
    return box;
}

}  // namespace

CDesktopPrefs::CDesktopPrefs(QWidget* parent) : QGroupBox(QStringLiteral("Desktop"), parent) {
    auto* form = new QFormLayout(this);
    closeToTray = new QCheckBox(QStringLiteral("&Close to tray"), this);
    closeToTray->setChecked(CDesktopSession::CloseToTraySetting());
    form->addRow(closeToTray);
    // The away threshold reaches up to a day in minutes and defaults to 10; both reminders default
    // to 0, which is off.
    idleMinutes = Minutes(this, 24 * 60, "IdleMinutes", 10);
    idleMinutes->setSuffix(QStringLiteral(" min"));
    form->addRow(QStringLiteral("Ask about time away after"), idleMinutes);
    // An empty source name means there is nothing to read idle time from, and the label says so.
    const QString source = CIdleMonitor::SourceName();
    idleSource = new QLabel(source.isEmpty()
                                ? QStringLiteral("Idle detection is unavailable on this desktop")
                                : QStringLiteral("Idle time from the ") + source,
                            this);
    form->addRow(idleSource);
    noTaskMinutes = Minutes(this, 24 * 60, "RemindNoTaskMinutes", 0);
    noTaskMinutes->setSuffix(QStringLiteral(" min"));
    form->addRow(QStringLiteral("Remind when no task runs for"), noTaskMinutes);
    // The same helper serves hours: range 0 to 24 with an "h" suffix, and 0 is still "off".
    longTaskHours = Minutes(this, 24, "RemindLongTaskHours", 0);
    longTaskHours->setSuffix(QStringLiteral(" h"));
    form->addRow(QStringLiteral("Remind when one task runs for"), longTaskHours);
}

// The checkbox is written as yes or no, and each spin box as decimal text, so "off" is stored as
// 0. The idle-source label is display only and is not written.
void CDesktopPrefs::Apply() {
    IniWriteYesNo(kSection, "CloseToTray", closeToTray->isChecked() ? 1 : 0);
    const struct {
        const char* key;
        QSpinBox* box;
    } numbers[] = {{"IdleMinutes", idleMinutes},
                   {"RemindNoTaskMinutes", noTaskMinutes},
                   {"RemindLongTaskHours", longTaskHours}};
    for (const auto& n : numbers)
        IniWriteTxt(kSection, n.key, std::to_string(n.box->value()).c_str());
}
