/*
 * Frames HTTP/1.1 requests from a non-blocking socket and writes their answers. next() reads into
 * `in` until a CRLF CRLF ends the head and parses it with parseHead. It then collects
 * Content-Length body bytes, keeping the parsed head in `pending` and the wanted length in
 * bodyLength across NeedMore returns. Before a connection's first read it may peek, without
 * consuming, to spot a WebSocket upgrade. Each wait calls arm() to publish a deadline in an
 * atomic; the watchdog's expireIfDue may swap it to the expired mark, which takeExpiry reads back
 * on the I/O thread.
 */
#include "http_connection.h"

#include "server_context.h"

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace veloria::server {

namespace {

// Heads longer than this get 431. The check runs while reading and again on the found head's end,
// since one read of up to readChunk bytes can overshoot it.
constexpr qsizetype maxHeaderBytes = 64 * 1024;
// Bytes asked of each recv; a read that fills the whole chunk is taken as a sign that more may be
// waiting.
constexpr qsizetype readChunk = 16 * 1024;

// Codes outside the table get a generic phrase by class: 418 gives "Error", 207 gives "OK".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

// Letters, digits and these symbols are the only bytes allowed in a method; anything else, such as
// a control byte, makes parseHead answer 400.
bool isTokenChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Strips spaces and tabs from both ends without copying; an all-blank view becomes empty.
QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isSpace(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isSpace(v.back()))
        v.chop(1);
    return v;
}

// Writes as much as the socket takes without waiting: the bytes written, or -1 when it failed.
qsizetype sendSome(int fd, const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(fd, data + done, size_t(size - done), MSG_NOSIGNAL);
        // EINTR retries and EAGAIN stops with the partial count, so the caller can wait for
        // EPOLLOUT; a zero return or any other error gives -1.
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else
            return -1;
    }
    return done;
}

} // namespace

// steady_clock does not jump with wall-clock changes, so deadlines computed from it stay valid.
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// 204 and 304 get neither Content-Length nor body; a HEAD answer keeps the Content-Length of the
// body it leaves out.
QByteArray serializeResponse(HttpResponse response, bool closeAfter, bool headOnly)
{
    addCorsHeaders(response);
    const bool noBody = response.status == 204 || response.status == 304;
    QByteArray out;
    out.reserve(256 + (noBody || headOnly ? 0 : response.body.size()));
    out += "HTTP/1.1 ";
    out += QByteArray::number(response.status);
    out += ' ';
    out += reasonPhrase(response.status);
    out += "\r\n";
    for (const auto &[name, value] : response.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    if (!noBody) {
        out += "Content-Length: ";
        out += QByteArray::number(response.body.size());
        out += "\r\n";
    }
    // The blank line that ends the head comes with the Connection header.
    out += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (!noBody && !headOnly)
        out += response.body;
    return out;
}

void addCorsHeaders(HttpResponse &response)
{
    response.addHeader("Access-Control-Allow-Origin", "*");
    response.addHeader("Access-Control-Expose-Headers",
                       "Content-Range, Content-Location, Location, Preference-Applied");
}

// Starting in Idle puts the wait for the first request under the idle timeout.
HttpConnection::HttpConnection(int fd, const ServerConfig &config) : socket(fd), cfg(config)
{
    arm(Phase::Idle);
}

HttpConnection::~HttpConnection()
{
    // A released socket holds -1 and stays open for its new owner.
    if (socket >= 0) {
        ::shutdown(socket, SHUT_WR);
        ::close(socket);
    }
}

int HttpConnection::release()
{
    // Hands the descriptor out and leaves -1, which the destructor reads as "not ours".
    return std::exchange(socket, -1);
}

void HttpConnection::readable()
{
    // Set when the poller reports the socket; readMore clears it when a read comes up short or
    // would block.
    mayRead = true;
}

// Only a phase change or progress recomputes limitAt; otherwise the previous deadline is
// republished. After takeExpiry swapped the atomic to noLimit, re-arming the same phase restores
// the old deadline instead of extending it: Head armed at t=1000 with receiveTimeoutMs 5000 gives
// 6000, and a later arm(Head) without progress still stores 6000.
void HttpConnection::arm(Phase next, bool progress)
{
    if (next != current.load(std::memory_order_relaxed) || progress) {
        current.store(next, std::memory_order_relaxed);
        qint64 limit = 0;
        switch (next) {
        case Phase::Idle:
            limit = cfg.idleTimeoutMs;
            break;
        case Phase::Head:
        case Phase::Body:
        case Phase::Write:
            limit = cfg.receiveTimeoutMs;
            break;
        // A handler gets no deadline here; the watchdog times it through its worker instead.
        case Phase::Handler:
            break;
        }
        // A non-positive configured timeout gives noLimit, which expireIfDue skips.
        limitAt = limit > 0 ? monotonicMs() + limit : noLimit;
    }
    // Release pairs with the watchdog's acquire load, so it also sees the phase stored above.
    deadline.store(limitAt, std::memory_order_release);
}

bool HttpConnection::takeExpiry()
{
    // Swapping in noLimit reads and clears the mark at once, so an expiry is acted on once and
    // cannot recur until arm publishes a new deadline.
    return deadline.exchange(noLimit, std::memory_order_acq_rel) == expired;
}

void HttpConnection::expireIfDue(qint64 nowMs)
{
    qint64 due = deadline.load(std::memory_order_acquire);
    // due <= 0 covers both noLimit and a connection already expired.
    if (due <= 0 || nowMs < due)
        return;
    const Phase phase = current.load(std::memory_order_relaxed);
    if (!deadline.compare_exchange_strong(due, expired, std::memory_order_acq_rel))
        return; // its I/O thread took it meanwhile
    // The connection sits in the poller and no thread serves it, so this thread may answer on its socket.
    // Shutting the socket down wakes the poller for it; its thread then sees the expiry and closes.
    if (phase == Phase::Head || phase == Phase::Body) {
        // Only a half-received request gets a 408; an idle or writing connection is just shut
        // down. sendSome writes what fits, so the watchdog never blocks on the socket.
        const QByteArray answer = serializeResponse(
            HttpResponse::error(408, phase == Phase::Head
                                         ? QStringLiteral("Request headers not received in time")
                                         : QStringLiteral("Request body not received in time")),
            true, false);
        sendSome(socket, answer.constData(), answer.size());
    }
    ::shutdown(socket, SHUT_RDWR);
}

void HttpConnection::abandon(HttpResponse response)
{
    // lastWasHead keeps the 504 for a HEAD request bodiless.
    const QByteArray answer = serializeResponse(std::move(response), true, lastWasHead);
    sendSome(socket, answer.constData(), answer.size());
    ::shutdown(socket, SHUT_RDWR);
}

// Appends at most one chunk per call. False only on peer close or a hard error; true with nothing
// added means no data now, which callers detect by comparing the buffer size. A full 16384-byte
// read keeps mayRead true; 300 bytes clears it.
bool HttpConnection::readMore()
{
    while (mayRead) {
        const qsizetype had = in.size();
        // Grows the buffer for recv to write into, then shrinks it to the bytes actually received,
        // none on error.
        in.resize(had + readChunk);
        const ssize_t n = ::recv(socket, in.data() + had, size_t(readChunk), 0);
        in.resize(had + std::max<ssize_t>(n, 0));
        if (n > 0) {
            // A short read drained the socket: no need to ask again until the poller says so.
            mayRead = n == readChunk;
            return true;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        mayRead = false;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    // With mayRead false no recv happens; the caller sees an unchanged buffer and waits for the
    // poller.
    return true;
}

HttpConnection::Next HttpConnection::fail(int status, const QString &message)
{
    Next n;
    n.kind = Next::Malformed;
    n.status = status;
    n.message = message;
    return n;
}

// Parses the request line and headers of a head without its final blank line, and sets keepAlive
// as a side effect.
bool HttpConnection::parseHead(QByteArrayView head, HttpRequest &request, Next &failure)
{
    qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArrayView requestLine = lineEnd < 0 ? head : head.first(lineEnd);
    const qsizetype sp1 = requestLine.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : requestLine.indexOf(' ', sp1 + 1);
    const QByteArrayView version = sp2 < 0 ? QByteArrayView() : requestLine.sliced(sp2 + 1);
    // "GET / HTTP/1.1" gives sp1=3, sp2=5 and version "HTTP/1.1"; "GET /" fails for lack of sp2,
    // and a leading space makes sp1 0 and fails.
    if (sp1 <= 0 || sp2 < 0 || version.contains(' ') || !version.startsWith("HTTP/1.")) {
        failure = fail(400, "Malformed request line");
        return false;
    }
    const QByteArrayView method = requestLine.first(sp1);
    for (char c : method)
        if (!isTokenChar(c)) {
            failure = fail(400, "Malformed request method");
            return false;
        }
    const QByteArrayView target = requestLine.sliced(sp1 + 1, sp2 - sp1 - 1);
    // Only targets starting with '/' are accepted; an absolute URL or "*" gets 400.
    if (!target.startsWith('/')) {
        failure = fail(400, "Malformed request target");
        return false;
    }
    request.method = method.toByteArray();
    const qsizetype q = target.indexOf('?');
    // The path stays percent-encoded; everything after the first '?' is the raw query.
    request.path = (q < 0 ? target : target.first(q)).toByteArray();
    request.query = q < 0 ? QByteArray() : target.sliced(q + 1).toByteArray();
    request.headers.reserve(16);
    // Walks each line after the request line; the last runs to the end of the view, and empty
    // lines are skipped.
    while (lineEnd >= 0) {
        const qsizetype start = lineEnd + 2;
        lineEnd = head.indexOf("\r\n", start);
        const QByteArrayView line = head.sliced(start, (lineEnd < 0 ? head.size() : lineEnd) - start);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            failure = fail(400, "Malformed header line");
            return false;
        }
        // ASCII lower-casing here is what lets lookups through HttpRequest::header use lower-case
        // keys.
        QByteArray name = trimmed(line.first(colon)).toByteArray();
        for (char &c : name)
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        // Repeated headers are joined: two Accept lines "a" and "b" become "a, b".
        auto it = request.headers.find(name);
        if (it == request.headers.end()) {
            request.headers.insert(name, value.toByteArray());
        } else {
            *it += ", ";
            *it += value;
        }
    }
    const QByteArray connection = request.header("connection").toLower();
    // HTTP/1.0 closes unless it asks for keep-alive; other versions stay open unless they ask to
    // close. The value is lowered first, so "Keep-Alive" matches.
    keepAlive = version == "HTTP/1.0" ? connection.contains("keep-alive") : !connection.contains("close");
    return true;
}

// MSG_PEEK leaves the bytes in the socket, so an upgrade hands them intact to the WebSocket
// server, while any other outcome lets next() read them as usual.
HttpConnection::Next
HttpConnection::peekForUpgrade(const std::function<bool(const QByteArray &)> &isWebSocketPath)
{
    Next n;
    QByteArray peeked(readChunk, Qt::Uninitialized);
    ssize_t got;
    do
        got = ::recv(socket, peeked.data(), size_t(peeked.size()), MSG_PEEK);
    while (got < 0 && errno == EINTR);
    // Peer close or a hard error closes; EAGAIN just means nothing has arrived yet.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        n.kind = Next::Closed;
        return n;
    }
    if (got < 0) {
        mayRead = false;
        arm(Phase::Idle);
        return n; // NeedMore
    }
    // A first piece without a full request line is read as an ordinary request; the peek is not
    // repeated once bytes came.
    servedAny = true;
    n.kind = Next::Request; // not an upgrade: read it as any request
    const QByteArrayView bytes(peeked.constData(), got);
    const qsizetype lineEnd = bytes.indexOf("\r\n");
    if (lineEnd < 0)
        return n;
    const QByteArrayView line = bytes.first(lineEnd);
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
    // Only GET qualifies, and the query string is dropped before the path is checked.
    if (sp1 < 0 || sp2 < 0 || line.first(sp1) != "GET")
        return n;
    QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
    if (const qsizetype q = target.indexOf('?'); q >= 0)
        target = target.first(q);
    if (!isWebSocketPath(target.toByteArray()))
        return n;
    // With the whole head peeked it must parse and carry Upgrade: websocket; a partial head is
    // taken as a handshake. parseHead also sets keepAlive here, which the full parse of an
    // ordinary request sets again.
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd >= 0) {
        HttpRequest head;
        Next failure;
        if (!parseHead(bytes.first(headEnd), head, failure) ||
            head.header("upgrade").toLower() != "websocket")
            return n; // an ordinary request to a WebSocket path
    }
    // A handshake (or the start of one, whose rest the WebSocket server reads).
    n.kind = Next::Upgrade;
    n.request.path = target.toByteArray();
    return n;
}

// bodyLength -1 means a head is awaited; otherwise the head sits in `pending` and only body bytes
// are collected. Returning NeedMore keeps this state, so the next call resumes where it stopped.
HttpConnection::Next HttpConnection::next(const std::function<bool(const QByteArray &)> &isWebSocketPath)
{
    if (bodyLength < 0) {
        if (!servedAny && in.isEmpty() && isWebSocketPath) {
            // Peek first: a WebSocket upgrade must reach the WebSocket server with its bytes unread.
            Next peeked = peekForUpgrade(isWebSocketPath);
            if (peeked.kind != Next::Request)
                return peeked;
        }
        servedAny = true;
        lastWasHead = false; // an error answered before the next head is parsed carries its body
        qsizetype end;
        for (;;) {
            end = in.indexOf("\r\n\r\n");
            // Lines end in CRLF; a bare LF would leave the head without an end we recognise.
            const qsizetype headSize = end < 0 ? in.size() : end;
            // Every LF before the head's end must follow a CR: "GET / HTTP/1.1\nHost: x\n\n" fails
            // with 400 instead of waiting for a CRLF CRLF that never comes.
            for (qsizetype lf = in.indexOf('\n'); lf >= 0 && lf < headSize; lf = in.indexOf('\n', lf + 1))
                if (lf == 0 || in[lf - 1] != '\r')
                    return fail(400, "Malformed request: lines must end with CRLF");
            if (end >= 0)
                break;
            // Checked before each read, so an unterminated head grows to at most maxHeaderBytes
            // plus one chunk.
            if (in.size() > maxHeaderBytes)
                return fail(431, "Request headers too large");
            const qsizetype had = in.size();
            if (!readMore())
                return Next{Next::Closed};
            // Nothing new: an empty buffer waits under the idle limit and a partial head under the
            // receive limit, which keeps its start time because Head is re-armed without progress.
            if (in.size() == had) {
                arm(in.isEmpty() ? Phase::Idle : Phase::Head);
                return {};
            }
        }
        if (end > maxHeaderBytes)
            return fail(431, "Request headers too large");
        Next failure;
        pending = HttpRequest();
        if (!parseHead(QByteArrayView(in.constData(), end), pending, failure))
            return failure;
        // The head and its CRLF CRLF are consumed; body bytes and any pipelined request stay in
        // `in`.
        in.remove(0, end + 4);
        if (pending.headers.contains("transfer-encoding"))
            return fail(411, "Chunked request bodies are not supported; send Content-Length");
        qint64 length = 0;
        if (pending.headers.contains("content-length")) {
            bool ok = false;
            const QByteArray text = pending.header("content-length");
            length = text.toLongLong(&ok);
            // toLongLong accepts a sign, so "+5" is refused here; joined duplicates such as "5,
            // 5", negatives and non-numbers also get 400.
            if (!ok || length < 0 || text.contains(',') || text.startsWith('+'))
                return fail(400, "Invalid Content-Length");
        }
        if (length > cfg.maxBodyBytes)
            return fail(413, QStringLiteral("Request body too large (limit %1 bytes)").arg(cfg.maxBodyBytes));
        // Sent only for a non-empty body within the limit, so an oversized upload is refused
        // before the client sends it; 25 is the literal's length.
        if (length > 0 && pending.header("expect").toLower() == "100-continue")
            sendSome(socket, "HTTP/1.1 100 Continue\r\n\r\n", 25);
        bodyLength = length;
        if (in.size() < bodyLength)
            arm(Phase::Body, true);
    }
    while (in.size() < bodyLength) {
        const qsizetype had = in.size();
        if (!readMore())
            return Next{Next::Closed};
        if (in.size() == had) {
            arm(Phase::Body);
            return {};
        }
        // Each read that added bytes restarts the body limit; an empty one leaves it running.
        arm(Phase::Body, true);
    }
    Next n;
    n.kind = Next::Request;
    n.request = std::move(pending);
    if (bodyLength > 0) {
        // Exactly bodyLength bytes form the body; any extra bytes start the next pipelined
        // request.
        n.request.body = in.left(bodyLength);
        in.remove(0, bodyLength);
    }
    bodyLength = -1;
    // Remembered so send and abandon leave the body out of a HEAD answer.
    lastWasHead = n.request.method == "HEAD";
    // The Handler phase clears the deadline while the request is answered.
    arm(Phase::Handler);
    return n;
}

bool HttpConnection::send(HttpResponse response, bool closeAfter)
{
    // The whole answer is kept in `out`; what the socket does not take now waits for flush on
    // EPOLLOUT.
    out = serializeResponse(std::move(response), closeAfter, lastWasHead);
    outSent = 0;
    closeAfterOutput = closeAfter;
    return flush();
}

bool HttpConnection::flush()
{
    const qsizetype sent = sendSome(socket, out.constData() + outSent, out.size() - outSent);
    if (sent < 0)
        return false;
    outSent += sent;
    if (hasOutput()) {
        // Only progress restarts the write limit, so a peer that takes nothing times out.
        arm(Phase::Write, sent > 0);
    } else {
        // Fully sent: the buffer is dropped, so hasOutput turns false.
        out.clear();
        outSent = 0;
    }
    return true;
}

} // namespace veloria::server
