/*
 * Resolves the backend address, anon key and bible address, either from build-time values or, when
 * the configured backend is "local", from a JSON file the local stack writes in the data folder.
 * Either way a missing or invalid bible address falls back to the backend address plus /bible.
 * Unusable settings throw NetworkError.
 */
#include "core/build_settings.h"

#include "core/build_config.h"
#include "core/errors.h"
#include "core/paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace veloria {

QString BuildSettings::backendUrl()
{
    return QStringLiteral(VELORIA_BACKEND_URL);
}
QString BuildSettings::siteUrl()
{
    return QStringLiteral(VELORIA_SITE_URL);
}
QString BuildSettings::supportEmail()
{
    return QStringLiteral(VELORIA_SUPPORT_EMAIL);
}
QString BuildSettings::urlScheme()
{
    return QStringLiteral(VELORIA_URL_SCHEME);
}

QString localStackClientFile()
{
    return dataDir() + QStringLiteral("/stack/client.json");
}

namespace {

QUrl httpUrl(const QString &text)
{
    // Strict parsing, a required host and an http or https scheme; anything else gives an invalid
    // URL, which callers test with isValid.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    return url;
}

BackendSettings readLocalStack()
{
    const QString path = localStackClientFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw NetworkError(QStringLiteral("The local stack is not running (no %1)").arg(path));
    // The file is small; anything large is not ours.
    const QByteArray bytes = file.read(1 << 20);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw NetworkError(QStringLiteral("The local stack's %1 is not valid JSON").arg(path));

    const QJsonObject object = doc.object();
    BackendSettings settings;
    settings.url = httpUrl(object.value(QLatin1String("url")).toString());
    settings.anonKey = object.value(QLatin1String("anon_key")).toString();
    if (!settings.url.isValid() || settings.anonKey.isEmpty())
        throw NetworkError(QStringLiteral("The local stack's %1 has no usable url and anon_key").arg(path));
    // An unusable bible_url is not an error here; it stays invalid and backendSettings replaces
    // it.
    settings.bibleUrl = httpUrl(object.value(QLatin1String("bible_url")).toString());
    return settings;
}

} // namespace

BackendSettings backendSettings()
{
    BackendSettings settings;
    if (BuildSettings::backendUrl() == QLatin1String("local")) {
        settings = readLocalStack();
    } else {
        settings.url = httpUrl(BuildSettings::backendUrl());
        settings.anonKey = QStringLiteral(VELORIA_ANON_KEY);
        if (!settings.url.isValid())
            throw NetworkError(
                QStringLiteral("The backend address %1 is not valid").arg(BuildSettings::backendUrl()));
    }
    const QString bible = QStringLiteral(VELORIA_BIBLE_URL);
    // A non-empty build-time bible address overrides the local stack's address, even when it is
    // invalid and so falls through to the default below.
    if (!bible.isEmpty())
        settings.bibleUrl = httpUrl(bible);
    if (!settings.bibleUrl.isValid()) {
        settings.bibleUrl = settings.url;
        settings.bibleUrl.setPath(settings.url.path() + QStringLiteral("/bible"));
    }
    return settings;
}

} // namespace veloria
