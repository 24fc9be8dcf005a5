/*
 * Sorts a failed call into one kind, then turns that kind into the localized words for the site.
 */
#include "sync/settingsmodel/SyncFailureWords.h"

#include "model/settingsblock/SyncSite.h"
#include "platform/core/Strings.h"

namespace SyncFailureWords {

SyncFailure of(bool failed, bool signInRefused, bool connectionFailed)
{
    if (!failed)
        return SyncFailure::None;
    // Tested before the connection, so a call flagged both ways asks for a new sign-in instead of
    // blaming the network.
    if (signInRefused)
        return SyncFailure::SignInRefused;
    return connectionFailed ? SyncFailure::Unreachable : SyncFailure::Answered;
}

QString text(int site, SyncFailure failure)
{
    const bool drive = site == SyncSite::Drive;
    switch (failure) {
    case SyncFailure::None:
        return {};
    case SyncFailure::Unreachable:
        return LocalizedString(drive ? QStringLiteral("18_03") : QStringLiteral("18_03_e"));
    case SyncFailure::SignInRefused:
        // The service's own title fills the placeholder in the sign-in message.
        return LocalizedString(QStringLiteral("sync_signin_expired"))
            .arg(LocalizedString(drive ? QStringLiteral("07_10") : QStringLiteral("07_10_e")));
    case SyncFailure::Answered:
        return LocalizedString(QStringLiteral("104_40"));
    }
    return {};
}

} // namespace SyncFailureWords
