#pragma once
// A private D-Bus session bus for one test process, and a small notification service on it that writes down
// what it is asked to show and can report clicks as the desktop's would.
//
//     PrivateSessionBus bus;              // before anything touches the session bus
//     FakeNotificationServer server;
//     server.start();                      // now org.freedesktop.Notifications is on the bus

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

namespace veloria::test {

class PrivateSessionBus
{
public:
    // Starts dbus-daemon --session and points this process's DBUS_SESSION_BUS_ADDRESS at it. Aborts the
    // test run when dbus-daemon cannot start.
    PrivateSessionBus();
    ~PrivateSessionBus();

    QString address() const { return address_; }

private:
    QProcess daemon;
    QString address_;
};

class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        QString app;
        uint replaces = 0;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0; // what Notify answered
    };

    // Everything Notify was asked, in order.
    QList<Shown> shown;

    // Takes the service's name on its own connection to the session bus.
    bool start();
    // Leaves the bus (the desktop has no notification service any more).
    void stop();
    // The user clicks the notification the server answered id for.
    void click(uint id) { emit ActionInvoked(id, QStringLiteral("default")); }

public slots:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QString connectionName;
    uint nextId = 1;
};

} // namespace veloria::test
