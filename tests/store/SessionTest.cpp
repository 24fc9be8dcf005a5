// The two sessions' stand-ins as the store uses them: a stored sign-in,
// its client id, the bound host, and signing out.

#include "StoreTestSupport.h"

#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"

// Follows a sign-in through the shared Google and Evernote sessions: set the registration, save
// the sign-in, ask whether it counts, log out. The Google answer depends on the client id set
// last, and what is stored in the keychain outlives the session object that saved it.
TEST_F(StoreTest, GoogleSignInCountsOnlyForItsClientId)
{
    GoogleSession::setSharedSessionID("client-a", "secret", kGoogleKeychainItemName);
    GoogleSession* s = GoogleSession::sharedSession();
    EXPECT_FALSE(s->isAuthenticated());
    ASSERT_TRUE(s->saveSignIn("refresh", "", "a@example.com"));
    EXPECT_TRUE(s->isAuthenticated());
    EXPECT_TRUE(s->hasAuthorizer());

    GoogleSession::setSharedSessionID("client-b", "secret", kGoogleKeychainItemName);
    EXPECT_FALSE(GoogleSession::sharedSession()->isAuthenticated());
    EXPECT_FALSE(GoogleSession::sharedSession()->hasAuthorizer());

    // Going back to client-a brings the sign-in back without another save, so the other id only
    // hid it. The pointer taken before both changes must still be the live session.
    GoogleSession::setSharedSessionID("client-a", "secret", kGoogleKeychainItemName);
    ASSERT_TRUE(s->isAuthenticated());
    s->logout();
    EXPECT_FALSE(s->hasAuthorizer());
    EXPECT_FALSE(s->isAuthenticated());
    EXPECT_EQ(keychain->count(), 0);
}

TEST_F(StoreTest, GoogleSharedSessionLoadsAStoredSignInWhenCreated)
{
    GoogleSession::setSharedSessionID(QString(), QString(), kGoogleKeychainItemName);
    ASSERT_TRUE(GoogleSession::sharedSession()->saveSignIn("r", "a", "e"));
    // With the first object dropped, the next call can get the sign-in only from the keychain.
    GoogleSession::resetShared();
    EXPECT_TRUE(GoogleSession::sharedSession()->hasAuthorizer());
}

TEST_F(StoreTest, GarbageInTheKeychainIsNoSignIn)
{
    keychain->write(kGoogleKeychainItemName, "\x01not json");
    // Unlike the Google item this one parses, but a host without a token is not enough.
    keychain->write(kEvernoteKeychainItemName, "{\"host\":\"x\"}");
    EXPECT_FALSE(GoogleSession::sharedSession()->isAuthenticated());
    EXPECT_FALSE(EvernoteSession::sharedSession()->isAuthenticated());
}

TEST_F(StoreTest, EvernoteHostIsTheSignInsHost)
{
    EvernoteSession::setSharedSessionHost("www.evernote.com", "key", "secret");
    EvernoteSession* s = EvernoteSession::sharedSession();
    EXPECT_FALSE(s->isAuthenticated());
    EXPECT_EQ(s->host(), "www.evernote.com");
    ASSERT_TRUE(s->saveSignIn("app.yinxiang.com", "token", "li"));
    EXPECT_TRUE(s->isAuthenticated());
    EXPECT_EQ(s->host(), "app.yinxiang.com");
    s->logout();
    EXPECT_FALSE(s->isAuthenticated());
    // The host given at setup answers again once the saved one is gone.
    EXPECT_EQ(s->host(), "www.evernote.com");
}
