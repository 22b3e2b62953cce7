#pragma once
// Load on the server's HTTP front from client threads: one keep-alive connection per thread, requests
// back to back, latencies and counts gathered at the end.

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <vector>

struct HttpTarget
{
    QString host;
    quint16 port = 0;
    QByteArray apiKey;
};

// One keep-alive HTTP/1.1 connection, used by one thread.
class KeepAliveClient
{
public:
    explicit KeepAliveClient(HttpTarget target) : target(std::move(target)) {}

    // The answer's status, or 0 when the exchange failed.
    int get(const QByteArray &path, const QByteArray &token = {}, QByteArray *body = nullptr);

private:
    HttpTarget target;
    QTcpSocket socket;
};

struct LoadFigures
{
    qint64 requests = 0, failures = 0;
    double seconds = 0;
    std::vector<qint64> latenciesNs; // sorted

    double perSecond() const { return seconds > 0 ? double(requests) / seconds : 0; }
    double percentileMs(double p) const;
};

// Runs `request` back to back on `clients` threads for `seconds`; a status outside 2xx counts as a
// failure. The calling thread keeps its event loop turning meanwhile, so its own sockets stay served.
LoadFigures runLoad(const HttpTarget &target, int clients, double seconds,
                    const std::function<int(KeepAliveClient &)> &request);
