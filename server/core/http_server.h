#pragma once
// veloria-server's HTTP/1.1 front: parses requests on the main thread, runs handlers on a worker pool
// (each worker with its own Database connection) and writes the answers back on the main thread.
// WebSocket upgrades on registered paths are handed to a QWebSocketServer before any byte is consumed.

#include "server_context.h"
#include "session_liveness.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

class QTcpServer;
class QTcpSocket;
class QWebSocketServer;

namespace veloria::server {

class HttpConnection;

// Checks the apikey (header or query parameter) and, when present, the bearer token of a request.
// Fills caller on success; otherwise returns the 401 answer to send.
std::optional<HttpResponse> authenticateRequest(const ServerContext &context, const HttpRequest &request,
                                                Caller &caller, bool checkBearer = true);

class HttpServer : public QObject, public ServerContext
{
    Q_OBJECT
public:
    explicit HttpServer(ServerConfig config, QObject *parent = nullptr);
    ~HttpServer() override;

    // Binds host:port (port 0 picks a free one and stores it in the config). False when it cannot.
    bool listen();

    const ServerConfig &config() const override { return cfg; }
    ServerConfig &editConfig() { return cfg; } // before the routes are installed
    void addRoute(const QByteArray &method, const QByteArray &pathPrefix, Handler handler,
                  bool requireApiKey = true) override;
    void addWebSocket(const QByteArray &path,
                      std::function<void(QWebSocket *, const QUrlQuery &)> onConnected,
                      QObject *owner = nullptr) override;
    std::optional<QJsonObject> verifyToken(const QByteArray &token, QString *why = nullptr,
                                           SessionCheck sessionCheck = SessionCheck::Live) const override;

    // Workers that run handlers; by default one per usable core. Requests that run long borrow more.
    void setWorkerCount(int count);

    // Called by connections (main thread).
    void dispatch(quint64 connectionId, HttpRequest request);
    bool isWebSocketPath(const QByteArray &path) const { return webSockets.contains(path); }
    void upgradeToWebSocket(QTcpSocket *socket, const QByteArray &path);

private:
    struct Route
    {
        QByteArray method, prefix;
        Handler handler;
        bool requireApiKey;
    };
    const Route *findRoute(const QByteArray &method, const QByteArray &path, bool *pathKnown) const;
    void deliver(quint64 connectionId, HttpResponse response);
    void finished(quint64 jobId, HttpResponse response);
    void watchRunningRequests();

    // A request on the worker pool, as the main thread tracks it.
    struct Running
    {
        quint64 connectionId = 0;
        QElapsedTimer since;
        bool borrowed = false; // it lent the pool one more worker while it runs
        bool answered = false; // the client already got 504
    };

    ServerConfig cfg;
    QTcpServer *tcp = nullptr;
    QWebSocketServer *wsServer = nullptr;
    QList<Route> routes;
    struct WebSocketRoute
    {
        std::function<void(QWebSocket *, const QUrlQuery &)> onConnected;
        QPointer<QObject> owner;
    };
    // Finishes handshakes on the calling thread with `server` and hands the sockets to their routes.
    void serveWebSockets(QWebSocketServer *server);
    // On the owner's thread: its WebSocket server takes the connection through the handshake.
    void handOver(QObject *owner, QTcpSocket *socket);
    QHash<QByteArray, WebSocketRoute> webSockets;
    QHash<quint64, HttpConnection *> connections;
    quint64 nextConnectionId = 1;
    int maxConnections = 0;
    QThreadPool pool;
    int workers = 1;
    int borrowed = 0;
    QHash<quint64, Running> running; // by job id
    quint64 nextJobId = 1;
    QTimer watchdog;
    mutable SessionLiveness sessions;

    friend class HttpConnection;
};

// The CORS headers every answer carries, so browser-based clients work against the stack.
void addCorsHeaders(HttpResponse &response);

} // namespace veloria::server
