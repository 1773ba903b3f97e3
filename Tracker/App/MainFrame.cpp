/*
 * Builds KRNMgr's main window around the document's model. The constructor creates the item view
 * and routes its commands, double-clicks and printing through the frame, then builds the menus,
 * toolbar and status bar, installs a log echo and starts two timers. Log lines can come from any
 * thread: EchoLogLine keeps only the newest under a mutex and posts a GUI-thread task that shows
 * it in the frame registered in g_statusFrame. A 500 ms timer refreshes the progress pane from the
 * model, and each tree edit restarts a one-second single-shot autosave. Closing saves or asks
 * first, or hides to the tray, and moves and resizes are written to the stored window place once
 * tracking is on.
 */
#include "Tracker/App/MainFrame.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <mutex>
#include <string>

#include "Core/Runtime/Log.h"
#include "Platform/Qt/GuiThread.h"
#include "Tracker/App/ItemView.h"
#include "Tracker/App/WindowPos.h"
#include "Tracker/StatusLine.h"
#include "Tracker/TaskDocument.h"

const char kKRNMgrTitle[] = "Chronotally (KRNMgr)";

namespace {

// The frame that shows log lines, and the last line (log lines come from any thread).
QPointer<CMainFrame> g_statusFrame;
// Guards g_lastLine, which the logging thread writes and the posted GUI task reads.
std::mutex g_lineLock;
std::string g_lastLine;

// Only the newest line is shown. If three lines arrive before the GUI thread runs the posted
// tasks, all three tasks read the same third line, so the pane never steps back to an older one.
void EchoLogLine(const char*, const char* text, int level) {
    std::string shown;
    if (!StatusLineFromLog(text, level, shown)) return;
    {
        std::lock_guard<std::mutex> guard(g_lineLock);
        g_lastLine = shown;
    }
    PostToGui([]() {
        // The QPointer is null once the frame is destroyed, so a task posted before that does
        // nothing.
        if (!g_statusFrame) return;
        std::string line;
        {
            std::lock_guard<std::mutex> guard(g_lineLock);
            line = g_lastLine;
        }
        g_statusFrame->SetMessageText(QString::fromUtf8(line.c_str()));
    });
}

// The first local file among dropped URLs.
QString DroppedFile(const QMimeData* data) {
    // Null data or a drop without URLs gives an empty path, and non-local URLs are skipped, so a
    // drop of only web links is refused.
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return QString();
}

}  // namespace

CMainFrame::CMainFrame(CTaskDocument& doc, CSummaryReport* report, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_report(report) {
    setObjectName(QStringLiteral("KRNMgrMainFrame"));
    auto* view = new CKRNMgrView(&doc.model, this);
    view->setObjectName(QStringLiteral("KRNMgrView"));
    // The view's menu commands come here: the ones that need windows are served by the frame,
    // the rest go on to the model's dispatcher.
    view->commandHandler = [this](int id) { OnCommand(id); };
    view->tipDoubleClicked = [this](int level, const std::string& path) {
        OnEditHistoryOf(level, path);
    };
    paintPicture = [view](QPainter& painter, QPrinter& printer) {
        return view->PrintTo(painter, printer);
    };
    m_view = view;
    setCentralWidget(m_view);
    m_view->setFocus();

    m_recent.Load();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    setAcceptDrops(true);
    SetCaption("");

    // The frame is registered before the echo is installed, so the first echoed line already finds
    // it.
    g_statusFrame = this;
    SetLogEcho(&EchoLogLine);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CMainFrame::UpdatePanes);
    m_timer->start(500);

    m_autosave = new QTimer(this);
    m_autosave->setSingleShot(true);
    m_autosave->setInterval(1000);
    connect(m_autosave, &QTimer::timeout, this, &CMainFrame::SaveChangesNow);
    // Each edit restarts the single-shot timer, so a burst of edits is saved once, a second after
    // the last one.
    m_doc.onTreeEdited = [this]() { m_autosave->start(); };
}

CMainFrame::~CMainFrame() {
    // Cleared first so a later edit cannot restart the timer that this frame owns.
    m_doc.onTreeEdited = nullptr;
    // Only the registered frame removes the echo, so destroying another frame leaves the status
    // line working.
    if (g_statusFrame == this) {
        SetLogEcho(nullptr);
        g_statusFrame = nullptr;
    }
    delete m_printer;
}

CTrackerModel& CMainFrame::Model() {
    return m_doc.model;
}

void CMainFrame::RefreshView() {
    UpdateRangePane();
    if (m_view) m_view->update();
}

void CMainFrame::UpdateRangePane() {
    if (!m_rangePane) return;
    CTrackerModel& m = Model();
    // Whole days by their dates (short, so the pane fits the default window); a custom range
    // with times shows them.
    const bool wholeDays = m.rangeStart.GetTime() == 0 && m.rangeEnd.GetTime() == 235959;
    // The pane gets the short form, which is date only for whole days; the tooltip always gets the
    // form with the time.
    CTxt from, to, fullFrom, fullTo;
    m.rangeStart.GetTxt(from, wholeDays ? 4 : 13);
    m.rangeEnd.GetTxt(to, wholeDays ? 4 : 13);
    m.rangeStart.GetTxt(fullFrom, DTF_MM_DD_YYYY_TIME);
    m.rangeEnd.GetTxt(fullTo, DTF_MM_DD_YYYY_TIME);
    const QString dates = QStringLiteral("%1 - %2").arg(QString::fromUtf8(from.GetData()),
                                                        QString::fromUtf8(to.GetData()));
    // The pane is rewritten only when the dates changed or the pane is empty; the first call
    // always writes, because dates always holds at least " - ".
    if (dates == m_rangeShown && !m_rangePane->text().isEmpty()) return;
    m_rangeShown = dates;
    // The last range below RANGE_CURRENT that the model reports as current names the pane; when
    // none matches, RANGE_TODAY's name is used.
    int index = CTrackerModel::RANGE_TODAY;
    for (int i = 0; i < CTrackerModel::RANGE_CURRENT; ++i)
        if (m.IsCurrentRange(i)) index = i;
    CTxt name;
    CTrackerModel::GetRangeName(index, name);
    m_rangePane->setText(QStringLiteral("%1: %2").arg(QString::fromUtf8(name.GetData()), dates));
    m_rangePane->setToolTip(QStringLiteral("The totals are for %1: %2 to %3")
                                .arg(QString::fromUtf8(name.GetData()),
                                     QString::fromUtf8(fullFrom.GetData()),
                                     QString::fromUtf8(fullTo.GetData())));
}

void CMainFrame::SetCaption(const char* caption) {
    m_caption = QString::fromUtf8(caption ? caption : "");
    QString title = QString::fromUtf8(kKRNMgrTitle);
    // With caption "work.krn" and running "Proj/Task", the title becomes "Proj/Task - work.krn -
    // Chronotally (KRNMgr)".
    if (!m_caption.isEmpty()) title = m_caption + QStringLiteral(" - ") + title;
    if (!m_running.isEmpty()) title = m_running + QStringLiteral(" - ") + title;
    setWindowTitle(title);
}

void CMainFrame::SetRunningText(const QString& text) {
    if (text == m_running) return;
    m_running = text;
    // The title is rebuilt from the stored caption, so only the running part changes.
    SetCaption(m_caption.toUtf8().constData());
}

bool CMainFrame::Quit() {
    // m_quitting is true only while close() runs, so closeEvent skips the tray for this close
    // alone.
    m_quitting = true;
    const bool closed = close();
    m_quitting = false;
    return closed;
}

// ---- Status bar ----

void CMainFrame::CreateStatusBar() {
    m_message = new QLabel(QStringLiteral("Ready"), this);
    m_messageText = m_message->text();
    m_progressPane = new QLabel(this);
    m_progressPane->setAlignment(Qt::AlignCenter);
    // The width is fixed to that of a sample string, so the pane does not resize as its text
    // changes.
    m_progressPane->setFixedWidth(
        m_progressPane->fontMetrics().horizontalAdvance(QStringLiteral("PROGxxxxxxxxxxxxxxxxxxx")));
    m_rangePane = new QLabel(this);
    // In a narrow window the message gives way: the range of the totals stays readable.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_message->setMinimumWidth(m_message->fontMetrics().horizontalAdvance(QStringLiteral("Ready")));
    statusBar()->addWidget(m_message, 1);
    statusBar()->addPermanentWidget(m_rangePane);
    statusBar()->addPermanentWidget(m_progressPane);
    // Starts the pane in the "DONE" state.
    SetProgressText(QStringLiteral("100"));
}

void CMainFrame::SetMessageText(const QString& text) {
    m_messageText = text;
    m_message->setText(text);
}

void CMainFrame::SetProgressText(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // For example, "42.7" puts the bar at 42 and "-3" at 0. "100" or "250" delete the bar and show
    // "DONE", and text that is not a number is shown as it stands.
    if (ok && value < 100) {
        if (!m_progressBar) {
            m_progressBar = new QProgressBar(m_progressPane);
            m_progressBar->setRange(0, 100);
            m_progressBar->setTextVisible(false);
        }
        // The geometry is set on every call, so the bar keeps filling the pane.
        m_progressBar->setGeometry(m_progressPane->rect());
        m_progressBar->setValue(value < 0 ? 0 : static_cast<int>(value));
        m_progressBar->show();
        m_progressPane->clear();
        return;
    }
    // Deleting through the QPointer nulls it, and deleting a null one does nothing, so the next
    // value below 100 makes a new bar.
    delete m_progressBar;
    m_progressPane->setText(ok ? QStringLiteral("DONE") : text);
}

void CMainFrame::UpdatePanes() {
    // "%.0f" rounds, so a progress of 99.6 becomes "100" and shows "DONE".
    SetProgressText(QString::asprintf("%.0f", static_cast<double>(Model().progress)));
    // Menu prompts and passing messages last only until the next tick.
    statusBar()->clearMessage();
    m_message->setText(m_messageText);
}

// ---- Window place, closing, dropped files ----

void CMainFrame::SaveWindowPos() {
    // Nothing is written before tracking is switched on or while the window is hidden.
    if (!m_trackWindow || !isVisible()) return;
    CWindowPos pos;
    pos.left = x();
    pos.top = y();
    pos.width = width();
    pos.height = height();
    const QString text = QString::fromStdString(pos.Format());
    // Compares the formatted place, so repeated identical events write nothing. The same holds
    // while the window stays at a place given to KeepWindowPosWhilePlacedAt.
    if (text == m_lastWindowPos) return;
    m_lastWindowPos = text;
    WriteWindowPos(pos);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    SaveWindowPos();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    SaveWindowPos();
}

void CMainFrame::CloseWithoutPrompt() {
    // closeEvent then skips both the tray and the save question, and saves directly.
    m_noPrompt = true;
    close();
}

bool CMainFrame::SaveChangesNow() {
    // Stopped first so the pending autosave does not run again after this save.
    m_autosave->stop();
    if (m_doc.SaveChanges()) return true;
    SetMessageText(QStringLiteral("The changed tree could not be saved: see the log"));
    return false;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The tray is offered only on a user's close: not for CloseWithoutPrompt, not inside Quit, and
    // not while closeToTray is empty.
    if (!m_noPrompt && !m_quitting && closeToTray && closeToTray()) {
        hide();
        event->ignore();
        return;
    }
    if (m_noPrompt) {
        // The window closes whatever this save returns.
        SaveChangesNow();
    } else if (!SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
    // Called only after the close was accepted.
    if (onClosed) onClosed();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without a local file is left unaccepted, so the drop is refused.
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    activateWindow();
    // OpenDocument may first ask whether to save the current document.
    OpenDocument(path);
}
