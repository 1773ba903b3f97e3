// File > Export and File > Import: the same writers and the same import as the command line.

#include "Tracker/App/ExportImportDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalExport.h"
#include "Tracker/IntervalImport.h"
#include "Tracker/TrackerModel.h"

namespace {

// Returns the index of the chosen entry in formats, or -1 when cancelled. The list is not
// editable, so any text chosen is one of formats, and indexOf finds it.
int ChooseFormat(QWidget* parent, const CExportImportChoices& choices, const QString& title,
                 const QStringList& formats) {
    if (choices.chooseFormat) return choices.chooseFormat(formats);
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(parent, title, QStringLiteral("Format:"), formats, 0, false, &ok);
    return ok ? static_cast<int>(formats.indexOf(chosen)) : -1;
}

// folder takes precedence over save. An empty string means the user cancelled.
QString ChoosePath(QWidget* parent, const CExportImportChoices& choices, bool save, bool folder,
                   const QString& filter) {
    if (choices.choosePath) return choices.choosePath(save, folder, filter);
    if (folder)
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Timewarrior data folder"));
    if (save)
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Export"), QString(), filter);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Import"), QString(), filter);
}

// True only when Ok is pressed.
bool Confirm(QWidget* parent, const CExportImportChoices& choices, const QString& report) {
    if (choices.confirm) return choices.confirm(report);
    return QMessageBox::question(parent, QStringLiteral("Import"), report,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace

// Exports the range the model currently shows, rangeStart to rangeEnd; the user is not asked for a
// range.
int RunExportDialog(QWidget* parent, CTrackerModel& model, const CExportImportChoices& choices) {
    static const EExportFormat kFormats[] = {EExportFormat::Csv, EExportFormat::Json,
                                             EExportFormat::ICal};
    const QStringList names = {QStringLiteral("CSV (history columns)"), QStringLiteral("JSON"),
                               QStringLiteral("iCalendar")};
    const int index = ChooseFormat(parent, choices, QStringLiteral("Export"), names);
    // The bound check keeps index inside kFormats. An index from a chooseFormat hook outside 0..2
    // counts as a cancel.
    if (index < 0 || index > 2) return 1;
    const EExportFormat format = kFormats[index];
    QString path = ChoosePath(parent, choices, true, false,
                              QStringLiteral("*") + QString::fromLatin1(ExportExtension(format)));
    if (path.isEmpty()) return 1;
    std::string text;
    int count;
    {
        // The model lock is held only while the events are turned into text. The file is written
        // after the lock is released.
        std::lock_guard<std::recursive_mutex> guard(model.lock);
        count = ExportEvents(model.events, model.rangeStart, model.rangeEnd, format, text);
    }
    const std::string target = path.toStdString();
    CReplacedFile out;
    // Open, Write and Commit run in order, and the first failure skips the rest, so the target is
    // replaced only when Commit succeeds.
    if (out.Open(target.c_str()) != 0 || out.Write(text) != 0 || out.Commit() != 0) {
        CTxt msg;
        msg.Format("Cannot write '%s'", target.c_str());
        GetUiHost().MessageBox(msg, GetProgramTitle(), MB_OK | MB_ICONERROR);
        return -1;
    }
    CTxt msg;
    msg.Format("%d intervals exported to %s", count, target.c_str());
    GetUiHost().SetStatusText(msg);
    return 0;
}

// The same intervals go through ImportIntervals twice: first a dry run whose report the user must
// confirm, then the real import.
int RunImportDialog(QWidget* parent, CTrackerModel& model, const CExportImportChoices& choices) {
    // This list runs parallel to names. Entries 0 and 1 are both Timewarrior (an export file or a
    // data folder), and only index 1 asks ChoosePath for a folder.
    static const EImportFormat kFormats[] = {EImportFormat::Timewarrior, EImportFormat::Timewarrior,
                                             EImportFormat::Hamster,     EImportFormat::ICal,
                                             EImportFormat::Csv,         EImportFormat::Json};
    const QStringList names = {
        QStringLiteral("Timewarrior export (JSON)"), QStringLiteral("Timewarrior data folder"),
        QStringLiteral("Hamster database"),          QStringLiteral("iCalendar"),
        QStringLiteral("CSV (history columns)"),     QStringLiteral("JSON (KRNMgr export)")};
    const int index = ChooseFormat(parent, choices, QStringLiteral("Import"), names);
    if (index < 0 || index > 5) return 1;
    const QString path = ChoosePath(parent, choices, false, index == 1, QStringLiteral("*"));
    if (path.isEmpty()) return 1;

    CImportSource source;
    std::string why;
    // Unlike on the command line, no column mapping is given here: the mapping is an empty string.
    if (ReadImportSource(kFormats[index], path.toStdString(), std::string(), source, why) < 0) {
        GetUiHost().MessageBox(why.c_str(), GetProgramTitle(), MB_OK | MB_ICONERROR);
        return -1;
    }
    CImportOptions options;
    options.dryRun = true;
    CImportReport preview;
    CTxt error;
    // The dry run comes first because the real run below moves source.intervals. Its return code
    // is ignored; only its report reaches the user.
    ImportIntervals(model, source.intervals, options, preview, error);
    if (!Confirm(parent, choices, QString::fromStdString(ImportReportText(preview, true))))
        return 1;
    options.dryRun = false;
    CImportReport report;
    // The reader's problems go only into the real report, not into the preview.
    for (const std::string& p : source.problems) report.messages.push_back(p + " - skipped");
    const int rc = ImportIntervals(model, std::move(source.intervals), options, report, error);
    // The range is computed again with its own bounds as a custom range. This and the repaint run
    // before the failure check, so they happen whether or not the import failed.
    model.SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &model.rangeStart, &model.rangeEnd);
    GetUiHost().Invalidate();
    if (rc < 0) {
        GetUiHost().MessageBox(error, GetProgramTitle(), MB_OK | MB_ICONERROR);
        return -1;
    }
    const std::string text = ImportReportText(report, false);
    // Only the first line of the report goes to the status bar. With no newline, find gives npos
    // and substr keeps the whole text.
    GetUiHost().SetStatusText(text.substr(0, text.find('\n')).c_str());
    return 0;
}
