/*
 * Runs a private dbus-daemon for one test process and exports a notification service on it that
 * records what it is asked. The PrivateSessionBus constructor starts the daemon, reads the address
 * it prints and puts it in DBUS_SESSION_BUS_ADDRESS. FakeNotificationServer::start then opens its
 * own named connection to that address, so it must run after the constructor. Notify appends each
 * call to `shown`, and stop undoes start.
 */
#include "session_bus.h"

#include <QDBusConnectionInterface>
#include <QTest>

namespace veloria::test {

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    // --print-address=1 makes the daemon write its bus address to standard output, which is why
    // the constructor waits for output and reads one line.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        qFatal("dbus-daemon did not start (scripts/setup installs it)");
    address_ = QString::fromUtf8(daemon.readLine()).trimmed();
    // Only connections opened after this point use the private bus, so the bus must exist before
    // anything touches the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    daemon.terminate();
    if (!daemon.waitForFinished(3000))
        daemon.kill();
}

bool FakeNotificationServer::start()
{
    static int count = 0;
    // The counter gives each start its own connection name, so starting again after stop, or
    // starting a second server, never reuses a name.
    connectionName = QStringLiteral("fake-notifications-%1").arg(++count);
    QDBusConnection bus =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), connectionName);
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(serviceName);
}

void FakeNotificationServer::stop()
{
    if (connectionName.isEmpty())
        return;
    // Looks up the connection that start opened under this name.
    QDBusConnection bus(connectionName);
    bus.unregisterService(serviceName);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(connectionName);
    connectionName.clear();
}

uint FakeNotificationServer::Notify(const QString &app, uint replaces, const QString &icon,
                                    const QString &summary, const QString &body, const QStringList &actions,
                                    const QVariantMap &hints, int)
{
    // A non-zero `replaces` gets that same id back and leaves nextId alone; otherwise ids run 1,
    // 2, 3 in call order.
    const uint id = replaces ? replaces : nextId++;
    shown.append({app, replaces, icon, summary, body, actions, hints, id});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    emit NotificationClosed(id, 3);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

// QtDBus sends the non-const reference parameters back as extra output arguments after the
// returned name.
QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Veloria tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

} // namespace veloria::test
