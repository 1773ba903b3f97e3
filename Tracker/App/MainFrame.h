#pragma once
// CMainFrame: KRNMgr's main window - the File, Edit, View and Help menus with their commands
// and keys, the toolbar, the item view, and the status bar with the message pane (the last
// log line) and the progress pane (a bar below 100 percent, "DONE" otherwise). It runs the
// File commands on the document, keeps the recent files, accepts dropped documents, prints
// the view's picture, and saves its place once start-up is over.

#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Tracker/App/ChartsWindow.h"
#include "Tracker/App/EditHistoryWindow.h"
#include "Tracker/App/ExportImportDialogs.h"
#include "Tracker/App/RecentFileList.h"
#include "Tracker/App/ReportRunner.h"

class CSummaryReport;
class CTaskDocument;
class CTaskItem;
class CTrackerModel;
class QAction;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QTimer;
class QToolBar;

// The program's title.
extern const char kKRNMgrTitle[];

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    // report may be null (then the summary report command does nothing).
    CMainFrame(CTaskDocument& doc, CSummaryReport* report, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CTaskDocument& Document() { return m_doc; }
    CTrackerModel& Model();
    QWidget* View() const { return m_view; }
    // Repaints the view.
    void RefreshView();

    // ---- Commands ----
    // Runs a menu, toolbar or context-menu command by its id (CommandIds.h).
    void OnCommand(int id);
    // The menu or toolbar action of a command id, or null.
    QAction* Action(int id) const;
    // Opens a document (File/Open, recent files, a dropped file): 1 opened, 0 failed or the
    // user kept the current one.
    int OpenDocument(const QString& path);
    // Asks to save a modified document: false when the user cancelled.
    bool SaveModified();
    // The recent files and their menu entries ("&1 <path>" ...).
    const CRecentFileList& RecentFiles() const { return m_recent; }
    const std::vector<QAction*>& RecentActions() const { return m_recentActions; }

    // ---- Caption, window place ----
    // "<caption> - Chronotally (KRNMgr)", or the program title alone for an empty caption.
    void SetCaption(const char* caption);
    // Once start-up is over every move and resize is written to WindowPos.
    void SetTrackWindow(bool on) { m_trackWindow = on; }
    // The window was placed at place (left,top,width,height) in place of the stored one:
    // nothing is written while it stays there.
    void KeepWindowPosWhilePlacedAt(const QString& place) { m_lastWindowPos = place; }
    // Closes without asking to save (the process was asked to end).
    void CloseWithoutPrompt();
    // Closes for good, even with "Close to tray" on (File > Exit, the tray's Quit). True when
    // the window closed (the user may keep a modified document open).
    bool Quit();
    // Asked when the user closes the window: true hides it in the tray instead.
    std::function<bool()> closeToTray;
    // Called once the window has accepted to close.
    std::function<void()> onClosed;
    // The running item's path, shown first in the title; empty when nothing runs.
    void SetRunningText(const QString& text);
    // Saves the tree edits waiting for the autosave at once (they are saved a second after
    // the last edit anyway). True when nothing is left unsaved.
    bool SaveChangesNow();
    QTimer* AutosaveTimer() const { return m_autosave; }

    // ---- Status bar ----
    // Pane 0's current text (every log line replaces it).
    void SetMessageText(const QString& text);
    // Pane 1: below 100 a progress bar at that value, else "DONE".
    void SetProgressText(const QString& text);
    // The timer step: pane 1 from the model's progress, pane 0 back to its current text.
    void UpdatePanes();
    QLabel* MessagePane() const { return m_message; }
    QLabel* ProgressPane() const { return m_progressPane; }
    // The pane that names the range the totals are for ("This Week: 12/7/26 - 12/8/26").
    QLabel* RangePane() const { return m_rangePane; }
    QProgressBar* ProgressBar() const { return m_progressBar; }

    // ---- Printing ----
    // Draws the view's picture on the printer's first page. 0, or -1 when nothing could be
    // painted.
    int PrintTo(QPrinter& printer);

    // Draws the view's picture for a printer on the painter open on it (set with the view).
    std::function<int(QPainter& painter, QPrinter& printer)> paintPicture;

    // Opens a file chooser for *.krn; replaced in tests. The chosen path or empty.
    std::function<QString(bool save, const QString& start)> chooseFile;
    // What File > Export and File > Import ask; replaced in tests.
    CExportImportChoices exportImportChoices;
    // The charts window once View > Charts has opened it, else null.
    CChartsWindow* Charts() const { return m_charts; }
    // The "Edit History" window once opened, else null.
    CEditHistoryWindow* EditHistory() const { return m_editHistory; }
    // The summary reports run on a thread of their own; the window stays alive meanwhile.
    CReportRunner& ReportRunner() { return m_reportRunner; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QAction* AddCommand(QMenu* menu, int id, const char* text);
    void RebuildRecentMenu();
    void UpdateRangeChecks();
    void SaveWindowPos();
    void UpdateRangePane();

    // Commands by group.
    int OnFileSave(bool saveAs);
    void OnPrint();
    void OnPrintPreview();
    void OnPrintSetup();
    void OnAbout();
    void OnEditItem();
    void OnSummaryReport();
    void OnItemCommand(int id);
    void OnEditHistory();
    // The Edit History window on an item: the day of its last interval, filtered to its path.
    void OnEditHistoryOf(int level, const std::string& path);
    void OnUndo(bool redo);

    CTaskDocument& m_doc;
    CSummaryReport* m_report;
    CReportRunner m_reportRunner;
    QWidget* m_view = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_progressPane = nullptr;
    QLabel* m_rangePane = nullptr;
    QString m_rangeShown;  // the range the pane was last written for
    QPointer<QProgressBar> m_progressBar;
    QString m_messageText;
    QTimer* m_timer = nullptr;
    QTimer* m_autosave = nullptr;    // restarted by each tree edit
    QMenu* m_recentMenu = nullptr;   // the File menu, which lists the recent files
    QAction* m_recentEnd = nullptr;  // the separator below the recent files
    std::vector<QAction*> m_recentActions;
    QMenu* m_viewMenu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QPointer<CChartsWindow> m_charts;  // View > Charts, made on first use
    QPointer<CEditHistoryWindow> m_editHistory;
    std::map<int, QAction*> m_actions;
    CRecentFileList m_recent{6};
    QPrinter* m_printer = nullptr;
    bool m_trackWindow = false;
    bool m_noPrompt = false;
    bool m_quitting = false;
    QString m_caption;  // the document's part of the title
    QString m_running;  // the running item's part
    QString m_lastWindowPos;
};
