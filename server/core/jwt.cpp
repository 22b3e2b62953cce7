/*
 * Issues and checks HS256 JSON Web Tokens in the three-part dotted form: a base64url header,
 * base64url claims, and a base64url HMAC-SHA256 of the first two parts joined by a dot. signToken
 * builds all three parts. decodeToken undoes them in a fixed order: secret present, three parts,
 * strict decoding, header JSON naming HS256, signature compared in constant time, claims JSON,
 * then a numeric exp still in the future. The first check that fails decides the reason given
 * back.
 */
#include "jwt.h"

#include <QDateTime>
#include <QJsonDocument>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace veloria::server {
namespace {

// URL-safe alphabet with no '=' padding. The same flags are used to encode and to decode, so any
// token signToken makes passes strictBase64Url.
constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    // EVP_MAX_MD_SIZE is only an upper bound. HMAC stores the real digest length, 32 bytes for
    // SHA-256, in len, and only that many bytes are returned.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()), out, &len);
    return QByteArray(reinterpret_cast<const char *>(out), int(len));
}

std::optional<QByteArray> strictBase64Url(const QByteArray &text)
{
    // Any byte outside A-Z, a-z, 0-9, '-' and '_' rejects the part before decoding, so padded,
    // standard-alphabet or whitespace-laced parts fail here.
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return std::nullopt;
    // With AbortOnBase64DecodingErrors the decoder reports failure instead of skipping bad input,
    // and the result then tests false.
    auto r = QByteArray::fromBase64Encoding(text, b64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

std::optional<QJsonObject> jsonObject(const QByteArray &bytes)
{
    QJsonParseError err;
    auto doc = QJsonDocument::fromJson(bytes, &err);
    // Both a parse error and valid JSON that is not an object, such as an array or a bare number,
    // count as failure.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

QByteArray signToken(const QJsonObject &claims, const QByteArray &secret)
{
    const QByteArray header =
        QJsonDocument(QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}}).toJson(QJsonDocument::Compact);
    QByteArray signingInput =
        header.toBase64(b64) + '.' + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(b64);
    // The signature covers the encoded text, not the raw JSON, so a verifier recomputes it from
    // the token's first two parts exactly as written.
    return signingInput + '.' + hmacSha256(secret, signingInput).toBase64(b64);
}

std::optional<QJsonObject> decodeToken(const QByteArray &token, const QByteArray &secret, QString *why)
{
    // Sets the reason only when the caller passed a place for it; always yields an empty result.
    auto fail = [why](const char *reason) -> std::optional<QJsonObject> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    // Checked before any parsing, so no token can verify against an empty key.
    if (secret.isEmpty())
        return fail("invalid JWT: no signing secret");
    // Empty parts are kept, so "a.b" gives two parts and "a..c" gives three with an empty middle.
    const auto parts = token.split('.');
    if (parts.size() != 3)
        return fail("invalid JWT: unable to parse or verify signature, token is malformed");
    auto headerBytes = strictBase64Url(parts[0]);
    auto payloadBytes = strictBase64Url(parts[1]);
    auto signature = strictBase64Url(parts[2]);
    if (!headerBytes || !payloadBytes || !signature)
        return fail("invalid JWT: unable to parse or verify signature, token is malformed");
    auto header = jsonObject(*headerBytes);
    if (!header)
        return fail("invalid JWT: unable to parse or verify signature, token is malformed");
    // The algorithm is checked before the signature, so a token naming any other alg gets its own
    // reason.
    if (header->value("alg") != QJsonValue("HS256"))
        return fail("invalid JWT: unable to parse or verify signature, signing method is not HS256");
    // The HMAC is recomputed over the parts as received, not over re-encoded decoded bytes.
    const QByteArray expected = hmacSha256(secret, parts[0] + '.' + parts[1]);
    // The length is compared first because CRYPTO_memcmp reads a fixed count. Its running time
    // does not depend on where the bytes differ.
    if (signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->constData(), expected.constData(), size_t(expected.size())) != 0)
        return fail("invalid JWT: unable to parse or verify signature, signature is invalid");
    // The claims are parsed only after the signature has matched.
    auto claims = jsonObject(*payloadBytes);
    if (!claims)
        return fail("invalid JWT: unable to parse or verify signature, token is malformed");
    const QJsonValue exp = claims->value("exp");
    // exp must be a JSON number; a string such as "1700" fails here.
    if (!exp.isDouble())
        return fail("invalid JWT: unable to parse or verify signature, token has no expiry");
    // exp equal to the current second counts as expired. A fractional exp such as 1000.5 still
    // passes at second 1000.
    if (exp.toDouble() <= double(QDateTime::currentSecsSinceEpoch()))
        return fail("JWT expired");
    return claims;
}

} // namespace veloria::server
