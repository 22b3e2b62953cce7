/*
 * Starts the realtime endpoint. It refreshes the database capture, then builds a RealtimeHub on a
 * thread of its own that owns it. Upgrades on the realtime WebSocket path are then routed to the
 * hub's accept.
 */
#include "realtime.h"

#include "core/database.h"
#include "core/server_context.h"
#include "realtime_hub.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QThread>
#include <QUrlQuery>

namespace veloria::server {

void installRealtime(ServerContext &ctx)
{
    // Migrations may have changed the publication since the capture was last installed.
    try {
        // A failure is only logged, so the hub is still created and the path still registered.
        Database::forThisThread().exec("SELECT realtime.install_capture()");
    } catch (const DbError &e) {
        qWarning().noquote() << "Realtime capture not installed:" << e.message;
    }
    // The listener's libpq host is the run directory under dataDir, in single quotes; any quote in
    // the path is backslash-escaped so the value stays one token.
    const QByteArray connInfo = "host='" +
                                QDir(ctx.config().dataDir).filePath("run").toUtf8().replace("'", "\\'") +
                                "' dbname=veloria user=postgres";
    auto *thread = new QThread(QCoreApplication::instance());
    thread->setObjectName("realtime");
    auto *hub = new realtime::RealtimeHub(ctx, connInfo);
    // The hub has no parent so it can be moved; start() then runs on the new thread through
    // started, and deleteLater runs on finished.
    hub->moveToThread(thread);
    QObject::connect(thread, &QThread::started, hub, &realtime::RealtimeHub::start);
    QObject::connect(thread, &QThread::finished, hub, &QObject::deleteLater);
    // Quitting blocks until the realtime thread's event loop has exited.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread, [thread] {
        thread->quit();
        thread->wait();
    });
    thread->start();
    // Each upgraded socket is handed to the hub's accept together with its query.
    ctx.addWebSocket(
        "/realtime/v1/websocket",
        [hub](QWebSocket *socket, const QUrlQuery &query) { hub->accept(socket, query); }, hub);
}

} // namespace veloria::server
