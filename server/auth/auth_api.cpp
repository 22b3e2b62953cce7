/*
 * Serves the auth endpoints under /auth/v1: sign-up, password and refresh-token grants, reading
 * and updating the current user, logout, recovery, e-mail link verification and settings. handle()
 * strips the prefix and rejects NUL characters. It serves the browser-opened paths without an API
 * key, then authenticates the caller and dispatches from a table keyed by path and method, parsing
 * a JSON body where needed. Two limiters at namespace scope, shared by all request threads, bound
 * failed sign-ins and e-mails sent; installAuthApi sets their limits before adding the route.
 * E-mail links carry raw tokens while the rows written here hold only their hashes, and a PKCE
 * challenge is parked in auth.flow_state until the link is opened.
 */
#include "auth_api.h"

#include "attempt_limiter.h"
#include "auth_common.h"
#include "auth_sessions.h"
#include "core/http_server.h"
#include "core/jwt.h"
#include "google_sign_in.h"
#include "outbox.h"
#include "password_hash.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veloria::server {

using namespace auth;

namespace {

// Only length is checked, in UTF-16 code units as QString::size counts them: six pass, five give
// 422 weak_password.
constexpr int minPasswordLength = 6;

// Set from the stack's settings when the routes are installed.
AttemptLimiter signInFailures(10, 300, 30);
// Keyed by the normalized address and spent by both signup (when confirmation is on) and recover,
// so the two share one allowance. It has no slow pace, so once the limit is reached only the
// window's expiry frees another.
AttemptLimiter emailsSent(5, 3600);

HttpResponse tooManySignIns(const HttpRequest &request)
{
    return error(request, 429, "over_request_rate_limit", "Request rate limit reached");
}

HttpResponse tooManyEmails(const HttpRequest &request)
{
    return error(request, 429, "over_email_send_rate_limit", "Email rate limit exceeded");
}

// Single-line JSON, used both for jsonb query parameters and for rebuilt response bodies.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Gives nothing when the password is long enough, so callers can write `if (auto weak = ...)
// return *weak;`.
std::optional<HttpResponse> checkPassword(const HttpRequest &request, const QString &password)
{
    if (password.size() >= minPasswordLength)
        return std::nullopt;
    const QString message =
        QStringLiteral("Password should be at least %1 characters.").arg(minPasswordLength);
    HttpResponse r = error(request, 422, "weak_password", message);
    // error() returns a serialized body, so it is parsed, given the weak_password object with
    // "length" as the reason, and serialized again.
    QJsonObject body = QJsonDocument::fromJson(r.body).object();
    body.insert("weak_password", QJsonObject{{"reasons", QJsonArray{"length"}}, {"message", message}});
    r.body = compact(body);
    return r;
}

// The raw token goes into the link. The database rows written here hold only tokenHash(token),
// which spendEmailToken and verifyByLink match against.
QString verifyLink(const ServerConfig &config, const QByteArray &token, const QString &type,
                   const QString &redirectTo)
{
    return withQuery(config.publicUrl() + "/auth/v1/verify",
                     {{"token", QString::fromLatin1(token)}, {"type", type}, {"redirect_to", redirectTo}});
}

// With a PKCE challenge, opening the e-mail link later gives an auth code for redirect_to instead of a
// session in the fragment; the flow remembers the challenge until then.
std::optional<HttpResponse> readChallenge(const HttpRequest &request, const QJsonObject &body,
                                          QString *challenge, QString *method)
{
    *challenge = body.value("code_challenge").toString();
    *method = body.value("code_challenge_method").toString();
    return checkCodeChallenge(request, *challenge, method);
}

// Without a challenge no row is written, and opening the link later ends in a session in the
// fragment instead of an auth code.
void rememberEmailFlow(Database &db, const QString &userId, const QByteArray &token, const QString &challenge,
                       const QString &method, const QString &redirectTo, const QString &kind)
{
    if (challenge.isEmpty())
        return;
    // Rows older than 24 hours are dropped first, the same age after which spendEmailToken no
    // longer accepts an e-mail token.
    db.exec("delete from auth.flow_state where created_at < now() - interval '24 hours'");
    db.exec(R"(
        insert into auth.flow_state (user_id, code_challenge, code_challenge_method, provider_type,
                                     authentication_method, redirect_to, email_token)
        values ($1::uuid, $2, $3, 'email', $4, $5, $6))",
            {userId.toUtf8(), challenge.toUtf8(), method.toUtf8(), kind.toUtf8(), redirectTo.toUtf8(),
             tokenHash(token)});
}

// Checks run in order: missing e-mail (400), malformed e-mail, missing password (422), short
// password, non-object data and PKCE fields. Only then does the rate limit or the database come
// in.
HttpResponse signup(const ServerContext &context, const HttpRequest &request, const QJsonObject &body)
{
    const QString email = normalizedEmail(body.value("email").toString());
    const QString password = body.value("password").toString();
    if (email.isEmpty())
        return error(request, 400, "validation_failed", "To signup, please provide your email");
    if (auto refused = invalidEmail(request, email))
        return *refused;
    if (password.isEmpty())
        return error(request, 422, "validation_failed", "Signup requires a valid password");
    if (auto weak = checkPassword(request, password))
        return *weak;
    const QJsonValue data = body.value("data");
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        return error(request, 400, "validation_failed", "data must be an object");
    QString challenge, method;
    if (auto refused = readChallenge(request, body, &challenge, &method))
        return *refused;

    const ServerConfig &config = context.config();
    const bool confirm = config.confirmEmail;
    // The e-mail allowance is spent before the insert, so an attempt with an address that is
    // already registered still uses one up.
    if (confirm && !emailsSent.take(email))
        return tooManyEmails(request);
    // Without confirmation the token stays empty, so the hash parameter is empty too and
    // nullif($4, '') stores a NULL confirmation_token.
    const QByteArray token = confirm ? randomToken() : QByteArray();
    Database &db = Database::forThisThread();
    // With $3 'true' the user is left unconfirmed and confirmation_sent_at is set to now. With
    // 'false' email_confirmed_at is now and sent_at stays null. An absent or null data gives
    // toObject() an empty object, stored as {}.
    const DbResult created =
        db.exec(R"(
        insert into auth.users (aud, role, email, encrypted_password, email_confirmed_at, confirmation_token,
                                confirmation_sent_at, raw_app_meta_data, raw_user_meta_data)
        values ('authenticated', 'authenticated', $1, $2, case when $3 then null else now() end, nullif($4, ''),
                case when $3 then now() end, '{"provider": "email", "providers": ["email"]}'::jsonb, $5::jsonb)
        on conflict (email) where is_sso_user = false do nothing
        returning id)",
                {email.toUtf8(), hashPassword(password.toUtf8()), confirm ? "true" : "false",
                 token.isEmpty() ? QByteArray() : tokenHash(token), compact(data.toObject())});
    // The conflict clause only covers non-SSO rows, and a skipped insert returns no id, so an
    // existing non-SSO user with this address gives 422.
    if (!created.rows())
        return error(request, 422, "user_already_exists", "User already registered");
    // A uuid's text form is ASCII, so Latin-1 decoding is exact.
    const QString userId = QString::fromLatin1(created.value(0, 0));
    // With confirmation the reply is the user without a session. The mail is written under dataDir
    // with a link carrying the raw token and the allowed redirect.
    if (confirm) {
        const QString redirectTo = allowedRedirect(config, queryValue(request, "redirect_to"));
        rememberEmailFlow(db, userId, token, challenge, method, redirectTo, "email/signup");
        writeOutboxMail(config.dataDir, email, "Confirm Your Signup",
                        "Follow this link to confirm your e-mail address:\n\n" +
                            verifyLink(config, token, "signup", redirectTo));
        return HttpResponse::json(200, userJson(db, userId));
    }
    return HttpResponse::json(200, startSession(db, config, userId, "password"));
}

HttpResponse passwordGrant(const ServerContext &context, const HttpRequest &request, const QJsonObject &body)
{
    const QString email = normalizedEmail(body.value("email").toString());
    const QString password = body.value("password").toString();
    if (email.isEmpty() || password.isEmpty())
        return error(request, 400, "validation_failed", "missing email or phone");
    // Checked before the password, so the answer while limited tells nothing about it.
    if (!signInFailures.allowed(email))
        return tooManySignIns(request);
    Database &db = Database::forThisThread();
    const DbResult user = db.exec(R"(
        select id, coalesce(encrypted_password, ''), email_confirmed_at is not null,
               coalesce(banned_until > now(), false)
        from auth.users where email = $1 and not is_sso_user and deleted_at is null)",
                                  {email.toUtf8()});
    // An unknown or SSO address reaches verifyPassword with an empty hash. When refused, it is
    // answered and counted exactly like a wrong password.
    const bool ok = verifyPassword(password.toUtf8(), user.rows() ? user.value(0, 1) : QByteArray());
    if (!ok) {
        signInFailures.record(email);
        return error(request, 400, "invalid_credentials", "Invalid login credentials", "invalid_grant");
    }
    // A correct password clears the failure count before the ban and confirmation checks, so those
    // refusals never add to it.
    signInFailures.clear(email);
    // Column 3 is the banned flag and column 2 the confirmed flag; PostgreSQL sends a true boolean
    // as text "t".
    if (user.value(0, 3) == "t")
        return error(request, 400, "user_banned", "User is banned", "invalid_grant");
    if (user.value(0, 2) != "t")
        return error(request, 400, "email_not_confirmed", "Email not confirmed", "invalid_grant");
    return HttpResponse::json(
        200, startSession(db, context.config(), QString::fromLatin1(user.value(0, 0)), "password"));
}

HttpResponse token(const ServerContext &context, const HttpRequest &request, const QJsonObject &body)
{
    // The grant type comes from the query string, not the body. Any value other than the three
    // handled below gives unsupported_grant_type.
    const QString grant = queryValue(request, "grant_type");
    if (grant == "password")
        return passwordGrant(context, request, body);
    if (grant == "refresh_token") {
        const QByteArray refresh = body.value("refresh_token").toString().toUtf8();
        if (refresh.isEmpty())
            return error(request, 400, "validation_failed", "refresh_token is required", "invalid_request");
        const RefreshOutcome outcome = refreshSession(Database::forThisThread(), context.config(), refresh);
        if (!outcome.errorCode.isEmpty())
            return error(request, 400, outcome.errorCode, outcome.message, "invalid_grant");
        return HttpResponse::json(200, outcome.session);
    }
    if (grant == "pkce")
        return exchangeAuthCode(context, request, body);
    return error(request, 400, "unsupported_grant_type", "unsupported_grant_type", "unsupported_grant_type");
}

struct SignedIn
{
    // sessionId is empty when the token carries no session_id claim.
    QString userId, sessionId;
};

// The signed-in caller of /user and /logout, from the bearer access token.
std::optional<SignedIn> signedInCaller(const ServerContext &context, const HttpRequest &request,
                                       HttpResponse *failure, bool needSession = true)
{
    const QByteArray authorization = request.header("authorization");
    // The prefix is compared in lower case, so "Bearer " and "bearer " both pass. mid(7) skips
    // those seven characters, and a header holding only the prefix and spaces counts as missing.
    if (!authorization.toLower().startsWith("bearer ") || authorization.mid(7).trimmed().isEmpty()) {
        *failure = error(request, 401, "no_authorization", "This endpoint requires a Bearer token");
        return std::nullopt;
    }
    const QByteArray token = authorization.mid(7).trimmed();
    QString why;
    const auto decoded = decodeToken(token, context.config().jwtSecret, &why);
    if (!decoded) {
        // An expired token gets the longer message that the other bad_jwt answers here share.
        if (why == "JWT expired")
            why = "invalid JWT: unable to parse or verify signature, token has invalid claims: token is "
                  "expired";
        *failure = error(request, 403, "bad_jwt", why);
        return std::nullopt;
    }
    if (decoded->value("sub").toString().isEmpty()) {
        *failure = error(request, 403, "bad_jwt", "invalid claim: missing sub claim");
        return std::nullopt;
    }
    // The claims already decoded must also pass context.verifyToken. Its refusal is reported as an
    // audience error, and the session lookup is left to the check below.
    if (!context.verifyToken(token, nullptr, ServerContext::SessionCheck::Skip)) {
        *failure =
            error(request, 403, "bad_jwt",
                  "invalid JWT: unable to parse or verify signature, token has invalid claims: token has "
                  "invalid audience");
        return std::nullopt;
    }
    SignedIn caller{decoded->value("sub").toString(), decoded->value("session_id").toString()};
    // The session is looked up only when needSession is set and the claim exists. logout passes
    // false, so a token whose session is already gone can still log out.
    if (needSession && !caller.sessionId.isEmpty() &&
        !sessionExists(Database::forThisThread(), caller.sessionId)) {
        *failure =
            error(request, 403, "session_not_found", "Session from session_id claim in JWT does not exist");
        return std::nullopt;
    }
    return caller;
}

HttpResponse getUser(const ServerContext &context, const HttpRequest &request)
{
    HttpResponse failure;
    const auto caller = signedInCaller(context, request, &failure);
    if (!caller)
        return failure;
    const QJsonObject user = userJson(Database::forThisThread(), caller->userId);
    if (user.isEmpty())
        return error(request, 403, "user_not_found", "User from sub claim in JWT does not exist");
    return HttpResponse::json(200, user);
}

HttpResponse updateUser(const ServerContext &context, const HttpRequest &request, const QJsonObject &body)
{
    HttpResponse failure;
    const auto caller = signedInCaller(context, request, &failure);
    if (!caller)
        return failure;
    const QJsonValue data = body.value("data");
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        return error(request, 400, "validation_failed", "data must be an object");
    // A null or absent password means no change. A non-string such as 123 turns into an empty
    // string and is refused as weak.
    const QJsonValue password = body.value("password");
    if (!password.isUndefined() && !password.isNull())
        if (auto weak = checkPassword(request, password.toString()))
            return *weak;
    const QJsonValue emailValue = body.value("email");
    // Normalized even when absent, but validated only when present; only a string value is written
    // below.
    const QString email = normalizedEmail(emailValue.toString());
    if (!emailValue.isUndefined() && !emailValue.isNull())
        if (auto refused = invalidEmail(request, email))
            return *refused;

    Database &db = Database::forThisThread();
    const QByteArray id = caller->userId.toUtf8();
    // The hash is computed before the transaction opens, so the row lock below is not held while
    // hashing.
    const QByteArray passwordHash =
        password.isString() ? hashPassword(password.toString().toUtf8()) : QByteArray();
    // The lambda returns a response to stop early, or nothing once every update is made; outcome
    // carries that response out.
    const auto outcome = inTransaction(db, [&]() -> std::optional<HttpResponse> {
        // "for update" locks the user's row, so concurrent updates of the same user run one after
        // another.
        if (db.exec("select 1 from auth.users where id = $1::uuid and deleted_at is null for update", {id})
                .rows() == 0)
            return error(request, 403, "user_not_found", "User from sub claim in JWT does not exist");
        // Stored {"a":1,"b":2} with sent {"b":null,"c":3} becomes {"a":1,"b":null,"c":3} after the
        // merge. Removing the keys whose value is null then leaves {"a":1,"c":3}.
        if (data.isObject()) {
            // Keys are merged into the stored metadata; a key sent as null is removed.
            db.exec(R"(
                update auth.users set raw_user_meta_data =
                  (coalesce(raw_user_meta_data, '{}'::jsonb) || $2::jsonb)
                  - coalesce((select array_agg(key) from jsonb_each($2::jsonb) where value = 'null'::jsonb),
                             '{}'::text[])
                where id = $1::uuid)",
                    {id, compact(data.toObject())});
        }
        if (!passwordHash.isEmpty()) {
            const DbResult stored =
                db.exec("select coalesce(encrypted_password, '') from auth.users where id = $1::uuid", {id});
            // The new password is compared with the stored hash before anything is overwritten; a
            // match gives 422 same_password.
            if (verifyPassword(password.toString().toUtf8(), stored.value(0, 0)))
                return error(request, 422, "same_password",
                             "New password should be different from the old password.");
            db.exec("update auth.users set encrypted_password = $2 where id = $1::uuid", {id, passwordHash});
        }
        if (emailValue.isString()) {
            // The user's own row is excluded, so sending the current address again passes.
            if (db.exec("select 1 from auth.users where email = $2 and id <> $1::uuid and not is_sso_user",
                        {id, email.toUtf8()})
                    .rows())
                return error(request, 422, "email_exists",
                             "A user with this email address has already been registered");
            db.exec("update auth.users set email = $2 where id = $1::uuid", {id, email.toUtf8()});
        }
        // updated_at moves even when the body asked for no change.
        db.exec("update auth.users set updated_at = now() where id = $1::uuid", {id});
        return std::nullopt;
    });
    if (outcome)
        return *outcome;
    return HttpResponse::json(200, userJson(db, caller->userId));
}

HttpResponse logout(const ServerContext &context, const HttpRequest &request)
{
    HttpResponse failure;
    const auto caller = signedInCaller(context, request, &failure, false);
    if (!caller)
        return failure;
    // An empty or absent scope means global; only global, local and others are accepted, and the
    // meaning of each is left to endSessions.
    QString scope = queryValue(request, "scope");
    if (scope.isEmpty())
        scope = "global";
    if (scope != "global" && scope != "local" && scope != "others")
        return error(request, 400, "validation_failed", "Unsupported logout scope \"" + scope + "\"");
    endSessions(Database::forThisThread(), caller->userId, caller->sessionId, scope);
    HttpResponse r;
    r.status = 204;
    return r;
}

HttpResponse recover(const ServerContext &context, const HttpRequest &request, const QJsonObject &body)
{
    const QString email = normalizedEmail(body.value("email").toString());
    if (auto refused = invalidEmail(request, email))
        return *refused;
    QString challenge, method;
    if (auto refused = readChallenge(request, body, &challenge, &method))
        return *refused;
    // Counted for every address asked about, so the limit does not tell which ones have an account.
    if (!emailsSent.take(email))
        return tooManyEmails(request);
    const ServerConfig &config = context.config();
    const QByteArray token = randomToken();
    Database &db = Database::forThisThread();
    // Only a non-SSO, undeleted user gets the hashed token and a fresh recovery_sent_at. Asking
    // again replaces the token, so an earlier link stops matching.
    const DbResult user = db.exec("update auth.users set recovery_token = $2, recovery_sent_at = now() "
                                  "where email = $1 and not is_sso_user and deleted_at is null returning id",
                                  {email.toUtf8(), tokenHash(token)});
    // The answer is the same whether or not the address has an account.
    if (user.rows()) {
        const QString redirectTo = allowedRedirect(config, queryValue(request, "redirect_to"));
        rememberEmailFlow(db, QString::fromLatin1(user.value(0, 0)), token, challenge, method, redirectTo,
                          "recovery");
        writeOutboxMail(config.dataDir, email, "Reset Your Password",
                        "Follow this link to reset the password for your account:\n\n" +
                            verifyLink(config, token, "recovery", redirectTo));
    }
    // The same empty 200 goes back whether or not a mail was written.
    return HttpResponse::json(200, QJsonObject());
}

// Spends an e-mail token of the given type; returns the user id, or nothing when it is unknown or stale.
std::optional<QString> spendEmailToken(const QString &type, const QByteArray &token, const QString &email)
{
    // "signup" and "email" both spend confirmation_token. All three types set email_confirmed_at
    // when it is empty, so a recovery link also confirms the address. Clearing the token column
    // lets a token be spent only once, and 24 hours after it was sent it no longer matches.
    QByteArray sql;
    if (type == "recovery")
        sql = "update auth.users set recovery_token = null, email_confirmed_at = "
              "coalesce(email_confirmed_at, now()) "
              "where recovery_token = $1 and recovery_sent_at > now() - interval '24 hours'";
    else if (type == "signup" || type == "email")
        sql = "update auth.users set confirmation_token = null, email_confirmed_at = "
              "coalesce(email_confirmed_at, now()) "
              "where confirmation_token = $1 and confirmation_sent_at > now() - interval '24 hours'";
    else
        return std::nullopt;
    // An empty $2 matches any address. verifyByLink always passes empty, and verifyByBody passes
    // the typed address only when the token was typed.
    sql += " and ($2 = '' or email = $2) and deleted_at is null returning id";
    // An empty token is refused before the query, so it can never match a row.
    if (token.isEmpty())
        return std::nullopt;
    const DbResult r = Database::forThisThread().exec(sql, {tokenHash(token), email.toUtf8()});
    if (!r.rows())
        return std::nullopt;
    return QString::fromLatin1(r.value(0, 0));
}

bool knownVerifyType(const QString &type)
{
    return type == "signup" || type == "email" || type == "recovery";
}

// The page a browser shows when an e-mail link has no app to hand back to. Everything put in is escaped.
HttpResponse linkPage(int status, const QString &heading, const QString &text)
{
    QString html = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>Veloria</title>
<style>
body{font-family:sans-serif;background:#f6f1ea;color:#2b1d1d;display:flex;justify-content:center;padding-top:12vh}
main{background:#fff;border-radius:20px;padding:28px 32px;width:360px;box-shadow:0 4px 18px #0002;text-align:center}
h1{font-size:22px;margin:0 0 10px}p{font-size:15px;color:#6b5a5a;margin:0}
</style></head><body><main><h1>%HEADING%</h1><p>%TEXT%</p></main></body></html>
)";
    // Escaping happens at insertion, so callers pass plain text.
    html.replace("%HEADING%", heading.toHtmlEscaped());
    html.replace("%TEXT%", text.toHtmlEscaped());
    return htmlPage(status, html);
}

// Spends the link's token and then chooses among three endings: a PKCE flow gets an auth code in
// the query, a plain link gets a session in the fragment, and a link that lands here gets a page.
// A spent or stale token gives an error page or an error fragment on the redirect.
HttpResponse verifyByLink(const ServerContext &context, const HttpRequest &request)
{
    const QString type = queryValue(request, "type");
    if (!knownVerifyType(type))
        return error(request, 400, "validation_failed", "Verify requires a verification type");
    const ServerConfig &config = context.config();
    const QString redirectTo = allowedRedirect(config, queryValue(request, "redirect_to"));
    // With no --site-url the fallback is the stack itself, which has no page to land on: it answers here.
    const auto landsHere = [&](const QString &target) {
        // True only when the target is the site URL and the site URL is the stack's own public
        // URL.
        return target == config.siteUrl && config.siteUrl == config.publicUrl();
    };
    const QByteArray token = queryValue(request, "token").toUtf8();
    const auto userId = spendEmailToken(type, token, {});
    if (!userId) {
        if (landsHere(redirectTo))
            return linkPage(
                403, "This link has expired",
                "The link is invalid or was already used. Return to Veloria to ask for a new one.");
        return redirect(
            withFragment(redirectTo, {{"error", "access_denied"},
                                      {"error_code", "otp_expired"},
                                      {"error_description", "Email link is invalid or has expired"}}));
    }
    Database &db = Database::forThisThread();
    const bool recovery = type == "recovery";
    const auto done = [&] {
        return recovery ? linkPage(200, "Link confirmed", "Return to Veloria to set a new password.")
                        : linkPage(200, "Your email address is confirmed",
                                   "You can close this page and return to Veloria.");
    };
    // A PKCE flow started with the link: the browser takes an auth code back to the app, whose verifier
    // alone turns it into a session.
    const QByteArray code = randomToken();
    // The flow row is found by the same token hash and user. Clearing email_token lets a later
    // lookup with this link find nothing.
    const DbResult flow = db.exec(R"(
        update auth.flow_state set auth_code = $3, auth_code_issued_at = now(), email_token = null,
                                   updated_at = now()
        where email_token = $1 and user_id = $2::uuid returning redirect_to)",
                                  {tokenHash(token), userId->toUtf8(), tokenHash(code)});
    if (flow.rows()) {
        // The target is the redirect saved when the flow began, not the redirect_to on the link.
        const QString target = QString::fromUtf8(flow.value(0, 0));
        if (landsHere(target))
            return done();
        return redirect(withQuery(target, {{"code", QString::fromLatin1(code)}}));
    }
    if (landsHere(redirectTo))
        return done();
    // The session is started as "recovery" or "otp", and its tokens go in the fragment, which
    // browsers do not send to the target's server.
    const QJsonObject session = startSession(db, config, *userId, recovery ? "recovery" : "otp");
    return redirect(
        withFragment(redirectTo, {{"access_token", session.value("access_token").toString()},
                                  {"expires_at", QString::number(session.value("expires_at").toInteger())},
                                  {"expires_in", QString::number(accessTokenSeconds)},
                                  {"refresh_token", session.value("refresh_token").toString()},
                                  {"token_type", "bearer"},
                                  {"type", type}}));
}

HttpResponse verifyByBody(const ServerContext &context, const HttpRequest &request, const QJsonObject &body)
{
    const QString type = body.value("type").toString();
    if (!knownVerifyType(type))
        return error(request, 400, "validation_failed", "Verify requires a verification type");
    // token_hash is the opaque token of the e-mail link; token with email is the same token typed in.
    QByteArray token = body.value("token_hash").toString().toUtf8();
    QString email;
    if (token.isEmpty()) {
        token = body.value("token").toString().toUtf8();
        email = normalizedEmail(body.value("email").toString());
        if (email.isEmpty())
            return error(request, 400, "validation_failed",
                         "Only an email address or phone number should be provided on verify");
    }
    const auto userId = spendEmailToken(type, token, email);
    if (!userId)
        return error(request, 403, "otp_expired", "Token has expired or is invalid");
    return HttpResponse::json(200, startSession(Database::forThisThread(), context.config(), *userId,
                                                type == "recovery" ? "recovery" : "otp"));
}

HttpResponse settings(const ServerContext &context)
{
    // Fixed provider flags, with only e-mail and one external provider on. mailer_autoconfirm is
    // the inverse of confirmEmail.
    const QJsonObject external{
        {"anonymous_users", false}, {"apple", false}, {"azure", false}, {"email", true},
        {"github", false},          {"google", true}, {"phone", false}};
    return HttpResponse::json(200, QJsonObject{{"external", external},
                                               {"disable_signup", false},
                                               {"mailer_autoconfirm", !context.config().confirmEmail},
                                               {"phone_autoconfirm", false},
                                               {"sms_provider", ""},
                                               {"saml_enabled", false}});
}

HttpResponse handle(const ServerContext &context, const HttpRequest &request)
{
    // Eight characters are dropped, so "/auth/v1/signup" becomes "/signup".
    const QByteArray path = request.path.mid(int(qstrlen("/auth/v1")));
    const QByteArray &method = request.method;
    const bool get = method == "GET" || method == "HEAD";
    // PostgreSQL text ends at a NUL: "a\0b@x.com" would be stored as "a". No auth field may hold one.
    const bool formBody = path == "/callback";
    // The query is percent-decoded before the check. Only /callback's form body is checked here,
    // with '+' read as a space as form encoding does; JSON bodies are checked after parsing with
    // containsNul.
    if (QUrl::fromPercentEncoding(request.query).contains(QChar(0)) ||
        (formBody &&
         QUrl::fromPercentEncoding(QByteArray(request.body).replace('+', ' ')).contains(QChar(0))))
        return error(request, 400, "validation_failed", "Null characters are not allowed");
    // Opened by browsers, which carry no API key.
    if (path == "/authorize" && get)
        return authorizePage(context, request);
    if (path == "/callback" && method == "POST")
        return authorizeCallback(context, request);
    if (path == "/verify" && get)
        return verifyByLink(context, request);
    if (path == "/health" && get)
        return HttpResponse::json(200, QJsonObject{{"name", "veloria-auth"},
                                                   {"version", "local"},
                                                   {"description", "Veloria's local auth service"}});

    Caller key;
    if (auto refused = authenticateRequest(context, request, key, false))
        return *refused;
    using Run = std::function<HttpResponse(const QJsonObject &)>;
    struct Endpoint
    {
        const char *path, *method;
        bool takesJson;
        Run run;
    };
    // A path can appear more than once with different methods, as /user does for GET and PUT.
    const Endpoint endpoints[] = {
        {"/signup", "POST", true, [&](const QJsonObject &body) { return signup(context, request, body); }},
        {"/token", "POST", true, [&](const QJsonObject &body) { return token(context, request, body); }},
        {"/user", "GET", false, [&](const QJsonObject &) { return getUser(context, request); }},
        {"/user", "PUT", true, [&](const QJsonObject &body) { return updateUser(context, request, body); }},
        {"/logout", "POST", false, [&](const QJsonObject &) { return logout(context, request); }},
        {"/recover", "POST", true, [&](const QJsonObject &body) { return recover(context, request, body); }},
        {"/verify", "POST", true,
         [&](const QJsonObject &body) { return verifyByBody(context, request, body); }},
        {"/settings", "GET", false, [&](const QJsonObject &) { return settings(context); }},
    };
    bool pathKnown = false;
    for (const Endpoint &e : endpoints) {
        if (path != e.path)
            continue;
        pathKnown = true;
        // HEAD is served by a GET entry. A path that matched but never its method falls through
        // the loop to 405.
        if (method != e.method && !(method == "HEAD" && qstrcmp(e.method, "GET") == 0))
            continue;
        if (!e.takesJson)
            return e.run({});
        HttpResponse failure;
        // A body that fails to parse returns the failure jsonBody filled in, before any endpoint
        // runs.
        const auto body = jsonBody(request, &failure);
        if (body && containsNul(*body))
            return error(request, 400, "validation_failed", "Null characters are not allowed");
        return body ? e.run(*body) : failure;
    }
    if (pathKnown)
        return error(request, 405, "method_not_allowed", "Method not allowed");
    return error(request, 404, "not_found", "Not found");
}

} // namespace

// The limits are replaced on every call and apply to all threads at once. The route captures
// context by pointer, so the context has to outlive it, and "*" hands every method under /auth/v1/
// to handle().
void installAuthApi(ServerContext &context)
{
    const ServerConfig &config = context.config();
    signInFailures.setLimits(config.signInFailureLimit, config.signInFailureWindowSeconds,
                             config.signInSlowSeconds);
    emailsSent.setLimits(config.emailLimit, config.emailWindowSeconds);
    ServerContext *ctx = &context;
    context.addRoute(
        "*", "/auth/v1/", [ctx](const HttpRequest &request, const Caller &) { return handle(*ctx, request); },
        false);
}

} // namespace veloria::server
