#pragma once
// Word Focus: one timed Bible study session per user and the archive of completed ones, both only on the
// device. A session is its start and end time, so it keeps running while the app is closed.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class WordFocusSession
{
public:
    WordFocusSession() = default;
    WordFocusSession(QDateTime startedAt, QDateTime endsAt, int durationMinutes, QString intention);

    const QDateTime &startedAt() const { return startedAt_; }
    const QDateTime &endsAt() const { return endsAt_; }
    int durationMinutes() const { return durationMinutes_; }
    const QString &intention() const { return intention_; }

    // Until endsAt by the Clock; zero once it has passed (the session is then finished).
    std::chrono::milliseconds remaining() const;

    QJsonObject toMap() const;
    // Throws StateError when a time is missing or malformed.
    static WordFocusSession fromMap(const QJsonObject &map);

private:
    QDateTime startedAt_, endsAt_;
    int durationMinutes_ = 15;
    QString intention_;
};

class WordFocusService
{
public:
    // The running or finished session not yet completed; a damaged stored session is dropped.
    static QCoro::Task<std::optional<WordFocusSession>> loadActive();
    // Starts a session, or gives the one already running unchanged.
    static QCoro::Task<WordFocusSession> start(int minutes, QString intention);
    // Forgets the running session; nothing is recorded.
    static QCoro::Task<void> cancel();
    // Archives the finished session with a Base64 photo and/or a reflection and records the activity.
    static QCoro::Task<void> complete(std::optional<QString> photoBase64, QString reflection);
    // Completed-session records, newest first. Throws when an entry is damaged.
    static QCoro::Task<QList<QJsonObject>> history();

private:
    static QString activeKey(const QString &userId);
    static QString historyKey(const QString &userId);
};

} // namespace veloria
