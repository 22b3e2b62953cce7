#pragma once
// The signed-in user's public row in `profiles`.

#include "core/notifier.h"
#include "models/post_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veloria {

class ProfileService
{
public:
    static const QString defaultBio;

    // Raised after the profile was edited (name, bio, verse or avatar), wherever the editor was opened
    // from, so every page that shows the profile reloads.
    static Notifier &changes();

    // The whole row, or none (also when signed out or on any failure, which is logged).
    static QCoro::Task<std::optional<QJsonObject>> getProfile();
    // Whether the row exists with a non-blank username; true on failure so nobody is sent to set one up
    // twice.
    static QCoro::Task<bool> profileExists();
    static QCoro::Task<void> createProfile(QString username);
    // Writes the signed-in user's first row when there is none (an existing row is never touched): the
    // name from the account's metadata (`full_name`, `name`), else the e-mail's local part, and the default
    // bio. Every way into an account passes here, so accounts made through Google or a confirmation e-mail
    // get their row too. Failures are logged; the next way in tries again.
    static QCoro::Task<void> ensureProfile();
    // avatarUrl none leaves the stored avatar as it is; an empty bio stores the default one.
    static QCoro::Task<void> updateProfile(std::optional<QString> avatarUrl, QString bio, QString username);
    // A user's posts that are not deleted, newest first, with the counters the rows hold. Failures are
    // raised.
    static QCoro::Task<QList<PostModel>> getUserPosts(QString userId);

    // Now as `updated_at` is written: local time, ISO-8601 without a zone, microseconds.
    static QString timestamp();
    // Builds the row createProfile and sign-up write.
    static QJsonObject newProfileRow(const QString &userId, const QString &username);
    // The username a row written for an account without one starts with.
    static QString initialUsername(const QString &email, const QJsonObject &metadata);
};

} // namespace veloria
