#include "backup/transport/TransferTexts.h"

#include "platform/core/Strings.h"
#include "store/TagText.h"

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

QString received(const QString& title, bool tagsCut)
{
    if (!tagsCut)
        return LocalizedString(QStringLiteral("35_08")).arg(title);
    return LocalizedString(QStringLiteral("transfer.received_tags_cut"))
        .arg(title, QString::number(TagText::kMaxTagsPerNote));
}

} // namespace TransferTexts
