#pragma once
// Secrets (the session's tokens) live in the OS keyring. Where no keyring service runs, they go to a file in
// the user's data folder that only the user can read (0600). Never the preference store, never a log.

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class SecretStore
{
public:
    // service names the keyring entries and the fallback folder (<data folder>/secrets/<service>).
    explicit SecretStore(QString service = QStringLiteral("veloria"));

    QCoro::Task<std::optional<QString>> read(QString key) const;
    QCoro::Task<void> write(QString key, QString value) const;
    QCoro::Task<void> remove(QString key) const;

    // Where the fallback keeps a key; for tests and the setup notes.
    QString fallbackPath(const QString &key) const;

private:
    std::optional<QString> readFile(const QString &key) const;
    void writeFile(const QString &key, const QString &value) const;
    void removeFile(const QString &key) const;

    QString service;
};

} // namespace veloria
