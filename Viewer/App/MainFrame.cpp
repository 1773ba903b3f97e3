/*
 * Connects the viewer's main window to one CPageFile. Each menu command, key and toolbar action
 * calls into the document and then AfterCommand(), which refreshes the page view and copies the
 * document's title, page and message texts into the window title and the status panes. Opening a
 * file by dialog, recent-files menu or drop goes through OpenFile, which also lists readable files
 * as recent and points the file watcher at the new path. A watched change reloads the document
 * after a short delay. Print, preview and Goto Page index the document first to learn its page
 * count.
 */
#include "Viewer/App/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Viewer/App/AppPrinterHost.h"
#include "Viewer/App/FindDlg.h"
#include "Viewer/App/GotoDlg.h"
#include "Viewer/App/PageView.h"
#include "Viewer/App/PrintJob.h"
#include "Viewer/App/ViewerIcon.h"
#include "Viewer/PageFile.h"

namespace {

// Turns a null pointer into an empty QString, so document strings that may be null can go straight
// into Qt calls.
QString Utf8(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

// The first local file among dropped URLs.
QString DroppedFile(const QMimeData* data) {
    // An empty result means no local file was dropped; dragEnterEvent and dropEvent use it to
    // refuse the drop. Non-local URLs are skipped.
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return QString();
}

}  // namespace

CMainFrame::CMainFrame(CPageFile& doc, CAppPrinterHost* printers, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_printers(printers) {
    // The callback asks the printer host on every call, so the sheet follows changes made in Print
    // Setup. Without a printer host the sheet is 8.5 × 11 inches.
    m_view = new CPageView(
        doc, [this]() { return m_printers ? m_printers->PaperInches() : QSizeF(8.5, 11); }, this);
    setCentralWidget(m_view);
    // Both signals refresh the title and panes, so the page pane also follows scrolling done in
    // the view itself, not only menu commands.
    connect(m_view, &CPageView::painted, this, &CMainFrame::RefreshTexts);
    connect(m_view, &CPageView::moved, this, &CMainFrame::RefreshTexts);

    m_message = new QLabel(QStringLiteral("Ready"), this);
    m_pagePane = new QLabel(this);
    m_pagePane->setMinimumWidth(90);
    // Stretch 1 gives the message the free width. The page pane stays at the right as a permanent
    // widget at least 90 px wide.
    statusBar()->addWidget(m_message, 1);
    statusBar()->addPermanentWidget(m_pagePane);

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CMainFrame::OnFileChanged);

    // The list must be loaded before CreateMenus, because RebuildRecentMenu inside it reads the
    // items.
    m_recent.Load();
    CreateMenus();
    setAcceptDrops(true);
    setWindowTitle(Utf8(GetProgramTitle()));
    setWindowIcon(ViewerIcon());
}

void CMainFrame::CreateMenus() {
    QStyle* st = style();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Kept in a variable so the same action also goes on the toolbar below.
    QAction* open =
        file->addAction(st->standardIcon(QStyle::SP_DialogOpenButton),
                        QStringLiteral("&Open...\tCtrl+O"), this, &CMainFrame::OnFileOpen);
    open->setShortcut(QKeySequence::Open);
    file->addSeparator();
    QAction* print =
        file->addAction(QStringLiteral("&Print...\tCtrl+P"), this, &CMainFrame::OnPrint);
    print->setShortcut(QKeySequence::Print);
    file->addAction(QStringLiteral("Print Pre&view"), this, &CMainFrame::OnPrintPreview);
    file->addAction(QStringLiteral("P&rint Setup..."), this, &CMainFrame::OnPageSetup);
    file->addSeparator();
    m_recentMenu = file->addMenu(QStringLiteral("Recent &Files"));
    RebuildRecentMenu();
    file->addSeparator();
    // Close and Exit both close the window; only their shortcuts differ.
    file->addAction(QStringLiteral("&Close"), this, &QWidget::close)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Copy"), this, &CMainFrame::OnCopy)
        ->setShortcut(QKeySequence::Copy);
    edit->addAction(QStringLiteral("Select &All"), this, &CMainFrame::OnSelectAll)
        ->setShortcut(QKeySequence::SelectAll);

    QMenu* nav = menuBar()->addMenu(QStringLiteral("&Navigate"));
    // One row per navigation command supplies its menu text, shortcut, handler and toolbar icon.
    struct Command {
        const char* text;
        QKeySequence key;
        void (CMainFrame::*fn)();
        QStyle::StandardPixmap icon;
    };
    const Command commands[] = {
        {"&Previous Page\tCtrl+PgUp", QKeySequence(Qt::CTRL | Qt::Key_PageUp),
         &CMainFrame::OnPrevPage, QStyle::SP_ArrowBack},
        {"&Next Page\tCtrl+PgDown", QKeySequence(Qt::CTRL | Qt::Key_PageDown),
         &CMainFrame::OnNextPage, QStyle::SP_ArrowForward},
        {"Scroll Up\tPgUp", QKeySequence(Qt::Key_PageUp), &CMainFrame::OnScrollUp,
         QStyle::SP_ArrowUp},
        {"Scroll Down\tPgDown", QKeySequence(Qt::Key_PageDown), &CMainFrame::OnScrollDown,
         QStyle::SP_ArrowDown},
        {"Find\tCtrl+F", QKeySequence(Qt::CTRL | Qt::Key_F), &CMainFrame::OnFind,
         QStyle::SP_FileDialogContentsView},
        {"Goto Page\tCtrl+G", QKeySequence(Qt::CTRL | Qt::Key_G), &CMainFrame::OnGotoPage,
         QStyle::SP_FileDialogDetailedView},
    };
    QToolBar* bar = addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("StandardToolBar"));
    bar->addAction(open);
    bar->addSeparator();
    for (const Command& c : commands) {
        QAction* a = nav->addAction(st->standardIcon(c.icon), Utf8(c.text), this, c.fn);
        a->setShortcut(c.key);
        // The toolbar label is the menu text before the tab, with mnemonics removed: "&Previous
        // Page\tCtrl+PgUp" becomes "Previous Page".
        a->setIconText(Utf8(c.text).section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
        bar->addAction(a);
    }

    // Keys as in the document viewers of the desktop.
    struct Key {
        QKeySequence key;
        std::function<void()> fn;
    };
    // These keys have no menu entry. They are added as actions of the window so their shortcuts
    // work anywhere in it.
    const Key keys[] = {
        {QKeySequence(Qt::Key_Home), [this]() { OnFirstPage(); }},
        {QKeySequence(Qt::Key_End), [this]() { OnLastPage(); }},
        {QKeySequence(Qt::Key_Up), [this]() { OnScrollUp(); }},
        {QKeySequence(Qt::Key_Down), [this]() { OnScrollDown(); }},
        {QKeySequence(Qt::Key_Left),
         [this]() {
             // While the sheet is wider than the window, Left and Right scroll sideways. Only when
             // it fits do they turn the page.
             if (!m_view->ScrollSideways(-1)) OnPrevPage();
         }},
        {QKeySequence(Qt::Key_Right),
         [this]() {
             if (!m_view->ScrollSideways(1)) OnNextPage();
         }},
        {QKeySequence(Qt::Key_Space),
         [this]() {
             // Space moves one screen down and Shift+Space one screen up. Both go through the
             // document and then refresh.
             m_doc.ScrollScreen(1);
             AfterCommand();
         }},
        {QKeySequence(Qt::SHIFT | Qt::Key_Space),
         [this]() {
             m_doc.ScrollScreen(-1);
             AfterCommand();
         }},
    };
    for (const Key& k : keys) {
        auto* a = new QAction(this);
        a->setShortcut(k.key);
        connect(a, &QAction::triggered, this, k.fn);
        addAction(a);
    }

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* zoomIn = view->addAction(QStringLiteral("Zoom &In"), m_view, &CPageView::ZoomIn);
    // Ctrl+= is added so zooming in works without Shift on keyboards where + is a shifted key.
    zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    view->addAction(QStringLiteral("Zoom &Out"), m_view, &CPageView::ZoomOut)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    // SetZoom also leaves any fit mode, so Actual Size overrides Fit Width or Fit Page.
    view->addAction(QStringLiteral("&Actual Size"), this, [this]() { m_view->SetZoom(1); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    view->addAction(QStringLiteral("Fit &Width"), this,
                    [this]() { m_view->SetFit(CPageView::Fit::Width); });
    view->addAction(QStringLiteral("Fit &Page"), this,
                    [this]() { m_view->SetFit(CPageView::Fit::Page); });
    view->addSeparator();
    // The triggered signal carries the new checked state, which reaches the document as 1 or 0.
    m_continuous = view->addAction(QStringLiteral("&Continuous"), this, [this](bool on) {
        m_doc.SetContinuous(on ? 1 : 0);
        AfterCommand();
    });
    m_continuous->setCheckable(true);
    // The check mark starts from the document's own setting.
    m_continuous->setChecked(m_doc.IsContinuous());

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About FolioViewer..."), this, &CMainFrame::OnAbout);
}

// Entries are numbered from 1 with a mnemonic, e.g. "&1 " followed by the path. The submenu is
// disabled while the list is empty.
void CMainFrame::RebuildRecentMenu() {
    m_recentMenu->clear();
    const auto& items = m_recent.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        QString path = QString::fromStdString(items[i]);
        QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(path);
        // Each action captures its own path by value. A path that is no longer a file is dropped
        // from the list and the menu is rebuilt, and the open is still attempted.
        m_recentMenu->addAction(text, this, [this, path]() {
            if (!QFileInfo(path).isFile()) {
                m_recent.Remove(path.toStdString());
                RebuildRecentMenu();
            }
            OpenFile(path);
        });
    }
    m_recentMenu->setEnabled(!items.empty());
}

void CMainFrame::OpenFile(const QString& path) {
    std::string name = path.toStdString();
    // The document is opened before the checks. Only an existing, readable file enters the recent
    // list, but the watch and refresh run either way, so the title and panes show whatever state
    // the document is in.
    m_doc.Open(name.c_str());
    QFileInfo info(path);
    if (info.isFile() && info.isReadable()) {
        m_recent.Add(name);
        RebuildRecentMenu();
    }
    Watch(path);
    AfterCommand();
}

void CMainFrame::Watch(const QString& path) {
    // The watcher follows at most one file: the previous path is removed before the new one is
    // added.
    if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
    if (QFileInfo(path).isFile()) m_watcher->addPath(path);
}

void CMainFrame::OnFileChanged(const QString& path) {
    // A report is written in several steps: read it once the writer has had a moment.
    QTimer::singleShot(200, this, [this, path]() {
        if (Utf8(m_doc.GetFileName()) != path) return;
        // A file replaced by renaming is a new file to the watcher.
        if (!m_watcher->files().contains(path) && QFileInfo(path).isFile())
            m_watcher->addPath(path);
        m_doc.Reload();
        AfterCommand();
    });
}

void CMainFrame::ShowStatus(const QString& text) {
    m_message->setText(text);
}

void CMainFrame::RefreshTexts() {
    QString program = Utf8(GetProgramTitle());
    // With no file open, the title is just the program title and the page pane is cleared. The
    // message pane keeps its text.
    if (m_doc.GetFileName().IsEmpty()) {
        setWindowTitle(program);
        m_pagePane->clear();
        return;
    }
    CTxt text;
    // An indexed document supplies its own title; otherwise the file name is used. The window
    // title then reads "<text> - <program title>".
    if (m_doc.IsIndexed())
        m_doc.GetTitleText(text);
    else
        text = m_doc.GetFileName();
    setWindowTitle(Utf8(text) + QStringLiteral(" - ") + program);
    // The one text buffer is reused for each pane in turn.
    m_doc.GetPagePaneText(text);
    m_pagePane->setText(Utf8(text));
    m_doc.GetMessagePaneText(text);
    m_message->setText(Utf8(text));
}

void CMainFrame::AfterCommand() {
    // The view refresh only syncs the scroll bars and schedules a paint. The texts are updated at
    // once and again through painted when that paint happens.
    m_view->Refresh();
    RefreshTexts();
}

void CMainFrame::OnFileOpen() {
    QString dir;
    // The dialog starts in the folder of the open file. An empty dir leaves the starting folder to
    // Qt.
    if (!m_doc.GetFileName().IsEmpty()) dir = QFileInfo(Utf8(m_doc.GetFileName())).path();
    QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open"), dir, QStringLiteral("Page Files (*.fpg);;All Files (*)"));
    if (!path.isEmpty()) OpenFile(path);
}

void CMainFrame::OnPrint() {
    if (!m_printers || m_doc.GetFileName().IsEmpty()) return;
    // A negative count means the document could not be indexed; its open error is shown instead.
    int count = EnsureIndexed(m_doc);
    if (count < 0) {
        GetUiHost().MessageBox(m_doc.GetOpenError(), GetProgramTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    QPrinter& printer = m_printers->Printer();
    printer.setDocName(JobName(m_doc.GetFileName()));
    QPrintDialog dialog(&printer, this);
    // The range is limited to 1..count. Printing all pages prints 1..count, and a page range uses
    // the printer's from and to pages.
    dialog.setMinMax(1, count);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return;
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    CTxt err;
    if (PrintPages(m_doc, printer, from, to, 1, err) < 0)
        GetUiHost().MessageBox(err, GetProgramTitle(), MB_OK | MB_ICONERROR);
    AfterCommand();
}

void CMainFrame::OnPrintPreview() {
    if (!m_printers || m_doc.GetFileName().IsEmpty()) return;
    int count = EnsureIndexed(m_doc);
    if (count < 0) {
        GetUiHost().MessageBox(m_doc.GetOpenError(), GetProgramTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    m_printers->Printer().setDocName(JobName(m_doc.GetFileName()));
    QPrintPreviewDialog preview(&m_printers->Printer(), this);
    // The preview asks for its pages each time it repaints. count is captured from before the
    // dialog opened.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, count](QPrinter* p) {
        CTxt err;
        PrintPages(m_doc, *p, 1, count, 0, err);
    });
    // Two pages side by side, as the preview always showed them.
    if (auto* widget = preview.findChild<QPrintPreviewWidget*>())
        widget->setViewMode(QPrintPreviewWidget::FacingPagesView);
    preview.exec();
    AfterCommand();
}

void CMainFrame::OnPageSetup() {
    if (!m_printers) return;
    // The dialog edits the shared printer, and the refresh lets the sheet take the new paper size
    // through the view's paper callback.
    QPageSetupDialog dialog(&m_printers->Printer(), this);
    dialog.exec();
    AfterCommand();
}

void CMainFrame::OnNextPage() {
    m_doc.NextPage(1);
    AfterCommand();
}

void CMainFrame::OnPrevPage() {
    m_doc.PrevPage(1);
    AfterCommand();
}

void CMainFrame::OnCopy() {
    std::string text = m_doc.GetSelectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.empty()) QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void CMainFrame::OnSelectAll() {
    m_doc.SelectAll();
    // Selecting changes only the highlight, so only the view is refreshed and the title and panes
    // are left alone.
    m_view->Refresh();
}

void CMainFrame::OnFirstPage() {
    m_doc.GoToPage(1, 0, 1);
    AfterCommand();
}

void CMainFrame::OnLastPage() {
    m_doc.GoToPage(m_doc.GetPageCount(), 0, 1);
    AfterCommand();
}

void CMainFrame::OnScrollUp() {
    m_doc.ScrollUp();
    AfterCommand();
}

void CMainFrame::OnScrollDown() {
    m_doc.ScrollDown();
    AfterCommand();
}

void CMainFrame::OnFind() {
    // The dialog is created once and kept as a child of the window. The findNext connection is
    // therefore made only once, however often Ctrl+F is pressed.
    if (!m_find) {
        m_find = new CFindDlg(this);
        connect(m_find, &CFindDlg::findNext, this,
                [this](const QString& text, bool up, bool matchCase) {
                    m_doc.FindCommand(text.toUtf8().constData(), up ? 1 : 0, matchCase ? 1 : 0);
                    AfterCommand();
                });
    }
    // Each time it is shown, the dialog is refilled with the document's last search text.
    m_find->SetText(Utf8(m_doc.GetLastFind()));
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    // Typing goes to the text again, whichever button had the focus when the dialog closed.
    m_find->TextEdit()->setFocus();
}

void CMainFrame::OnGotoPage() {
    if (m_doc.GetFileName().IsEmpty()) return;
    if (EnsureIndexed(m_doc) < 0) {
        GetUiHost().MessageBox(m_doc.GetOpenError(), GetProgramTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    // The dialog opens on the current page. Its text is handed to the document without being
    // parsed here.
    CGotoDlg dialog(m_doc.GetCurrentPage(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_doc.GotoPageCommand(dialog.PageText().toUtf8().constData());
    AfterCommand();
}

void CMainFrame::OnAbout() {
    QMessageBox::about(this, QStringLiteral("About FolioViewer"),
                       QStringLiteral("FolioViewer\n\nShows and prints the page files of "
                                      "Chronotally reports."));
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting only when a local file is present makes the cursor show that other drops are
    // refused.
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // Activated so the window comes to the front after a drop from another application.
    activateWindow();
    OpenFile(path);
}
