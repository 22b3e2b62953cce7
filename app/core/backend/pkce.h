#pragma once
// Proof key for the browser sign-in's code exchange (S256).

#include <QString>

namespace veloria::pkce {

// A fresh random verifier: 64 characters of the URL-safe alphabet.
QString newVerifier();
// BASE64URL(SHA-256(verifier)) without padding.
QString challenge(const QString &verifier);

} // namespace veloria::pkce
