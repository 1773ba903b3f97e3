/*
 * Starts the viewer. RunFolioViewer sets the program name and title and answers help and version
 * before Qt exists. It picks the offscreen platform for PDF output, builds the QApplication,
 * parses the remaining arguments and changes to the home folder. Then it branches. An output path
 * runs PrintPdf, which prints the file without a window and returns an exit code. Otherwise
 * ShowWindow wires a CPageFile, the printer host and the UI host to the main frame and runs the
 * event loop.
 */
#include "Viewer/App/ViewerApp.h"

#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Platform/Qt/QtUiHost.h"
#include "Viewer/App/AppPrinterHost.h"
#include "Viewer/App/CommandLine.h"
#include "Viewer/App/MainFrame.h"
#include "Viewer/App/PageView.h"
#include "Viewer/App/Paper.h"
#include "Viewer/App/PrintJob.h"
#include "Viewer/App/ViewerIcon.h"
#include "Viewer/PageFile.h"

namespace {

int PrintPdf(const CViewerArgs& args) {
    // The locale's paper is the default and a --paper name replaces it. An unknown name is a
    // command-line error (exit 2) before any file is touched.
    QPageSize paper = LocalePaper();
    if (!args.paper.empty() && PaperByName(args.paper, paper) != 0) {
        std::fprintf(stderr, "FolioViewer: Unknown paper %s\n%s", args.paper.c_str(),
                     ViewerUsage());
        return 2;
    }
    CPageFile doc;
    CTxt err;
    // err goes both to the log and to stderr; exit 1 marks a failed print, as opposed to a wrong
    // command line.
    if (PrintFileToPdf(doc, args.file.c_str(), args.pdfOut.c_str(), paper, args.cashDrawer, err) !=
        0) {
        LOGTRACE("FolioView", 1, "PrintPdf: %s", static_cast<const char*>(err));
        std::fprintf(stderr, "FolioViewer: %s\n", static_cast<const char*>(err));
        return 1;
    }
    return 0;
}

int ShowWindow(QApplication& app, const CViewerArgs& args) {
    CQtUiHost host;
    host.Install();
    CAppPrinterHost printers;
    CPageFile doc;
    doc.SetPrinterHost(&printers);
    doc.SetBeepHandler([]() { QApplication::beep(); });
    // A printer that cannot be set up is only logged; the window still opens.
    try {
        doc.InitPrinter();
    } catch (const std::exception&) {
        LOGTRACE("DiagView1", 1, "TryError: Init Printer Settings");
    }

    CMainFrame frame(doc, &printers);
    host.SetParentWidget(&frame);
    // These handlers capture frame by reference, so they are valid only while this function runs;
    // the UI host is unset below before frame goes out of scope.
    host.SetStatusHandler(
        [&frame](const std::string& s) { frame.ShowStatus(QString::fromStdString(s)); });
    host.SetInvalidateHandler([&frame]() { frame.View()->Refresh(); });
    // Without a window manager the maximised state is never applied: start at full size.
    if (QScreen* screen = frame.screen()) frame.setGeometry(screen->availableGeometry());
    frame.showMaximized();
    // Without a file argument the window opens with no document.
    if (!args.file.empty()) frame.OpenFile(QString::fromStdString(args.file));
    int rc = app.exec();
    // Unsets the UI host before host, frame and doc are destroyed at the end of this scope.
    SetUiHost(nullptr);
    return rc;
}

}  // namespace

int RunFolioViewer(int argc, char** argv) {
    SetProgramName("FolioViewer");
    SetProgramTitle("FolioViewer");
    // Help, version and a wrong line need no display.
    const int answered = AnswerViewerArgsEarly(argc, argv);
    // A non-negative answer is the exit code of arguments handled before Qt starts; negative means
    // carry on.
    if (answered >= 0) return answered;
    // Printing into a PDF needs no display: scripts and tests run it anywhere.
    if (WantsPrintPdf(argc, argv)) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("FolioViewer"));
    QApplication::setDesktopFileName(QStringLiteral("folioviewer"));
    QApplication::setWindowIcon(ViewerIcon());

    // Qt has taken its own options out of argv by now.
    std::vector<std::string> rest(argv + 1, argv + argc);
    CViewerArgs args;
    std::string err;
    // A parse error prints the message and the usage and exits with 2, the same code as an unknown
    // paper.
    if (ParseViewerArgs(rest, args, err) != 0) {
        std::fprintf(stderr, "FolioViewer: %s\n%s", err.c_str(), ViewerUsage());
        return 2;
    }
    if (args.help) {
        std::fputs(ViewerUsage(), stdout);
        return 0;
    }
    // Paths are absolute now; settings, logs and reports live in the home folder.
    if (chdir(GetAppDir()) != 0)
        LOGTRACE("FolioView", 1, "Cannot change to the home folder %s", GetAppDir());

    // An output path chooses the PDF mode, which needs only the parsed arguments; the window mode
    // needs the running application.
    if (!args.pdfOut.empty()) return PrintPdf(args);
    return ShowWindow(app, args);
}
