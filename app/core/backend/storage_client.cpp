/*
 * Builds storage object addresses from the backend endpoint and uploads bytes there. upload awaits
 * the backend client's send, turns a refusal into BackendError from the body's message, statusCode
 * or error fields, and returns the key storage reports.
 */
#include "storage_client.h"

#include "../errors.h"
#include "backend_client.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace veloria {

QUrl StorageClient::objectUrl(const QString &prefix, const QString &bucket, const QString &path) const
{
    // Each segment is encoded on its own so the path's slashes stay separators.
    QStringList segments;
    // Empty segments from leading, trailing or doubled slashes are dropped, so "/a//b.png"
    // addresses "a/b.png".
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return client.endpoint(prefix + QString::fromLatin1(QUrl::toPercentEncoding(bucket)) + QLatin1Char('/') +
                           segments.join(QLatin1Char('/')));
}

QUrl StorageClient::publicUrl(const QString &bucket, const QString &path) const
{
    return objectUrl(u"/storage/v1/object/public/"_s, bucket, path);
}

QCoro::Task<QString> StorageClient::upload(QString bucket, QString path, QByteArray bytes,
                                           QString contentType, bool upsert)
{
    const HttpHeaders headers{{"Content-Type", contentType.toUtf8()},
                              {"x-upsert", upsert ? QByteArrayLiteral("true") : QByteArrayLiteral("false")},
                              {"cache-control", "max-age=3600"}};
    const auto response = co_await client.send(
        QByteArray("POST"), objectUrl(u"/storage/v1/object/"_s, bucket, path), headers, bytes);
    const QJsonObject json = response.json().toObject(); // HTML or garbage throws NetworkError
    if (!response.ok()) {
        QString message = json.value(u"message"_s).toString();
        if (message.isEmpty())
            message = u"Storage refused the upload (HTTP %1)"_s.arg(response.status);
        const QJsonValue code = json.value(u"statusCode"_s);
        // statusCode becomes the error code only when it is a string; otherwise the body's error
        // field is used, which may be empty.
        throw BackendError(response.status,
                           code.isString() ? code.toString() : json.value(u"error"_s).toString(), message);
    }
    // When the answer has no Key, the key is built from the requested bucket and unencoded path,
    // for example "avatars/u1/me.png".
    co_return json.value(u"Key"_s).toString(bucket + QLatin1Char('/') + path);
}

} // namespace veloria
