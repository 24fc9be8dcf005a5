// What a failed call of a sync service is told as, for every way it fails
// and both services: "could not reach" only when the connection failed, a
// refused sign-in asks for a new one, any other answer says the service
// answered otherwise than asked.
#include "sync/settingsmodel/SyncFailureWords.h"

#include "platform/core/Strings.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    bool failed;
    bool signInRefused;
    bool connectionFailed;
    SyncFailure failure;
    const char* noteServiceWords;   // keys; the sign-in words are built below
    const char* driveWords;
};

QString words(const char* key, int site)
{
    if (QString::fromLatin1(key) == QLatin1String("sync_signin_expired"))
        return LocalizedString(QStringLiteral("sync_signin_expired"))
            .arg(LocalizedString(site == 1 ? QStringLiteral("07_10") : QStringLiteral("07_10_e")));
    return key[0] ? LocalizedString(QString::fromLatin1(key)) : QString();
}

} // namespace

TEST(SyncFailureWords, EachFailureIsToldAsWhatHappened)
{
    const Case cases[] = {
        {"no failure", false, false, false, SyncFailure::None, "", ""},
        {"sign-in refused (INVALID_AUTH or AUTH_EXPIRED)", true, true, false, SyncFailure::SignInRefused,
         "sync_signin_expired", "sync_signin_expired"},
        {"connection lost (service down, name, reset, stall)", true, false, true, SyncFailure::Unreachable,
         "18_03_e", "18_03"},
        {"an HTTP error status or an unreadable answer", true, false, false, SyncFailure::Answered, "104_40", "104_40"},
        // A refusal can only come in an answer; it wins however it is flagged.
        {"refused, flagged lost too", true, true, true, SyncFailure::SignInRefused, "sync_signin_expired",
         "sync_signin_expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncFailure f = SyncFailureWords::of(c.failed, c.signInRefused, c.connectionFailed);
        EXPECT_EQ(f, c.failure);
        EXPECT_EQ(SyncFailureWords::text(2, f), words(c.noteServiceWords, 2));
        EXPECT_EQ(SyncFailureWords::text(1, f), words(c.driveWords, 1));
        EXPECT_EQ(SyncFailureWords::asksForSignIn(f), c.signInRefused && c.failed);
        if (f != SyncFailure::Unreachable) {
            EXPECT_NE(SyncFailureWords::text(2, f), LocalizedString(QStringLiteral("18_03_e")));
            EXPECT_NE(SyncFailureWords::text(1, f), LocalizedString(QStringLiteral("18_03")));
        }
    }
}
