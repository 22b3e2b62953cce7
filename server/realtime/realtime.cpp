#include "realtime.h"

#include "core/database.h"
#include "core/server_context.h"
#include "realtime_hub.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QUrlQuery>

namespace veloria::server {

void installRealtime(ServerContext &ctx)
{
    // Migrations may have changed the publication since the capture was last installed.
    try {
        Database::forThisThread().exec("SELECT realtime.install_capture()");
    } catch (const DbError &e) {
        qWarning().noquote() << "Realtime capture not installed:" << e.message;
    }
    const QByteArray connInfo = "host='" +
                                QDir(ctx.config().dataDir).filePath("run").toUtf8().replace("'", "\\'") +
                                "' dbname=veloria user=postgres";
    auto *hub = new realtime::RealtimeHub(ctx, connInfo, {}, QCoreApplication::instance());
    ctx.addWebSocket("/realtime/v1/websocket",
                     [hub](QWebSocket *socket, const QUrlQuery &query) { hub->accept(socket, query); });
}

} // namespace veloria::server
