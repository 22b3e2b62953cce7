/*
 * Issues and rotates sessions: a session row plus a chain of refresh tokens stored only as SHA-256
 * digests, with a freshly signed access token built from the user's current row on each answer.
 * startSession opens the chain, refreshSession spends one link and adds a child whose parent
 * column holds the spent token's digest, and endSessions deletes sessions. Database writes run
 * inside inTransaction, while the answer with its user JSON is built after commit.
 */
#include "auth_sessions.h"

#include "auth_common.h"
#include "core/jwt.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace veloria::server::auth {

namespace {

QJsonObject parseObject(const QByteArray &json)
{
    // Anything other than a JSON object, including unparsable text, gives an empty object.
    return QJsonDocument::fromJson(json).object();
}

QByteArray accessToken(const ServerConfig &config, const QJsonObject &user, const QString &sessionId,
                       const QString &method, qint64 now)
{
    // exp and iat are seconds since the epoch: with now = 1000, exp is 4600.
    const QJsonObject claims{
        {"iss", config.publicUrl() + "/auth/v1"},
        {"sub", user.value("id")},
        {"aud", "authenticated"},
        {"exp", now + accessTokenSeconds},
        {"iat", now},
        {"email", user.value("email")},
        {"phone", ""},
        {"app_metadata", user.value("app_metadata")},
        {"user_metadata", user.value("user_metadata")},
        {"role", "authenticated"},
        {"aal", "aal1"},
        {"amr", QJsonArray{QJsonObject{{"method", method}, {"timestamp", now}}}},
        {"session_id", sessionId},
        {"is_anonymous", false},
    };
    return signToken(claims, config.jwtSecret);
}

QJsonObject tokenAnswer(Database &db, const ServerConfig &config, const QString &userId,
                        const QString &sessionId, const QString &method, const QByteArray &refreshToken)
{
    // Read after the session's transaction has committed, so last_sign_in_at already shows this
    // sign-in; empty when the user is gone, which refreshSession checks.
    const QJsonObject user = userJson(db, userId);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // expires_at matches the token's exp because both derive from the same now.
    return {{"access_token", QString::fromLatin1(accessToken(config, user, sessionId, method, now))},
            {"token_type", "bearer"},
            {"expires_in", accessTokenSeconds},
            {"expires_at", now + accessTokenSeconds},
            {"refresh_token", QString::fromLatin1(refreshToken)},
            {"user", user}};
}

} // namespace

QJsonObject userJson(Database &db, const QString &userId)
{
    // Builds the whole answer in SQL, deriving one identity from the users row; its provider comes
    // from app metadata and defaults to "email".
    const DbResult r = db.exec(R"(
        select json_build_object(
          'id', u.id, 'aud', coalesce(u.aud, 'authenticated'), 'role', coalesce(u.role, 'authenticated'),
          'email', u.email, 'email_confirmed_at', u.email_confirmed_at, 'phone', coalesce(u.phone, ''),
          'confirmation_sent_at', u.confirmation_sent_at, 'confirmed_at', u.email_confirmed_at,
          'recovery_sent_at', u.recovery_sent_at, 'last_sign_in_at', u.last_sign_in_at,
          'app_metadata', coalesce(u.raw_app_meta_data, '{}'::jsonb),
          'user_metadata', coalesce(u.raw_user_meta_data, '{}'::jsonb),
          'identities', json_build_array(json_build_object(
             'identity_id', u.id, 'id', u.id, 'user_id', u.id,
             'identity_data', json_build_object('sub', u.id, 'email', u.email,
                                                'email_verified', u.email_confirmed_at is not null,
                                                'phone_verified', false),
             'provider', coalesce(u.raw_app_meta_data ->> 'provider', 'email'),
             'last_sign_in_at', u.last_sign_in_at, 'created_at', u.created_at, 'updated_at', u.updated_at,
             'email', u.email)),
          'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', false)
        from auth.users u where u.id = $1::uuid and u.deleted_at is null)",
                               {userId.toUtf8()});
    // No row, as for a soft-deleted user, gives an empty object.
    return r.rows() ? parseObject(r.value(0, 0)) : QJsonObject();
}

QJsonObject startSession(Database &db, const ServerConfig &config, const QString &userId,
                         const QString &method)
{
    // The raw token leaves only in the answer; the database gets its digest.
    const QByteArray refresh = randomToken();
    // The session, its first refresh token and the sign-in time commit together, so a failure
    // leaves no session without a token.
    const QString sessionId = inTransaction(db, [&] {
        const DbResult s =
            db.exec("insert into auth.sessions (user_id, amr_method) values ($1::uuid, $2) returning id",
                    {userId.toUtf8(), method.toUtf8()});
        const QByteArray id = s.value(0, 0);
        db.exec("insert into auth.refresh_tokens (token, user_id, session_id) values ($1, $2, $3::uuid)",
                {tokenHash(refresh), userId.toUtf8(), id});
        db.exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId.toUtf8()});
        return QString::fromLatin1(id);
    });
    return tokenAnswer(db, config, userId, sessionId, method, refresh);
}

RefreshOutcome refreshSession(Database &db, const ServerConfig &config, const QByteArray &refreshToken)
{
    RefreshOutcome out;
    // Drawn before the transaction because every branch that keeps the session stores this same
    // token's digest as the new child.
    const QByteArray next = randomToken();
    const QByteArray hash = tokenHash(refreshToken);
    // Spending the token is one statement, so of two racing refreshes only one wins.
    struct Spent
    {
        QString userId, sessionId, method;
        bool reused = false;
    };
    // Three results come back: a Spent with ids when the client keeps the session, one with reused
    // set when the session was ended, or nothing when the token is unknown; each commits what it
    // wrote.
    const auto spent = inTransaction(db, [&]() -> std::optional<Spent> {
        const DbResult r = db.exec(R"(
            update auth.refresh_tokens t set revoked = true, updated_at = now()
            from auth.sessions s
            where t.token = $1 and not t.revoked and s.id = t.session_id
            returning t.user_id, t.session_id, s.amr_method)",
                                   {hash});
        // Only an unrevoked token whose session still exists matches; revoking it and inserting
        // its child share one transaction.
        if (r.rows() == 1) {
            Spent s{QString::fromUtf8(r.value(0, 0)), QString::fromUtf8(r.value(0, 1)),
                    QString::fromUtf8(r.value(0, 2))};
            db.exec("insert into auth.refresh_tokens (token, user_id, session_id, parent) values ($1, $2, "
                    "$3::uuid, $4)",
                    {tokenHash(next), s.userId.toUtf8(), s.sessionId.toUtf8(), hash});
            db.exec("update auth.sessions set updated_at = now() where id = $1::uuid",
                    {s.sessionId.toUtf8()});
            return s;
        }
        // A spent token shown again soon after (two refreshes racing in one client) gets a sibling token.
        const DbResult old = db.exec(R"(
            select t.session_id, t.user_id, s.amr_method, t.updated_at > now() - interval '10 seconds'
            from auth.refresh_tokens t join auth.sessions s on s.id = t.session_id
            where t.token = $1)",
                                     {hash});
        if (old.rows() != 1)
            return std::nullopt;
        // The select above lists session_id before user_id, the reverse of the update, hence the
        // swapped indexes.
        Spent s{QString::fromUtf8(old.value(0, 1)), QString::fromUtf8(old.value(0, 0)),
                QString::fromUtf8(old.value(0, 2))};
        const auto issueChild = [&] {
            db.exec("insert into auth.refresh_tokens (token, user_id, session_id, parent) values ($1, $2, "
                    "$3::uuid, $4)",
                    {tokenHash(next), s.userId.toUtf8(), s.sessionId.toUtf8(), hash});
        };
        // PostgreSQL returns booleans as "t" or "f"; "t" means the token was spent under 10
        // seconds ago, so the racing request gets a sibling, a second child of the same parent.
        if (old.value(0, 3) == "t") {
            issueChild();
            return s;
        }
        // Later, the parent of a child nobody has used yet means the answer carrying that child was lost
        // (sleep, a dropped connection): the client gets the session back. Only the hash of the child is
        // kept, so the child is replaced by a fresh one rather than handed out again.
        const DbResult child = db.exec("update auth.refresh_tokens set revoked = true, updated_at = now() "
                                       "where parent = $1 and not revoked returning id",
                                       {hash});
        // Example: a token spent an hour ago whose child was never presented revokes that child
        // here and gets a replacement; another such retry finds the replacement unused and does
        // the same.
        if (child.rows() > 0) {
            issueChild();
            return s;
        }
        // A token whose child was used as well has leaked: the whole session ends.
        db.exec("delete from auth.sessions where id = $1::uuid", {old.value(0, 0)});
        Spent ended;
        ended.reused = true;
        return ended;
    });
    if (!spent) {
        out.errorCode = "refresh_token_not_found";
        out.message = "Invalid Refresh Token: Refresh Token Not Found";
    } else if (spent->reused) {
        out.errorCode = "refresh_token_already_used";
        out.message = "Invalid Refresh Token: Already Used";
    } else {
        out.session = tokenAnswer(db, config, spent->userId, spent->sessionId, spent->method, next);
        // By now the token is spent and its child stored, yet the user row is gone, so the answer
        // is dropped for an error.
        if (out.session.value("user").toObject().isEmpty()) {
            out.session = {};
            out.errorCode = "user_not_found";
            out.message = "User not found";
        }
    }
    return out;
}

// Any scope other than "local" or "others", including an empty one, ends every session of the
// user; "local" also requires the session to belong to that user.
void endSessions(Database &db, const QString &userId, const QString &sessionId, const QString &scope)
{
    // Deleting a session removes its refresh tokens with it (on delete cascade).
    if (scope == "local")
        db.exec("delete from auth.sessions where id = $1::uuid and user_id = $2::uuid",
                {sessionId.toUtf8(), userId.toUtf8()});
    else if (scope == "others")
        db.exec("delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid",
                {userId.toUtf8(), sessionId.toUtf8()});
    else
        db.exec("delete from auth.sessions where user_id = $1::uuid", {userId.toUtf8()});
}

bool sessionExists(Database &db, const QString &sessionId)
{
    // A malformed id is answered false before the query, so the uuid cast never sees it.
    if (QUuid::fromString(sessionId).isNull())
        return false;
    return db.exec("select 1 from auth.sessions where id = $1::uuid", {sessionId.toUtf8()}).rows() == 1;
}

} // namespace veloria::server::auth
