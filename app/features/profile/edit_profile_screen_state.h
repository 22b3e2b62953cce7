#pragma once
// Editing the profile: username, bio, favourite verse and a new avatar picture, saved in one go.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class EditProfileScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The `profiles` row the page was opened with (empty when there is none); setting it fills the inputs.
    Q_PROPERTY(QVariantMap profile READ profile WRITE setProfile NOTIFY profileChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString bio READ bio WRITE setBio NOTIFY bioChanged)
    Q_PROPERTY(QString verse READ verse WRITE setVerse NOTIFY verseChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // What the preview shows: the picked photo, else the stored avatar, else empty (the outline icon).
    Q_PROPERTY(QUrl previewSource READ previewSource NOTIFY previewChanged)

public:
    static constexpr int messageDurationMs = 4000;
    static constexpr int maxPhotoWidth = 900;
    static constexpr int photoQuality = 80;

    explicit EditProfileScreenState(QObject *parent = nullptr);

    QVariantMap profile() const { return profileRow; }
    void setProfile(const QVariantMap &row);
    QString username() const { return usernameText; }
    void setUsername(const QString &value);
    QString bio() const { return bioText; }
    void setBio(const QString &value);
    QString verse() const { return verseText; }
    void setVerse(const QString &value);
    bool saving() const { return busy; }
    QUrl previewSource() const;
    bool hasPickedPhoto() const { return picked.has_value(); }
    QByteArray pickedPhoto() const { return picked.value_or(QByteArray()); }

    // Asks the view for the desktop's file dialog (filtered to images).
    Q_INVOKABLE void pickPhoto();
    // The file chosen in that dialog: scaled and kept as the picked photo, or a message when it cannot be
    // read (the previous choice stays).
    Q_INVOKABLE void usePhoto(const QUrl &file);
    Q_INVOKABLE void save() { runSave(); }
    QCoro::Task<void> runSave();
    Q_INVOKABLE void openGoals();

    // The picture as stored: at most maxPhotoWidth pixels wide, JPEG at photoQuality. None when the file is
    // not a readable image.
    static std::optional<QByteArray> preparePhoto(const QString &path);
    // userId + "/avatar_" + microseconds since the epoch + ".jpg"; never the same path twice in a process.
    static QString avatarPath(const QString &userId);

signals:
    void profileChanged();
    void usernameChanged();
    void bioChanged();
    void verseChanged();
    void savingChanged();
    void previewChanged();
    void message(const QString &text, int durationMs);
    void photoPickerRequested();

private:
    void setSaving(bool value);

    QVariantMap profileRow;
    QString usernameText;
    QString bioText;
    QString verseText;
    std::optional<QByteArray> picked;
    bool busy = false;
};

} // namespace veloria
