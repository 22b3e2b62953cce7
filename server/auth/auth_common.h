#pragma once
// Small pieces the auth handlers share: error bodies, request parsing, random tokens, redirects.

#include "core/database.h"
#include "core/server_context.h"

#include <QJsonObject>
#include <QUrl>
#include <optional>

namespace veloria::server::auth {

// The auth service's error body. Clients that announce X-Supabase-Api-Version 2024-01-01 or later get
// {"code": errorCode, "message"}; older ones {"code": status, "error_code", "msg"}. oauthError adds the
// OAuth form {"error", "error_description"} that token-endpoint clients of old read.
HttpResponse error(const HttpRequest &request, int status, const QString &errorCode, const QString &message,
                   const QString &oauthError = {});

// The request body as a JSON object; nothing (and the 400 answer in *failure) when it is not one.
std::optional<QJsonObject> jsonBody(const HttpRequest &request, HttpResponse *failure);

QString queryValue(const HttpRequest &request, const QString &key);
// application/x-www-form-urlencoded fields.
QString formValue(const QByteArray &body, const QString &key);

// 32 random bytes, base64url: refresh tokens, e-mail tokens, authorization codes.
QByteArray randomToken();
// What the database keeps in place of a token.
QByteArray tokenHash(const QByteArray &token);

QString normalizedEmail(const QString &email);
bool looksLikeEmail(const QString &email);
// The 400 answer for an address that is not one.
std::optional<HttpResponse> invalidEmail(const HttpRequest &request, const QString &email);

// redirect_to when it is on the allow-list, else the site URL (as the hosted service falls back).
QString allowedRedirect(const ServerConfig &config, const QString &redirectTo);

// Adds query items (?a=b) or fragment items (#a=b) to a redirect target.
QString withQuery(const QString &url, const QList<std::pair<QString, QString>> &items);
QString withFragment(const QString &url, const QList<std::pair<QString, QString>> &items);

HttpResponse redirect(const QString &location);

// A page of the stack's own for the browser; the caller escapes what it puts in.
HttpResponse htmlPage(int status, const QString &html);

// PKCE: the S256 challenge of a verifier, and the check of a challenge a client sent. *method is
// normalised ("s256" or "plain"); an empty challenge passes (no PKCE).
QByteArray s256Challenge(const QByteArray &verifier);
std::optional<HttpResponse> checkCodeChallenge(const HttpRequest &request, const QString &challenge,
                                               QString *method);

// Whether any text in a JSON value contains a NUL character (PostgreSQL text cannot hold one).
bool containsNul(const QJsonValue &value);

// BEGIN ... COMMIT on the superuser connection; rolls back and rethrows on failure.
template <typename F> auto inTransaction(Database &db, F &&fn)
{
    db.exec("BEGIN");
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            db.exec("COMMIT");
        } else {
            auto result = fn();
            db.exec("COMMIT");
            return result;
        }
    } catch (...) {
        try {
            db.exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

} // namespace veloria::server::auth
