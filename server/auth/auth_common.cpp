/*
 * Helpers the auth endpoints build on: error bodies in two client dialects, JSON, query and form
 * parsing, random tokens and their stored SHA-256 digests, e-mail checks, redirect-target vetting
 * and URL building, browser pages, PKCE challenge checks and a NUL scan over JSON. The functions
 * keep no state between calls; looksLikeEmail alone holds a static compiled pattern.
 */
#include "auth_common.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <sodium.h>

namespace veloria::server::auth {

HttpResponse error(const HttpRequest &request, int status, const QString &errorCode, const QString &message,
                   const QString &oauthError)
{
    const QByteArray version = request.header("x-supabase-api-version");
    QJsonObject body;
    HttpResponse response;
    // The header value is compared byte by byte, which orders same-format dates correctly; a
    // client sending an earlier value, or none, gets the older body shape below.
    if (!version.isEmpty() && version >= "2024-01-01") {
        body = {{"code", errorCode}, {"message", message}};
        response = HttpResponse::json(status, body);
        response.addHeader("X-Supabase-Api-Version", "2024-01-01");
        return response;
    }
    // In this shape "code" is the numeric HTTP status, while in the newer shape it is the string
    // error code.
    body = {{"code", status}, {"error_code", errorCode}, {"msg", message}};
    if (!oauthError.isEmpty()) {
        body.insert("error", oauthError);
        body.insert("error_description", message);
    }
    return HttpResponse::json(status, body);
}

std::optional<QJsonObject> jsonBody(const HttpRequest &request, HttpResponse *failure)
{
    QJsonParseError parseError;
    // An empty body is parsed as "{}", so a bodiless request yields an empty object rather than a
    // 400; failure must point at writable storage, since both error paths write it.
    const QJsonDocument doc =
        QJsonDocument::fromJson(request.body.isEmpty() ? "{}" : request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *failure = error(request, 400, "bad_json",
                         "Could not parse request body as JSON: " + parseError.errorString());
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *failure =
            error(request, 400, "bad_json", "Could not parse request body as JSON: expected an object");
        return std::nullopt;
    }
    return doc.object();
}

QString queryValue(const HttpRequest &request, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

QString formValue(const QByteArray &body, const QString &key)
{
    QByteArray text = body;
    // QUrlQuery does not turn '+' into a space, so it is replaced first; a literal plus arrives as
    // %2B and is decoded only afterwards, so it survives.
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text)).queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray randomToken()
{
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // 32 bytes encode to 43 base64url characters once padding is dropped, so the token fits in
    // URLs and form fields unescaped.
    return QByteArray(reinterpret_cast<const char *>(raw), sizeof raw)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray tokenHash(const QByteArray &token)
{
    // 64 hex characters; only this digest is stored, so a database row cannot itself be presented
    // as a token.
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

QString normalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

bool looksLikeEmail(const QString &email)
{
    static const QRegularExpression pattern("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");
    return email.size() <= 255 && pattern.match(email).hasMatch();
}

std::optional<HttpResponse> invalidEmail(const HttpRequest &request, const QString &email)
{
    if (looksLikeEmail(email))
        return std::nullopt;
    return error(request, 400, "validation_failed", "Unable to validate email address: invalid format");
}

QString allowedRedirect(const ServerConfig &config, const QString &redirectTo)
{
    const QUrl wanted(redirectTo, QUrl::StrictMode);
    // An empty, unparsable or relative target skips the loop and falls back to the site URL.
    if (!redirectTo.isEmpty() && wanted.isValid() && !wanted.scheme().isEmpty()) {
        for (const QString &entry : config.redirectAllowList) {
            const QUrl allowed(entry);
            // Whole host and scheme, port when the entry names one, then a path prefix: a plain string
            // prefix would let http://127.0.0.1.example.com through.
            if (allowed.scheme().compare(wanted.scheme(), Qt::CaseInsensitive) != 0 ||
                allowed.host().compare(wanted.host(), Qt::CaseInsensitive) != 0)
                continue;
            // port() is -1 when a URL names no port, so an entry without one admits every port,
            // while an entry with one rejects a target that omits it.
            if (allowed.port() != -1 && allowed.port() != wanted.port())
                continue;
            // A target carrying user information is never accepted, whatever entry it matches.
            if (!wanted.userInfo().isEmpty())
                continue;
            // An entry with an empty path admits every path on its host; one with /app admits
            // /app/done but not /other.
            if (wanted.path().startsWith(allowed.path()))
                return redirectTo;
        }
    }
    return config.siteUrl;
}

namespace {
QString encodeItems(const QList<std::pair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[key, value] : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key)) + '=' +
                     QString::fromLatin1(QUrl::toPercentEncoding(value));
    return parts.join('&');
}
} // namespace

QString withQuery(const QString &url, const QList<std::pair<QString, QString>> &items)
{
    const qsizetype hash = url.indexOf('#');
    const QString base = hash < 0 ? url : url.left(hash);
    const QString fragment = hash < 0 ? QString() : url.mid(hash);
    // Example: "x?a=1#f" with code=7 becomes "x?a=1&code=7#f"; the fragment is split off so new
    // items land in the query.
    return base + (base.contains('?') ? "&" : "?") + encodeItems(items) + fragment;
}

QString withFragment(const QString &url, const QList<std::pair<QString, QString>> &items)
{
    const qsizetype hash = url.indexOf('#');
    // An existing fragment is replaced, not extended.
    return (hash < 0 ? url : url.left(hash)) + '#' + encodeItems(items);
}

HttpResponse redirect(const QString &location)
{
    HttpResponse r;
    // 303 makes the browser follow with a GET even after a form POST.
    r.status = 303;
    r.addHeader("Location", location.toUtf8());
    return r;
}

HttpResponse htmlPage(int status, const QString &html)
{
    HttpResponse r;
    r.status = status;
    r.addHeader("Content-Type", "text/html; charset=utf-8");
    // Scripts and all other resources are refused; only inline styles load, which the sign-in page
    // uses.
    r.addHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    r.addHeader("Referrer-Policy", "no-referrer");
    r.addHeader("Cache-Control", "no-store");
    r.body = html.toUtf8();
    return r;
}

QByteArray s256Challenge(const QByteArray &verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<HttpResponse> checkCodeChallenge(const HttpRequest &request, const QString &challenge,
                                               QString *method)
{
    *method = method->toLower();
    // No challenge means no PKCE, so the method is not checked at all.
    if (challenge.isEmpty())
        return std::nullopt;
    if (method->isEmpty())
        *method = "plain";
    if (*method != "s256" && *method != "plain")
        return error(request, 400, "validation_failed", "code challenge method not supported");
    // 43 is also the length s256Challenge produces for any verifier.
    if (challenge.size() < 43 || challenge.size() > 128)
        return error(request, 400, "validation_failed",
                     "code challenge has to be between 43 and 128 characters");
    return std::nullopt;
}

bool containsNul(const QJsonValue &value)
{
    // Numbers, booleans and null hold no text and fall through to false; object keys are checked
    // as well as values.
    if (value.isString())
        return value.toString().contains(QChar(0));
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            if (containsNul(item))
                return true;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it.key().contains(QChar(0)) || containsNul(it.value()))
                return true;
    }
    return false;
}

} // namespace veloria::server::auth
