#pragma once
// A local stack for a benchmark: a running one named by its data folder, or a throwaway one started with
// the server pinned to `serverCpus` ("0,1") and the calling process moved to the other cores, so that
// clients do not take the server's time. A throwaway stack is stopped when this goes away.

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class BenchStack
{
public:
    // existingDir empty: start a throwaway stack. Check ok() before use.
    BenchStack(const QString &existingDir, const QString &serverCpus);
    ~BenchStack();
    BenchStack(const BenchStack &) = delete;
    BenchStack &operator=(const BenchStack &) = delete;

    bool ok() const { return url.isValid() && url.port() > 0; }
    bool isOwn() const { return own; }
    QString dataDir() const { return dir; }
    QUrl serverUrl() const { return url; }
    QByteArray anonKey() const { return anon; }

private:
    QTemporaryDir scratch;
    QString dir;
    bool own = false;
    QUrl url;
    QByteArray anon;
};
