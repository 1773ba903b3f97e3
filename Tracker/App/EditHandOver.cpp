/*
 * Carries interval edit commands from a second launch to the tracker that already runs, over the
 * local socket of the single-instance check. The asking side connects and checks that the peer
 * runs under our user id. It then sends a header with the body length and the arguments, each
 * ended by a NUL, and waits for a "done" header and two texts of the stated lengths. The serving
 * side checks the size, reads and parses the arguments, runs them on the model and answers with
 * the exit code and both texts before disconnecting. Both sides wait through helpers that bound
 * the total time, not each read.
 */
#include "Tracker/App/EditHandOver.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalSocket>

#include "Core/Runtime/Log.h"
#include "Tracker/App/SingleInstance.h"
#include "Tracker/IntervalEditRequest.h"

namespace {

constexpr int kWaitMs = 3000;
constexpr int kAnswerWaitMs = 120000;  // an edit of a long history takes a while
// Largest request body the server accepts; a larger declared size aborts the connection.
constexpr qint64 kMaxRequest = 64 * 1024;

// SO_PEERCRED gives the connecting process's credentials; the peer counts only when the call
// succeeds and its uid equals ours.
bool PeerIsUs(QLocalSocket& socket) {
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                      &len) == 0 &&
           cred.uid == getuid();
}

// Waits until n bytes can be read; false when waitMs passed first.
bool WaitFor(QLocalSocket& socket, qint64 n, int waitMs) {
    QElapsedTimer timer;
    timer.start();
    while (socket.bytesAvailable() < n) {
        // The remaining budget is recomputed each pass, so several partial arrivals share one
        // waitMs in total.
        const int left = waitMs - static_cast<int>(timer.elapsed());
        // On timeout or failure the answer is whether enough bytes arrived anyway.
        if (left <= 0 || !socket.waitForReadyRead(left)) return socket.bytesAvailable() >= n;
    }
    return true;
}

bool WaitLine(QLocalSocket& socket, int waitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!socket.canReadLine()) {
        const int left = waitMs - static_cast<int>(timer.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left)) return socket.canReadLine();
    }
    return true;
}

}  // namespace

int HandOverEdit(const QString& document, const std::vector<std::string>& args, std::string& out,
                 std::string& errors) {
    const QString path = CSingleInstance::SocketPath(document);
    if (path.isEmpty()) return -1;
    QLocalSocket socket;
    socket.connectToServer(path);
    // A connect timeout or a peer of another user gives -1, the same as no tracker at all.
    if (!socket.waitForConnected(kWaitMs) || !PeerIsUs(socket)) return -1;
    QByteArray payload;
    for (const std::string& a : args)
        payload.append(a.c_str(), static_cast<qsizetype>(a.size() + 1));
    socket.write("edit " + QByteArray::number(payload.size()) + "\n" + payload);
    if (!socket.waitForBytesWritten(kWaitMs) || !WaitLine(socket, kAnswerWaitMs)) return -1;
    const QList<QByteArray> head = socket.readLine().trimmed().split(' ');
    // The header needs exactly four fields starting with "done"; once one number fails to parse,
    // ok stays false and the later ones are skipped.
    bool ok = head.size() == 4 && head[0] == "done";
    const int code = ok ? head[1].toInt(&ok) : -1;
    const qint64 outLen = ok ? head[2].toLongLong(&ok) : 0;
    const qint64 errLen = ok ? head[3].toLongLong(&ok) : 0;
    if (!ok || outLen < 0 || errLen < 0 || !WaitFor(socket, outLen + errLen, kAnswerWaitMs))
        return -1;
    out = socket.read(outLen).toStdString();
    errors = socket.read(errLen).toStdString();
    return code;
}

bool ServeEditRequest(QLocalSocket* socket, const QByteArray& line, CTrackerModel& model) {
    if (!line.startsWith("edit ")) return false;
    bool ok = false;
    const qint64 size = line.mid(5).toLongLong(&ok);
    // A read buffer size of 0 means unlimited, so a body up to kMaxRequest can be buffered whole.
    socket->setReadBufferSize(0);
    if (!ok || size < 0 || size > kMaxRequest || !WaitFor(*socket, size, kWaitMs)) {
        socket->abort();
        return true;
    }
    std::vector<std::string> args;
    for (const QByteArray& a : socket->read(size).split('\0')) args.push_back(a.toStdString());
    // Splitting "a\0b\0" gives "a", "b" and an empty last piece, which is dropped here.
    if (!args.empty() && args.back().empty()) args.pop_back();  // after the last NUL
    CEditRequest request;
    std::string out, errors;
    // Exit code 2 is answered when parsing fails, together with the parser's error text.
    int code = 2;
    if (ParseEditRequest(args, request, errors) == 0) {
        LOGTRACE("KRNMgr", 1, "Interval request handed over: %s",
                 args.empty() ? "" : args[0].c_str());
        code = RunEditRequest(model, request, out, errors);
    }
    socket->write("done " + QByteArray::number(code) + " " +
                  QByteArray::number(static_cast<qsizetype>(out.size())) + " " +
                  QByteArray::number(static_cast<qsizetype>(errors.size())) + "\n");
    socket->write(out.data(), static_cast<qint64>(out.size()));
    socket->write(errors.data(), static_cast<qint64>(errors.size()));
    socket->flush();
    socket->disconnectFromServer();
    return true;
}
