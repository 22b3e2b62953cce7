/*
 * Registers the public GET /bible/ route and, at install time, starts reading every installed
 * translation in the background. A request picks its translation from the translation query item,
 * where missing or empty means the default, and percent-decodes the rest of the path into a
 * reference. It answers with the library's JSON, or with a JSON error: 404 for an unknown
 * translation or an unmatched reference, 503 when the module is not installed.
 */
#include "bible_api.h"

#include "bible_library.h"
#include "core/server_context.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrlQuery>

namespace veloria::server {

namespace {

const QByteArray prefix = "/bible/";

HttpResponse notFound()
{
    return HttpResponse::json(404, QJsonObject{{"error", "not found"}});
}

} // namespace

void installBibleApi(ServerContext &context)
{
    // Half a second of reading at start spares the first look-up of each book that wait.
    for (const BibleTranslation &translation : BibleLibrary::translations()) {
        BibleLibrary &library = *BibleLibrary::forTranslation(QString::fromLatin1(translation.id));
        if (library.isAvailable())
            library.startLoadingAll();
        else
            qWarning("bible: the %s module (%s) is not installed", translation.name, translation.package);
    }
    context.addRoute(
        "GET", prefix,
        [](const HttpRequest &request, const Caller &) {
            const QString translation =
                QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("translation", QUrl::FullyDecoded);
            BibleLibrary *library = BibleLibrary::forTranslation(translation);
            // forTranslation gives null only for a non-empty id that no translation has.
            if (!library)
                return HttpResponse::json(404, QJsonObject{{"error", "translation not found"}});
            if (!library->isAvailable())
                return HttpResponse::json(503, QJsonObject{{"error", "Bible text not installed"}});
            // Example: /bible/John%203%3A16 decodes to "John 3:16".
            const QByteArray decoded = QByteArray::fromPercentEncoding(request.path.mid(prefix.size()));
            // Bytes that are no text (bad UTF-8, NUL) name no verse.
            if (decoded.contains('\0') || !QUtf8StringView(decoded).isValidUtf8())
                return notFound();
            auto answer = library->lookup(QString::fromUtf8(decoded));
            return answer ? HttpResponse::json(200, *answer) : notFound();
        },
        /*requireApiKey=*/false);
}

} // namespace veloria::server
