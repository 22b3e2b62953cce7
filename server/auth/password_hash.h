#pragma once
// Argon2id password hashes (libsodium's encoded form, salt and parameters included).

#include <QByteArray>

namespace veloria::server {

QByteArray hashPassword(const QByteArray &password);
// Verifies against an encoded hash; an empty hash (no password set) never matches, after equal work.
bool verifyPassword(const QByteArray &password, const QByteArray &encodedHash);

} // namespace veloria::server
