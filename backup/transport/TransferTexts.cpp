#include "backup/transport/TransferTexts.h"

#include "platform/core/Strings.h"
#include "platform/peer/PeerName.h"
#include "store/TagText.h"

namespace TransferTexts {

QString question(const QString& peerName, const QString& peerAddress)
{
    // The name as one short line: a caller cannot write lines of its own
    // into the question.
    const QString name = PeerName::shown(peerName);
    if (peerAddress.isEmpty())
        return LocalizedString(QStringLiteral("transfer.ask.title")).arg(name);
    return LocalizedString(QStringLiteral("transfer.ask.titleFrom")).arg(name, PeerName::shown(peerAddress));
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
