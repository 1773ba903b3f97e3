#pragma once
// File > Export and File > Import of the KRNMgr window.

#include <QString>
#include <functional>

class QWidget;
class CTrackerModel;

// What the dialogs ask the user, replaceable in tests: a format index, a path (empty:
// cancelled), and whether to go on after the dry run's report.
struct CExportImportChoices {
    std::function<int(const QStringList& formats)> chooseFormat;
    std::function<QString(bool save, bool folder, const QString& filter)> choosePath;
    std::function<bool(const QString& report)> confirm;
};

// Exports the intervals of the range shown to a file the user names. 0, 1 cancelled, -1 failed.
int RunExportDialog(QWidget* parent, CTrackerModel& model, const CExportImportChoices& choices);
// Imports a file the user names: a dry run's report first, then the import and its report.
// 0, 1 cancelled, -1 failed.
int RunImportDialog(QWidget* parent, CTrackerModel& model, const CExportImportChoices& choices);
