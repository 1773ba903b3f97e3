/*
 * Runs the interval edit verbs from the command line. It prefers to hand the edit to a tracker
 * that already has the document open and does the work in this process only when none takes it.
 * RunIntervalEditCommand parses the request, makes the document path absolute before changing to
 * the application folder, then offers the edit through HandOverEdit. If nobody takes it, every
 * request other than LIST takes the history's writer lock before the document is opened and
 * RunEditRequest runs; Answer prints the output and errors.
 */
#include "Tracker/App/IntervalEditCommand.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Runtime/WriterLock.h"
#include "Tracker/App/EditHandOver.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/CommandDocument.h"
#include "Tracker/HistoryOutput.h"
#include "Tracker/IntervalEditRequest.h"
#include "Tracker/TrackerModel.h"

namespace {

// The same rule as the export command: a relative path is joined to the starting folder, and an
// empty one stays empty.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// The output goes to standard output even when empty, and any errors go to standard error with the
// program prefix. code becomes the exit code.
int Answer(int code, const std::string& out, const std::string& errors) {
    std::fputs(out.c_str(), stdout);
    if (!errors.empty()) std::fprintf(stderr, "KRNMgr: %s\n", errors.c_str());
    return code;
}

}  // namespace

bool IsIntervalEditCommand(int argc, char** argv) {
    // The verb may be any argument, not only the first.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && IsIntervalEditVerb(argv[i])) return true;
    return false;
}

int RunIntervalEditCommand(int argc, char** argv) {
    SetProgramName("KRNMgr");
    SetProgramTitle(kKRNMgrTitle);
    std::vector<std::string> args(argv + 1, argv + argc);
    CEditRequest request;
    std::string error;
    if (ParseEditRequest(args, request, error) < 0) {
        std::fprintf(stderr, "KRNMgr: %s\n%s", error.c_str(), kIntervalEditUsage);
        return 2;
    }
    // This must happen before chdir, which changes the folder that relative paths resolve against.
    request.document = Absolute(request.document);
    if (chdir(GetAppDir()) != 0) {
        std::fprintf(stderr, "KRNMgr: cannot use the home folder %s\n", GetAppDir());
        return 1;
    }
    const std::string doc = CommandDocumentPath(request.document);

    // A tracker with the document open does the work, so its window and memory follow.
    {
        int qargc = 1;
        char* qargv[] = {argv[0], nullptr};
        // A minimal application with only the program name exists just for the hand-over. It is
        // destroyed at the end of this block, before any work is done here.
        QCoreApplication app(qargc, qargv);
        std::vector<std::string> forwarded = args;
        // The forwarded arguments carry the absolute document path, so the receiving tracker does
        // not resolve it against its own folder.
        for (size_t i = 0; i + 1 < forwarded.size(); ++i)
            if (forwarded[i] == "--document") forwarded[i + 1] = request.document;
        std::string out, errors;
        const int code = HandOverEdit(QString::fromStdString(doc), forwarded, out, errors);
        // A negative code means nobody took the edit. Zero or more is the receiving tracker's
        // answer, returned as this command's exit code.
        if (code >= 0) return Answer(code, out, errors);
    }

    CTrackerModel model;
    CTxt why;
    CTxt historyPath;
    // The lock first: no other writer may change the history between reading and writing.
    if (request.kind != CEditRequest::LIST) {
        // filePath is set first, so the history path and the history output refer to this
        // document.
        model.filePath = doc.c_str();
        model.GetHistoryPath(historyPath);
        // A result of -1 ends the command with exit 1 before the document is read.
        if (model.Outputs().History()->AcquireWriterLock(why) == -1)
            return Answer(1, "",
                          std::string("the history is in use: ") + static_cast<const char*>(why));
    }
    // The document is opened for writing unless the request is LIST.
    if (OpenCommandDocument(model, doc, request.kind != CEditRequest::LIST, why) < 0)
        return Answer(2, "",
                      "cannot open the document '" + doc + "': " + static_cast<const char*>(why));
    std::string out, errors;
    const int code = RunEditRequest(model, request, out, errors);
    return Answer(code, out, errors);
}
