#pragma once
// A desktop service for tests (notifications, screen saver, idle monitor) on a bus of the
// test's own: its own connection in a thread of its own, so a blocking call from the test's
// thread gets its answer. Every call is answered with one value and recorded.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>
#include <QVariant>
#include <atomic>

class CFakeBusService : public QThread {
  public:
    CFakeBusService(QString address, QString service, QString path, QVariant answer)
        : m_address(std::move(address)),
          m_service(std::move(service)),
          m_path(std::move(path)),
          m_answer(std::move(answer)) {}
    ~CFakeBusService() override {
        quit();
        wait();
    }
    // Starts the thread and waits until the service has its name. False when it could not.
    bool Serve() {
        start();
        while (m_state == 0) QThread::msleep(10);
        return m_state == 1;
    }
    QList<QDBusMessage> Calls() {
        QMutexLocker hold(&m_lock);
        return m_calls;
    }

  protected:
    void run() override {
        class CObject : public QDBusVirtualObject {
          public:
            explicit CObject(CFakeBusService& owner) : m_owner(owner) {}
            QString introspect(const QString&) const override { return QString(); }
            bool handleMessage(const QDBusMessage& message,
                               const QDBusConnection& connection) override {
                {
                    QMutexLocker hold(&m_owner.m_lock);
                    m_owner.m_calls << message;
                }
                connection.send(message.createReply(m_owner.m_answer));
                return true;
            }

          private:
            CFakeBusService& m_owner;
        } object(*this);
        const QString name = QStringLiteral("fake-") + m_service;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
            const bool ok =
                bus.registerVirtualObject(m_path, &object) && bus.registerService(m_service);
            m_state = ok ? 1 : -1;
            if (ok) exec();
            bus.unregisterObject(m_path);
        }
        QDBusConnection::disconnectFromBus(name);
    }

  private:
    QString m_address, m_service, m_path;
    QVariant m_answer;
    std::atomic<int> m_state{0};
    QMutex m_lock;
    QList<QDBusMessage> m_calls;
};
