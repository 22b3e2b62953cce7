/*
 * Keeps one timed study session per user as compact JSON in the preference store. On completion,
 * the session moves into a per-user archive list and is recorded as a faith activity. Sessions are
 * saved through toMap and read through fromMap: start saves one, and loadActive reads it back,
 * dropping it when unreadable. complete requires the timer to have run out before archiving and
 * removing it. Times are written without an offset and read back as local time.
 */
#include "services/word_focus_service.h"

#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/store/preference_store.h"
#include "services/faith_activity_service.h"

#include <QJsonDocument>
#include <QVariant>

namespace veloria {

namespace {

QString isoText(const QDateTime &time)
{
    // Gives wall-clock text with milliseconds and no offset, such as "2025-03-04T10:00:00.000".
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QDateTime parseTime(const QJsonValue &value, const char *key)
{
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // A non-string value yields empty text, so both a missing key and a malformed time throw.
    if (!value.isString() || !time.isValid())
        throw StateError(QStringLiteral("Word Focus session without a valid ") + QLatin1String(key));
    return time.toLocalTime();
}

QString currentUser()
{
    return BackendClient::instance().currentUserId();
}

const QString notLoggedIn = QStringLiteral("User not logged in");

// Returns none for text that is not a JSON object or whose times fail fromMap, so callers treat
// both alike.
std::optional<WordFocusSession> readSession(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    try {
        return WordFocusSession::fromMap(document.object());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

WordFocusSession::WordFocusSession(QDateTime startedAt, QDateTime endsAt, int durationMinutes,
                                   QString intention)
    : startedAt_(std::move(startedAt)), endsAt_(std::move(endsAt)), durationMinutes_(durationMinutes),
      intention_(std::move(intention))
{
}

std::chrono::milliseconds WordFocusSession::remaining() const
{
    // Time left after endsAt would be negative and is clamped to zero, the value complete checks
    // for.
    return std::chrono::milliseconds(std::max<qint64>(0, Clock::now().msecsTo(endsAt_)));
}

QJsonObject WordFocusSession::toMap() const
{
    return {{QStringLiteral("started_at"), isoText(startedAt_)},
            {QStringLiteral("ends_at"), isoText(endsAt_)},
            {QStringLiteral("duration_minutes"), durationMinutes_},
            {QStringLiteral("intention"), intention_}};
}

WordFocusSession WordFocusSession::fromMap(const QJsonObject &map)
{
    bool ok = false;
    // Reading through the variant's text accepts both 20 and "20". A missing value or a fraction
    // such as 20.5 fails toInt and gives 15, and a missing intention becomes empty text.
    const int minutes = map.value(QLatin1String("duration_minutes")).toVariant().toString().toInt(&ok);
    const QJsonValue intention = map.value(QLatin1String("intention"));
    return WordFocusSession(parseTime(map.value(QLatin1String("started_at")), "started_at"),
                            parseTime(map.value(QLatin1String("ends_at")), "ends_at"), ok ? minutes : 15,
                            intention.isUndefined() ? QString() : intention.toVariant().toString());
}

QString WordFocusService::activeKey(const QString &userId)
{
    return QStringLiteral("word_focus_active_") + userId;
}

QString WordFocusService::historyKey(const QString &userId)
{
    return QStringLiteral("word_focus_history_") + userId;
}

QCoro::Task<std::optional<WordFocusSession>> WordFocusService::loadActive()
{
    const QString user = currentUser();
    if (user.isEmpty())
        co_return std::nullopt;
    PreferenceStore &store = PreferenceStore::instance();
    const auto text = store.getString(activeKey(user));
    if (!text)
        co_return std::nullopt;
    if (auto session = readSession(*text))
        co_return session;
    // A damaged running session is dropped rather than reported.
    store.remove(activeKey(user));
    co_return std::nullopt;
}

QCoro::Task<WordFocusSession> WordFocusService::start(int minutes, QString intention)
{
    const QString user = currentUser();
    if (user.isEmpty())
        throw StateError(notLoggedIn);
    // A session already stored, finished or not, is returned unchanged, and the new minutes and
    // intention are ignored.
    if (auto running = co_await loadActive())
        co_return *running;
    const QDateTime now = Clock::now();
    // Minutes are widened to 64 bits before multiplying, so a large count does not overflow int.
    const WordFocusSession session(now, now.addSecs(qint64(minutes) * 60), minutes, intention.trimmed());
    PreferenceStore::instance().setString(
        activeKey(user), QString::fromUtf8(QJsonDocument(session.toMap()).toJson(QJsonDocument::Compact)));
    co_return session;
}

QCoro::Task<void> WordFocusService::cancel()
{
    const QString user = currentUser();
    if (!user.isEmpty())
        PreferenceStore::instance().remove(activeKey(user));
    co_return;
}

QCoro::Task<void> WordFocusService::complete(std::optional<QString> photoBase64, QString reflection)
{
    // Needs a non-empty photo or a non-blank reflection. A given photo is stored even when empty,
    // which passes this check only together with a reflection.
    if ((!photoBase64 || photoBase64->isEmpty()) && reflection.trimmed().isEmpty())
        throw StateError(QStringLiteral("Add a study photo or a short reflection to complete your session."));
    const QString user = currentUser();
    if (user.isEmpty())
        throw StateError(notLoggedIn);
    const auto session = co_await loadActive();
    // A missing session and one with time left both report the timer as unfinished.
    if (!session || session->remaining().count() != 0)
        throw StateError(QStringLiteral("The focus timer has not finished yet."));

    QJsonObject record = session->toMap();
    record.insert(QStringLiteral("completed_at"), isoText(Clock::now()));
    if (photoBase64)
        record.insert(QStringLiteral("photo_base64"), *photoBase64);
    record.insert(QStringLiteral("reflection"), reflection.trimmed());

    PreferenceStore &store = PreferenceStore::instance();
    QStringList archive = store.getStringList(historyKey(user)).value_or(QStringList());
    // Prepending keeps the archive newest first, the order history returns.
    archive.prepend(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    store.setStringList(historyKey(user), archive);
    // The active session is removed after the archive write, and the activity is recorded last,
    // with the session's start text.
    store.remove(activeKey(user));

    co_await FaithActivityService::record(QStringLiteral("word_focus"), session->durationMinutes(),
                                          record.value(QLatin1String("started_at")).toString());
}

QCoro::Task<QList<QJsonObject>> WordFocusService::history()
{
    const QString user = currentUser();
    if (user.isEmpty())
        co_return {};
    QList<QJsonObject> records;
    for (const QString &text :
         PreferenceStore::instance().getStringList(historyKey(user)).value_or(QStringList())) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        // One unreadable or non-object entry makes the whole call throw rather than being skipped.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw StateError(QStringLiteral("Study archive entry is damaged: ") + error.errorString());
        records.append(document.object());
    }
    co_return records;
}

} // namespace veloria
