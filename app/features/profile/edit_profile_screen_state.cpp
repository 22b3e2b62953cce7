/*
 * Backs the profile editor. setProfile fills the username, bio and verse inputs from the given row
 * and the session user, and usePhoto turns a chosen file into scaled JPEG bytes held in picked,
 * which previewSource shows before anything is saved. runSave sends everything in order: it
 * uploads the photo under a fresh path, updates the profile row, writes favourite_verse into the
 * auth user's metadata, then increments ProfileService::changes so listening pages reload. While
 * busy is set, picking a photo, opening goals and a second save are all ignored.
 */
#include "features/profile/edit_profile_screen_state.h"

#include "core/backend/auth_client.h"
#include "core/backend/backend_client.h"
#include "core/backend/storage_client.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/navigation/navigator.h"
#include "core/still_shown.h"
#include "features/profile/session_user.h"
#include "services/profile_identity.h"
#include "services/profile_service.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace veloria {

namespace {

const QString avatarBucket = u"avatars"_s;

// The session user's metadata object, or nullopt when there is no session user.
std::optional<QJsonObject> userMetadata()
{
    const auto user = sessionUser();
    if (!user)
        return std::nullopt;
    return user->userMetadata;
}

} // namespace

EditProfileScreenState::EditProfileScreenState(QObject *parent) : QObject(parent)
{
    // Starting from an empty row still fills the username and verse from the session user before
    // any row is set.
    setProfile({});
}

void EditProfileScreenState::setProfile(const QVariantMap &row)
{
    profileRow = row;
    const auto user = sessionUser();
    const auto metadata = userMetadata();
    std::optional<QString> email;
    if (user && !user->email.isEmpty())
        email = user->email;
    // The email is passed only when it is non-empty, so an empty address counts the same as none.
    setUsername(ProfileIdentity::displayName(email, metadata, QJsonObject::fromVariantMap(row)));
    setBio(row.value(u"bio"_s).toString());
    // The verse lives in the auth user's metadata, not in the profiles row; it is empty when
    // signed out.
    setVerse(metadata ? metadata->value(u"favourite_verse"_s).toString() : QString());
    // Both signals fire even when no input changed, because a new row may carry a different
    // avatar_url for the preview.
    emit profileChanged();
    emit previewChanged();
}

void EditProfileScreenState::setUsername(const QString &value)
{
    // Emitting only on a real change keeps a two-way bound input from re-notifying when it writes
    // back the same text.
    if (value == usernameText)
        return;
    usernameText = value;
    emit usernameChanged();
}

void EditProfileScreenState::setBio(const QString &value)
{
    if (value == bioText)
        return;
    bioText = value;
    emit bioChanged();
}

void EditProfileScreenState::setVerse(const QString &value)
{
    if (value == verseText)
        return;
    verseText = value;
    emit verseChanged();
}

void EditProfileScreenState::setSaving(bool value)
{
    if (value == busy)
        return;
    busy = value;
    emit savingChanged();
}

QUrl EditProfileScreenState::previewSource() const
{
    // A picked photo wins over the stored avatar; the unsaved bytes are shown through a base64
    // data URL.
    if (picked)
        return QUrl(u"data:image/jpeg;base64,"_s + QString::fromLatin1(picked->toBase64()));
    const QString stored = profileRow.value(u"avatar_url"_s).toString();
    return stored.isEmpty() ? QUrl() : QUrl(stored);
}

std::optional<QByteArray> EditProfileScreenState::preparePhoto(const QString &path)
{
    QImageReader reader(path);
    // Applies the file's orientation metadata so rotated camera photos are stored upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // For example, 3000×2000 becomes 900×600; narrower images keep their size.
    if (image.width() > maxPhotoWidth)
        image = image.scaledToWidth(maxPhotoWidth, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: flatten onto white rather than black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", photoQuality))
        return std::nullopt;
    return bytes;
}

QString EditProfileScreenState::avatarPath(const QString &userId)
{
    // The clock has millisecond resolution; a later path in the same millisecond moves one microsecond on.
    static qint64 last = 0;
    // The counter is static, so uniqueness holds across all instances: two calls in millisecond t
    // give t×1000 and then t×1000+1.
    qint64 micros = Clock::now().toMSecsSinceEpoch() * 1000;
    if (micros <= last)
        micros = last + 1;
    last = micros;
    return userId + u"/avatar_"_s + QString::number(micros) + u".jpg"_s;
}

void EditProfileScreenState::pickPhoto()
{
    if (!busy)
        emit photoPickerRequested();
}

void EditProfileScreenState::usePhoto(const QUrl &file)
{
    if (busy || file.isEmpty())
        return;
    // A local file URL becomes a path; any other URL is handed to the reader as its text.
    const auto bytes = preparePhoto(file.isLocalFile() ? file.toLocalFile() : file.toString());
    // On failure picked keeps the previous photo, so the preview does not change.
    if (!bytes) {
        emit message(u"Could not open that photo. Please try again."_s, messageDurationMs);
        return;
    }
    picked = *bytes;
    emit previewChanged();
}

void EditProfileScreenState::openGoals()
{
    if (!busy)
        Navigator::instance()->open(u"FaithPreferences"_s);
}

QCoro::Task<void> EditProfileScreenState::runSave()
{
    if (busy)
        co_return;
    // Only the trimmed text is checked, so a username of just spaces is refused with a message.
    if (usernameText.trimmed().isEmpty()) {
        emit message(u"Please enter a username."_s, messageDurationMs);
        co_return;
    }
    // shown is tested after the awaits; when it is false, the method returns without touching this
    // object.
    StillShown shown(this);
    setSaving(true);
    try {
        auto &client = BackendClient::instance();
        const QString userId = client.currentUserId();
        if (userId.isEmpty())
            throw StateError(u"Sign in first"_s);
        std::optional<QString> avatarUrl;
        // The upload comes first so the public URL passed to updateProfile already points at
        // stored bytes.
        if (picked) {
            const QString path = avatarPath(userId);
            co_await client.storage().upload(avatarBucket, path, *picked, u"image/jpeg"_s, false);
            avatarUrl = client.storage().publicUrl(avatarBucket, path).toString();
        }
        // avatarUrl stays nullopt when no new photo was picked.
        co_await ProfileService::updateProfile(avatarUrl, bioText.trimmed(), usernameText.trimmed());
        QJsonObject metadata;
        metadata.insert(u"favourite_verse"_s, verseText.trimmed());
        co_await client.auth().updateUser(metadata);
        // ProfileScreenState listens to this notifier and reloads itself.
        ProfileService::changes().increment();
    } catch (const std::exception &error) {
        qDebug().noquote() << u"PROFILE SAVE ERROR: "_s + errorText(error);
        if (!shown)
            co_return;
        // Saving is reset only on failure, so the inputs become usable again for a retry.
        setSaving(false);
        emit message(u"Could not save all profile changes. Your edits are still here; please retry."_s,
                     messageDurationMs);
        co_return;
    }
    // On success busy stays true until the page is popped, so nothing can start a second save;
    // true tells the opener the save happened.
    if (shown)
        Navigator::instance()->pop(true);
}

} // namespace veloria
