/*
 * Puts a TCP proxy on a free local port between the app and the test stack. Each app connection
 * gets its own upstream socket. Request bytes go upstream at once, or wait in a shared buffer
 * until that socket connects. Each chunk of the answer, and the final close, is held back by the
 * current delay. Every request line seen on the way up goes into requestLines, which requests()
 * and requestLog() read.
 */
#include "slow_proxy.h"
#include "test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace veloria::test {

SlowProxy::SlowProxy(const QUrl &target, int delayMs, QObject *parent)
    : QObject(parent), target(target), delay(delayMs)
{
    connect(&server, &QTcpServer::newConnection, this, &SlowProxy::accept);
    // Port 0 lets the system pick a free port, and url() reads it back from the server.
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("SlowProxy: cannot listen: %s", qPrintable(server.errorString()));
}

QString SlowProxy::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

QByteArray SlowProxy::clientJson() const
{
    // A missing or unreadable file leaves an empty object, so the result is "{}".
    QFile file(qEnvironmentVariable("VELORIA_STACK_DIR") + QStringLiteral("/client.json"));
    QJsonObject client;
    if (file.open(QIODevice::ReadOnly))
        client = QJsonDocument::fromJson(file.readAll()).object();
    // Every address-like field of the stack's file now names the proxy.
    const QString stackUrl = target.toString(QUrl::StripTrailingSlash);
    for (auto it = client.begin(); it != client.end(); ++it)
        if (it->isString() && it->toString().startsWith(stackUrl))
            *it = url() + it->toString().mid(stackUrl.size());
    return QJsonDocument(client).toJson(QJsonDocument::Compact);
}

int SlowProxy::requests(const QByteArray &method, const QByteArray &path) const
{
    const QByteArray prefix = method + ' ' + path;
    return int(std::count_if(requestLines.begin(), requestLines.end(),
                             [&](const QByteArray &line) { return line.startsWith(prefix); }));
}

void SlowProxy::accept()
{
    while (QTcpSocket *client = server.nextPendingConnection()) {
        // Parenting to the client socket means the upstream socket is deleted together with it.
        auto *upstream = new QTcpSocket(client);
        // The delayed writes can fire after the client socket is gone; the QPointer turns null
        // then, and the write is skipped.
        QPointer<QTcpSocket> app(client);
        // The app's bytes go up at once (buffered until the upstream connection is open).
        auto pending = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, pending] {
            const QByteArray bytes = client->readAll();
            // The pattern matches a request line at the start of a chunk or right after a CRLF, so
            // every request in one read is counted.
            static const QRegularExpression requestLine(
                QStringLiteral("(?:^|\\r\\n)((?:GET|POST|PATCH|PUT|DELETE) \\S+) HTTP/1\\.[01]\\r\\n"));
            for (auto match = requestLine.globalMatch(QString::fromLatin1(bytes)); match.hasNext();)
                requestLines.append(match.next().captured(1).toLatin1());
            if (upstream->state() == QAbstractSocket::ConnectedState)
                upstream->write(bytes);
            else
                pending->append(bytes);
        });
        connect(upstream, &QTcpSocket::connected, upstream, [upstream, pending] {
            upstream->write(*pending);
            pending->clear();
        });
        // The server's bytes reach the app only after the delay, in order.
        connect(upstream, &QTcpSocket::readyRead, client, [this, upstream, app] {
            const QByteArray bytes = upstream->readAll();
            // Each chunk waits the same delay in arrival order, so chunks reach the app in order;
            // using app as the context drops the timer if the socket is destroyed.
            QTimer::singleShot(delay, app, [app, bytes] {
                if (app)
                    app->write(bytes);
            });
        });
        connect(upstream, &QTcpSocket::disconnected, client, [this, app] {
            // The extra 10 ms lets the last delayed data chunk be written before the app's socket
            // is closed.
            QTimer::singleShot(delay + 10, app, [app] {
                if (app)
                    app->disconnectFromHost();
            });
        });
        // deleteLater also removes the upstream socket, its child.
        connect(client, &QTcpSocket::disconnected, client, [client] { client->deleteLater(); });
        upstream->connectToHost(target.host(), quint16(target.port()));
    }
}

} // namespace veloria::test
