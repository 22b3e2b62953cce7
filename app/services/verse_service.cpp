/*
 * Picks the verse of the day from a fixed list of references by elapsed days since 1 January. It
 * fetches the verse text from the Bible endpoint and falls back to a built-in verse. Transport
 * failures and malformed answers are thrown inside getVerseOfDay and caught there, so callers get
 * a verse either way.
 */
#include "verse_service.h"

#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/errors.h"
#include "services/bible_api_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace veloria {

const QStringList &VerseService::references()
{
    static const QStringList list{
        QStringLiteral("Proverbs 16:3"),        QStringLiteral("Philippians 4:13"),
        QStringLiteral("Jeremiah 29:11"),       QStringLiteral("Psalm 23:1"),
        QStringLiteral("Isaiah 41:10"),         QStringLiteral("Romans 8:28"),
        QStringLiteral("Joshua 1:9"),           QStringLiteral("Matthew 6:33"),
        QStringLiteral("Psalm 46:10"),          QStringLiteral("John 3:16"),
        QStringLiteral("2 Timothy 1:7"),        QStringLiteral("Psalm 121:1-2"),
        QStringLiteral("Lamentations 3:22-23"), QStringLiteral("Hebrews 11:1"),
        QStringLiteral("Ephesians 3:20"),
    };
    return list;
}

const DailyVerse &VerseService::fallbackVerse()
{
    static const DailyVerse verse{
        QStringLiteral("Proverbs 16:3"),
        QStringLiteral("Commit your work to the Lord, and your plans will be established.")};
    return verse;
}

int VerseService::dayOfYear(const QDateTime &now)
{
    // For 1 February at 00:00 this counts 31 whole days, so day 32; 1 January at 09:00 counts 0,
    // so day 1.
    const QDateTime start(QDate(now.date().year(), 1, 1), QTime(0, 0), now.timeZone());
    // Elapsed time, so a day shortened or lengthened by a clock change counts as it really passed.
    return int(start.msecsTo(now) / (24LL * 60 * 60 * 1000)) + 1;
}

QString VerseService::referenceFor(const QDateTime &now)
{
    // Day 1 takes index 1 ("Philippians 4:13") and day 15 wraps to index 0 ("Proverbs 16:3"), so
    // the list repeats every fifteen days.
    return references().at(dayOfYear(now) % references().size());
}

QCoro::Task<DailyVerse> VerseService::getVerseOfDay()
{
    const QString reference = referenceFor(Clock::now());
    try {
        BackendClient &backend = BackendClient::instance();
        QNetworkRequest request(BibleService::requestUrl(backend.config().bibleUrl, reference));
        request.setTransferTimeout(int(backend.config().requestTimeout.count()));
        // The unique_ptr owns the reply and deletes it on every exit path, including the throws
        // below.
        std::unique_ptr<QNetworkReply> reply(backend.network().get(request));
        co_await qCoro(reply.get()).waitForFinished();
        // An error with no HTTP status is a transport failure; one that has a status falls through
        // to the status check.
        if (reply->error() != QNetworkReply::NoError &&
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())
            throw NetworkError(reply->errorString());
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            co_return DailyVerse{reference, fallbackVerse().text};
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        if (!document.isObject())
            throw NetworkError(QStringLiteral("The verse answer is not a JSON object"));
        const QJsonObject body = document.object();
        const QJsonValue answered = body.value(QStringLiteral("reference"));
        // A missing reference in the answer keeps the locally chosen one; a missing text gives an
        // empty string.
        co_return DailyVerse{answered.isString() ? answered.toString() : reference,
                             body.value(QStringLiteral("text")).toString().trimmed()};
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("VERSE OF THE DAY ERROR: ") + errorText(error);
    }
    co_return fallbackVerse();
}

} // namespace veloria
