#include "backup/transport/TransferTexts.h"

#include "platform/core/Strings.h"

namespace TransferTexts {

QString question(const QString& peerName, const QString& peerAddress)
{
    if (peerAddress.isEmpty())
        return LocalizedString(QStringLiteral("transfer.ask.title")).arg(peerName);
    return LocalizedString(QStringLiteral("transfer.ask.titleFrom")).arg(peerName, peerAddress);
}

QString discoveryUnavailable()
{
    return LocalizedString(QStringLiteral("transfer.picker.unavailable"));
}

} // namespace TransferTexts
