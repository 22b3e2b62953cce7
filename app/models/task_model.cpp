/*
 * Reads a planner task from a backend row and writes it back as a plain object. fromMap checks the
 * row before accepting it. It throws when created_at is missing or unparsable, or when a field has
 * the wrong type. Fields it keeps are loosely turned into text or given defaults. toMap writes
 * only the five kept fields, with a missing scheduled time as JSON null.
 */
#include "models/task_model.h"

#include <QDateTime>
#include <stdexcept>

namespace veloria {

namespace {

[[noreturn]] void reject(const char *why)
{
    throw std::invalid_argument(std::string("Malformed task row: ") + why);
}

// Numbers and the like turn into their text, as a loosely typed column would.
QString asText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Default formatting keeps six significant digits, so 2 becomes "2" and 1234567 becomes
    // "1.23457e+06".
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

bool parsesAsIsoTime(const QString &text)
{
    if (QDateTime::fromString(text, Qt::ISODateWithMs).isValid())
        return true;
    // PostgreSQL writes "2025-03-09 18:22:05.123+00" style text when asked for it; ISO with a space.
    QString isoForm = text;
    // Index 10 is the separator after the date part, so only a space at exactly that spot becomes
    // "T". Only a "+00" ending is widened to "+00:00"; other short offsets are left as they are.
    if (isoForm.size() > 10 && isoForm.at(10) == QLatin1Char(' '))
        isoForm[10] = QLatin1Char('T');
    if (isoForm.endsWith(QLatin1String("+00")))
        isoForm += QLatin1String(":00");
    return QDateTime::fromString(isoForm, Qt::ISODateWithMs).isValid();
}

} // namespace

TaskModel::TaskModel(QString id, QString title, bool isDone, QString priority,
                     std::optional<QString> scheduledTime)
    : id_(std::move(id)), title_(std::move(title)), isDone_(isDone), priority_(std::move(priority)),
      scheduledTime_(std::move(scheduledTime))
{
}

TaskModel TaskModel::fromMap(const QJsonObject &row)
{
    const QJsonValue createdAt = row.value(QStringLiteral("created_at"));
    if (!createdAt.isString() || !parsesAsIsoTime(createdAt.toString()))
        reject("created_at is missing or not a time");
    const QJsonValue taskDate = row.value(QStringLiteral("task_date"));
    // An absent task_date is allowed, but a null one is not text and is rejected.
    if (!taskDate.isUndefined() && !taskDate.isString())
        reject("task_date is not a text");

    const QJsonValue id = row.value(QStringLiteral("id"));
    const QJsonValue title = row.value(QStringLiteral("title"));
    const QJsonValue isDone = row.value(QStringLiteral("is_done"));
    // An absent or null id, title or is_done is accepted, and later reads as empty text or false.
    if (!id.isUndefined() && !id.isNull() && !id.isString())
        reject("id is not a text");
    if (!title.isUndefined() && !title.isNull() && !title.isString())
        reject("title is not a text");
    if (!isDone.isUndefined() && !isDone.isNull() && !isDone.isBool())
        reject("is_done is not a boolean");

    const QJsonValue priority = row.value(QStringLiteral("priority"));
    const QJsonValue time = row.value(QStringLiteral("scheduled_time"));
    // Priority falls back to "Normal" only when absent or null; an array or object reads as empty
    // text. A numeric scheduled_time is kept as its text.
    return TaskModel(
        id.toString(), title.toString(), isDone.toBool(false),
        priority.isUndefined() || priority.isNull() ? QStringLiteral("Normal") : asText(priority),
        time.isUndefined() || time.isNull() ? std::nullopt : std::optional<QString>(asText(time)));
}

QJsonObject TaskModel::toMap() const
{
    return {
        {QStringLiteral("id"), id_},
        {QStringLiteral("title"), title_},
        {QStringLiteral("is_done"), isDone_},
        {QStringLiteral("priority"), priority_},
        {QStringLiteral("scheduled_time"), scheduledTime_ ? QJsonValue(*scheduledTime_) : QJsonValue()},
    };
}

} // namespace veloria
