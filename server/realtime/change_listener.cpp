/*
 * Keeps one libpq connection LISTENing on the realtime and schema channels, with a socket notifier
 * on the listener's thread calling readNotifications when data arrives. Each realtime payload is
 * parsed into a CapturedChange and emitted. Schema notifications, and every successful connect,
 * bump the schema generation. Any failure goes through dropConnection, which closes everything and
 * arms the single-shot timer to run connectToDatabase again after a second.
 */
#include "change_listener.h"

#include "core/schema_generation.h"

#include <QDebug>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>
#include <libpq-fe.h>

namespace veloria::server::realtime {

std::optional<CapturedChange> CapturedChange::fromNotification(const QByteArray &payload)
{
    // A payload that is not JSON gives a null document whose object is empty, so it fails the
    // schema and table check below.
    const QJsonObject o = QJsonDocument::fromJson(payload).object();
    CapturedChange c;
    c.schema = o.value("schema").toString();
    c.table = o.value("table").toString();
    c.type = o.value("type").toString();
    if (c.schema.isEmpty() || c.table.isEmpty() ||
        (c.type != QLatin1String("INSERT") && c.type != QLatin1String("UPDATE") &&
         c.type != QLatin1String("DELETE")))
        return std::nullopt;
    // The remaining fields are optional; absent ones stay empty or false.
    c.commitTimestamp = o.value("commit_timestamp").toString();
    c.key = o.value("key").toObject();
    c.oldRecord = o.value("old_record").toObject();
    c.row = o.value("row").toObject();
    c.oversized = o.value("oversized").toBool();
    return c;
}

ChangeListener::ChangeListener(QByteArray connInfo, QObject *parent)
    : QObject(parent), connInfo(std::move(connInfo)), retryTimer(new QTimer(this))
{
    // Single-shot, and started only by dropConnection, so each failure schedules exactly one
    // retry.
    retryTimer->setSingleShot(true);
    retryTimer->setInterval(1000);
    connect(retryTimer, &QTimer::timeout, this, &ChangeListener::connectToDatabase);
}

void ChangeListener::start()
{
    connectToDatabase();
}

ChangeListener::~ChangeListener()
{
    if (conn)
        PQfinish(conn);
}

void ChangeListener::connectToDatabase()
{
    // PQconnectdb blocks this thread until the connection succeeds or fails.
    conn = PQconnectdb(connInfo.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        dropConnection(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        return;
    }
    // Both channels in one round trip; PQexec reports the status of the last command.
    PGresult *res = PQexec(conn, "LISTEN veloria_realtime; LISTEN veloria_schema");
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
    if (!ok || PQsetnonblocking(conn, 1) != 0) {
        dropConnection(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        return;
    }
    // Whatever changed while we were away was not announced.
    schema_generation::bump();
    notifier = new QSocketNotifier(PQsocket(conn), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ChangeListener::readNotifications);
}

void ChangeListener::readNotifications()
{
    if (!PQconsumeInput(conn)) {
        dropConnection(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        return;
    }
    // Drains every queued notification on each activation, since one read may deliver several.
    while (PGnotify *n = PQnotifies(conn)) {
        // Copied before PQfreemem frees the notification that owns the text.
        const QByteArray payload(n->extra);
        const bool ours = qstrcmp(n->relname, channelName) == 0;
        const bool schema = qstrcmp(n->relname, schemaChannelName) == 0;
        PQfreemem(n);
        // Any notification on the schema channel bumps the generation, whatever its payload.
        if (schema)
            schema_generation::bump();
        if (!ours)
            continue;
        if (auto change = CapturedChange::fromNotification(payload))
            emit changeCaptured(*change);
        else
            qDebug() << "Realtime: ignored notification" << payload.left(200);
    }
}

// Changes committed while the connection is down are lost; subscribers reload on their own after a
// reconnect, as they do with the hosted service.
void ChangeListener::dropConnection(const QString &why)
{
    qDebug().noquote() << "Realtime change listener disconnected:" << why;
    if (notifier) {
        // May run inside the notifier's own signal.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    if (conn)
        PQfinish(conn);
    conn = nullptr;
    // The next attempt comes one second later, through connectToDatabase.
    retryTimer->start();
}

} // namespace veloria::server::realtime
