#pragma once
// CMainFrame: the viewer's main window - the File menu (open, print, preview, page setup,
// recent files), the "&Navigate" menu with its keys, a toolbar, the page view, and a status
// bar with the message pane and the "Page %d" pane. It accepts dropped files and keeps the
// window title and panes following the document after every paint.

#include <QMainWindow>

#include "Viewer/App/RecentFiles.h"

class CAppPrinterHost;
class CFindDlg;
class CPageFile;
class CPageView;
class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    // printers may be null (no printing commands then do anything).
    CMainFrame(CPageFile& doc, CAppPrinterHost* printers, QWidget* parent = nullptr);

    // Makes path the document and shows its page; listed in the recent files when readable.
    void OpenFile(const QString& path);

    CPageView* View() const { return m_view; }
    QLabel* MessagePane() const { return m_message; }
    QLabel* PagePane() const { return m_pagePane; }
    // The Find dialog once shown, else null.
    CFindDlg* FindDialog() const { return m_find; }
    const CRecentFiles& RecentFiles() const { return m_recent; }
    QMenu* RecentMenu() const { return m_recentMenu; }
    // View > Continuous: pages scroll on into each other.
    QAction* ContinuousAction() const { return m_continuous; }

    // The message pane's text (the document's status texts arrive here).
    void ShowStatus(const QString& text);
    // Title and panes from the document.
    void RefreshTexts();

    // Commands.
    void OnFileOpen();
    void OnPrint();
    void OnPrintPreview();
    void OnPageSetup();
    void OnNextPage();
    void OnPrevPage();
    void OnScrollUp();
    void OnScrollDown();
    void OnFind();
    void OnGotoPage();
    void OnAbout();
    // Document-viewer keys.
    void OnCopy();
    void OnSelectAll();
    void OnFirstPage();
    void OnLastPage();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void CreateMenus();
    void RebuildRecentMenu();
    void AfterCommand();
    // Follows the open file on disk: a change reloads it on the same page.
    void Watch(const QString& path);
    void OnFileChanged(const QString& path);

    CPageFile& m_doc;
    CAppPrinterHost* m_printers;
    CPageView* m_view;
    QLabel* m_message;
    QLabel* m_pagePane;
    QMenu* m_recentMenu = nullptr;
    QAction* m_continuous = nullptr;
    CFindDlg* m_find = nullptr;
    QFileSystemWatcher* m_watcher;
    CRecentFiles m_recent;
};
