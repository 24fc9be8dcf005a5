/*
 * Plays whole sync runs through the controller and checks what they leave in the settings, the
 * panel, the alerts, the notices and the error lists. A typical test picks a site, stores an
 * account, calls make(), starts a run by timer, performSync() or OnSync(), sets flags on the fake
 * engine and ends the run with finish(), where 1 is success and 2 is failure. Whether
 * userStartedSync is set decides if a failure is put to the user or only listed. Time moves only
 * when a test moves it, so fire times and stored times can be compared exactly. Tests that loop
 * over cases drop the controller before the next one.
 */
#include "SyncControllerFixture.h"

#include "NoticeRecorder.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/defaults/UserDefaults.h"
#include "store/DBAccess.h"
#include "sync/SyncErrorList.h"

#include <QCoreApplication>

namespace {

const QString kReload = QStringLiteral("NOTI_RELOADFROMSYNC_EVENT");
const QString kStop = QStringLiteral("NOTI_STOPSYNC_EVENT");

} // namespace

// ---------------------------------------------------------------- automatic sync

TEST_F(SyncControllerTest, SecondChangeMovesTheTimerOnlyWhenLessThanThreeSecondsAreLeft)
{
    struct Case {
        double after;      // seconds after the first change
        double fireAt;     // seconds after the first change
    };
    // The first change sets the timer to 4.0. At 1.5 only 2.5 seconds are left, so it moves to 1.5
    // + 4 = 5.5; at 0.5 there are 3.5 left and it stays. At 1.0 exactly 3 are left, which is not
    // less than three, so it stays too.
    const Case cases[] = {{1.5, 5.5}, {0.5, 4.0}, {1.0, 4.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        gSettings.OPT_SYNCSITE = 2;
        gSettings.OPT_AUTOSYNC = true;
        make();
        // Read anew for each case, because advance() in the case before has moved the clock.
        const double t0 = Clock::now();
        controller->OnPerformAutoSyncEvent();
        EXPECT_DOUBLE_EQ(controller->timerFireTime(), t0 + 4.0);
        DelayedCall::advance(c.after);
        controller->OnPerformAutoSyncEvent();
        EXPECT_DOUBLE_EQ(controller->timerFireTime(), t0 + c.fireAt);
        EXPECT_TRUE(controller->hasPendingTimer());
        controller.reset();
        DelayedCall::dropAll();
    }
}

TEST_F(SyncControllerTest, TimerStartsTheChosenEngineWithItsAccountOnce)
{
    gSettings.OPT_SYNCSITE = 2;
    gSettings.OPT_AUTOSYNC = true;
    addAccount(2, QStringLiteral("alice|us"));
    make();
    controller->OnPerformAutoSyncEvent();
    // The pending flag stands from the change until the timer has started the run, where it is
    // checked to be false again.
    EXPECT_TRUE(gSettings.autoSyncPending);
    DelayedCall::advance(1.5);
    controller->OnPerformAutoSyncEvent();   // moved to 5.5
    // 1.5 + 3.9 = 5.4, past the first fire time of 4.0 but short of the moved one at 5.5. The next
    // 0.2 reaches 5.6 and the engine appears.
    DelayedCall::advance(3.9);
    EXPECT_FALSE(engine(2));
    DelayedCall::advance(0.2);
    ASSERT_TRUE(engine(2));
    EXPECT_EQ(engine(2)->starts, 1);
    EXPECT_EQ(engine(2)->mode, 4);
    EXPECT_EQ(engine(2)->account, QStringLiteral("alice|us"));
    EXPECT_FALSE(gSettings.autoSyncPending);
    EXPECT_FALSE(gSettings.userStartedSync);
    EXPECT_FALSE(controller->hasPendingTimer());
}

TEST_F(SyncControllerTest, AutomaticSyncOffChangesNothing)
{
    for (int site : {0, 1, 2}) {
        SCOPED_TRACE(site);
        gSettings.OPT_SYNCSITE = site;
        // Site 1 runs with only OPT_AUTOSYNC on and site 2 with only OPT_GOOGLEAUTOSYNC on, so a
        // controller that looked at the wrong switch would set a timer. Site 0 has both off.
        gSettings.OPT_AUTOSYNC = site == 1;         // the other service's switch
        gSettings.OPT_GOOGLEAUTOSYNC = site == 2;
        make();
        // The error mark is put up beforehand to show that an ignored change doesn't take it down.
        panel->setSyncButtonStatus(true);
        controller->OnPerformAutoSyncEvent();
        EXPECT_FALSE(gSettings.autoSyncPending);
        EXPECT_FALSE(controller->hasPendingTimer());
        EXPECT_TRUE(panel->getSyncButtonStatus());
        EXPECT_EQ(DelayedCall::pendingCount(), 0);
    }
}

TEST_F(SyncControllerTest, DeclinedFirstFullSyncHoldsAutomaticSyncs)
{
    gSettings.OPT_SYNCSITE = 2;
    gSettings.OPT_AUTOSYNC = true;
    // With this flag set, the timer leads to a question instead of a run, and no engine is made
    // until it is answered with 1.
    gSettings.OPT_EVERNOTEFULLSYNC = true;
    addAccount(2, QStringLiteral("alice|us"));
    make();
    controller->OnPerformAutoSyncEvent();
    DelayedCall::advance(4.0);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, key("104_61"));
    alerts->answer(0);
    EXPECT_TRUE(controller->getFullSyncCancel());
    // The declined question is remembered in the controller, so this change runs out its 4 seconds
    // without a second alert or an engine.
    controller->OnPerformAutoSyncEvent();
    DelayedCall::advance(4.0);
    EXPECT_EQ(alerts->history().size(), 1);
    EXPECT_FALSE(engine(2));
    // Lifting the hold and asking again brings the question back; this time the answer 1 starts
    // the engine.
    controller->setFullSyncCancel(false);
    controller->answerFirstSync();
    alerts->answer(1);
    ASSERT_TRUE(engine(2));
    EXPECT_EQ(engine(2)->starts, 1);
}

// ---------------------------------------------------------------- results

TEST_F(SyncControllerTest, LocalOnlyRunWithNothingToSendStoresTheTimeWithoutReload)
{
    gSettings.OPT_SYNCSITE = 2;
    addAccount(2, QStringLiteral("alice|us"));
    make();
    controller->performSync();
    ASSERT_TRUE(engine(2));
    // Set after the start, so that this is the mode the controller finds when the run ends. Mode 1
    // with no local items is the case that needs no reload.
    engine(2)->mode = 1;
    engine(2)->localItems = 0;
    NoticeRecorder notices({kReload, kStop});
    // Moves the clock off the time of the start, so the stored value can only be the time the run
    // ended.
    Clock::setFixed(1781000100);
    finish(1);
    // Delivers whatever is still queued, so that a late reload notice would spoil the count of 0
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(kReload), 0);
    EXPECT_EQ(notices.count(kStop), 1);
    EXPECT_DOUBLE_EQ(gSettings.OPT_LASTSYNCTIME, 1781000100);
    // The time has to reach the stored defaults as well as the settings in memory.
    EXPECT_DOUBLE_EQ(UserDefaults::standard().doubleForKey(QStringLiteral("OPT_LASTSYNCTIME")), 1781000100);
}

TEST_F(SyncControllerTest, FinishedRunReloadsClearsTheMarkAndReleasesTheEngine)
{
    gSettings.OPT_SYNCSITE = 1;
    addAccount(1, QStringLiteral("a@example.com"));
    make();
    gSettings.userStartedSync = true;
    controller->performSync();
    ASSERT_TRUE(engine(1));
    // Put up by hand, so that finding it down after the run proves that success clears it.
    panel->setSyncButtonStatus(true);
    NoticeRecorder notices({kReload});
    // Result 0 doesn't end the run: it sets the button turning, and the engine is still there for
    // finish() to use.
    controller->Response_EvernoteSyncProcessView(0);
    EXPECT_TRUE(panel->syncAnimating);
    finish(1);
    EXPECT_EQ(notices.count(kReload), 1);
    EXPECT_FALSE(panel->syncAnimating);
    EXPECT_FALSE(panel->getSyncButtonStatus());
    // The controller gives the engine up when the run ends, so pointers to it taken earlier are no
    // longer valid.
    EXPECT_FALSE(controller->googleSync());
    EXPECT_DOUBLE_EQ(gSettings.OPT_GOOGLELASTSYNCTIME, Clock::now());
}

TEST_F(SyncControllerTest, FailedRunLeavesTheLastSyncTimeAsItWas)
{
    for (bool userStarted : {true, false}) {
        SCOPED_TRACE(userStarted);
        gSettings.OPT_SYNCSITE = 2;
        // Set in memory only. The stored default has no value and reads as 0, so the check for 0
        // below shows that the failure wrote nothing there either.
        gSettings.OPT_LASTSYNCTIME = 1700000000;
        addAccount(2, QStringLiteral("bob|us"));
        make();
        gSettings.userStartedSync = userStarted;
        controller->performSync();
        engine(2)->errors = {oneError(2)};
        finish(2);
        EXPECT_DOUBLE_EQ(gSettings.OPT_LASTSYNCTIME, 1700000000);
        EXPECT_EQ(UserDefaults::standard().doubleForKey(QStringLiteral("OPT_LASTSYNCTIME")), 0);
        EXPECT_TRUE(panel->getSyncButtonStatus());
        EXPECT_EQ(controller->syncErrorLists().size(), 1);
        controller.reset();
    }
}

TEST_F(SyncControllerTest, AutomaticNoteServiceNetworkFailureRecordsNothing)
{
    gSettings.OPT_SYNCSITE = 2;
    addAccount(2, QStringLiteral("alice|us"));
    make();
    gSettings.userStartedSync = false;
    controller->performSync();
    // On an automatic run this flag outweighs the list the engine filed: nothing is kept and no
    // mark is shown. The same flag on a run the user started raises an alert, as
    // UserStartedFailuresAskOrAlert checks.
    engine(2)->exception = true;
    engine(2)->errors = {oneError(2)};
    finish(2);
    EXPECT_TRUE(controller->syncErrorLists().isEmpty());
    EXPECT_FALSE(panel->getSyncButtonStatus());
    EXPECT_TRUE(alerts->isEmpty());
    EXPECT_FALSE(controller->everSync());
}

TEST_F(SyncControllerTest, AutomaticDriveLimitSwitchesItsAutomaticSyncOffAtOnce)
{
    gSettings.OPT_SYNCSITE = 1;
    gSettings.OPT_GOOGLEAUTOSYNC = true;
    // Switched on in the stored defaults too, since a missing value would read as false and the
    // check after the run would prove nothing.
    UserDefaults::standard().setBool(QStringLiteral("OPT_GOOGLEAUTOSYNC"), true);
    addAccount(1, QStringLiteral("a@example.com"));
    make();
    controller->performSync();
    // The engine files no error of its own here, so the single general entry checked below is one
    // the controller added for the limit.
    engine(1)->limit = true;
    finish(2);
    EXPECT_FALSE(gSettings.OPT_GOOGLEAUTOSYNC);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("OPT_GOOGLEAUTOSYNC")));
    ASSERT_EQ(controller->syncErrorLists().size(), 1);
    const auto& general = controller->syncErrorLists().first()->generalList;
    ASSERT_TRUE(general && general->size() == 1);
    EXPECT_EQ(general->first().errorDetail, key("104_34"));
    EXPECT_TRUE(alerts->isEmpty());
}

TEST_F(SyncControllerTest, AutomaticRefusedSignInIsRecordedNotAsked)
{
    for (int site : {1, 2}) {
        SCOPED_TRACE(site);
        gSettings.OPT_SYNCSITE = site;
        addAccount(site, site == 1 ? QStringLiteral("a@example.com") : QStringLiteral("alice|us"));
        make();
        gSettings.userStartedSync = false;
        controller->performSync();
        // Only the flag is set and no error is filed, so the controller has to write the entry
        // itself. On an automatic run it must not open the sign-in.
        engine(site)->auth = true;
        finish(2);
        ASSERT_EQ(controller->syncErrorLists().size(), 1);
        EXPECT_EQ(controller->syncErrorLists().first()->generalList->first().errorDetail, key("19_02"));
        EXPECT_TRUE(signInShown.isEmpty());
        controller.reset();
    }
}

TEST_F(SyncControllerTest, AutomaticRunsListEachFailureOnceWithItsCode)
{
    // The engine filed the failure itself: a refused sign-in met by a call
    // (Drive's 401, the note service's expired sign-in), or a limit (Drive's
    // 403 quota, a note the note service refused for the month's quota).
    struct Case {
        const char* name;
        int site;
        bool auth, limit;
        int category, code;
    };
    // Each row pairs a flag with an entry the engine has already filed for the same failure, so
    // the controller must not add its own. In the last row the limit is filed under a note's
    // category, with code 7, and still counts as listed.
    const Case cases[] = {
        {"DriveSignIn", 1, true, false, SyncErrorCategory::SignInRefused, 401},
        {"DriveLimit", 1, false, true, SyncErrorCategory::LimitReached, 403},
        {"NoteServiceSignIn", 2, true, false, SyncErrorCategory::SignInRefused, 9},
        {"NoteServiceQuota", 2, false, true, SyncErrorCategory::NoteNotCreated, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine* e = startAutomaticRun(c.site);
        e->auth = c.auth;
        e->limit = c.limit;
        e->errors = {itemError(c.site, c.category, c.code)};
        finish(2);
        const QList<SyncError> listed = listedErrors();
        // A second entry would mean the controller had reported the flag on top of the engine's
        // entry; the code and the title "Plan" show that the one left is the engine's.
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.first().errorCode, c.code);
        EXPECT_EQ(listed.first().extraInfo, QStringLiteral("Plan"));
        controller.reset();
    }
}

TEST_F(SyncControllerTest, AutomaticRunsListARefusedSignInBesideTheItemsItFailed)
{
    // The engine knows the sign-in went, and filed only the items the run
    // failed meanwhile (the note service's expired sign-in met by a note's
    // upload files that note with the service's code; Drive's sign-in gone
    // by a retry files nothing of its own): the list still asks for a new
    // sign-in, once, beside each item once.
    struct Case {
        const char* name;
        int site;
        int category, code;   // what the engine filed
        bool signInFiled;     // that entry is the sign-in's own
    };
    // The code alone doesn't tell whether the sign-in is listed: 9 under NoteNotChanged is a
    // failed note and needs a sign-in entry beside it, while 9 under SignInRefused is that entry
    // already.
    const Case cases[] = {
        {"NoteServiceNoteUpload", 2, SyncErrorCategory::NoteNotChanged, 9, false},
        {"NoteServiceNoteCreate", 2, SyncErrorCategory::NoteNotCreated, 9, false},
        {"DriveNoteBeforeRetry", 1, SyncErrorCategory::NoteNotChanged, 500, false},
        {"DriveFolderBeforeRetry", 1, SyncErrorCategory::FolderNotCreated, 503, false},
        {"DriveSignInFiled", 1, SyncErrorCategory::SignInRefused, 401, true},
        {"NoteServiceSignInFiled", 2, SyncErrorCategory::SignInRefused, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine* e = startAutomaticRun(c.site);
        e->auth = true;
        e->errors = {itemError(c.site, c.category, c.code)};
        finish(2);
        const QList<SyncError> listed = listedErrors();
        // Gets the title that a sign-in entry has at this site by filing one in a scratch list, so
        // the test needs no copy of the text. The general list is emptied first, so that first()
        // is the entry just added.
        const QString signInTitle = [&] {
            std::shared_ptr<SyncErrorList> probe = oneError(c.site);
            probe->generalList.reset();
            probe->addError(SyncErrorCategory::SignInRefused, 0, QString(), QString());
            return probe->generalList->first().itemTitle;
        }();
        int signIns = 0, items = 0;
        for (const SyncError& s : listed) {
            // Each comparison adds 0 or 1. An entry that the engine filed for the sign-in itself
            // matches both lines, which is why the expected total is 1 there and 2 otherwise.
            signIns += s.itemTitle == signInTitle;
            items += s.extraInfo == QStringLiteral("Plan");
        }
        EXPECT_EQ(signIns, 1) << "a new sign-in is asked for once";
        EXPECT_EQ(items, 1) << "the engine's entry once";
        EXPECT_EQ(listed.size(), c.signInFiled ? 1 : 2);
        EXPECT_TRUE(signInShown.isEmpty());
        controller.reset();
    }
}

TEST_F(SyncControllerTest, UserStartedFailuresAskOrAlert)
{
    struct Case {
        int site;
        bool auth, exception, timeExceeded, limit;
        const char* message;   // the alert's message; null: the sign-in opens
        bool answer = false;   // the service answered, but not with its message
    };
    // The rows also fix which flag wins: with both auth and answer set, the sign-in opens and no
    // alert is shown. The exception text differs by site, 18_03_e for site 2 and 18_03 for site 1.
    const Case cases[] = {
        {2, true, false, false, false, nullptr}, {2, false, true, false, false, "18_03_e"},
        {2, false, false, true, false, "18_03_e"}, {2, false, false, false, true, "104_34"},
        {2, false, false, false, false, "104_40", true},
        // A refused sign-in met after an answer that could not be read still asks for one.
        {2, true, false, false, false, nullptr, true},
        {1, true, false, false, false, nullptr}, {1, false, true, false, false, "18_03"},
        {1, false, false, false, true, "104_34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.site << (c.message ? c.message : "sign-in"));
        gSettings.OPT_SYNCSITE = c.site;
        // Both switches are turned on again for each case, because a limit row turns one off.
        gSettings.OPT_AUTOSYNC = gSettings.OPT_GOOGLEAUTOSYNC = true;
        addAccount(c.site, c.site == 1 ? QStringLiteral("a@example.com") : QStringLiteral("alice|us"));
        make();
        signInShown.clear();
        // The alerts live as long as the test, not the controller, so each case is measured
        // against the count it started with.
        const int asked = alerts->count();
        gSettings.userStartedSync = true;
        controller->performSync();
        FakeEngine* e = engine(c.site);
        e->auth = c.auth;
        e->exception = c.exception;
        e->timeExceeded = c.timeExceeded;
        e->limit = c.limit;
        e->answer = c.answer;
        finish(2);
        if (!c.message) {
            EXPECT_EQ(signInShown, QList<int>{c.site});
            EXPECT_EQ(alerts->count(), asked);
        } else {
            ASSERT_EQ(alerts->count(), asked + 1);
            EXPECT_EQ(alerts->last().message, key(c.message));
        }
        const bool autoSync = c.site == 1 ? gSettings.OPT_GOOGLEAUTOSYNC : gSettings.OPT_AUTOSYNC;
        // Only a limit turns automatic sync off; after the other failures the switch of the site
        // must still be on.
        EXPECT_EQ(autoSync, !c.limit);
        controller.reset();
    }
}

// ---------------------------------------------------------------- progress

TEST_F(SyncControllerTest, ProgressMovesTheLabelAsItsTableSays)
{
    gSettings.OPT_SYNCSITE = 2;
    addAccount(2, QStringLiteral("alice|us"));
    make();
    controller->performSync();
    struct Step {
        int phase, percent;
        int state;
        QString label;
    };
    // The rows are one sequence, each starting from the state the row before left. After {2, 40}
    // the step {1, 50} changes neither state nor label, so the 40% stays, whereas 3 after 4 does
    // move the state back to 3. Once 20 is reached, 5 and 7 leave everything as it is.
    const Step steps[] = {
        {0, 100, 0, key("19_01")},
        {1, 0, 1, key("104_55")},
        {2, 40, 2, key("19_08") + QStringLiteral(" 40%")},
        {1, 50, 2, key("19_08") + QStringLiteral(" 40%")},      // 1 after 2: ignored
        {4, 10, 4, QStringLiteral("Uploading... 10%")},
        {3, 20, 3, QStringLiteral("Dowloading... 20%")},         // 3 after 4: shown
        {20, 100, 20, key("19_18")},
        {5, 0, 20, key("19_18")},
        {7, 0, 20, key("19_18")},                                // unknown: ignored
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.phase);
        controller->Response_EvernoteSyncProcessValue(s.phase, s.percent);
        EXPECT_EQ(controller->syncProgressState(), s.state);
        EXPECT_EQ(panel->syncLabel, s.label);
    }
    // The fake engine only counts the forced stop and goes on running, so the run is still open
    // when the next progress value comes in.
    controller->syncStop();
    EXPECT_EQ(engine(2)->forced, 1);
    EXPECT_EQ(panel->syncLabel, key("19_19"));
    // Before the stop, these same values put up the 19_01 label; now the stopping label has to
    // stay.
    controller->Response_EvernoteSyncProcessValue(0, 100);
    EXPECT_EQ(panel->syncLabel, key("19_19"));
}

// ---------------------------------------------------------------- the button

TEST_F(SyncControllerTest, TapWhileSyncingOffersToStopUnlessAStopIsUnderWay)
{
    gSettings.OPT_SYNCSITE = 2;
    addAccount(2, QStringLiteral("alice|us"));
    make();
    controller->OnSync();
    ASSERT_TRUE(engine(2));
    EXPECT_TRUE(gSettings.userStartedSync);
    EXPECT_TRUE(panel->syncAnimating);
    // Emptied after the first tap, so that the counts below cover only the taps made during the
    // run.
    PlaceholderLog::clear();
    controller->OnSync();
    EXPECT_EQ(PlaceholderLog::calls().count(QStringLiteral("folder.canStopSync()")), 1);
    controller->syncStop();
    // The engine still counts as running after the stop request, so this tap also meets a run
    // under way. The count staying at 1 shows that the offer wasn't made again.
    controller->OnSync();
    EXPECT_EQ(PlaceholderLog::calls().count(QStringLiteral("folder.canStopSync()")), 1);
    EXPECT_EQ(engine(2)->starts, 1);
}

TEST_F(SyncControllerTest, TapWithTheErrorMarkOpensTheErrorScreenAndRetrySyncs)
{
    gSettings.OPT_SYNCSITE = 1;
    addAccount(1, QStringLiteral("a@example.com"));
    make();
    gSettings.userStartedSync = true;
    controller->performSync();
    engine(1)->errors = {oneError(1)};
    finish(2);
    ASSERT_TRUE(panel->getSyncButtonStatus());
    // Lets anything the finished run left in the queue happen before the tap.
    QCoreApplication::processEvents();
    controller->OnSync();
    ASSERT_EQ(errorScreens, 1);
    EXPECT_EQ(errorScreenLists.size(), 1);
    // Opening the error screen starts nothing by itself; the run waits for the answer.
    EXPECT_FALSE(engine(1));
    errorAnswer(1);
    EXPECT_FALSE(panel->getSyncButtonStatus());
    ASSERT_TRUE(engine(1));
    // The failed run's engine is gone and this is a new one, so its count of starts is 1 and not
    // 2.
    EXPECT_EQ(engine(1)->starts, 1);
}

TEST_F(SyncControllerTest, NoServiceOpensTheChooserWhichSetsTheSiteBeforeTheSignIn)
{
    gSettings.OPT_SYNCSITE = 0;
    signedIn[2] = false;
    make();
    controller->OnSync();
    ASSERT_TRUE(chooserAnswer);
    // The chooser's answers don't match the site numbers: 1 picks site 2, 2 picks site 1, and 3
    // leaves the site as it was. Site 2 is signed out here, so its sign-in opens, and the site is
    // already set by then.
    chooserAnswer(1);
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 2);
    EXPECT_EQ(signInShown, QList<int>{2});
    EXPECT_TRUE(PlaceholderLog::calls().contains(QStringLiteral("folder.setSyncButton()")));
    // Cancelled without a sign-in: the choice does not hold, and the next tap
    // offers the chooser again.
    signInAnswer(3, 0);
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 0);
    // Emptied so that the check after the next tap can only pass if the chooser was offered anew.
    chooserAnswer = nullptr;
    controller->OnSync();
    ASSERT_TRUE(chooserAnswer);
    chooserAnswer(2);
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 1);
    chooserAnswer(3);
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 1);
}

TEST_F(SyncControllerTest, NoStoredAccountOpensTheSignIn)
{
    gSettings.OPT_SYNCSITE = 2;
    // The name is in the settings but no account row is stored for it, and signedIn still says
    // true for the site. The missing row alone is enough to open the sign-in.
    gSettings.OPT_EVERNOTEUSERNAME = QStringLiteral("nobody|us");
    make();
    controller->OnSync();
    EXPECT_EQ(signInShown, QList<int>{2});
    EXPECT_FALSE(engine(2));
}

TEST_F(SyncControllerTest, ServiceWithoutAnEngineSaysSoToTheUser)
{
    gSettings.OPT_SYNCSITE = 1;
    // makeEngine now returns null for site 1. The tap must end in one alert, with the button at
    // rest and no engine kept.
    available[1] = false;
    addAccount(1, QStringLiteral("a@example.com"));
    make();
    controller->OnSync();
    EXPECT_FALSE(controller->googleSync());
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, key("sc_sync_01"));
    EXPECT_FALSE(panel->syncAnimating);
}

TEST_F(SyncControllerTest, CreateAccountOpensTheServicesSignUpPage)
{
    make();
    // Set after make() and changed again below, so the page has to follow the site in force at the
    // time of each call.
    gSettings.OPT_SYNCSITE = 2;
    controller->Response_EvernoteRegDlg(2, 2);
    // The second argument selects the page within a service, so 2 and 1 must open different
    // addresses.
    controller->Response_EvernoteRegDlg(2, 1);
    gSettings.OPT_SYNCSITE = 1;
    controller->Response_EvernoteRegDlg(2, 0);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], SyncController::signUpPage(2, 2));
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_EQ(opened[2], SyncController::signUpPage(1, 0));
    // First argument 3 opens nothing, so the count stays at 3.
    controller->Response_EvernoteRegDlg(3, 0);
    EXPECT_EQ(opened.size(), 3);
}

// After a run the folder places are repaired; a refused repair is said, and
// the screens reload all the same.
TEST_F(SyncControllerTest, ARefusedFolderOrderRepairAfterARunIsSaid)
{
    gSettings.OPT_SYNCSITE = 1;
    addAccount(1, QStringLiteral("a@example.com"));
    // Both folders get the same place, 7, so the repair has at least one row to change and can't
    // finish without an UPDATE.
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO notefolder (title, orderidx, type, calfilter) VALUES ('A', 7, 0, 1)"));
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO notefolder (title, orderidx, type, calfilter) VALUES ('B', 7, 0, 1)"));
    // Created after the rows are in. RAISE(ABORT) makes every UPDATE of notefolder fail from here
    // on, while reading still works. A temporary trigger belongs to the connection that made it,
    // so it has to go through gDBAccess.
    ASSERT_TRUE(gDBAccess->exec(
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.notefolder BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    make();
    gSettings.userStartedSync = true;
    controller->performSync();
    ASSERT_TRUE(engine(1));
    controller->Response_EvernoteSyncProcessView(0);
    NoticeRecorder notices({kReload});
    finish(1);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, key("store_write_failed"));
    // The alert doesn't hold the reload back: the notice is still sent exactly once.
    EXPECT_EQ(notices.count(kReload), 1);

    // Once the store takes writes again, the next run's repair goes through unsaid.
    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER temp.refuse"));
    controller->performSync();
    ASSERT_TRUE(engine(1));
    controller->Response_EvernoteSyncProcessView(0);
    finish(1);
    // The history still holds only the alert from the first run, so the second repair raised none.
    EXPECT_EQ(alerts->history().size(), 1);
}
