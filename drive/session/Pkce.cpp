/*
 * Makes the random secret of a sign-in and the hash that is shown ahead of it, both as unpadded
 * URL-safe Base64.
 */
#include "drive/session/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace Pkce {

QByteArray makeVerifier()
{
    QByteArray raw(64, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: 64 / 4 = 16.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray challengeS256(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace Pkce
