// The ways a sync fails, as a user meets them in the assembled app against
// the fake services: the sync button pressed on the window, and every failure
// ends with its words (an alert, or the sign-in screen saying why it opened)
// and the error mark on the button, never a spinner left turning. A keychain
// that takes its time to unlock holds nothing up.

#include "Eventually.h"
#include "DriveTestSupport.h"
#include "FakeDrive.h"
#include "FakeKeychain.h"
#include "FakeNoteService.h"
#include "ListFixture.h"
#include "ServiceSignIn.h"

#include "app/assembly/AppAssembly.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "app/sync/SyncController.h"
#include "store/DBAccess.h"
#include "sync/SyncErrorList.h"
#include "sync/screens/EvernoteRegDlg.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QCoreApplication>

#include <algorithm>
#include <QLabel>
#include <QTest>

namespace {

QString key(const char* k) { return LocalizedString(QString::fromLatin1(k)); }

class SyncErrorPaths : public ListTest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        ViewAnimation::setEnabled(false);
        DelayedCall::dropAll();
        gSettings.animateTransitions = false;
        NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
        root = std::make_unique<QWidget>();
        root->resize(1024, 768);
    }
    void TearDown() override
    {
        if (main) {
            if (SyncControl* s = main->syncControl())
                s->terminateSync();
        }
        root.reset();
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        NetworkReachable::setProbeForTesting({});
        for (const char* name : {"VQ_EVERNOTE_HOST", "VQ_EVERNOTE_CONSUMER_KEY", "VQ_EVERNOTE_CONSUMER_SECRET"})
            qunsetenv(name);
        clearAppDriveSettings();
        EvernoteSession::resetShared();
        GoogleSession::resetShared();
        ViewAnimation::setEnabled(true);
        ListFixture::TearDown();
    }
    void build()
    {
        main = new MainView(assembleMainChildren(), InterfaceOrientation::LandscapeRight, root.get());
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        main->OnInitFolderItem();
        QCoreApplication::processEvents();
    }
    FolderView* panel() const { return dynamic_cast<FolderView*>(main->folderPanel()); }
    // A press of the sync button where it is on the window.
    void tapSync()
    {
        QWidget* button = panel()->syncButton();
        // Through the window, as the window system gives a press: Qt finds the
        // widget under the point (an event sent to the top widget stays there).
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, button->mapTo(root.get(), button->rect().center()));
    }
    void png(const QString& name)
    {
        QCoreApplication::processEvents();
        ASSERT_TRUE(root->grab().save(testOutputDir("assembly") + "/" + name + ".png"));
    }
    void driveAccount(FakeDrive& drive)
    {
        ASSERT_TRUE(drive.running());
        ASSERT_TRUE(signInAppTo(drive, QStringLiteral("d@example.com")));
        if (!gDBAccess->getUserWithUsername(QStringLiteral("d@example.com"), 1)) {
            Data_SyncUser user;
            user.setUsername(QStringLiteral("d@example.com"));
            user.setSyncsite(1);
            ASSERT_TRUE(user.insertToDB());
        }
        gSettings.OPT_SYNCSITE = 1;
        gSettings.OPT_GOOGLEUSERNAME = QStringLiteral("d@example.com");
        gSettings.OPT_GOOGLEFULLSYNC = false;
    }

    // A run that failed ends with the error mark, no spinner and an entry on
    // the error screen; its label said it tries again exactly when expected.
    void expectEndedFailed(const QStringList& labels, bool retries)
    {
        EXPECT_TRUE(panel()->getSyncButtonStatus()) << "the error mark";
        EXPECT_FALSE(panel()->syncSpinner());
        auto* sync = dynamic_cast<SyncController*>(main->syncControl());
        ASSERT_TRUE(sync);
        EXPECT_FALSE(sync->syncErrorLists().isEmpty()) << "the error screen says why";
        const QString retrying = key("sync_retrying").arg(QString()).trimmed();
        EXPECT_EQ(std::any_of(labels.cbegin(), labels.cend(), [&](const QString& l) { return l.contains(retrying); }),
                  retries)
            << "the label says whether it tries again";
    }

    std::unique_ptr<QWidget> root;
    MainView* main = nullptr;
};

} // namespace

TEST_F(SyncErrorPaths, EachFailureEndsWithItsWordsAndTheErrorMark)
{
    enum class Path { FirstRequestRefused, SignInExpired, AccountReadFailing };
    struct Case {
        const char* name;
        Path path;
        const char* message;   // the alert's message; null: the sign-in screen opens saying it expired
        bool retries;          // the label says a request is tried again
    };
    const Case cases[] = {
        {"first request refused", Path::FirstRequestRefused, "104_40", true},
        {"sign-in expired", Path::SignInExpired, nullptr, false},
        {"account read failing after sign-in", Path::AccountReadFailing, "sync_account_unread", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrive drive;
        FakeNoteService service;
        if (c.path == Path::AccountReadFailing) {
            ASSERT_NO_FATAL_FAILURE(ServiceSignIn::start(service, QStringLiteral("first"), true));
            // Signed in, and the account not read yet: the tap reads it first.
            gSettings.OPT_SYNCSITE = 2;
            gSettings.OPT_EVERNOTEUSERNAME = QString();
            gSettings.OPT_EVERNOTEFULLSYNC = false;
            FakeNoteService::FaultPlan down;
            down.fault = FakeNoteService::Fault::Http500;
            service.injectFault("getUser", 1, down);
        } else {
            ASSERT_NO_FATAL_FAILURE(driveAccount(drive));
            FakeDriveFault fault;
            fault.times = 1000;
            if (c.path == Path::FirstRequestRefused) {
                fault.method = QStringLiteral("GET");
                fault.pathPart = QStringLiteral("/changes");
                fault.status = 503;
                drive.addFault(fault);
            } else {
                drive.expireAccessTokens();
                drive.revokeRefreshTokens();
            }
        }
        ASSERT_NO_FATAL_FAILURE(build());
        ScriptedAlerts alerts;
        tapSync();
        QStringList labels;
        auto ended = [&] {
            DelayedCall::advance(0.05);
            labels.append(panel()->syncLabel()->text());
            const bool asked = c.message ? alerts.count() > 0 : root->findChild<EvernoteRegDlg*>() != nullptr;
            return asked && !panel()->isSyncAnimating() && !main->syncControl()->googleSyncNow()
                && !main->syncControl()->evernoteSyncNow();
        };
        ASSERT_EVENTUALLY_WITHIN(ended(), 60000);
        png(QStringLiteral("sync-error-%1").arg(int(c.path)));
        if (c.message) {
            ASSERT_EQ(alerts.count(), 1);
            EXPECT_EQ(alerts.last().message, key(c.message));
        } else {
            EvernoteRegDlg* dlg = root->findChild<EvernoteRegDlg*>();
            EXPECT_EQ(dlg->notice(), key("sync_signin_expired").arg(key("07_10")));
            EXPECT_TRUE(alerts.isEmpty());
        }
        ASSERT_NO_FATAL_FAILURE(expectEndedFailed(labels, c.retries));
        if (c.path == Path::AccountReadFailing) {
            // Try again, with the service answering now: the account is stored.
            alerts.answer(key("104_18"));
            ASSERT_EVENTUALLY(!QString(gSettings.OPT_EVERNOTEUSERNAME).isEmpty());
            EXPECT_FALSE(panel()->getSyncButtonStatus());
        }
        if (SyncControl* s = main->syncControl())
            s->terminateSync();
        root = std::make_unique<QWidget>();   // the window and its sheets go
        root->resize(1024, 768);
        main = nullptr;
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        EvernoteSession::resetShared();
        GoogleSession::resetShared();
        SecretStore::shared()->remove(kEvernoteKeychainItemName);
        SecretStore::shared()->remove(kGoogleKeychainItemName);
        clearAppDriveSettings();
    }
}

// The keychain asks the user to unlock it and takes its time: the tap on
// Sync does not wait for it and opens no sign-in, the window goes on taking
// input, and once the keychain answers the sync runs with the stored sign-in.
TEST_F(SyncErrorPaths, ASlowKeychainHoldsNothingUpAndTheSyncFollowsItsAnswer)
{
    FakeNoteService service;
    ASSERT_NO_FATAL_FAILURE(ServiceSignIn::start(service, QStringLiteral("first"), true));
    ASSERT_NO_FATAL_FAILURE(ServiceSignIn::chooseForSync(QStringLiteral("first")));
    QByteArray stored;
    ASSERT_TRUE(SecretStore::shared()->read(kEvernoteKeychainItemName, &stored));
    auto keychain = std::make_shared<FakeKeychain>();
    keychain->items.insert(kEvernoteKeychainItemName, stored);
    SecretStore::setShared(std::make_shared<KeychainSecretStore>(keychain));
    EvernoteSession::resetShared();
    ASSERT_NO_FATAL_FAILURE(build());
    ScriptedAlerts alerts;
    tapSync();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(panel()->syncLabel()->text(), key("sync_keychain_wait"));
    EXPECT_FALSE(root->findChild<EvernoteRegDlg*>()) << "not taken for signed out";
    EXPECT_EQ(service.callCount("getSyncState"), 0);
    png(QStringLiteral("sync-keychain-wait"));
    // A second tap meanwhile changes nothing.
    tapSync();
    QCoreApplication::processEvents();
    EXPECT_GE(keychain->pending(), 1);
    keychain->answerAll();   // the user unlocked it
    ASSERT_EVENTUALLY_WITHIN((DelayedCall::advance(0.05), service.callCount("getSyncState") >= 1), 30000);
    ASSERT_EVENTUALLY_WITHIN((DelayedCall::advance(0.05), !main->syncControl()->evernoteSyncNow()), 60000);
    EXPECT_FALSE(root->findChild<EvernoteRegDlg*>());
    EXPECT_FALSE(panel()->getSyncButtonStatus());
    EXPECT_EQ(service.callCount("getSyncState"), 1) << "one sync for the two taps";
}

// A note to send and every upload refused: the run tries it again (after
// looking for a copy the refused insert may have made), then ends with its
// words, the error mark and the note named on the error screen, instead of
// looking stuck.
TEST_F(SyncErrorPaths, UploadsFailingEndWithTheirWordsAndTheErrorMark)
{
    FakeDrive drive;
    ASSERT_NO_FATAL_FAILURE(driveAccount(drive));
    const int box = gDBAccess->insertFolderWithTitle(QStringLiteral("Box"), {}, {}, 0, 0, false, 0, 0, 0, 0, 0, 0,
                                                     true, 0, 0, 0x1111);
    ASSERT_GT(box, 0);
    Data_Note note;
    note.setIdx(-1);
    note.setFolderidx(box);
    note.setTitle(QStringLiteral("Trip"));
    note.setSettitle(1);
    note.setRegdate(Clock::now());
    note.setCreatedate(Clock::now());
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, QStringLiteral("Trip\naway"), QStringLiteral("Trip\naway"))
                    .has_value());
    FakeDriveFault fault;
    fault.times = 1000;
    fault.method = QStringLiteral("POST");
    fault.pathPart = QStringLiteral("/upload/");
    drive.addFault(fault);
    ASSERT_NO_FATAL_FAILURE(build());
    ScriptedAlerts alerts;
    tapSync();
    QStringList labels;
    auto ended = [&] {
        DelayedCall::advance(0.05);
        labels.append(panel()->syncLabel()->text());
        return alerts.count() > 0 && !panel()->isSyncAnimating() && !main->syncControl()->googleSyncNow();
    };
    ASSERT_EVENTUALLY_WITHIN(ended(), 60000);
    png(QStringLiteral("sync-error-uploads"));
    ASSERT_EQ(alerts.count(), 1);
    // The service answered each with an error: said as such, not as a failed
    // connection.
    EXPECT_EQ(alerts.last().message, key("104_40"));
    ASSERT_NO_FATAL_FAILURE(expectEndedFailed(labels, false));
    int uploads = 0;
    for (const FakeDriveRequest& r : drive.requests())
        uploads += r.path.startsWith(QLatin1String("/upload/")) ? 1 : 0;
    EXPECT_GE(uploads, 2) << "a refused upload is tried again";
}

namespace {

// A Drive run that fails says "could not reach" only when no connection was
// made or it broke; an HTTP error (a 5xx, 429, a rate-limit 403), whether
// every request meets it or one of the middle of the run, is the service's
// answer: said as such; a run it ends files it in those words on the error
// screen, a note it fails is that note's one entry, with the answer's code.
enum class DriveFailure { Every503, One5xxMidRun, Every429, MidRun429, Every403RateLimit, MidRun403RateLimit,
                          NoConnection, ResetMidAnswer };

struct DriveFailureRow {
    const char* name;
    DriveFailure failure;
    int status;           // the HTTP error; 0 for a connection's failure
    const char* reason;
    bool midRun;          // only the note's insert meets it, else every request
};

constexpr DriveFailureRow kDriveFailures[] = {
    {"Every503", DriveFailure::Every503, 503, "backendError", false},
    {"One5xxMidRun", DriveFailure::One5xxMidRun, 500, "backendError", true},
    {"Every429", DriveFailure::Every429, 429, "rateLimitExceeded", false},
    {"MidRun429", DriveFailure::MidRun429, 429, "rateLimitExceeded", true},
    {"Every403RateLimitExceeded", DriveFailure::Every403RateLimit, 403, "rateLimitExceeded", false},
    {"MidRun403RateLimitExceeded", DriveFailure::MidRun403RateLimit, 403, "rateLimitExceeded", true},
    {"NoConnection", DriveFailure::NoConnection, 0, "", false},
    {"ResetMidAnswer", DriveFailure::ResetMidAnswer, 0, "", false},
};

class DriveRunFailureWords : public SyncErrorPaths, public ::testing::WithParamInterface<DriveFailureRow> {};

} // namespace

TEST_P(DriveRunFailureWords, TheWordsAndTheErrorsListSayWhatHappened)
{
    const DriveFailureRow& row = GetParam();
    auto drive = std::make_unique<FakeDrive>();
    ASSERT_NO_FATAL_FAILURE(driveAccount(*drive));
    // A note to send: a run in the middle meets its insert.
    const int box = gDBAccess->insertFolderWithTitle(QStringLiteral("Box"), {}, {}, 0, 0, false, 0, 0, 0, 0, 0, 0,
                                                     true, 0, 0, 0x1111);
    ASSERT_GT(box, 0);
    Data_Note note;
    note.setIdx(-1);
    note.setFolderidx(box);
    note.setTitle(QStringLiteral("Trip"));
    note.setSettitle(1);
    note.setRegdate(Clock::now());
    note.setCreatedate(Clock::now());
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, QStringLiteral("Trip\naway"), QStringLiteral("Trip\naway"))
                    .has_value());
    FakeDriveFault fault;
    fault.times = 100000;
    if (row.status) {
        fault.status = row.status;
        fault.reason = QString::fromLatin1(row.reason);
        if (row.midRun) {
            fault.method = QStringLiteral("POST");
            fault.pathPart = QStringLiteral("/upload/drive/v2/files");
        } else {
            fault.pathPart = QStringLiteral("/drive/v2/");
        }
        drive->addFault(fault);
    } else if (row.failure == DriveFailure::ResetMidAnswer) {
        fault.pathPart = QStringLiteral("/drive/v2/");
        fault.drop = true;
        drive->addFault(fault);
    } else {
        drive.reset();   // signed in, and nothing listens at the service's address
    }
    ASSERT_NO_FATAL_FAILURE(build());
    ScriptedAlerts alerts;
    tapSync();
    QStringList labels;
    auto ended = [&] {
        DelayedCall::advance(0.05);
        labels.append(panel()->syncLabel()->text());
        return alerts.count() > 0 && !panel()->isSyncAnimating() && !main->syncControl()->googleSyncNow();
    };
    ASSERT_EVENTUALLY_WITHIN(ended(), 90000);
    ASSERT_EQ(alerts.count(), 1);
    auto* sync = dynamic_cast<SyncController*>(main->syncControl());
    ASSERT_TRUE(sync);
    QStringList titles;
    QStringList about;
    QList<int> codes;
    for (const std::shared_ptr<SyncErrorList>& list : sync->syncErrorLists())
        for (const std::optional<QList<SyncError>>* entries : {&list->generalList, &list->notebookList, &list->noteList})
            if (*entries)
                for (const SyncError& e : **entries) {
                    titles << e.itemTitle;
                    about << e.extraInfo;
                    codes << e.errorCode;
                }
    const QString listed = titles.join(QStringLiteral(" | ")) + QStringLiteral(" / ") + about.join(QStringLiteral(" | "));
    if (row.status) {
        EXPECT_EQ(alerts.last().message, key("104_40"));
        EXPECT_FALSE(titles.contains(key("18_03"))) << listed.toStdString();
        if (row.midRun) {
            // The note's failure once, with the answer's code (the settings
            // document the first run makes meets the fault too, named once).
            EXPECT_EQ(about.count(QStringLiteral("Trip")), 1) << "the note is named once: " << listed.toStdString();
            EXPECT_EQ(codes.count(row.status), codes.size()) << listed.toStdString();
        } else {
            EXPECT_TRUE(titles.contains(key("104_40"))) << listed.toStdString();
        }
    } else {
        EXPECT_EQ(alerts.last().message, key("18_03"));
        EXPECT_TRUE(titles.contains(key("18_03"))) << listed.toStdString();
        EXPECT_FALSE(titles.contains(key("104_40"))) << listed.toStdString();
    }
    if (row.midRun) {
        EXPECT_TRUE(panel()->getSyncButtonStatus()) << "the error mark";
        EXPECT_FALSE(panel()->syncSpinner());
    } else {
        // Only a request the service answered with an error is repeated.
        ASSERT_NO_FATAL_FAILURE(expectEndedFailed(labels, row.status != 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DriveRunFailureWords, ::testing::ValuesIn(kDriveFailures),
                         [](const ::testing::TestParamInfo<DriveFailureRow>& info) {
                             return std::string(info.param.name);
                         });
