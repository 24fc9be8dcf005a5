/*
 * Asks the service for the user's limits on the first get and answers later calls from the kept
 * value, which the returned reference points into.
 */
#include "evernote/client/AccountSizeLimits.h"

#include "evernote/client/NoteServiceClient.h"
#include "evernote/client/RateLimitWait.h"

#include <QDebug>

AccountSizeLimits::AccountSizeLimits(NoteServiceClient& client, std::function<bool()> abortTest)
    : client_(client), abortTest_(std::move(abortTest))
{
}

const ServiceLimits::SizeLimits& AccountSizeLimits::get()
{
    if (!limits_) {
        const ServiceResult<edam::User> user =
            callWaitingOutRateLimit(QStringLiteral("account limits"), abortTest_, [this] { return client_.getUser(); });
        if (user.ok()) {
            limits_ = ServiceLimits::accountLimits(user.value);
        } else {
            qInfo().noquote() << "Account limits not read, the free accounts' apply:" << user.error.describe();
            // Kept like a real answer, so a failed read is not tried again by this object.
            limits_ = ServiceLimits::freeAccountLimits();
        }
    }
    return *limits_;
}
