#include "google_sign_in.h"

#include "auth_common.h"
#include "auth_sessions.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace veloria::server::auth {

namespace {

QString signInPage(const QString &flowId, const QString &email, const QString &name, const QString &problem)
{
    QString html = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>Sign in with Google</title>
<style>
body{font-family:sans-serif;background:#f6f1ea;color:#2b1d1d;display:flex;justify-content:center;padding-top:8vh}
form{background:#fff;border-radius:20px;padding:28px 32px;width:340px;box-shadow:0 4px 18px #0002}
h1{font-size:20px;margin:0 0 6px}p{font-size:13px;color:#6b5a5a;margin:0 0 18px}
label{display:block;font-size:13px;margin:12px 0 4px}input{width:100%;box-sizing:border-box;padding:10px;border:1px solid #d9cfc4;border-radius:10px}
button{margin-top:20px;width:100%;padding:11px;border:0;border-radius:22px;background:#7a1f2b;color:#fff;font-size:15px}
.problem{color:#a32020}
</style></head><body>
<form method="post" action="callback">
<h1>Sign in with Google</h1>
<p>Local development sign-in: this stands in for Google's page; no Google account is contacted.</p>
%PROBLEM%
<input type="hidden" name="flow" value="%FLOW%">
<label for="email">Email</label><input id="email" name="email" type="email" required value="%EMAIL%">
<label for="name">Full name</label><input id="name" name="name" type="text" value="%NAME%">
<button type="submit">Continue</button>
</form></body></html>
)";
    // Every value is HTML-escaped before insertion, and the problem paragraph disappears entirely
    // when there is none.
    html.replace("%PROBLEM%",
                 problem.isEmpty() ? QString() : "<p class=\"problem\">" + problem.toHtmlEscaped() + "</p>");
    // The flow id rides in a hidden field so the POST to the relative "callback" URL can find its
    // flow_state row.
    html.replace("%FLOW%", flowId.toHtmlEscaped());
    html.replace("%EMAIL%", email.toHtmlEscaped());
    html.replace("%NAME%", name.toHtmlEscaped());
    return html;
}

// Finds or creates the account for a Google e-mail; Google has verified the address.
QString googleUser(Database &db, const QString &email, const QString &name)
{
    // Stored whole for a new user; a returning user gets only full_name and email_verified merged
    // in.
    const QJsonObject providerData{{"full_name", name},
                                   {"name", name},
                                   {"email", email},
                                   {"email_verified", true},
                                   {"iss", "https://accounts.google.com"}};
    const QByteArray data = QJsonDocument(providerData).toJson(QJsonDocument::Compact);
    return inTransaction(db, [&] {
        // An ordinary account with this exact e-mail is linked rather than duplicated: "google"
        // joins its providers, deduplicated by distinct, and the address is confirmed if it was
        // not. SSO and deleted accounts never match, so they lead to the insert below.
        const DbResult existing = db.exec(R"(
            update auth.users set
              raw_app_meta_data = jsonb_set(coalesce(raw_app_meta_data, '{}'::jsonb), '{providers}',
                (select coalesce(jsonb_agg(distinct p), '[]'::jsonb) from jsonb_array_elements_text(
                   coalesce(raw_app_meta_data -> 'providers', '[]'::jsonb) || '["google"]'::jsonb) p)),
              raw_user_meta_data = coalesce(raw_user_meta_data, '{}'::jsonb)
                                   || jsonb_build_object('full_name', $2::text, 'email_verified', true),
              email_confirmed_at = coalesce(email_confirmed_at, now()),
              updated_at = now()
            where email = $1 and not is_sso_user and deleted_at is null
            returning id)",
                                          {email.toUtf8(), name.toUtf8()});
        if (existing.rows())
            return QString::fromLatin1(existing.value(0, 0));
        // Two draws below one billion concatenated as text: 123 and 45 give "12345", so the value
        // has from 2 to 18 digits.
        const QByteArray sub = QByteArray::number(QRandomGenerator::system()->bounded(1000000000)) +
                               QByteArray::number(QRandomGenerator::system()->bounded(1000000000));
        // The new user's metadata is the provider data plus sub and provider_id, both set to the
        // drawn value.
        const DbResult created = db.exec(R"(
            insert into auth.users (aud, role, email, email_confirmed_at, raw_app_meta_data, raw_user_meta_data)
            values ('authenticated', 'authenticated', $1, now(),
                    '{"provider": "google", "providers": ["google"]}'::jsonb,
                    $2::jsonb || jsonb_build_object('sub', $3::text, 'provider_id', $3::text))
            returning id)",
                                         {email.toUtf8(), data, sub});
        return QString::fromLatin1(created.value(0, 0));
    });
}

} // namespace

HttpResponse authorizePage(const ServerContext &context, const HttpRequest &request)
{
    const QString provider = queryValue(request, "provider");
    // Any other provider, including a missing one, is refused with its name echoed in the message.
    if (provider != "google")
        return error(request, 400, "validation_failed",
                     "Unsupported provider: Provider " + provider + " could not be found");
    // An unlisted or absent redirect_to quietly becomes the site URL rather than an error.
    const QString redirectTo = allowedRedirect(context.config(), queryValue(request, "redirect_to"));
    const QString challenge = queryValue(request, "code_challenge");
    QString method = queryValue(request, "code_challenge_method");
    if (auto refused = checkCodeChallenge(request, challenge, &method))
        return *refused;
    Database &db = Database::forThisThread();
    // Flows older than an hour are purged on each authorize request, the same hour the callback
    // accepts.
    db.exec("delete from auth.flow_state where created_at < now() - interval '1 hour'");
    // nullif stores an empty challenge as NULL, and the method is sent empty in that case, so the
    // callback's "code_challenge is not null" alone chooses PKCE or the implicit flow.
    const DbResult flow = db.exec(
        R"(
        insert into auth.flow_state (code_challenge, code_challenge_method, provider_type, authentication_method,
                                     redirect_to)
        values (nullif($1, ''), nullif($2, ''), 'google', 'oauth', $3) returning id)",
        {challenge.toUtf8(), challenge.isEmpty() ? QByteArray() : method.toUtf8(), redirectTo.toUtf8()});
    // The form starts blank apart from the flow id.
    return htmlPage(200, signInPage(QString::fromLatin1(flow.value(0, 0)), {}, {}, {}));
}

HttpResponse authorizeCallback(const ServerContext &context, const HttpRequest &request)
{
    const QString flowId = formValue(request.body, "flow");
    const QString email = normalizedEmail(formValue(request.body, "email"));
    QString name = formValue(request.body, "name").trimmed();
    Database &db = Database::forThisThread();
    // A malformed flow id gets the same 404 as an unknown one, before reaching the uuid cast.
    if (QUuid::fromString(flowId).isNull())
        return error(request, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
    // Only a flow of this provider, under an hour old and not yet given a code or user, qualifies,
    // so posting the same form again fails on either path.
    const DbResult flow = db.exec(R"(
        select code_challenge is not null, redirect_to from auth.flow_state
        where id = $1::uuid and auth_code is null and user_id is null and provider_type = 'google'
          and created_at > now() - interval '1 hour')",
                                  {flowId.toUtf8()});
    if (!flow.rows())
        return error(request, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
    // A bad address re-renders the form with 400 and leaves the flow untouched, so the user can
    // correct it.
    if (!looksLikeEmail(email))
        return htmlPage(400, signInPage(flowId, email, name, "Enter a valid e-mail address."));
    // Without a name, the part of the address before the @ is used.
    if (name.isEmpty())
        name = email.section('@', 0, 0);
    const bool pkce = flow.value(0, 0) == "t";
    // This target passed the allow-list when the flow was created, so it is used as stored.
    const QString redirectTo = QString::fromUtf8(flow.value(0, 1));
    const QString userId = googleUser(db, email, name);
    if (pkce) {
        // Only the digest is stored, and auth_code_issued_at starts the five-minute window that
        // exchangeAuthCode enforces.
        const QByteArray code = randomToken();
        db.exec("update auth.flow_state set user_id = $2::uuid, auth_code = $3, auth_code_issued_at = now(), "
                "updated_at = now() where id = $1::uuid",
                {flowId.toUtf8(), userId.toUtf8(), tokenHash(code)});
        return redirect(withQuery(redirectTo, {{"code", QString::fromLatin1(code)}}));
    }
    // The implicit flow spends its row at once and hands tokens over in the fragment, which
    // browsers do not send to servers.
    db.exec("delete from auth.flow_state where id = $1::uuid", {flowId.toUtf8()});
    const QJsonObject session = startSession(db, context.config(), userId, "oauth");
    return redirect(
        withFragment(redirectTo, {{"access_token", session.value("access_token").toString()},
                                  {"expires_at", QString::number(session.value("expires_at").toInteger())},
                                  {"expires_in", QString::number(accessTokenSeconds)},
                                  {"provider_token", ""},
                                  {"refresh_token", session.value("refresh_token").toString()},
                                  {"token_type", "bearer"}}));
}

HttpResponse exchangeAuthCode(const ServerContext &context, const HttpRequest &request,
                              const QJsonObject &body)
{
    // Non-string values become empty strings and are refused with the rest.
    const QByteArray code = body.value("auth_code").toString().toUtf8();
    const QByteArray verifier = body.value("code_verifier").toString().toUtf8();
    if (code.isEmpty() || verifier.isEmpty())
        return error(request, 400, "validation_failed",
                     "invalid request: both auth code and code verifier should be non-empty");
    // The lookup is by the code's digest, so a digest read from the table cannot itself be
    // exchanged.
    Database &db = Database::forThisThread();
    // A code is spent by its first exchange, right or wrong, so it cannot be guessed at.
    const DbResult flow = db.exec(R"(
        delete from auth.flow_state where auth_code = $1 and user_id is not null
        returning user_id, code_challenge, code_challenge_method,
                  auth_code_issued_at > now() - interval '5 minutes', authentication_method)",
                                  {tokenHash(code)});
    // An unknown code, one already exchanged, or a flow that never got a user all land here.
    if (!flow.rows())
        return error(request, 404, "flow_state_not_found", "invalid flow state, no valid flow state found");
    // The row is already deleted, so an expired code cannot be retried and the client must start
    // over.
    if (flow.value(0, 3) != "t")
        return error(request, 400, "flow_state_expired", "invalid flow state, flow state has expired");
    const QByteArray challenge = flow.value(0, 1);
    // Any stored method other than "s256" is compared as plain, the verifier itself against the
    // challenge.
    const QByteArray computed = flow.value(0, 2) == "s256" ? s256Challenge(verifier) : verifier;
    if (computed != challenge)
        return error(request, 403, "bad_code_verifier",
                     "code challenge does not match previously saved code verifier");
    // The session's amr method is the flow's authentication_method, which authorizePage always
    // stores as "oauth".
    return HttpResponse::json(200, startSession(db, context.config(), QString::fromLatin1(flow.value(0, 0)),
                                                QString::fromUtf8(flow.value(0, 4))));
}

} // namespace veloria::server::auth
