#pragma once
// E-mails of the local stack: written as files to DATA/outbox instead of being sent.

#include <QString>

namespace veloria::server {

// Writes one message (mode 0600) and returns its path.
QString writeOutboxMail(const QString &dataDir, const QString &to, const QString &subject,
                        const QString &body);

} // namespace veloria::server
