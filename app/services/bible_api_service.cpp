/*
 * Builds verse look-up requests and keeps the chosen translation as a device preference.
 * requestUrl joins the configured base address, the encoded reference and translation(), which
 * checks the stored choice against knownTranslations. searchVerse sends that request on the
 * backend client's network manager and turns any failure into no result.
 */
#include "bible_api_service.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/store/preference_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace veloria {

namespace {

const QString translationKey = QStringLiteral("bible_translation");
const QStringList knownTranslations = {QStringLiteral("kjv"), QStringLiteral("web")};

} // namespace

QUrl BibleService::requestUrl(const QUrl &base, const QString &reference)
{
    // Letters, digits and - _ . ! ~ * ' ( ) stay; everything else, ":" and "/" included, is encoded.
    const QByteArray segment = QUrl::toPercentEncoding(reference.trimmed(), "!*'()");
    // Trailing slashes are dropped before exactly one is added. For " John 3:16 ", a base ending
    // in "/api//" and one ending in "/api" both end in "/api/John%203%3A16?translation=kjv".
    QByteArray address = base.toEncoded();
    while (address.endsWith('/'))
        address.chop(1);
    return QUrl::fromEncoded(address + '/' + segment + "?translation=" + translation().toLatin1(),
                             QUrl::StrictMode);
}

QString BibleService::translation()
{
    const std::optional<QString> stored = PreferenceStore::instance().getString(translationKey);
    // The first known id, "kjv", is the fallback for a missing or unrecognised stored value.
    return stored && knownTranslations.contains(*stored) ? *stored : knownTranslations.first();
}

void BibleService::setTranslation(const QString &id)
{
    if (!knownTranslations.contains(id))
        throw StateError(QStringLiteral("Unknown Bible translation: ") + id);
    PreferenceStore::instance().setString(translationKey, id);
}

QString BibleService::translationLabel()
{
    return translation().toUpper();
}

QStringList BibleService::translations()
{
    return knownTranslations;
}

QCoro::Task<std::optional<QString>> BibleService::searchVerse(QString reference)
{
    try {
        BackendClient &backend = BackendClient::instance();
        QNetworkRequest request(requestUrl(backend.config().bibleUrl, reference));
        // The unique_ptr deletes the reply on every exit, including the early returns and the
        // catch.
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
