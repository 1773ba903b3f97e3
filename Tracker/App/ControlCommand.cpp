// The requests of the command line to the running tracker.

#include "Tracker/App/ControlCommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Log.h"
#include "Tracker/App/ControlBus.h"

// The process environment, handed on unchanged to the tracker that posix_spawn starts.
extern char** environ;

namespace {

const char kUsage[] =
    "usage: KRNMgr --start PATH     start tracking PATH (e.g. Work/Project1/; case-insensitive,\n"
    "                               a unique prefix is enough)\n"
    "       KRNMgr --stop           start the Stop task\n"
    "       KRNMgr --toggle         stop, or go back to the item before the last stop\n"
    "       KRNMgr --status [--json]  what runs: item, since when, its seconds, today's total\n"
    "The running KRNMgr answers; one is started in the tray when none runs.\n";

// The wait for a started tracker, polled every 100 ms, so at most 600 checks.
constexpr int kStartWaitMs = 60000;

int BadInput(const std::string& message) {
    std::fprintf(stderr, "KRNMgr: %s\n%s", message.c_str(), kUsage);
    return 2;
}

struct CRequest {
    QString method;
    QString argument;
    bool hasArgument = false;
};

// Reads the line into one request; an empty text, or what is wrong.
std::string ParseRequest(int argc, char** argv, CRequest& request) {
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as empty text and then refused as an unknown argument.
        const std::string a = argv[i] ? argv[i] : "";
        QString method;
        if (a == "--start") method = QStringLiteral("Start");
        if (a == "--stop") method = QStringLiteral("Stop");
        if (a == "--toggle") method = QStringLiteral("Toggle");
        if (a == "--status") method = QStringLiteral("Status");
        if (a == "--json") {
            json = true;
            continue;
        }
        // Every argument except --json must be one of the four request words.
        if (method.isEmpty()) return "unknown argument '" + a + "'";
        // A second request word of any kind is refused, for example "--stop --status".
        if (!request.method.isEmpty()) return "one request at a time";
        request.method = method;
        if (a == "--start") {
            // An empty PATH counts as missing.
            if (i + 1 >= argc || !argv[i + 1][0]) return "--start needs a PATH";
            request.argument = QString::fromLocal8Bit(argv[++i]);
            request.hasArgument = true;
        }
    }
    // --json may stand anywhere on the line because it is checked after the loop. It turns Status
    // into StatusJson.
    if (json && request.method != QStringLiteral("Status")) return "--json goes with --status";
    if (json) request.method = QStringLiteral("StatusJson");
    return std::string();
}

// Starts this program in the tray, on its own session, its output to /dev/null (a caller
// reading our output must not wait for the tracker's end). The child, or -1.
pid_t StartTracker() {
    char self[4096];
    // readlink does not end the path with a zero byte. Reading at most size - 1 bytes leaves room
    // for the one added below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Descriptor 0 is opened for reading and 1 and 2 for writing, all on /dev/null.
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new session detaches the tracker from the caller's terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    char tray[] = "--tray";
    char* args[] = {self, tray, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self, &files, &attr, args, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return pid;
}

}  // namespace

// Any of the four words anywhere on the line makes it a request; --json alone does not.
bool IsControlCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] &&
            (std::strcmp(argv[i], "--start") == 0 || std::strcmp(argv[i], "--stop") == 0 ||
             std::strcmp(argv[i], "--toggle") == 0 || std::strcmp(argv[i], "--status") == 0))
            return true;
    return false;
}

int RunControlCommand(int argc, char** argv) {
    SetProgramName("KRNMgr");
    CRequest request;
    const std::string refusal = ParseRequest(argc, argv, request);
    if (!refusal.empty()) return BadInput(refusal);

    // Qt gets only the program name, so the request's words are never read as toolkit options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "KRNMgr: no session bus: %s\n",
                     bus.lastError().message().toLocal8Bit().constData());
        return 1;
    }
    const QString service = QString::fromLatin1(kControlService);
    if (!bus.interface()->isServiceRegistered(service)) {
        const pid_t child = StartTracker();
        if (child < 0) {
            std::fprintf(stderr, "KRNMgr: cannot start a tracker\n");
            return 1;
        }
        LOGTRACE("KRNMgr", 1, "No tracker on the session bus: started pid %d in the tray", child);
        bool up = false;
        for (int waited = 0; waited < kStartWaitMs && !up; waited += 100) {
            int status = 0;
            // A child that has already ended will never take the name, so waiting on is pointless.
            // status is the raw waitpid value.
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr,
                             "KRNMgr: the tracker started for the request ended (status "
                             "%d); is there a display?\n",
                             status);
                return 1;
            }
            QThread::msleep(100);
            up = bus.interface()->isServiceRegistered(service);
        }
        if (!up) {
            std::fprintf(stderr, "KRNMgr: the tracker started for the request did not answer\n");
            return 1;
        }
    }
    QDBusInterface tracker(service, QString::fromLatin1(kControlPath),
                           QString::fromLatin1(kControlInterface), bus);
    // Allows the tracker 30 seconds to answer.
    tracker.setTimeout(30000);
    const QDBusReply<QString> reply = request.hasArgument
                                          ? tracker.call(request.method, request.argument)
                                          : tracker.call(request.method);
    if (!reply.isValid()) {
        std::fprintf(stderr, "KRNMgr: %s\n", reply.error().message().toUtf8().constData());
        return 1;
    }
    std::printf("%s\n", reply.value().toUtf8().constData());
    // A failed flush, for example into a closed pipe, gives exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
