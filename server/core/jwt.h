#pragma once
// HS256 JSON Web Tokens: the only kind this stack issues or accepts.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace veloria::server {

QByteArray signToken(const QJsonObject &claims, const QByteArray &secret);

// Strict: the header must name alg HS256, the signature must match, exp must lie in the future.
// On failure returns nothing and, when why is given, a short reason ("JWT expired", ...).
std::optional<QJsonObject> decodeToken(const QByteArray &token, const QByteArray &secret,
                                       QString *why = nullptr);

} // namespace veloria::server
