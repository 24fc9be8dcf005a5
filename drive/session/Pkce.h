#pragma once
// Proof Key for Code Exchange (RFC 7636) with the S256 method.

#include <QByteArray>

namespace Pkce {

// A new random verifier: 86 characters of the URL-safe alphabet.
QByteArray makeVerifier();
// BASE64URL(SHA-256(verifier)) without padding.
QByteArray challengeS256(const QByteArray& verifier);

} // namespace Pkce
