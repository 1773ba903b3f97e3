/*
 * Keeps one tracker per document over a Unix local socket whose name comes from the document path.
 * SocketPath picks a private runtime folder and hashes the path into a name. Listen serves that
 * name from the tracker that has the document open. HandOver, run by a later start, connects,
 * sends "raise" and waits for "ok". Both sides reject a peer whose SO_PEERCRED uid differs from
 * their own. OnConnection answers "raise" through onRequest and passes any other first line to
 * onMessage.
 */
#include "Tracker/App/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "Core/Runtime/Log.h"

namespace {

// Limit in milliseconds for each connect, write and read wait in HandOver.
constexpr int kWaitMs = 3000;

// A folder of ours alone: owned by this user, no links, nobody else may enter.
bool IsPrivateDir(const QByteArray& path) {
    // lstat does not follow a symbolic link, so a link fails the S_ISDIR test. The 077 mask
    // requires that group and others have no permission bits at all.
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

QString RuntimeDir() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && IsPrivateDir(xdg)) return QString::fromLocal8Bit(xdg);
    const QByteArray own = "/tmp/chronotally-" + QByteArray::number(getuid());
    // The result of mkdir is not checked. A folder that already exists is accepted if IsPrivateDir
    // passes, and one made by another user fails that check.
    mkdir(own.constData(), 0700);
    if (IsPrivateDir(own)) return QString::fromLocal8Bit(own);
    LOGTRACE("KRNMgr", 1,
             "No private runtime folder (%s): one tracker per document is "
             "not checked",
             own.constData());
    return QString();
}

bool PeerIsUs(const QLocalSocket& socket) {
    // SO_PEERCRED yields the uid of the process on the other end of the connected socket.
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                      &len) == 0 &&
           cred.uid == getuid();
}

}  // namespace

CSingleInstance::CSingleInstance(QObject* parent) : QObject(parent) {}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::SocketPath(const QString& document) {
    const QString dir = RuntimeDir();
    if (dir.isEmpty()) return QString();
    QString canonical = QFileInfo(document).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; in that case the absolute path is
    // hashed instead.
    if (canonical.isEmpty()) canonical = QFileInfo(document).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return dir + QStringLiteral("/krnmgr-") + QString::fromLatin1(hash);
}

bool CSingleInstance::HandOver(const QString& document) {
    const QString path = SocketPath(document);
    if (path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kWaitMs)) return false;
    if (!PeerIsUs(socket)) {
        LOGTRACE("KRNMgr", 1, "Ignoring %s: not served by this user",
                 path.toLocal8Bit().constData());
        return false;
    }
    socket.write("raise\n");
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    // The answer may arrive in pieces, so the loop waits until a whole line is buffered or a wait
    // times out.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kWaitMs)) return false;
    return socket.readLine().trimmed() == "ok";
}

bool CSingleInstance::Listen(const QString& document) {
    const QString path = SocketPath(document);
    // Listening again on the same path keeps the existing server. Any other path, an empty one
    // included, drops the old server first.
    if (path == m_path && m_server) return true;
    delete m_server;
    m_server = nullptr;
    m_path.clear();
    if (path.isEmpty()) return false;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // A socket left by a crashed run answers nobody: replace it. One that answers is a
        // live tracker; the lock on the history keeps the second one from writing.
        QLocalSocket probe;
        probe.connectToServer(path);
        // If a connect succeeds within 500 ms, a live tracker owns the socket and the path is left
        // alone. Only a socket that does not answer is removed and listened on again.
        if (probe.waitForConnected(500) || !QLocalServer::removeServer(path) ||
            !server->listen(path)) {
            LOGTRACE("KRNMgr", 1, "Cannot listen on %s", path.toLocal8Bit().constData());
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
    m_server = server;
    m_path = path;
    return true;
}

void CSingleInstance::OnConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A small read buffer limits how much a peer can queue before a line ends.
        socket->setReadBufferSize(64);
        if (!PeerIsUs(*socket)) {
            LOGTRACE("KRNMgr", 1, "Refused a connection of another user");
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            // Only a complete first line is acted on; a partial line waits for the next readyRead.
            if (!socket->canReadLine()) return;
            const QByteArray request = socket->readLine().trimmed();
            if (request != "raise") {
                // Other requests have their own protocols (EditHandOver.h).
                if (!onMessage || !onMessage(socket, request)) socket->abort();
                return;
            }
            LOGTRACE("KRNMgr", 1, "Another start on this document: bringing the window forward");
            if (onRequest) onRequest();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}
