// The keychain store answers from memory: the keychain is read once per item,
// in the background, and a write changes memory at once and the keychain
// behind it. The fake keychain answers only when told, as a keyring whose
// unlock prompt waits for the user.

#include "FakeKeychain.h"

#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/SecretStore.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// A fresh fake keychain and store for each test, installed as the shared store that the Google and
// Evernote sessions answer from. Those sessions are shared too and outlive a test, so they are
// reset on both sides of it; otherwise a sign-in from one test could show in the next.
class KeychainStore : public testing::Test {
protected:
    void SetUp() override
    {
        keychain = std::make_shared<FakeKeychain>();
        store = std::make_shared<KeychainSecretStore>(keychain);
        SecretStore::setShared(store);
        GoogleSession::resetShared();
        EvernoteSession::resetShared();
    }
    void TearDown() override
    {
        GoogleSession::resetShared();
        EvernoteSession::resetShared();
        SecretStore::setShared(nullptr);
    }
    // The jobs are started from the main thread's event loop.
    void unlock()
    {
        // Runs the queued jobs first, so that their requests are pending at the fake; straight
        // after a load or write, answerAll alone would find nothing to answer.
        QCoreApplication::processEvents();
        keychain->answerAll();
    }

    // Held here as well as by the store, so a test can still answer requests after the store is
    // gone.
    std::shared_ptr<FakeKeychain> keychain;
    std::shared_ptr<KeychainSecretStore> store;
};

} // namespace

TEST_F(KeychainStore, SignInsShowOnceTheKeychainAnswersAndEachItemIsReadOnce)
{
    keychain->items.insert(kEvernoteKeychainItemName, R"({"host":"h","token":"t","username":"u"})");
    keychain->items.insert(kGoogleKeychainItemName, R"({"client_id":"c","refresh_token":"r"})");
    GoogleSession::setSharedSessionID(QStringLiteral("c"), QStringLiteral("s"), kGoogleKeychainItemName);
    store->load({kGoogleKeychainItemName, kEvernoteKeychainItemName});
    QObject context;
    int told = 0;
    store->whenLoaded(&context, [&told] { ++told; });
    // Nothing waits for the keychain: every question answers from memory.
    EXPECT_FALSE(store->loaded());
    EXPECT_FALSE(EvernoteSession::sharedSession()->isAuthenticated());
    EXPECT_FALSE(GoogleSession::sharedSession()->isAuthenticated());
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(keychain->pending(), 2);
    unlock();
    EXPECT_TRUE(store->loaded());
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(EvernoteSession::sharedSession()->isAuthenticated());
    EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
    EXPECT_EQ(EvernoteSession::sharedSession()->signIn().username, QStringLiteral("u"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(EvernoteSession::sharedSession()->isAuthenticated());
        EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(keychain->reads, 2) << "each item is read from the keychain once";
    // Once everything is read, a later question is answered at once.
    store->whenLoaded(&context, [&told] { ++told; });
    // No event loop runs between the call and this check, so the waiter was told inside whenLoaded
    // itself: 1 became 2.
    EXPECT_EQ(told, 2);
}

TEST_F(KeychainStore, AWriteChangesMemoryAtOnceAndTheKeychainBehindIt)
{
    struct Case {
        const char* name;
        bool writeBeforeTheReadAnswers;
        bool remove;
    };
    for (const Case& c : {Case{"write", false, false}, Case{"write while reading", true, false},
                          Case{"remove", false, true}, Case{"remove while reading", true, true}}) {
        SCOPED_TRACE(c.name);
        // Set up by hand for each case, on top of gtest's own call, so that no case sees the item
        // or store of the one before. TearDown ends the case and gtest calls it once more at the
        // end, so both must bear being repeated.
        SetUp();
        keychain->items.insert(QStringLiteral("item"), "old");
        store->load({QStringLiteral("item")});
        // Without this unlock the read of "old" is still open when the change is made, and is
        // answered only by the unlock after it.
        if (!c.writeBeforeTheReadAnswers)
            unlock();
        const bool changed = c.remove ? store->remove(QStringLiteral("item")) : store->write(QStringLiteral("item"), "new");
        EXPECT_TRUE(changed);
        QByteArray data;
        EXPECT_EQ(store->read(QStringLiteral("item"), &data), !c.remove);
        if (!c.remove) {
            EXPECT_EQ(data, "new");
        }
        EXPECT_FALSE(store->idle());
        unlock();
        EXPECT_TRUE(store->idle());
        // The older answer of the read never replaces what was written.
        EXPECT_EQ(store->read(QStringLiteral("item"), &data), !c.remove);
        if (!c.remove) {
            EXPECT_EQ(data, "new");
        }
        EXPECT_EQ(keychain->items.contains(QStringLiteral("item")), !c.remove);
        if (!c.remove) {
            EXPECT_EQ(keychain->items.value(QStringLiteral("item")), "new");
        }
        EXPECT_TRUE(store->keepsAcrossRestarts());
        TearDown();
    }
}

TEST_F(KeychainStore, WithoutAKeychainSignInsAreKeptForThisRunAndItSaysSo)
{
    keychain->available = false;
    store->load({kEvernoteKeychainItemName});
    unlock();
    // A failed read counts as an answer, so loading ends even without a keychain.
    EXPECT_TRUE(store->loaded());
    EXPECT_FALSE(store->keepsAcrossRestarts());
    EXPECT_TRUE(EvernoteSession::sharedSession()->saveSignIn(QStringLiteral("h"), QStringLiteral("t"), QStringLiteral("u")));
    // Lets the write fail before asking again: the sign-in must survive that failure in memory.
    unlock();
    EXPECT_TRUE(EvernoteSession::sharedSession()->isAuthenticated());
    EXPECT_FALSE(MemorySecretStore().keepsAcrossRestarts());
}

TEST_F(KeychainStore, AWaiterWhoseContextWentIsNotCalled)
{
    store->load({QStringLiteral("item")});
    int told = 0;
    {
        QObject gone;
        store->whenLoaded(&gone, [&told] { ++told; });
    }
    QObject stays;
    store->whenLoaded(&stays, [&told] { told += 10; });
    unlock();
    // The two waiters add different amounts: 10 means the second alone was called, 11 would mean
    // both.
    EXPECT_EQ(told, 10);
}

TEST_F(KeychainStore, AnAnswerAfterTheStoreWasReplacedChangesNothing)
{
    store->load({QStringLiteral("item")});
    // Starts the read, so that its answer is still due when both holders of the store, the fixture
    // and SecretStore, let go of it below.
    QCoreApplication::processEvents();
    store.reset();
    SecretStore::setShared(nullptr);
    keychain->answerAll();   // must not touch the store that went
    // There is no value to compare; getting here without a crash is the check.
    SUCCEED();
}
