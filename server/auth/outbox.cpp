/*
 * Writes one outgoing message as a plain-text .eml file in an outbox folder under the data
 * directory and returns the file's path; nothing is sent. The folder is created on first use, and
 * failure to create the folder or the file throws std::runtime_error.
 */
#include "outbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <stdexcept>

namespace veloria::server {

QString writeOutboxMail(const QString &dataDir, const QString &to, const QString &subject,
                        const QString &body)
{
    const QDir dir(QDir(dataDir).filePath("outbox"));
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        throw std::runtime_error("cannot create the outbox folder");
    // UTC time to the millisecond plus the first 12 of the 32 hex digits of a fresh UUID keeps
    // names sortable by time and distinct. NewOnly makes any clash throw instead of overwriting a
    // message.
    const QString name = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmsszzz") + '-' +
                         QUuid::createUuid().toString(QUuid::Id128).left(12) + ".eml";
    QFile file(dir.filePath(name));
    // The links inside sign people in: only the stack's owner may read them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error("cannot write to the outbox");
    const QString text = "To: " + to + "\nFrom: Veloria <no-reply@veloria.local>\nSubject: " + subject +
                         "\nDate: " + QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date) +
                         "\nContent-Type: text/plain; charset=utf-8\n\n" + body + '\n';
    file.write(text.toUtf8());
    return file.fileName();
}

} // namespace veloria::server
