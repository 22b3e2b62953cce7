#pragma once
// veloria-server's HTTP/1.1 front.
//
// Threading: a group of I/O threads serves every connection. The main thread only accepts: each new
// socket joins one shared poller (epoll), armed one-shot, so exactly one I/O thread takes a connection
// when it becomes readable. That thread reads and frames the request, runs its handler inline with its
// own Database connection, writes the answer and hands the socket back to the poller. A request thus
// costs no thread switch beyond waiting for the client and for PostgreSQL.
//
// Slow requests cannot starve the rest: a connection is never tied to a thread, so other connections
// go to whichever thread is free, and a handler running over 200 ms lends the group one more thread (up
// to 32 more) while it runs. A watchdog on the main thread answers 504 for a handler still busy a second
// after the request timeout (its database work was cancelled at the timeout) and enforces the time
// limits of idle and half-received connections.
//
// WebSocket upgrades on registered paths leave the poller before any byte is read: the socket moves to
// the thread of its route's owner, whose QWebSocketServer takes it through the handshake.

#include "server_context.h"
#include "session_liveness.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QTcpServer;
class QTcpSocket;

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

    // Binds host:port (port 0 picks a free one and stores it in the config) and starts the I/O threads.
    // Connections are taken once the event loop runs, so routes may be added until then.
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

    // I/O threads that serve requests; by default two per usable core. Requests that run long borrow more.
    void setWorkerCount(int count);

private:
    struct Route
    {
        QByteArray method, prefix;
        Handler handler;
        bool requireApiKey;
    };
    struct WebSocketRoute
    {
        std::function<void(QWebSocket *, const QUrlQuery &)> onConnected;
        QPointer<QObject> owner;
    };
    struct Worker;

    // Main thread.
    void adopt(int fd);
    void startWorkers();
    void watch();
    // I/O threads.
    void runWorker(Worker &worker);
    void serve(Worker &worker, HttpConnection *connection);
    std::optional<HttpResponse> answer(Worker &worker, HttpConnection &connection,
                                       const HttpRequest &request);
    HttpResponse runHandler(const Route &route, const HttpRequest &request);
    const Route *findRoute(const QByteArray &method, const QByteArray &path, bool *pathKnown) const;
    // Back to the poller until the socket is readable (EPOLLIN) or writable (EPOLLOUT).
    void await(HttpConnection *connection, quint32 events);
    void close(HttpConnection *connection);
    void upgrade(HttpConnection *connection, const QByteArray &path);
    // On the route owner's thread (or the main thread): its WebSocket server takes the connection.
    void handOver(QObject *owner, QTcpSocket *socket);

    ServerConfig cfg;
    QTcpServer *acceptor = nullptr;
    QList<Route> routes;
    QHash<QByteArray, WebSocketRoute> webSockets;
    int poller = -1; // epoll instance of every open HTTP connection
    int wakeUp = -1; // eventfd that ends the I/O threads

    std::mutex connectionsLock; // the set is shared by the acceptor, the I/O threads and the watchdog
    QSet<HttpConnection *> connections;
    int maxConnections = 0;

    std::mutex workersLock;
    std::vector<std::unique_ptr<Worker>> threads;
    std::atomic<int> workers{1};
    std::atomic<int> running{0};  // I/O threads alive
    std::atomic<int> borrowed{0}; // extra threads lent to slow requests
    std::atomic<qint64> lastLentMs{0};
    std::atomic<bool> stopping{false};

    mutable SessionLiveness sessions;
};

} // namespace veloria::server
