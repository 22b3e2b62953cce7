#pragma once
// One planner task, read from a tasks row.

#include <QJsonObject>
#include <QString>
#include <optional>

namespace veloria {

class TaskModel
{
public:
    TaskModel() = default;
    TaskModel(QString id, QString title, bool isDone, QString priority = QStringLiteral("Normal"),
              std::optional<QString> scheduledTime = std::nullopt);

    const QString &id() const { return id_; }
    const QString &title() const { return title_; }
    bool isDone() const { return isDone_; }
    const QString &priority() const { return priority_; }
    const std::optional<QString> &scheduledTime() const { return scheduledTime_; }

    // Throws std::invalid_argument when created_at is missing or not an ISO-8601 time, when task_date is
    // present but not a text, or when id, title or is_done has the wrong kind: a row like that is not ours.
    static TaskModel fromMap(const QJsonObject &row);
    QJsonObject toMap() const;

    friend bool operator==(const TaskModel &, const TaskModel &) = default;

private:
    QString id_, title_;
    bool isDone_ = false;
    QString priority_ = QStringLiteral("Normal");
    std::optional<QString> scheduledTime_;
};

} // namespace veloria
