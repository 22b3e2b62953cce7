/*
 * Stores secrets per service in the system keyring through QtKeychain, with owner-only files under
 * the data directory as the fallback. Each operation tries the keyring while keyringUsable is
 * unset or true, and runJob records each job's outcome. After an error counted as a missing
 * keyring, every later call in the process goes straight to the files. A successful keyring write
 * deletes the fallback file, and a read falls back to the file whenever the keyring gives no
 * value.
 */
#include "secret_store.h"

#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

// Whether the keyring answered in this process; once it has failed for lack of a service we stop asking.
std::optional<bool> keyringUsable;

bool keyringMissing(QKeychain::Error error)
{
    // A refused or broken keyring counts as missing too, so either also switches to files for the
    // rest of the process.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}

template <typename Job> QCoro::Task<QKeychain::Error> runJob(Job *job)
{
    // Auto-delete is off so error() can still be read after finished; the job is deleted later
    // instead. Other errors, such as a missing entry, leave keyringUsable as it was.
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const auto error = job->error();
    job->deleteLater();
    if (keyringMissing(error))
        keyringUsable = false;
    else if (error == QKeychain::NoError)
        keyringUsable = true;
    co_return error;
}

} // namespace

SecretStore::SecretStore(QString service) : service(std::move(service)) {}

QString SecretStore::fallbackPath(const QString &key) const
{
    return dataDir() + u"/secrets/"_s + service + QLatin1Char('/') + key;
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key) const
{
    if (keyringUsable.value_or(true)) {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        if (co_await runJob(job) == QKeychain::NoError)
            co_return job->textData();
    }
    // Not in the keyring (or no keyring): a value written while no keyring ran may still be in the file.
    co_return readFile(key);
}

QCoro::Task<void> SecretStore::write(QString key, QString value) const
{
    if (keyringUsable.value_or(true)) {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        if (co_await runJob(job) == QKeychain::NoError) {
            removeFile(key);
            co_return;
        }
    }
    writeFile(key, value);
}

QCoro::Task<void> SecretStore::remove(QString key) const
{
    if (keyringUsable.value_or(true)) {
        auto *job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        co_await runJob(job);
    }
    // The file is removed even after a keyring delete, since a value written while the keyring was
    // unusable lives only there.
    removeFile(key);
}

std::optional<QString> SecretStore::readFile(const QString &key) const
{
    QFile file(fallbackPath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

void SecretStore::writeFile(const QString &key, const QString &value) const
{
    const QString path = fallbackPath(key);
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // The folder is limited to its owner before any secret file is written into it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("The secret store cannot write " + path.toStdString());
    // Restrict the file before the secret goes into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(value.toUtf8());
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier value in
    // place.
    if (!file.commit())
        throw std::runtime_error("The secret store cannot write " + path.toStdString());
}

void SecretStore::removeFile(const QString &key) const
{
    QFile::remove(fallbackPath(key));
}

} // namespace veloria
