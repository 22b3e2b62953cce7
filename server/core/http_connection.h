#pragma once
// One client connection of the HTTP front on a plain non-blocking socket: reads and frames requests,
// writes answers, and keeps the time limit of what it waits for. It knows nothing of threads: the server
// hands a connection to one I/O thread at a time (its socket is armed one-shot in the poller), and only
// the time limit is shared, with the server's watchdog.

#include "http_message.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

namespace veloria::server {

struct ServerConfig;

// Milliseconds on a monotonic clock; all time limits of the HTTP front are on it.
qint64 monotonicMs();

// The bytes of an answer, with the CORS headers every answer carries. headOnly leaves the body out.
QByteArray serializeResponse(HttpResponse response, bool closeAfter, bool headOnly);
// The CORS headers every answer carries, so browser-based clients work against the stack.
void addCorsHeaders(HttpResponse &response);

class HttpConnection
{
public:
    HttpConnection(int fd, const ServerConfig &config);
    ~HttpConnection(); // closes the socket unless it was handed over
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    int fd() const { return socket; }

    // What the connection waits for decides which time limit runs: the next request (idle), the rest of a
    // head (counted from its first byte), more of a body (counted from the last progress), the peer taking
    // an answer (likewise), or the handler (bounded by the request timeout instead).
    enum class Phase
    {
        Idle,
        Head,
        Body,
        Handler,
        Write
    };

    struct Next
    {
        enum Kind
        {
            NeedMore,  // wait until the socket is readable
            Request,   // `request` is complete
            Upgrade,   // a WebSocket handshake for `request.path`, its bytes still unread in the socket
            Malformed, // answer `status` with `message`, then close
            Closed     // the peer closed or the socket failed
        } kind = NeedMore;
        HttpRequest request;
        int status = 0;
        QString message;
    };
    // The poller found the socket readable (or closed).
    void readable();
    // Frames the next request from what was read, reading more when the socket may have it.
    // `isWebSocketPath` is asked only for a connection's first request: WebSocket clients open a
    // connection for the upgrade.
    Next next(const std::function<bool(const QByteArray &path)> &isWebSocketPath);

    // Writes the answer, as much as the socket takes now. False when the socket failed.
    bool send(HttpResponse response, bool closeAfter);
    // Writes what is left of the answer; false when the socket failed.
    bool flush();
    bool hasOutput() const { return outSent < out.size(); }
    bool closing() const { return closeAfterOutput; }
    bool wantsClose() const { return !keepAlive; }

    // Starts the time limit of a phase; progress restarts the body and write limits. Called again with
    // the same phase, it only publishes the limit to the watchdog once more.
    void arm(Phase next, bool progress = false);

    // Called by the watchdog, which holds the list of connections: when the time limit has passed while
    // the connection sits in the poller, answers 408 for a half-received request and shuts the socket
    // down, which wakes the poller for it.
    void expireIfDue(qint64 nowMs);
    // Called first by the I/O thread that takes the connection: true when its time limit passed.
    bool takeExpiry();
    // Called by the watchdog while a handler still runs for this connection: answers on its own and shuts
    // the socket down; the thread closes the connection once the handler returns.
    void abandon(HttpResponse response);

    // The socket leaves this connection (a WebSocket hand-over); the destructor no longer closes it.
    int release();

private:
    bool readMore();
    Next fail(int status, const QString &message);
    bool parseHead(QByteArrayView head, HttpRequest &request, Next &failure);
    Next peekForUpgrade(const std::function<bool(const QByteArray &)> &isWebSocketPath);

    int socket;
    const ServerConfig &cfg;
    QByteArray in;             // bytes read but not yet used
    bool mayRead = true;       // the socket may hold more than was read
    qsizetype bodyLength = -1; // while a body is arriving: its length; -1: waiting for a head
    HttpRequest pending;       // head parsed, body still arriving
    QByteArray out;            // the answer, as far as the socket has not taken it yet
    qsizetype outSent = 0;
    bool keepAlive = true;
    bool closeAfterOutput = false;
    bool lastWasHead = false;
    bool servedAny = false;
    static constexpr qint64 noLimit = 0, expired = -1;
    qint64 limitAt = noLimit;
    std::atomic<Phase> current{Phase::Handler};
    std::atomic<qint64> deadline{noLimit}; // shared with the watchdog
};

} // namespace veloria::server
