// Bible look-ups per second: the library itself (in process), then GET /bible/<reference> over loopback from
// several keep-alive clients, and the time to read the whole text once. Starts its own throwaway stack with
// the server pinned to two cores unless --stack names a running one.
//   bible_bench [--stack DIR] [--clients N] [--seconds S] [--server-cpus 0,1]

#include "bench_stack.h"
#include "bible/bible_library.h"
#include "bible/bible_reference.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using veloria::server::BibleLibrary;

namespace {

// Every reference the app looks up (mood verses, verses of the day, topics) and a whole chapter.
const QStringList appReferences = {
    "Psalm 100:4",       "1 Thessalonians 5:18", "James 1:17",       "Psalm 107:1",    "Colossians 3:15-17",
    "John 14:27",        "Isaiah 26:3",          "Philippians 4:7",  "Psalm 4:8",      "Numbers 6:24-26",
    "Colossians 3:2",    "Psalm 46:10",          "Hebrews 12:1-2",   "Luke 10:41-42",  "Proverbs 4:25",
    "Philippians 4:6-7", "1 Peter 5:7",          "Isaiah 41:10",     "Psalm 56:3-4",   "Matthew 6:34",
    "Matthew 11:28",     "Isaiah 40:29-31",      "Psalm 23:1-3",     "Exodus 33:14",   "2 Corinthians 12:9",
    "Proverbs 3:5-6",    "Proverbs 16:3",        "Philippians 4:13", "Jeremiah 29:11", "Psalm 23:1",
    "Romans 8:28",       "Joshua 1:9",           "Matthew 6:33",     "John 3:16",      "2 Timothy 1:7",
    "Psalm 121:1-2",     "Lamentations 3:22-23", "Hebrews 11:1",     "Ephesians 3:20", "James 1:5",
    "Matthew 6:9-13",    "1 Corinthians 13:4-7", "Psalm 23",
};

// Collects one measurement: the duration of each successful call, the count of failed calls and
// the wall time of the whole run. percentileMs expects nanos already sorted, which measure does
// before returning.
struct Sample
{
    std::vector<qint64> nanos;
    qint64 failures = 0;
    // Wall-clock span of the run in seconds; report divides the success count by it, so failed
    // calls do not add to the look-ups/s figure.
    double seconds = 0;

    double percentileMs(double p) const
    {
        if (nanos.empty())
            return 0;
        // The index is p times the count, truncated and clamped to the last element. For 1000
        // samples, p = 0.5 picks index 500 and p = 0.99 picks index 990; p = 1 would clamp to 999.
        return nanos[std::min(nanos.size() - 1, size_t(p * double(nanos.size())))] / 1e6;
    }
    void report(const char *what, int threads) const
    {
        std::printf(
            "%-34s threads %2d  %9.0f look-ups/s  p50 %7.3f ms  p99 %7.3f ms  (%zu ok, %lld failed)\n", what,
            threads, double(nanos.size()) / seconds, percentileMs(0.5), percentileMs(0.99), nanos.size(),
            static_cast<long long>(failures));
        // Flushing makes each line appear as soon as its measurement ends, even when stdout is a
        // pipe and otherwise fully buffered.
        std::fflush(stdout);
    }
};

// Runs `once(thread, iteration)` (true = success) on `threads` threads for `seconds`.
template <typename Once> Sample measure(int threads, double seconds, Once once)
{
    // Read with relaxed ordering because it only signals "stop". The results in perThread become
    // visible to this thread through the joins, not through this flag.
    std::atomic<bool> done{false};
    // Each worker writes only to its own slot, so the vectors need no lock. They are merged only
    // after every thread has joined.
    std::vector<Sample> perThread(threads);
    std::vector<std::thread> workers;
    // Started before the threads are spawned, so the reported seconds include thread start-up and
    // the wait for each worker to finish its last call.
    QElapsedTimer wall;
    wall.start();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            QElapsedTimer timer;
            for (qint64 i = 0; !done.load(std::memory_order_relaxed); ++i) {
                // Restarted for each call. nsecsElapsed is read before push_back runs, so vector
                // growth is not counted in the latency.
                timer.start();
                const bool ok = once(t, i);
                if (ok)
                    perThread[t].nanos.push_back(timer.nsecsElapsed());
                else
                    ++perThread[t].failures;
            }
        });
    // Converted to whole milliseconds, so 0.5 s sleeps for 500 ms. Workers check done only between
    // calls, so the run lasts at least this long plus one call per thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(seconds * 1000)));
    done = true;
    for (auto &w : workers)
        w.join();
    Sample all;
    all.seconds = double(wall.nsecsElapsed()) / 1e9;
    for (const Sample &s : perThread) {
        all.nanos.insert(all.nanos.end(), s.nanos.begin(), s.nanos.end());
        all.failures += s.failures;
    }
    // Sorting the merged samples is what lets percentileMs pick a percentile by index.
    std::sort(all.nanos.begin(), all.nanos.end());
    return all;
}

// A blocking HTTP/1.1 client on one keep-alive connection; GET only.
class KeepAliveClient
{
public:
    // No socket is opened here; the first get connects.
    KeepAliveClient(quint32 ipv4, quint16 port) : ipv4(ipv4), port(port) {}
    ~KeepAliveClient() { disconnect(); }

    // The response status, or 0 when the exchange failed (the next call reconnects).
    int get(const QByteArray &path)
    {
        // fd is -1 both before the first call and after any failure, so a failed exchange costs
        // one reconnect on the next get.
        if (fd < 0 && !connectNow())
            return 0;
        // Sends no Connection header; HTTP/1.1 keeps the connection open by default, which is what
        // makes the connection reusable.
        const QByteArray requestBytes = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // A short send counts as a failure, just like an error, and closes the connection.
        if (::send(fd, requestBytes.constData(), size_t(requestBytes.size()), MSG_NOSIGNAL) !=
            requestBytes.size())
            return fail();
        pending.clear();
        // Stays -1 until the blank line ending the headers has arrived. After that, the headers
        // are not searched again.
        qsizetype bodyStart = -1;
        qint64 contentLength = 0;
        char chunk[16384];
        for (;;) {
            if (bodyStart < 0 && (bodyStart = pending.indexOf("\r\n\r\n")) >= 0) {
                bodyStart += 4;
                const QByteArray head = pending.left(bodyStart).toLower();
                // The search includes the leading CRLF so that only a header at the start of a
                // line matches. 17 is the length of "\r\ncontent-length:". For
                // "...\r\ncontent-length: 42\r\n", the slice runs from just after the colon to the
                // next '\r', giving " 42", which trims to 42.
                const qsizetype at = head.indexOf("\r\ncontent-length:");
                // Without the header, contentLength stays 0 and the response counts as complete as
                // soon as the headers end.
                if (at >= 0)
                    contentLength =
                        head.mid(at + 17, head.indexOf('\r', at + 2) - at - 17).trimmed().toLongLong();
            }
            if (bodyStart >= 0 && pending.size() >= bodyStart + contentLength)
                return pending.mid(9, 3).toInt();
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            // 0 means the server closed the connection and a negative value means an error. Both
            // drop the socket so the next get starts a new connection.
            if (got <= 0)
                return fail();
            pending.append(chunk, got);
        }
    }

private:
    bool connectNow()
    {
        // fd is set before connect so that fail() closes this socket if connect fails.
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(ipv4);
        // TCP_NODELAY stops Nagle's algorithm from holding back the small request while waiting
        // for an acknowledgement.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return fail() != 0;
        return true;
    }
    int fail()
    {
        disconnect();
        return 0;
    }
    void disconnect()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Host byte order; connectNow converts it with htonl.
    quint32 ipv4;
    quint16 port;
    int fd = -1;
    QByteArray pending;
};

// Percent-encodes each reference. For example, "John 3:16" becomes "/bible/John%203%3A16", because
// the space and the colon are both escaped.
QList<QByteArray> encodedPaths(const QStringList &references)
{
    QList<QByteArray> paths;
    for (const QString &reference : references)
        paths.append("/bible/" + QUrl::toPercentEncoding(reference));
    return paths;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stackOption("stack", "Data folder of a running stack (default: start one).",
                                         "dir");
    const QCommandLineOption clientsOption("clients", "Concurrent HTTP clients.", "n", "8");
    const QCommandLineOption secondsOption("seconds", "Seconds per measurement.", "s", "3");
    const QCommandLineOption cpusOption("server-cpus", "CPUs for the stack it starts.", "list", "0,1");
    parser.addOptions({stackOption, clientsOption, secondsOption, cpusOption});
    parser.process(app);
    // A missing or non-numeric value parses as 0 and is raised to 1 client.
    const int clients = std::max(1, parser.value(clientsOption).toInt());
    const double seconds = std::max(0.5, parser.value(secondsOption).toDouble());

    // The library on its own: the ceiling the HTTP figures are measured against.
    // The default translation, as a look-up without ?translation= gets it.
    BibleLibrary *defaultLibrary = BibleLibrary::forTranslation(u"");
    // Exits with status 1 when no library is returned or its module is not installed.
    if (!defaultLibrary || !defaultLibrary->isAvailable()) {
        std::fprintf(stderr, "bible_bench: the default translation's module is not installed\n");
        return 1;
    }
    BibleLibrary &library = *defaultLibrary;
    std::printf("Bible look-ups, %lld references from the app in turn\n",
                static_cast<long long>(appReferences.size()));
    // A book is read and cleaned once, on its first look-up (the server reads them all as it starts).
    QElapsedTimer loading;
    loading.start();
    // Loading every book before any timing starts keeps the first-read cost out of the look-up
    // figures.
    library.loadAll();
    std::printf("reading and cleaning all %lld books: %.0f ms\n",
                static_cast<long long>(veloria::server::bibleBooks().size()), loading.nsecsElapsed() / 1e6);
    // The thread index is ignored, so every thread walks the same reference order, starting at the
    // first one.
    const auto inProcess = [&](int, qint64 i) {
        return library.lookup(appReferences[i % appReferences.size()]).has_value();
    };
    measure(1, seconds, inProcess).report("library, in process", 1);
    // All threads call the same library object at once.
    measure(clients, seconds, inProcess).report("library, in process", clients);

    const BenchStack stack(parser.value(stackOption), parser.value(cpusOption));
    if (!stack.ok())
        return 1;
    const QUrl url = stack.serverUrl();
    // Always connects to loopback in host byte order. Only the port is taken from the server URL.
    const quint32 loopback = INADDR_LOOPBACK;
    const quint16 port = quint16(url.port());

    std::printf("HTTP on %s, server CPUs %s, %d clients, %.0f s each\n", qPrintable(url.toString()),
                stack.isOwn() ? qPrintable(parser.value(cpusOption)) : "(not pinned)", clients, seconds);
    const QList<QByteArray> paths = encodedPaths(appReferences);
    // One run with a single client, then one with the requested number. With --clients 1, both
    // runs are identical.
    for (int threads : {1, clients}) {
        // Fresh clients for each run, so each connection's first call includes its TCP connect.
        std::vector<std::unique_ptr<KeepAliveClient>> connections;
        for (int t = 0; t < threads; ++t)
            connections.push_back(std::make_unique<KeepAliveClient>(loopback, port));
        measure(threads, seconds, [&](int t, qint64 i) {
            // Offsetting by the thread index sends the threads to different references at the same
            // moment. Only a 200 status counts as a success.
            return connections[t]->get(paths[(i + t) % paths.size()]) == 200;
        }).report("HTTP GET /bible/<reference>", threads);
    }
    return 0;
}
