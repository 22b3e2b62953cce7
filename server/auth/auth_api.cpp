#include "auth_api.h"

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

constexpr int minPasswordLength = 6;

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<HttpResponse> checkPassword(const HttpRequest &request, const QString &password)
{
    if (password.size() >= minPasswordLength)
        return std::nullopt;
    const QString message =
        QStringLiteral("Password should be at least %1 characters.").arg(minPasswordLength);
    HttpResponse r = error(request, 422, "weak_password", message);
    QJsonObject body = QJsonDocument::fromJson(r.body).object();
    body.insert("weak_password", QJsonObject{{"reasons", QJsonArray{"length"}}, {"message", message}});
    r.body = compact(body);
    return r;
}

QString verifyLink(const ServerConfig &config, const QByteArray &token, const QString &type,
                   const QString &redirectTo)
{
    return withQuery(config.publicUrl() + "/auth/v1/verify",
                     {{"token", QString::fromLatin1(token)}, {"type", type}, {"redirect_to", redirectTo}});
}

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

    const ServerConfig &config = context.config();
    const bool confirm = config.confirmEmail;
    const QByteArray token = confirm ? randomToken() : QByteArray();
    Database &db = Database::forThisThread();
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
    if (!created.rows())
        return error(request, 422, "user_already_exists", "User already registered");
    const QString userId = QString::fromLatin1(created.value(0, 0));
    if (confirm) {
        const QString redirectTo = allowedRedirect(config, queryValue(request, "redirect_to"));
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
    Database &db = Database::forThisThread();
    const DbResult user = db.exec(R"(
        select id, coalesce(encrypted_password, ''), email_confirmed_at is not null,
               coalesce(banned_until > now(), false)
        from auth.users where email = $1 and not is_sso_user and deleted_at is null)",
                                  {email.toUtf8()});
    const bool ok = verifyPassword(password.toUtf8(), user.rows() ? user.value(0, 1) : QByteArray());
    if (!ok)
        return error(request, 400, "invalid_credentials", "Invalid login credentials", "invalid_grant");
    if (user.value(0, 3) == "t")
        return error(request, 400, "user_banned", "User is banned", "invalid_grant");
    if (user.value(0, 2) != "t")
        return error(request, 400, "email_not_confirmed", "Email not confirmed", "invalid_grant");
    return HttpResponse::json(
        200, startSession(db, context.config(), QString::fromLatin1(user.value(0, 0)), "password"));
}

HttpResponse token(const ServerContext &context, const HttpRequest &request, const QJsonObject &body)
{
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
    QString userId, sessionId;
};

// The signed-in caller of /user and /logout, from the bearer access token.
std::optional<SignedIn> signedInCaller(const ServerContext &context, const HttpRequest &request,
                                       HttpResponse *failure, bool needSession = true)
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.toLower().startsWith("bearer ") || authorization.mid(7).trimmed().isEmpty()) {
        *failure = error(request, 401, "no_authorization", "This endpoint requires a Bearer token");
        return std::nullopt;
    }
    const QByteArray token = authorization.mid(7).trimmed();
    QString why;
    const auto decoded = decodeToken(token, context.config().jwtSecret, &why);
    if (!decoded) {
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
    if (!context.verifyToken(token)) {
        *failure =
            error(request, 403, "bad_jwt",
                  "invalid JWT: unable to parse or verify signature, token has invalid claims: token has "
                  "invalid audience");
        return std::nullopt;
    }
    SignedIn caller{decoded->value("sub").toString(), decoded->value("session_id").toString()};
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
    const QJsonValue password = body.value("password");
    if (!password.isUndefined() && !password.isNull())
        if (auto weak = checkPassword(request, password.toString()))
            return *weak;
    const QJsonValue emailValue = body.value("email");
    const QString email = normalizedEmail(emailValue.toString());
    if (!emailValue.isUndefined() && !emailValue.isNull())
        if (auto refused = invalidEmail(request, email))
            return *refused;

    Database &db = Database::forThisThread();
    const QByteArray id = caller->userId.toUtf8();
    const QByteArray passwordHash =
        password.isString() ? hashPassword(password.toString().toUtf8()) : QByteArray();
    const auto outcome = inTransaction(db, [&]() -> std::optional<HttpResponse> {
        if (db.exec("select 1 from auth.users where id = $1::uuid and deleted_at is null for update", {id})
                .rows() == 0)
            return error(request, 403, "user_not_found", "User from sub claim in JWT does not exist");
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
        if (!passwordHash.isEmpty())
            db.exec("update auth.users set encrypted_password = $2 where id = $1::uuid", {id, passwordHash});
        if (emailValue.isString()) {
            if (db.exec("select 1 from auth.users where email = $2 and id <> $1::uuid and not is_sso_user",
                        {id, email.toUtf8()})
                    .rows())
                return error(request, 422, "email_exists",
                             "A user with this email address has already been registered");
            db.exec("update auth.users set email = $2 where id = $1::uuid", {id, email.toUtf8()});
        }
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
    const ServerConfig &config = context.config();
    const QByteArray token = randomToken();
    const DbResult user = Database::forThisThread().exec(
        "update auth.users set recovery_token = $2, recovery_sent_at = now() "
        "where email = $1 and not is_sso_user and deleted_at is null returning id",
        {email.toUtf8(), tokenHash(token)});
    // The answer is the same whether or not the address has an account.
    if (user.rows()) {
        const QString redirectTo = allowedRedirect(config, queryValue(request, "redirect_to"));
        writeOutboxMail(config.dataDir, email, "Reset Your Password",
                        "Follow this link to reset the password for your account:\n\n" +
                            verifyLink(config, token, "recovery", redirectTo));
    }
    return HttpResponse::json(200, QJsonObject());
}

// Spends an e-mail token of the given type; returns the user id, or nothing when it is unknown or stale.
std::optional<QString> spendEmailToken(const QString &type, const QByteArray &token, const QString &email)
{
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
    sql += " and ($2 = '' or email = $2) and deleted_at is null returning id";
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

HttpResponse verifyByLink(const ServerContext &context, const HttpRequest &request)
{
    const QString type = queryValue(request, "type");
    if (!knownVerifyType(type))
        return error(request, 400, "validation_failed", "Verify requires a verification type");
    const ServerConfig &config = context.config();
    const QString redirectTo = allowedRedirect(config, queryValue(request, "redirect_to"));
    const auto userId = spendEmailToken(type, queryValue(request, "token").toUtf8(), {});
    if (!userId)
        return redirect(
            withFragment(redirectTo, {{"error", "access_denied"},
                                      {"error_code", "otp_expired"},
                                      {"error_description", "Email link is invalid or has expired"}}));
    const QJsonObject session =
        startSession(Database::forThisThread(), config, *userId, type == "recovery" ? "recovery" : "otp");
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
    const QByteArray path = request.path.mid(int(qstrlen("/auth/v1")));
    const QByteArray &method = request.method;
    const bool get = method == "GET" || method == "HEAD";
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
        if (method != e.method && !(method == "HEAD" && qstrcmp(e.method, "GET") == 0))
            continue;
        if (!e.takesJson)
            return e.run({});
        HttpResponse failure;
        const auto body = jsonBody(request, &failure);
        return body ? e.run(*body) : failure;
    }
    if (pathKnown)
        return error(request, 405, "method_not_allowed", "Method not allowed");
    return error(request, 404, "not_found", "Not found");
}

} // namespace

void installAuthApi(ServerContext &context)
{
    ServerContext *ctx = &context;
    context.addRoute(
        "*", "/auth/v1/", [ctx](const HttpRequest &request, const Caller &) { return handle(*ctx, request); },
        false);
}

} // namespace veloria::server
