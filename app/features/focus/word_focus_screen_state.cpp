/*
 * Runs a timed Bible study session and lists past ones. WordFocusScreenState restores the active
 * session when it is made, and starts, cancels and completes sessions through WordFocusService. A
 * one-second ticker emits ticked() until the session's remaining time reaches zero, then stops and
 * emits changed() so the view turns to the finished phase. Completing needs either a photo,
 * encoded here as base64 JPEG, or a non-blank summary. WordFocusHistoryState loads the finished
 * sessions once and turns each record into a card map.
 */
#include "features/focus/word_focus_screen_state.h"
#include "core/text_limit.h"

#include "core/date_format.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace veloria {

using namespace std::chrono;

WordFocusScreenState::WordFocusScreenState(QObject *parent) : QObject(parent)
{
    ticker.setInterval(1000);
    // The ticker keeps no count of its own; each timeout asks the session for its remaining time,
    // so a missed tick loses nothing.
    connect(&ticker, &QTimer::timeout, this, [this] {
        emit ticked();
        if (finished()) {
            ticker.stop();
            emit changed();
        }
    });
    // Called here, so an active session is found without any call from the view.
    restore();
}

WordFocusScreenState::~WordFocusScreenState() = default;

QString WordFocusScreenState::timeLabel(milliseconds remaining)
{
    // Negative time shows as 00:00. Example: 754500 ms truncates to 754 s, which shows as "12:34".
    const qint64 seconds = duration_cast<std::chrono::seconds>(std::max(remaining, milliseconds(0))).count();
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double WordFocusScreenState::progress(const WordFocusSession &session)
{
    const double total = session.durationMinutes() * 60.0;
    // A session without a positive duration counts as complete.
    if (total <= 0)
        return 1.0;
    const double left = double(duration_cast<seconds>(session.remaining()).count());
    // Example: 25 minutes is 1500 s; with 600 s left the ratio is 0.4 and progress is 0.6. The
    // clamp keeps the result between 0 and 1.
    return 1.0 - std::clamp(left / total, 0.0, 1.0);
}

double WordFocusScreenState::progress() const
{
    return session_ ? progress(*session_) : 0.0;
}

bool WordFocusScreenState::finished() const
{
    return session_ && session_->remaining() == milliseconds(0);
}

QString WordFocusScreenState::phase() const
{
    if (!session_)
        return QStringLiteral("none");
    return finished() ? QStringLiteral("finished") : QStringLiteral("running");
}

QString WordFocusScreenState::heading() const
{
    if (!session_)
        return QStringLiteral("Step away. Open the Word.");
    return finished() ? QStringLiteral("How was your Bible study?") : QStringLiteral("Stay present.");
}

QString WordFocusScreenState::lead() const
{
    if (!session_)
        return QStringLiteral(
            "Choose a quiet study period. Your timer continues if the app moves to the background.");
    return finished()
               ? QStringLiteral("Your timer is finished. Save a short summary or a photo of your Bible "
                                "study before completing this session.")
               : QStringLiteral("Read, pray, study, and resist the urge to switch tasks.");
}

bool WordFocusScreenState::canComplete() const
{
    return !completing_ && (photo_.has_value() || !summary_.trimmed().isEmpty());
}

void WordFocusScreenState::setSelectedMinutes(int minutes)
{
    // Only the three offered lengths are taken; any other value is ignored and emits no signal.
    if (minutes != 10 && minutes != 15 && minutes != 25)
        return;
    selectedMinutes_ = minutes;
    emit changed();
}

void WordFocusScreenState::setIntention(const QString &text)
{
    if (text == intention_)
        return;
    // Longer input is stored cut to 140 characters.
    intention_ = cutToCharacters(text, 140);
    emit changed();
}

void WordFocusScreenState::setSummary(const QString &text)
{
    if (text == summary_)
        return;
    summary_ = text;
    emit changed();
}

void WordFocusScreenState::startTicker()
{
    ticker.stop();
    // This immediate ticked() updates the time label before the first one-second timeout; a
    // finished session never starts the timer.
    emit ticked();
    if (!finished())
        ticker.start();
}

void WordFocusScreenState::refresh()
{
    emit ticked();
    emit changed();
    // Recomputes the labels, and restarts the ticker only when a running session has none active.
    if (session_ && !finished() && !ticker.isActive())
        ticker.start();
}

QCoro::Task<void> WordFocusScreenState::restore()
{
    StillShown shown(this);
    const auto session = co_await WordFocusService::loadActive();
    if (!shown)
        co_return;
    // With no session the start view stays, and the ticker runs only when a session exists.
    session_ = session;
    loading_ = false;
    emit changed();
    if (session_)
        startTicker();
}

QCoro::Task<void> WordFocusScreenState::start()
{
    // A second press while a start is pending is ignored.
    if (starting_)
        co_return;
    StillShown shown(this);
    starting_ = true;
    emit changed();
    try {
        const WordFocusSession session = co_await WordFocusService::start(selectedMinutes_, intention_);
        if (shown) {
            session_ = session;
            // A photo left over from an earlier session is dropped.
            photo_.reset();
            emit changed();
            startTicker();
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "WORD FOCUS START ERROR: " + errorText(error);
        if (shown)
            emit message(QStringLiteral("Could not start your session. Please try again."), 4000);
    }
    // starting_ clears after both success and failure, as long as the state still exists.
    if (!shown)
        co_return;
    starting_ = false;
    emit changed();
}

QCoro::Task<void> WordFocusScreenState::cancel()
{
    StillShown shown(this);
    // The local session, photo and summary are cleared only after the service's cancel has
    // returned.
    co_await WordFocusService::cancel();
    if (!shown)
        co_return;
    ticker.stop();
    session_.reset();
    photo_.reset();
    summary_.clear();
    emit changed();
    emit ticked();
}

QString WordFocusScreenState::encodePhoto(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the image is read upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw StateError(QStringLiteral("Not an image: ") + reader.errorString());
    // Wider images are scaled down to 1400 px wide, keeping the aspect ratio; narrower ones keep
    // their size.
    if (image.width() > 1400)
        image = image.scaledToWidth(1400, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The conversion to RGB32 drops any alpha before the JPEG save at quality 72.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 72))
        throw StateError(QStringLiteral("The photo could not be encoded"));
    // Base64 output is plain ASCII, so reading it as Latin-1 keeps every character.
    return QString::fromLatin1(bytes.toBase64());
}

void WordFocusScreenState::usePhoto(const QUrl &file)
{
    try {
        // A local file URL becomes a path; any other URL is passed as its string, which
        // QImageReader takes as a file name.
        photo_ = encodePhoto(file.isLocalFile() ? file.toLocalFile() : file.toString());
        emit changed();
    } catch (const std::exception &error) {
        qDebug().noquote() << "WORD FOCUS PHOTO ERROR: " + errorText(error);
        // A read or encode failure keeps the previous photo and shows a message.
        emit message(QStringLiteral("Camera unavailable. You can write a reflection instead."), 4000);
    }
}

QCoro::Task<void> WordFocusScreenState::complete()
{
    // Matches canComplete() apart from the completing check: nothing is sent without a photo or a
    // non-blank summary.
    if (!photo_ && summary_.trimmed().isEmpty())
        co_return;
    if (completing_)
        co_return;
    StillShown shown(this);
    completing_ = true;
    emit changed();
    try {
        // On success completing_ stays true, so the completion cannot be sent twice while the view
        // answers completed().
        co_await WordFocusService::complete(photo_, summary_);
        if (shown)
            emit completed();
    } catch (const std::exception &error) {
        if (shown) {
            // Here the error's own text is shown to the user, unlike the fixed message in start().
            emit message(errorText(error), 4000);
            completing_ = false;
            emit changed();
        }
    }
}

void WordFocusScreenState::close()
{
    Navigator::instance()->pop(true);
}

WordFocusHistoryState::WordFocusHistoryState(QObject *parent) : QObject(parent)
{
    load();
}

QVariantMap WordFocusHistoryState::card(const QJsonObject &record)
{
    const QString completed = record.value(QLatin1String("completed_at")).toString();
    // completed_at is parsed as ISO with milliseconds and shown in local time; an unparsable value
    // leaves the subtitle empty.
    QDateTime when = QDateTime::fromString(completed, Qt::ISODateWithMs).toLocalTime();
    const QString subtitle = when.isValid() ? formatDate(when, QStringLiteral("yMMMd")) + QLatin1Char(' ') +
                                                  formatDate(when, QStringLiteral("jm"))
                                            : QString();
    QString photo;
    bool broken = false;
    const QJsonValue stored = record.value(QLatin1String("photo_base64"));
    // A missing or non-string photo gives no photo and no broken flag.
    if (stored.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(stored.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        QByteArray bytes = decoded ? *decoded : QByteArray();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        if (decoded && !format.isEmpty() && reader.canRead())
            photo = QStringLiteral("data:image/") + QString::fromLatin1(format) + QStringLiteral(";base64,") +
                    stored.toString();
        else
            broken = true;
    }
    // duration_minutes goes through QVariant so that a JSON number prints as text: 25 gives "25
    // minutes set apart".
    return {{QStringLiteral("title"), record.value(QLatin1String("duration_minutes")).toVariant().toString() +
                                          QStringLiteral(" minutes set apart")},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("intention"), record.value(QLatin1String("intention")).toString()},
            {QStringLiteral("reflection"), record.value(QLatin1String("reflection")).toString()},
            {QStringLiteral("photo"), photo},
            {QStringLiteral("photoBroken"), broken}};
}

QCoro::Task<void> WordFocusHistoryState::load()
{
    StillShown shown(this);
    QVariantList records;
    bool failed = false;
    try {
        // On failure records stays empty and failed is set; records, failed and loading are
        // assigned together after the await.
        for (const QJsonObject &record : co_await WordFocusService::history())
            records.append(card(record));
    } catch (const std::exception &error) {
        qDebug().noquote() << "WORD FOCUS HISTORY ERROR: " + errorText(error);
        failed = true;
    }
    if (!shown)
        co_return;
    records_ = records;
    failed_ = failed;
    loading_ = false;
    emit changed();
}

} // namespace veloria
