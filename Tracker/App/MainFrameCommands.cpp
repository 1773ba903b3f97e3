// CMainFrame: the commands of the menus, the toolbar and the item view's context menu.

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include "Core/Runtime/Launch.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/App/ChartsWindow.h"
#include "Tracker/App/EditHistoryWindow.h"
#include "Tracker/App/EditItemDlg.h"
#include "Tracker/App/ExportImportDialogs.h"
#include "Tracker/App/FontCommand.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/App/PreferencesDlg.h"
#include "Tracker/App/QuickSwitch.h"
#include "Tracker/App/ReportParamDlg.h"
#include "Tracker/CommandIds.h"
#include "Tracker/IntervalEditApply.h"
#include "Tracker/SummaryReport.h"
#include "Tracker/TaskDocument.h"
#include "Tracker/TrackerModel.h"

namespace {

const char kProductPage[] = "https://example.org/chronotally";

// A null string becomes an empty QString.
QString Utf8(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

// Used only when chooseFile is empty. The filter lists *.krn first, with all files as the second
// choice.
QString ChooseKrnFile(QWidget* parent, bool save, const QString& start) {
    const QString filter = QStringLiteral("KRNMgr Files (*.krn);;All Files (*)");
    if (save) return QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), start, filter);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), start, filter);
}

}  // namespace

// Every command ends in RefreshView, including ids that fall through to OnItemCommand.
void CMainFrame::OnCommand(int id) {
    CTrackerModel& model = Model();
    switch (id) {
        case ID_FILE_NEW:
            // A new document is made only when SaveModified was not cancelled.
            if (SaveModified()) m_doc.OnNewDocument();
            break;
        case ID_FILE_OPEN: {
            // The chooser starts in the folder of the model's current file path.
            const QString start = QFileInfo(Utf8(model.filePath)).path();
            const QString path =
                chooseFile ? chooseFile(false, start) : ChooseKrnFile(this, false, start);
            if (!path.isEmpty()) OpenDocument(path);
            break;
        }
        case ID_FILE_SAVE:
            OnFileSave(false);
            break;
        case ID_FILE_SAVE_AS:
            OnFileSave(true);
            break;
        case ID_FILE_PRINT:
            OnPrint();
            break;
        case ID_FILE_PRINT_PREVIEW:
            OnPrintPreview();
            break;
        case ID_FILE_PRINT_SETUP:
            OnPrintSetup();
            break;
        case ID_APP_EXIT:
            Quit();
            break;
        case ID_QUICK_SWITCH:
            RunQuickSwitch(Model(), this);
            break;
        case ID_APP_ABOUT:
            OnAbout();
            break;
        case ID_VIEW_TOOLBAR:
            // The toolbar's check mark follows through the visibilityChanged connection made in
            // CreateToolBar. The status bar has no such connection, so its check is set here.
            m_toolBar->setVisible(!m_toolBar->isVisible());
            break;
        case ID_VIEW_STATUS_BAR:
            statusBar()->setVisible(!statusBar()->isVisible());
            Action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible());
            break;
        case ID_VIEW_HISTORY:
            model.ViewHistory();
            break;
        case ID_VIEW_DATABASE:
            model.ViewDatabase();
            break;
        case ID_VIEW_CHARTS:
            // m_charts is a QPointer, so a charts window that was destroyed is made anew.
            if (!m_charts) m_charts = new CChartsWindow(model, this);
            m_charts->Refresh();
            m_charts->show();
            m_charts->raise();
            break;
        case ID_EDIT_HISTORY:
            OnEditHistory();
            break;
        case ID_EDIT_UNDO:
        case ID_EDIT_REDO:
            OnUndo(id == ID_EDIT_REDO);
            break;
        case ID_FILE_EXPORT:
            RunExportDialog(this, model, exportImportChoices);
            break;
        case ID_FILE_IMPORT:
            RunImportDialog(this, model, exportImportChoices);
            // An import can change the data, so the charts and the view are redrawn. Export does
            // not refresh them.
            if (m_charts) m_charts->Refresh();
            RefreshView();
            break;
        case ID_PREFERENCES: {
            CPreferencesDlg dialog(model, this);
            dialog.exec();
            break;
        }
        case ID_TEST_DATA:
            model.SampleDataCommand();
            break;
        case ID_SUMMARY_REPORT:
            OnSummaryReport();
            break;
        case ID_ITEM_FONT:
            ChangeFontCommand(model);
            break;
        case ID_ITEM_RENAME:
        case ID_ITEM_RATE:
            OnEditItem();
            break;
        default:
            // The range commands, Show Events and the tree edits, on the selected item (the
            // context menu's on its own).
            OnItemCommand(id);
            break;
    }
    RefreshView();
}

// ---- Interval edits ----

void CMainFrame::OnEditHistory() {
    // The window is made once. Its onEdited hook keeps the charts and the view in step with
    // interval edits made there.
    if (!m_editHistory) {
        m_editHistory = new CEditHistoryWindow(Model(), this);
        m_editHistory->onEdited = [this]() {
            if (m_charts) m_charts->Refresh();
            RefreshView();
        };
    }
    m_editHistory->Refresh();
    m_editHistory->show();
    m_editHistory->raise();
}

void CMainFrame::OnEditHistoryOf(int level, const std::string& path) {
    OnEditHistory();
    CHLXDateTime day;
    // Shows the day of the item's start time when it has one, else today. The path also becomes
    // the window's filter.
    if (const CTaskItem* item = Model().FindItemByPath(level, path.c_str());
        item && item->start.IsFilled())
        day = item->start;
    else
        day.SetNow();
    m_editHistory->SetFilter(QString::fromStdString(path));
    m_editHistory->ShowDay(day);
}

void CMainFrame::OnUndo(bool redo) {
    std::string what;
    CTxt error;
    // rc 0 shows the undone edit's text, prefixed "redone: " for a redo. Any other rc shows the
    // error in the pane, and a negative rc also shows it in a box.
    const int rc = UndoLatestEdit(Model(), redo, what, error);
    SetMessageText(rc == 0 ? QString::fromStdString((redo ? "redone: " : "") + what)
                           : QString::fromUtf8(static_cast<const char*>(error)));
    if (rc < 0) GetUiHost().MessageBox(error, kKRNMgrTitle, MB_OK | MB_ICONERROR);
    if (m_editHistory) m_editHistory->Refresh();
    if (m_charts) m_charts->Refresh();
    RefreshView();
}

// ---- File ----

int CMainFrame::OpenDocument(const QString& path) {
    // When the save question is cancelled, nothing is opened and the recent list stays as it is.
    if (!SaveModified()) return 0;
    // The absolute path makes recent-list entries for one file match whatever relative form was
    // given.
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    const int ok = m_doc.OnOpenDocument(file.constData());
    if (ok) {
        m_recent.Add(file.constData());
    } else {
        // A file that failed to open is dropped from the recent list.
        m_recent.Remove(file.constData());
    }
    RebuildRecentMenu();
    RefreshView();
    return ok;
}

bool CMainFrame::SaveModified() {
    // Tree edits are saved without a question; only what that save could not write is asked.
    if (m_doc.IsModified() && m_doc.GetPathName().IsFilled()) SaveChangesNow();
    if (!m_doc.IsModified()) return true;
    CTxt text;
    text.Format("Save changes to %s?", static_cast<const char*>(m_doc.GetTitle()));
    const int answer = GetUiHost().MessageBox(text, kKRNMgrTitle, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return false;
    // Yes counts only when the save returns 1; a failed save or a cancelled Save As returns false,
    // as Cancel does.
    if (answer == IDYES) return OnFileSave(false) == 1;
    // No discards the changes and lets the caller go on.
    return true;
}

int CMainFrame::OnFileSave(bool saveAs) {
    QString path = Utf8(m_doc.GetPathName());
    // Asks for a path on Save As or when the document has none; the start is the model's file
    // path, or its file name.
    if (saveAs || path.isEmpty()) {
        const CTrackerModel& model = Model();
        const QString start = Utf8(model.filePath.IsFilled() ? model.filePath : model.fileName);
        path = chooseFile ? chooseFile(true, start) : ChooseKrnFile(this, true, start);
        if (path.isEmpty()) return 0;
        // "notes" becomes "notes.krn", while "notes.txt" is kept as it stands.
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".krn");
    }
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    const int ok = m_doc.OnSaveDocument(file.constData());
    // The recent list changes only after a successful save.
    if (ok) {
        m_recent.Add(file.constData());
        RebuildRecentMenu();
    }
    return ok;
}

// ---- Item commands ----

void CMainFrame::OnEditItem() {
    CTaskItem* item = Model().CommandItem();
    if (!item) return;
    // Only an OK in the dialog leads on to the repaint and the save question.
    if (RunEditItemDialog(Model(), item, this) != IDOK) return;
    RefreshView();
    if (GetUiHost().MessageBox("Save modified Data?", kKRNMgrTitle, MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        OnCommand(ID_FILE_SAVE);
}

void CMainFrame::OnItemCommand(int id) {
    Model().DispatchCommand(id, nullptr);
    // Only range ids refresh the charts; other item commands leave them as they are.
    if (m_charts && id >= ID_RANGE_FIRST && id <= ID_RANGE_LAST) m_charts->Refresh();
}

// ---- Summary report, About ----

void CMainFrame::OnSummaryReport() {
    // One report at a time: its progress is in the status bar.
    if (m_reportRunner.Running()) return;
    CReportParamDlg dialog(Model(), this);
    // Without a report the dialog still runs, but nothing starts.
    if (dialog.exec() != QDialog::Accepted || !m_report) return;
    // The report pointer and team flag are copied into the task, since the local dialog is gone
    // before the runner's thread uses them.
    CSummaryReport* report = m_report;
    const bool team = dialog.Model().teamReport;
    m_reportRunner.Start(
        [report, team]() { return team ? report->ViewTeamReport() : report->ViewSummaryReport(); });
}

void CMainFrame::OnAbout() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("About KRNMgr"),
                    QStringLiteral("%1\n\nTracks working time task by task: click an item to "
                                   "start its interval, see the totals of any date range, and "
                                   "print summary reports.")
                        .arg(Utf8(kKRNMgrTitle)),
                    QMessageBox::Ok, this);
    QPushButton* web = box.addButton(QStringLiteral("Visit the &Web Page"), QMessageBox::HelpRole);
    box.exec();
    // The product page opens only when the added web button closed the box.
    if (box.clickedButton() == web) LaunchBrowser(kProductPage, 0);
}
