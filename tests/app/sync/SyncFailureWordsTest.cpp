// Every failure of a sync the user meets ends in words and the error mark:
// runs that filed nothing, account reads that fail after a sign-in, a sign-in
// the service refused, a keychain that has not answered yet, and requests the
// engine's client tries again.

#include "SyncControllerFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Strings.h"

// A run that failed without filing why still leaves an entry saying so, and
// the mark; the user who asked reads why.
TEST_F(SyncControllerTest, AFailedRunThatFiledNothingLeavesItsWordsAndTheMark)
{
    struct Case {
        int site;
        bool userStarted;
        const char* alert;   // null: none
    };
    const Case cases[] = {{1, true, "18_03"}, {1, false, nullptr}, {2, true, "18_03_e"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.site << c.userStarted);
        gSettings.OPT_SYNCSITE = c.site;
        addAccount(c.site, c.site == 1 ? QStringLiteral("a@example.com") : QStringLiteral("alice|us"));
        make();
        panel->setSyncButtonStatus(false);
        const int asked = alerts->count();
        gSettings.userStartedSync = c.userStarted;
        controller->performSync();
        finish(2);
        EXPECT_TRUE(panel->getSyncButtonStatus());
        ASSERT_EQ(controller->syncErrorLists().size(), 1);
        const auto& general = controller->syncErrorLists().first()->generalList;
        ASSERT_TRUE(general && general->size() == 1);
        EXPECT_EQ(general->first().itemTitle, key(c.site == 1 ? "18_03" : "18_03_e"));
        EXPECT_FALSE(general->first().errorDetail.isEmpty());
        if (c.alert) {
            ASSERT_EQ(alerts->count(), asked + 1);
            EXPECT_EQ(alerts->last().message, key(c.alert));
        } else {
            EXPECT_EQ(alerts->count(), asked);
        }
        controller.reset();
    }
}

TEST_F(SyncControllerTest, ItemsThatFailedAreSaidAndMarked)
{
    gSettings.OPT_SYNCSITE = 1;
    addAccount(1, QStringLiteral("a@example.com"));
    make();
    gSettings.userStartedSync = true;
    controller->performSync();
    engine(1)->errors = {oneError(1)};
    finish(2);
    EXPECT_TRUE(panel->getSyncButtonStatus());
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, key("sync_failed_items"));
}

TEST_F(SyncControllerTest, ARepeatedRequestShowsOnTheLabelUntilTheNextReport)
{
    gSettings.OPT_SYNCSITE = 1;
    addAccount(1, QStringLiteral("a@example.com"));
    make();
    ASSERT_TRUE(retryHeard);
    retryHeard();   // no run: nothing shown
    EXPECT_TRUE(panel->syncLabel.isEmpty());
    gSettings.userStartedSync = true;
    controller->performSync();
    controller->Response_EvernoteSyncProcessValue(2, 2);
    const QString syncing = panel->syncLabel;
    retryHeard();
    EXPECT_EQ(panel->syncLabel, key("sync_retrying").arg(syncing));
    controller->Response_EvernoteSyncProcessValue(2, 3);
    EXPECT_FALSE(panel->syncLabel.contains(key("sync_retrying").arg(QString()).trimmed()));
}

// The account read after a sign-in fails: the spinner stops, the mark and an
// entry say it, and Try again reads it once more and then syncs. A later tap
// with no stored account reads it too, instead of turning the spinner for
// nothing.
TEST_F(SyncControllerTest, AnAccountReadThatFailsEndsWithWordsAndATryAgain)
{
    gSettings.OPT_SYNCSITE = 2;
    gSettings.OPT_EVERNOTEUSERNAME = QString();
    gSettings.OPT_EVERNOTEFULLSYNC = false;
    make();
    noteAccount.reset();
    panel->syncAnimating = true;
    controller->Response_EvernoteRegDlg(1, 0);
    EXPECT_FALSE(panel->syncAnimating);
    EXPECT_TRUE(panel->getSyncButtonStatus());
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, key("sync_account_unread"));
    EXPECT_EQ(alerts->last().buttons.value(1), key("104_18"));
    EXPECT_EQ(controller->syncErrorLists().size(), 1);
    alerts->answer(0);

    // A later tap: the account is read again (and fails again), no spinner left.
    controller->OnSync();   // the mark opens the error screen
    ASSERT_EQ(errorScreens, 1);
    errorAnswer(1);          // its Try again
    EXPECT_FALSE(panel->syncAnimating);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, key("sync_account_unread"));

    // Try again with the service answering: the account is stored, the sync starts.
    NoteServiceAccount a;
    a.username = QStringLiteral("alice");
    noteAccount = a;
    alerts->answer(1);
    EXPECT_EQ(QString(gSettings.OPT_EVERNOTEUSERNAME), QStringLiteral("alice|us"));
    EXPECT_FALSE(panel->getSyncButtonStatus());
    ASSERT_TRUE(engine(2));
    EXPECT_EQ(engine(2)->starts, 1);
}

TEST_F(SyncControllerTest, RefusedSignInsOpenTheSignInSayingItExpired)
{
    // During a run.
    gSettings.OPT_SYNCSITE = 2;
    addAccount(2, QStringLiteral("alice|us"));
    make();
    gSettings.userStartedSync = true;
    controller->performSync();
    engine(2)->auth = true;
    finish(2);
    EXPECT_EQ(signInShown, QList<int>{2});
    EXPECT_EQ(signInExpired, QList<bool>{true});
    EXPECT_TRUE(panel->getSyncButtonStatus());
    controller.reset();

    // Drive's account read refused after a sign-in.
    signInShown.clear();
    signInExpired.clear();
    panel->setSyncButtonStatus(false);
    gSettings.OPT_SYNCSITE = 1;
    make();
    driveError = AccountQueryError{true, 401, QStringLiteral("refused")};
    controller->Response_EvernoteRegDlg(1, 0);
    EXPECT_EQ(signedOut, QList<int>{1});
    EXPECT_EQ(signInShown, QList<int>{1});
    EXPECT_EQ(signInExpired, QList<bool>{true});

    // Asked for by the user, it says nothing of the kind.
    signInShown.clear();
    signInExpired.clear();
    controller->OnSync();
    EXPECT_EQ(signInExpired, QList<bool>{false});
}

// The keychain has not answered: a tap says so and waits without waiting
// (no sign-in opens); its answer lets the sync go on, once for two taps.
TEST_F(SyncControllerTest, ATapBeforeTheKeychainAnsweredSyncsOnceItHas)
{
    gSettings.OPT_SYNCSITE = 1;
    addAccount(1, QStringLiteral("a@example.com"));
    signInsKnown = false;
    make();
    controller->OnSync();
    controller->OnSync();
    EXPECT_EQ(panel->syncLabel, key("sync_keychain_wait"));
    EXPECT_TRUE(signInShown.isEmpty());
    EXPECT_FALSE(engine(1));
    ASSERT_EQ(signInsWaiters.size(), 1);
    signInsKnown = true;
    signInsWaiters.takeFirst()();
    ASSERT_TRUE(engine(1));
    EXPECT_EQ(engine(1)->starts, 1);
    EXPECT_TRUE(signInShown.isEmpty());
}

// A choice in the chooser, then Cancel on its sign-in: the next tap offers
// the chooser again (a signed-in choice holds).
TEST_F(SyncControllerTest, TheChooserIsOfferedAgainAfterACancelledSignIn)
{
    gSettings.OPT_SYNCSITE = 0;
    signedIn[1] = false;
    make();
    for (int round = 0; round < 2; ++round) {
        chooserAnswer = nullptr;
        controller->OnSync();
        ASSERT_TRUE(chooserAnswer) << round;
        chooserAnswer(2);   // Drive
        EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 1);
        signInAnswer(3, 0);
        EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 0);
    }
    signedIn[1] = true;
    chooserAnswer = nullptr;
    controller->OnSync();
    ASSERT_TRUE(chooserAnswer);
    chooserAnswer(2);
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 1);
}
