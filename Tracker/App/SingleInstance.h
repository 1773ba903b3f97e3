#pragma once
// CSingleInstance: one document has one tracker. The KRNMgr that has a document open listens
// on a local socket named after the document's canonical path, in a folder only the user can
// enter; a later start on the same document connects, asks it to come forward and exits. Both
// ends check that the peer runs as the same user.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit CSingleInstance(QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Asks the KRNMgr that has document open to come forward. True when it answered.
    static bool HandOver(const QString& document);
    // Listens for later starts on document (another document replaces the one before).
    // False when the socket cannot be made (the lock on the history still keeps writers out).
    bool Listen(const QString& document);
    // Runs on the GUI thread when a later start handed its request over.
    std::function<void()> onRequest;
    // Runs on the GUI thread for any other first line: true when it answered the request.
    std::function<bool(class QLocalSocket* socket, const QByteArray& line)> onMessage;

    // The socket of a document: "<runtime folder>/krnmgr-<hash of the canonical path>"; empty
    // when no private runtime folder can be had.
    static QString SocketPath(const QString& document);

  private:
    void OnConnection();

    QLocalServer* m_server = nullptr;
    QString m_path;
};
