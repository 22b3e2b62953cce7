#include "bible_api_service.h"

#include "core/backend/backend_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace veloria {

QUrl BibleService::requestUrl(const QUrl &base, const QString &reference)
{
    // Letters, digits and - _ . ! ~ * ' ( ) stay; everything else, ":" and "/" included, is encoded.
    const QByteArray segment = QUrl::toPercentEncoding(reference.trimmed(), "!*'()");
    QByteArray address = base.toEncoded();
    while (address.endsWith('/'))
        address.chop(1);
    return QUrl::fromEncoded(address + '/' + segment, QUrl::StrictMode);
}

QCoro::Task<std::optional<QString>> BibleService::searchVerse(QString reference)
{
    try {
        BackendClient &backend = BackendClient::instance();
        QNetworkRequest request(requestUrl(backend.config().bibleUrl, reference));
        std::unique_ptr<QNetworkReply> reply(backend.network().get(request));
        co_await qCoro(reply.get()).waitForFinished();
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            co_return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        const QJsonValue text = document.object().value(QStringLiteral("text"));
        if (!document.isObject() || !text.isString())
            co_return std::nullopt;
        co_return text.toString();
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace veloria
