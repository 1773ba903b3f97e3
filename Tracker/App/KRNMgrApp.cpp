#include "Tracker/App/KRNMgrApp.h"

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Graph/HLXGraph.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Progress.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Platform/Net/HttpClient.h"
#include "Platform/Qt/GuiThread.h"
#include "Tracker/App/AppIcon.h"
#include "Tracker/App/CommandLine.h"
#include "Tracker/App/DesktopSession.h"
#include "Tracker/App/DisplayLoss.h"
#include "Tracker/App/EditHandOver.h"
#include "Tracker/App/EditItemDlg.h"
#include "Tracker/App/FontCommand.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/App/QuitSignals.h"
#include "Tracker/App/StartupShortcut.h"
#include "Tracker/App/StartupTiming.h"
#include "Tracker/App/WindowPos.h"
#include "Tracker/SummaryReport.h"
#include "Tracker/TaskDocument.h"
#include "Tracker/TrackerModel.h"

namespace {

bool IsFile(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

// The report owner of the program: the summary report, and its progress in the status bar.
class CAppReportOwner : public CSummaryReport {
  public:
    CAppReportOwner(CTrackerModel& model, CMainFrame*& frame)
        : CSummaryReport(model), m_model(model), m_frame(frame) {}

    // Event 6, "<percent>\t<message>": the model's progress (100 for a negative percent) and
    // the message in the status bar. The event comes once a row, so the status bar takes a
    // message at most every 50 ms; the last one is shown when the run is over.
    int OnReportEvent(int event, CDbMgr* mgr, const char* text, CDbRecordSet* rs,
                      CReportEngine* engine, CTxt& err) override {
        if (event != 6) return CSummaryReport::OnReportEvent(event, mgr, text, rs, engine, err);
        const char* tab = text ? std::strchr(text, '\t') : nullptr;
        const float percent = text ? static_cast<float>(std::atof(text)) : 100.0f;
        m_model.progress = percent < 0 ? 100.0f : percent;
        if (tab) {
            m_pending.assign(tab + 1);
            if (percent < 0 || !m_shown.isValid() || m_shown.elapsed() >= 50) ShowPending();
        } else if (percent < 0) {
            ShowPending();
        }
        return 0;
    }

  private:
    // The report runs on a thread of its own: the text goes to the window on the GUI thread.
    void ShowPending() {
        if (m_pending.empty()) return;
        CMainFrame*& frame = m_frame;
        PostToGui([&frame, text = QString::fromUtf8(m_pending.c_str())]() {
            if (frame) frame->SetMessageText(text);
        });
        m_pending.clear();
        m_shown.start();
    }

    CTrackerModel& m_model;
    CMainFrame*& m_frame;
    std::string m_pending;
    QElapsedTimer m_shown;
};

}  // namespace

CKRNMgrApp::CKRNMgrApp() : shippedSample(DefaultShippedSample()) {}

CKRNMgrApp::~CKRNMgrApp() {
    ExitInstance();
}

std::string CKRNMgrApp::DefaultShippedSample() {
    CTxt dir;
    CTxt::GetExeName(dir, 4);
    return std::string(dir) + "../share/chronotally/Sample.krn";
}

void CKRNMgrApp::CopyShippedSample() {
    const std::string home = std::string(GetAppDir()) + "/Sample.krn";
    if (IsFile(home) || !IsFile(shippedSample)) return;
    if (CopyFileData(shippedSample.c_str(), home.c_str()) != 0)
        LOGTRACE("Init", 1, "Cannot copy %s to %s", shippedSample.c_str(), home.c_str());
}

int CKRNMgrApp::InitInstance(const std::vector<std::string>& args) {
    SetProgramTitle(kKRNMgrTitle);
    if (useOwnUiHost) {
        m_host.Install();
        m_progress.Install();
    }

    IniWriteTxt("COLOR", "1", "Default|Black");
    CHLXGraph* graph = CHLXGraph::Instance();
    graph->InitIniKRN(0);
    graph->InitObjects(1);

    m_doc = std::make_unique<CTaskDocument>();
    CTrackerModel& model = m_doc->model;
    RecordOnDisplayLoss(&model);
    m_report = std::make_unique<CAppReportOwner>(model, m_frameRaw);
    m_frame = std::make_unique<CMainFrame>(*m_doc, m_report.get());
    m_frameRaw = m_frame.get();
    CMainFrame* frame = m_frame.get();
    m_startupFinished = 0;
    TakeModelFonts(model);

    m_host.SetModel(&model);
    m_host.SetParentWidget(frame);
    m_host.SetViewWidget(frame->View());
    m_host.SetStatusHandler(
        [frame](const std::string& s) { frame->SetMessageText(QString::fromStdString(s)); });
    m_host.SetInvalidateHandler([frame]() { frame->RefreshView(); });
    m_doc->onCaption = [this, frame](const char* caption) {
        frame->SetCaption(caption);
        // Later starts on this document come to this window.
        if (m_doc->model.filePath.IsFilled())
            m_instance.Listen(QString::fromUtf8(static_cast<const char*>(m_doc->model.filePath)));
    };
    m_instance.onRequest = [frame]() {
        frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
        frame->show();
        frame->raise();
        frame->activateWindow();
    };
    // Interval verbs of a later start run here, on this window's model.
    m_instance.onMessage = [&model](QLocalSocket* socket, const QByteArray& line) {
        return ServeEditRequest(socket, line, model);
    };
    CSummaryReport* report = m_report.get();
    m_doc->attachReportOwner = [report](CTrackerModel&) { report->AttachToDatabases(); };
    m_doc->firstRunSample = [](CTrackerModel& m, CTxt& error) { return m.FirstRunSample(error); };
    model.editItemDialog = [frame, &model](CTaskItem* item) {
        return RunEditItemDialog(model, item, frame);
    };

    // The document: the command line's, else the last one, else the sample of the home folder.
    std::string file = args.empty() ? std::string() : args[0];
    LOGTRACE("Init", 1, "File1: %s", file.c_str());
    CopyShippedSample();
    bool open = true;
    if (file.empty()) {
        CTxt current;
        IniReadTxt("KRNMgr", "CurrFile", "", current);
        LOGTRACE("Init", 1, "File2: %s", static_cast<const char*>(current));
        file = IsFile(current.GetData() ? current.GetData() : "")
                   ? std::string(current)
                   : std::string(GetAppDir()) + "/Sample.krn";
        LOGTRACE("Init", 1, "File3: %s", file.c_str());
        if (IsFile(file)) {
            LOGTRACE("Init", 1, "File5: OPEN %s", file.c_str());
        } else {
            CTxt msg;
            msg.Format("Cannot find file %s", file.c_str());
            GetUiHost().MessageBox(msg, kKRNMgrTitle, MB_OK | MB_ICONERROR);
            LOGTRACE("Init", 1, "File4: NEW %s", file.c_str());
            open = false;
        }
    }
    LOGTRACE("Init", 1, "File6: %s", file.c_str());
    if (open && CSingleInstance::HandOver(QString::fromStdString(file))) {
        LOGTRACE("Init", 1, "%s is open in another KRNMgr: brought it forward", file.c_str());
        m_handedOver = true;
        return 0;
    }
    const int ok =
        open ? frame->OpenDocument(QString::fromStdString(file)) : m_doc->OnNewDocument();
    if (!ok) return 0;

    // The window's place of the last run. One beyond the limits (a maximised window on a very
    // wide display) is fitted to the screen, and the stored text stays until the user moves
    // or sizes the window.
    QRect avail(0, 0, 1024, 800);
    if (QScreen* screen = QGuiApplication::primaryScreen()) avail = screen->availableGeometry();
    CWindowPos pos;
    const bool placed = ReadWindowPos(avail.height(), pos);
    const bool fitted = placed && !pos.IsUsable();
    auto fit = [frame, &avail, &pos]() {
        // The frame's border is known once it is shown; it must fit on the screen too.
        const int borderW = frame->frameGeometry().width() - frame->width();
        const int borderH = frame->frameGeometry().height() - frame->height();
        const CWindowPos place = pos.FitWithin(
            {avail.x(), avail.y(), avail.width() - borderW, avail.height() - borderH});
        frame->move(place.left, place.top);
        frame->resize(place.width, place.height);
        frame->KeepWindowPosWhilePlacedAt(QString::fromStdString(place.Format()));
    };
    if (fitted) {
        fit();
    } else if (placed) {
        frame->move(pos.left, pos.top);
        frame->resize(pos.width, pos.height);
    }
    m_desktop = std::make_unique<CDesktopSession>(*frame, model);
    if (m_desktop->Start(startInTray)) {
        frame->show();
        if (fitted) fit();
    }
    frame->RefreshView();
    LOGTRACE("KRNMgr", 0, "Loaded %d Events", model.events.GetSize());
    LogStartupWhenPainted(frame->View(), model.events.GetSize());

    CTxt error;
    if (ApplyStartupShortcut(IniReadYesNo("KRNMgr", "Startup", 1), error) < 0)
        GetUiHost().MessageBox(error, kKRNMgrTitle, MB_OK | MB_ICONERROR);

    model.flags |= TRK_TRACK_WINDOW;
    frame->SetTrackWindow(true);
    m_startupFinished = 1;
    return 1;
}

void CKRNMgrApp::ExitInstance() {
    if (m_ended) return;
    m_ended = true;
    RecordOnDisplayLoss(nullptr);
    // A report still being written uses the model and the window: it ends first.
    if (m_frame) m_frame->ReportRunner().Wait();
    // Tree edits still waiting for their save go now: the session may be ending.
    if (m_frame) m_frame->SaveChangesNow();
    m_desktop.reset();
    m_frameRaw = nullptr;
    m_frame.reset();
    // Nobody is left to answer: what the end has to say goes to the log.
    if (useOwnUiHost) {
        SetUiHost(nullptr);
        SetProgressSink(nullptr);
    }
    if (m_doc) {
        CTrackerModel& model = m_doc->model;
        // A background generation may be waiting for the GUI thread: keep serving it while
        // it stops after the day it is on.
        model.SampleGenerator().RequestStop();
        QElapsedTimer waited;
        waited.start();
        while (model.sampleThread && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    m_doc.reset();  // records the running interval and the Logout
    m_report.reset();
    CHLXGraph::Release(1);
}

int RunKRNMgr(int argc, char** argv) {
    SetProgramName("KRNMgr");
    SetProgramTitle(kKRNMgrTitle);
    // The command line first: help, version and a wrong line end here, before any display,
    // document or history is touched.
    CCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    CheckDocuments(line);
    const int answered = AnswerCommandLine(line, "KRNMgr");
    if (answered >= 0) return answered;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && (!platform || !*platform)) {
        std::fprintf(stderr,
                     "KRNMgr: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it inside a desktop session, or under a virtual display with\n"
                     "  xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "KRNMgr");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KRNMgr"));
    QApplication::setDesktopFileName(QStringLiteral("krnmgr"));
    QApplication::setWindowIcon(KRNMgrIcon());
    CHttpClient::Install();

    // Paths are made absolute before the home folder becomes the working folder.
    std::vector<std::string> args;
    for (const std::string& doc : line.documents)
        args.push_back(
            QFileInfo(QString::fromLocal8Bit(doc.c_str())).absoluteFilePath().toStdString());
    if (chdir(GetAppDir()) != 0)
        LOGTRACE("Init", 1, "Cannot change to the home folder %s", GetAppDir());

    int rc = 1;
    {
        CKRNMgrApp krn;
        krn.startInTray = line.tray;
        CQuitSignals quit([&krn](int sig) {
            LOGTRACE("KRNMgr", 1, "Signal %d: ending", sig);
            CQuitSignals::CloseModalDialogs();
            if (krn.Frame()) krn.Frame()->CloseWithoutPrompt();
            QCoreApplication::quit();
        });
        if (krn.InitInstance(args)) {
            rc = CQuitSignals::Received() ? 0 : app.exec();
        } else if (krn.IsHandedOver()) {
            rc = 0;
        }
        krn.ExitInstance();
    }
    return rc;
}
