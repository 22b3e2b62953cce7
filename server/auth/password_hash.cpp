/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string form. Both entry points first
 * make sure the library has started, and verification does the same costly work even when an
 * account has no hash.
 */
#include "password_hash.h"

#include <sodium.h>
#include <stdexcept>

namespace veloria::server {

namespace {

void ensureSodium()
{
    // sodium_init runs once per process; a failure is remembered in ready, so every later call
    // throws again.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not start");
}

QByteArray hashOrThrow(const QByteArray &password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), quint64(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    // crypto_pwhash_str leaves a NUL-terminated string in out, and this copy stops at that NUL.
    return QByteArray(out);
}

} // namespace

QByteArray hashPassword(const QByteArray &password)
{
    ensureSodium();
    return hashOrThrow(password);
}

bool verifyPassword(const QByteArray &password, const QByteArray &encodedHash)
{
    ensureSodium();
    // Unknown accounts cost as much as known ones, so timing does not tell which e-mails exist.
    static const QByteArray dummy = hashOrThrow("no password set for this account");
    if (encodedHash.isEmpty()) {
        [[maybe_unused]] const int ignored =
            crypto_pwhash_str_verify(dummy.constData(), password.constData(), quint64(password.size()));
        return false;
    }
    // A malformed or non-matching hash gives a nonzero result, so the answer is false.
    return crypto_pwhash_str_verify(encodedHash.constData(), password.constData(),
                                    quint64(password.size())) == 0;
}

} // namespace veloria::server
