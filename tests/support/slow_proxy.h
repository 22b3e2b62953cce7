#pragma once
// A TCP proxy in front of the test stack that holds every answer back for a while, so a test can press a
// button twice while the first write is still on its way ("one press, one action"). It runs on the test's
// own event loop: QTest::qWait and the like keep it going.
//
//   SlowProxy proxy(stack.url, 800);
//   ui::writeClientFile(proxy.clientJson());   // before the app's backend client starts
//
// Requests go through at once; each chunk of an answer reaches the app `delayMs` after it left the server.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace veloria::test {

class SlowProxy : public QObject
{
    Q_OBJECT

public:
    SlowProxy(const QUrl &target, int delayMs, QObject *parent = nullptr);

    // http://127.0.0.1:<port> of the proxy.
    QString url() const;
    // The stack's client.json with its address pointing at the proxy.
    QByteArray clientJson() const;
    void setDelay(int ms) { delay = ms; }
    int delayMs() const { return delay; }
    // How many requests with this method went to paths starting with `path` ("POST", "/rest/v1/comments").
    int requests(const QByteArray &method, const QByteArray &path) const;
    void clearRequests() { requestLines.clear(); }
    // Every request line since the last clear ("GET /rest/v1/tasks?select=..."), for failure messages.
    QByteArray requestLog() const { return requestLines.join('\n'); }

private:
    void accept();
    QTcpServer server;
    QList<QByteArray> requestLines; // "POST /rest/v1/comments?select=..."
    QUrl target;
    int delay;
};

} // namespace veloria::test
