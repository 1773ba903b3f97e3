#pragma once
// CKRNMgrApp: the KRNMgr program - start-up (settings, drawing resources, the document to
// open, the window's place, the start-on-login entry) and the end (the model records the
// running interval and the Logout, then the drawing resources are released).

#include <memory>
#include <string>
#include <vector>

#include "Platform/Qt/QtProgressSink.h"
#include "Tracker/App/KRNMgrUiHost.h"
#include "Tracker/App/SingleInstance.h"

class CDesktopSession;
class CMainFrame;
class CSummaryReport;
class CTaskDocument;

class CKRNMgrApp {
  public:
    CKRNMgrApp();
    ~CKRNMgrApp();
    CKRNMgrApp(const CKRNMgrApp&) = delete;
    CKRNMgrApp& operator=(const CKRNMgrApp&) = delete;

    // args: the command line after the program name. Opens the document on the command line,
    // else the last one (CurrFile), else Sample.krn of the home folder, else a new one, and
    // shows the main window. 1 started; 0 when the document could not be opened or made.
    int InitInstance(const std::vector<std::string>& args);
    // Ends the run: the window goes, the model records the running interval and the Logout,
    // the drawing resources are released. Safe to call twice.
    void ExitInstance();

    CTaskDocument* Document() const { return m_doc.get(); }
    CMainFrame* Frame() const { return m_frame.get(); }
    CSummaryReport* Report() const { return m_report.get(); }
    int IsStartupFinished() const { return m_startupFinished; }
    // InitInstance found the document open in another KRNMgr and handed the start over.
    bool IsHandedOver() const { return m_handedOver; }
    // The tray, the session bus, the idle watch and the reminders (null before InitInstance).
    CDesktopSession* Desktop() const { return m_desktop.get(); }
    // --tray: the window starts hidden when the desktop has a tray.
    bool startInTray = false;

    // The Sample.krn that ships with the program, copied into the home folder when none is
    // there: "<program folder>/../share/chronotally/Sample.krn". Tests point it elsewhere.
    std::string shippedSample;
    static std::string DefaultShippedSample();
    // Whether the program installs its own Qt UI host and progress dialog (tests keep the
    // scripted host they installed).
    bool useOwnUiHost = true;

  private:
    void CopyShippedSample();

    CKRNMgrUiHost m_host;
    CQtProgressSink m_progress;
    std::unique_ptr<CSummaryReport> m_report;  // the databases' report owner: outlives the model
    std::unique_ptr<CTaskDocument> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CDesktopSession> m_desktop;
    CMainFrame* m_frameRaw = nullptr;  // the frame while it exists, for the report owner
    CSingleInstance m_instance;
    int m_startupFinished = 0;
    bool m_handedOver = false;
    bool m_ended = false;
};

// The program's main: 0 after a normal end, 1 when it could not start (no display, no
// document).
int RunKRNMgr(int argc, char** argv);
