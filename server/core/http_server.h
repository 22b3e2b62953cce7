#pragma once
// veloria-server's HTTP/1.1 front.
//
// Threading: a group of I/O threads serves every connection. The main thread only accepts: each new
// socket joins one shared poller (epoll), armed one-shot, so exactly one I/O thread takes a connection
// when it becomes readable. That thread reads and frames the request and runs its handler inline.
//
// Data API table routes do not wait for PostgreSQL: their handler hands back the statement (a
// DeferredQuery) and the thread sends it on a lane, one of a few pipelined database connections (one
// per core) whose sockets sit in the same poller, then goes on with other connections. Each request is
// its own transaction on the lane (role, claims and statement, then a sync point), so several clients'
// transactions reach a PostgreSQL backend back to back instead of each waking it from sleep. Whichever
// thread takes a lane's readable socket reads the answers that arrived and completes their requests in
// order (answer, write, serve the connection's next request). A connection waits unarmed while its query
// is out, so its requests stay in order. Everything else (auth, storage, functions, bible, health) runs
// synchronously with the thread's own Database connection, as does a query no lane can start soon: one
// queues on a lane only behind a few statements of shapes that ran quickly last time, the oldest of them
// started under 50 ms ago, so a slow statement never holds others back.
//
// Slow requests cannot starve the rest: a connection is never tied to a thread, so other connections
// go to whichever thread is free, and a synchronous handler running over 200 ms lends the group one more
// thread (up to 32 more) while it runs. A watchdog on the main thread answers 504 for a handler (or a
// deferred query) still busy a second after the request timeout (its database work was cancelled at the
// timeout) and enforces the time limits of idle and half-received connections.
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
    void addQueryRoute(const QByteArray &method, const QByteArray &pathPrefix, QueryHandler handler) override;
    void addWebSocket(const QByteArray &path,
                      std::function<void(QWebSocket *, const QUrlQuery &)> onConnected,
                      QObject *owner = nullptr) override;
    std::optional<QJsonObject> verifyToken(const QByteArray &token, QString *why = nullptr,
                                           SessionCheck sessionCheck = SessionCheck::Live) const override;

    // I/O threads that serve requests; by default one per usable core. Requests that run long borrow more.
    void setWorkerCount(int count);

private:
    struct Route
    {
        QByteArray method, prefix;
        Handler handler;
        bool requireApiKey;
        QueryHandler query; // instead of handler, for routes that may defer their database work
    };
    struct WebSocketRoute
    {
        std::function<void(QWebSocket *, const QUrlQuery &)> onConnected;
        QPointer<QObject> owner;
    };
    struct Worker;
    struct Lane;
    struct PendingQuery;

    // Main thread.
    void adopt(int fd);
    void startWorkers();
    void watch();
    // I/O threads.
    void runWorker(Worker &worker);
    void serve(Worker &worker, HttpConnection *connection);
    // Answers the requests the connection has in, until it must wait for the client or a deferred query.
    void proceed(Worker &worker, HttpConnection *connection);
    // Nothing when there is no answer to send: the client already got 504, or *deferred is set.
    std::optional<HttpResponse> answer(Worker &worker, HttpConnection &connection, const HttpRequest &request,
                                       bool *deferred);
    HttpResponse runHandler(const Route &route, HttpConnection &connection, const HttpRequest &request,
                            bool *deferred);
    // Sends the query on a lane that can start it soon (a write on a write lane); false when none can (it
    // then runs here and now).
    bool defer(HttpConnection &connection, DeferredQuery &query, bool writes);
    HttpResponse runNow(const DeferredQuery &query);
    // Reads a lane's answers and completes their requests.
    void drain(Worker &worker, Lane &lane);
    void complete(Worker &worker, PendingQuery *pending, DbPipeline::Done &done);
    void watchLane(Lane &lane); // with the lane's lock held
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

    // Pipelined database connections shared by the request threads: for reads one per core, then those
    // for writes.
    std::vector<std::unique_ptr<Lane>> lanes;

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
