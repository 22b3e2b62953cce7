/*
 * Drives HTTP load: runLoad starts one thread per client, each with its own KeepAliveClient, and
 * calls the given request in a loop until a shared stop flag is set, while the main thread keeps
 * handling Qt events for the requested time. Per-thread latencies of 2xx answers and failure
 * counts are merged only after every thread is joined, and the latencies are sorted so that
 * percentileMs can index them directly.
 */
#include "http_load.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <thread>

// Returns the response's status code, or 0 when connecting or reading times out; the socket stays
// open between calls and reconnects only once it has dropped.
int KeepAliveClient::get(const QByteArray &path, const QByteArray &token, QByteArray *body)
{
    if (socket.state() != QAbstractSocket::ConnectedState) {
        socket.connectToHost(target.host, target.port);
        if (!socket.waitForConnected(5000))
            return 0;
    }
    QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: " + target.host.toLatin1() + "\r\n";
    if (!target.apiKey.isEmpty())
        request += "apikey: " + target.apiKey + "\r\n";
    if (!token.isEmpty())
        request += "Authorization: Bearer " + token + "\r\n";
    socket.write(request + "\r\n");
    QByteArray buffer;
    qsizetype headerEnd = -1;
    qint64 length = 0;
    // Reads until the headers are complete plus Content-Length bytes of body; with no such header
    // the length stays 0 and the loop ends once the headers have arrived.
    for (;;) {
        if (headerEnd < 0) {
            headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                const QByteArray head = buffer.left(headerEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                if (at >= 0) {
                    const qsizetype end = head.indexOf("\r\n", at);
                    length = head.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
                }
            }
        }
        if (headerEnd >= 0 && buffer.size() >= headerEnd + 4 + length)
            break;
        if (!socket.waitForReadyRead(10000)) {
            socket.abort();
            return 0;
        }
        buffer += socket.readAll();
    }
    if (body)
        *body = buffer.mid(headerEnd + 4, length);
    // The status code sits at characters 9 to 11 of "HTTP/1.1 200 OK".
    return buffer.mid(9, 3).toInt();
}

double LoadFigures::percentileMs(double p) const
{
    if (latenciesNs.empty())
        return 0;
    // With 1,000 sorted latencies, p = 0.99 picks index 990; p = 1 would give 1,000 and is clamped
    // to 999.
    const size_t at = std::min(latenciesNs.size() - 1, size_t(p * double(latenciesNs.size())));
    return double(latenciesNs[at]) / 1e6;
}

LoadFigures runLoad(const HttpTarget &target, int clients, double seconds,
                    const std::function<int(KeepAliveClient &)> &request)
{
    std::atomic<bool> stop{false};
    std::vector<std::vector<qint64>> latencies(clients);
    std::vector<qint64> failures(clients, 0);
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            KeepAliveClient client(target);
            QElapsedTimer one;
            while (!stop.load(std::memory_order_relaxed)) {
                one.start();
                const int status = request(client);
                if (status < 200 || status >= 300)
                    ++failures[i];
                else
                    latencies[i].push_back(one.nsecsElapsed());
            }
        });
    while (wall.elapsed() < qint64(seconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    stop = true;
    for (auto &t : threads)
        t.join();
    LoadFigures f;
    // Measured wall time, which can slightly exceed the requested seconds because of the last
    // event pump and the thread joins.
    f.seconds = double(wall.nsecsElapsed()) / 1e9;
    for (int i = 0; i < clients; ++i) {
        f.latenciesNs.insert(f.latenciesNs.end(), latencies[i].begin(), latencies[i].end());
        f.failures += failures[i];
    }
    f.requests = qint64(f.latenciesNs.size());
    std::sort(f.latenciesNs.begin(), f.latenciesNs.end());
    return f;
}
