#pragma once
// Object storage: upload bytes to a bucket path, public address of a path.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace veloria {

class BackendClient;

class StorageClient
{
public:
    explicit StorageClient(BackendClient &client) : client(client) {}

    // Stores bytes at bucket/path (replacing what is there when upsert); gives the stored key
    // ("bucket/path"). Throws BackendError when storage refuses.
    QCoro::Task<QString> upload(QString bucket, QString path, QByteArray bytes, QString contentType,
                                bool upsert = false);
    QUrl publicUrl(const QString &bucket, const QString &path) const;

private:
    QUrl objectUrl(const QString &prefix, const QString &bucket, const QString &path) const;

    BackendClient &client;
};

} // namespace veloria
