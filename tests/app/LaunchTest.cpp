#include "Eventually.h"
#include "app/AppHooks.h"
#include "app/DesktopPictures.h"
#include "app/QuiloHDAppDelegate.h"
#include "app/QuitSignals.h"
#include "app/SessionLockWatch.h"
#include "app/SingleInstance.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/notifications/NotificationScheduler.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/support/placeholders/Placeholders.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "sync/SyncHost.h"
#include "TempHome.h"

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QGuiApplication>
#include <QWindow>
#include <QTest>
#include <csignal>
#include <optional>
#include <gtest/gtest.h>

namespace {

class FakeReporter : public CrashReporting {
public:
    FakeReporter(bool crashed, double interval, QStringList* log) : crashed_(crashed), interval_(interval), log_(log) {}
    void start() override { *log_ << "reporter.start"; }
    bool didCrashInLastSession() const override { return crashed_; }
    double timeIntervalCrashAfterStart() const override { return interval_; }
    void processPendingReports(QWidget*, std::function<void(CrashSendResult)> done) override
    {
        *log_ << "reporter.ask";
        pending = std::move(done);
    }
    std::function<void(CrashSendResult)> pending;

private:
    bool crashed_;
    double interval_;
    QStringList* log_;
};

struct App {
    explicit App(std::unique_ptr<CrashReporting> reporter = {}) : delegate(std::move(reporter), placeholderChildren())
    {
        delegate.setQuiet(true);
        delegate.setQuitAction([this] { ++quits; });
    }
    void launchAndWait()
    {
        ASSERT_TRUE(delegate.initApp()) << delegate.startError().toStdString();
        ASSERT_EVENTUALLY(delegate.steps().contains("showMainView"));
    }
    QuiloHDAppDelegate delegate;
    int quits = 0;
};

// Leaves a data home at the latest version: the next start is an ordinary one.
void startOnce()
{
    App first;
    first.launchAndWait();
}

struct Clean {
    Clean()
    {
        gSettings.clear();
        AppHooks::clear();
        PlaceholderLog::clear();
        ViewAnimation::setEnabled(false);
    }
    ~Clean()
    {
        AppHooks::clear();
        ViewAnimation::setEnabled(true);
    }
    TempHome home;
};

const QStringList kChain = {"launch", "setupApplication", "initApp", "overlay", "initProcess", "mainView",
                            "requestEventAndReminder", "initProcess2", "showMainView"};

} // namespace

TEST(Launch, RunsTheChainInOrderAndHooksRollForwardOnce)
{
    Clean clean;
    QStringList log;
    int launchHooks = 0;
    AppHooks::add(AppHookPoint::Launch, [&] { ++launchHooks; });
    {
        App app(std::make_unique<FakeReporter>(false, 0, &log));
        app.launchAndWait();
        EXPECT_EQ(app.delegate.steps(), kChain);   // a new data home: behind the overlay
        EXPECT_EQ(log, QStringList({"reporter.start"}));
        ASSERT_EVENTUALLY_EQ(launchHooks, 1);   // after the first frame
        EXPECT_EQ(ViewAnimation::alpha(app.delegate.desktopView()), 1.0);
        EXPECT_EQ(app.delegate.window()->findChild<QWidget*>("upgradeOverlay"), nullptr);
    }
    // The store at the latest version: no overlay, initProcess inside the launch.
    App again(std::make_unique<FakeReporter>(false, 0, &log));
    ASSERT_TRUE(again.delegate.initApp());
    EXPECT_FALSE(again.delegate.steps().contains("overlay"));
    EXPECT_TRUE(again.delegate.steps().contains("mainView"));
    ASSERT_EVENTUALLY(again.delegate.steps().contains("showMainView"));
}

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(Launch, TheMainScreenIsShownBeforeTheDevicesAnswerAndRollsForwardAfterItsFirstFrame)
{
    Clean clean;
    ASSERT_NO_FATAL_FAILURE(startOnce());
    PaintCounter counter;
    int paintsAtRollForward = -1;
    AppHooks::add(AppHookPoint::Launch, [&] { paintsAtRollForward = counter.paints; });
    App app;
    ASSERT_TRUE(app.delegate.initApp());
    // Inside the launch, before any answer of the device's calendars could
    // arrive (they come through the event loop): the main screen is set to
    // show, nothing is drawn or rolled forward yet.
    EXPECT_EQ(app.delegate.steps().mid(app.delegate.steps().indexOf("initProcess")),
              QStringList({"initProcess", "mainView", "requestEventAndReminder", "initProcess2", "showMainView"}));
    ASSERT_NE(app.delegate.desktopView(), nullptr);
    EXPECT_EQ(paintsAtRollForward, -1);
    app.delegate.desktopView()->installEventFilter(&counter);
    ASSERT_EVENTUALLY(paintsAtRollForward != -1);
    EXPECT_GT(paintsAtRollForward, 0);
    app.delegate.desktopView()->removeEventFilter(&counter);
}

// Whether the device calendars' answer was taken when the watched widget
// drew its first visible frame.
class AnswerAtFirstFrame : public QObject {
public:
    explicit AnswerAtFirstFrame(const QuiloHDAppDelegate& app) : app_(app) {}
    std::optional<bool> answered;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !answered && ViewAnimation::alpha(static_cast<QWidget*>(watched)) > 0)
            answered = app_.calendarsAnswered();
        return false;
    }

private:
    const QuiloHDAppDelegate& app_;
};

// The device calendars' answer reloads the panel and the list: that waits for
// the first frame of the main screen, however early the answer comes.
TEST(Launch, TheDevicesAnswerIsTakenAfterTheFirstFrame)
{
    Clean clean;
    ASSERT_NO_FATAL_FAILURE(startOnce());
    ViewAnimation::setEnabled(true);   // the fade-in: its first frame comes after a turn of the loop
    App app;
    AnswerAtFirstFrame watch(app.delegate);
    ASSERT_TRUE(app.delegate.initApp());
    app.delegate.desktopView()->installEventFilter(&watch);
    // An answer that comes before anything is drawn.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_INITEVENTANDREMINDER"));
    ASSERT_EVENTUALLY(app.delegate.calendarsAnswered());
    ASSERT_TRUE(watch.answered.has_value());
    EXPECT_FALSE(*watch.answered);
    app.delegate.desktopView()->removeEventFilter(&watch);
}

// Reaching the session bus waits for its connection thread: the lock watch
// is set up once the main screen's first frame is drawn, not before it.
TEST(Launch, TheSessionLockIsWatchedFromTheFirstFrameOn)
{
    Clean clean;
    ASSERT_NO_FATAL_FAILURE(startOnce());
    App app;
    ASSERT_TRUE(app.delegate.initApp());
    ASSERT_TRUE(app.delegate.steps().contains("showMainView"));
    EXPECT_EQ(app.delegate.findChild<SessionLockWatch*>(), nullptr);
    ASSERT_EVENTUALLY(app.delegate.findChild<SessionLockWatch*>() != nullptr);
    EXPECT_EQ(app.delegate.findChildren<SessionLockWatch*>().size(), 1);
}

TEST(Launch, ACrashSoonAfterTheLastStartHoldsTheStartUntilTheReporterAnswers)
{
    Clean clean;
    struct Case { double interval; bool holds; };
    for (const Case& c : {Case{2.0, true}, Case{30.0, false}}) {
        QStringList log;
        auto reporter = std::make_unique<FakeReporter>(true, c.interval, &log);
        FakeReporter* fake = reporter.get();
        App app(std::move(reporter));
        ASSERT_TRUE(app.delegate.initApp());
        if (c.holds) {
            EXPECT_EQ(app.delegate.steps(), QStringList({"launch", "crashGate"}));
            QTest::qWait(20);
            EXPECT_EQ(app.delegate.desktopView(), nullptr);
            ASSERT_TRUE(fake->pending);
            fake->pending(CrashSendResult::Cancelled);
            EXPECT_EQ(app.delegate.steps().mid(0, 4), QStringList({"launch", "crashGate", "setupApplication", "initApp"}));
            fake->pending(CrashSendResult::Finished);   // a second answer starts nothing more
            EXPECT_EQ(app.delegate.steps().count("setupApplication"), 1);
        } else {
            EXPECT_EQ(app.delegate.steps().mid(0, 3), QStringList({"launch", "setupApplication", "initApp"}));
        }
        ASSERT_EVENTUALLY(app.delegate.steps().contains("showMainView"));
        // The report is always put to the user; after the gate it is offered once start-up is done.
        EXPECT_EQ(log.count("reporter.ask"), 1);
    }
}

TEST(Launch, TheMainViewHasAppearedOnceItsFirstFrameIsDrawn)
{
    Clean clean;
    UserDefaults::standard().open();
    UserDefaults::standard().setInteger(QStringLiteral("OPT_LATESTFOLDER"), 7);
    UserDefaults::standard().synchronize();
    App app;
    app.launchAndWait();
    EXPECT_EQ(gSettings.OPT_LATESTFOLDER, 7);   // read at the start
    // The window is shown (offscreen): its first frame resets the launch folder.
    ASSERT_EVENTUALLY_EQ(UserDefaults::standard().integerForKey("OPT_LATESTFOLDER"), 0);
    UserDefaults reread;
    reread.open(UserDefaults::standard().path());
    EXPECT_EQ(reread.integerForKey("OPT_LATESTFOLDER"), 0);
}

TEST(Launch, SigtermWritesTheSettingsBackThroughTheCloseSavePath)
{
    Clean clean;
    App app;
    app.launchAndWait();
    QuitSignals quitSignals([&app](int) { app.delegate.mainWindow()->close(); });
    gSettings.OPT_CALFILTER = 77;
    gSettings.OPT_LATESTFOLDER = 5;
    ::raise(SIGTERM);
    ASSERT_EVENTUALLY_EQ(app.quits, 1);
    UserDefaults reread;
    reread.open(UserDefaults::standard().path());
    EXPECT_EQ(reread.integerForKey("OPT_CALFILTER"), 77);
    EXPECT_EQ(reread.integerForKey("OPT_LATESTFOLDER"), 5);
    EXPECT_TRUE(PlaceholderLog::calls().contains("list.OnClose()"));
}

TEST(Launch, TheClosedWindowIsHiddenBeforeTheSavePathRuns)
{
    Clean clean;
    App app;
    app.launchAndWait();
    ASSERT_TRUE(app.delegate.mainWindow()->isVisible());
    std::optional<bool> shownWhileSaving;
    AppHooks::add(AppHookPoint::Resign, [&app, &shownWhileSaving] {
        if (!shownWhileSaving)
            shownWhileSaving = app.delegate.mainWindow()->isVisible();
    });
    // The close button: the window system's close event.
    QCoreApplication::postEvent(app.delegate.mainWindow()->windowHandle(), new QCloseEvent);
    ASSERT_EVENTUALLY_EQ(app.quits, 1);
    ASSERT_TRUE(shownWhileSaving.has_value()) << "the save path did not run";
    EXPECT_FALSE(*shownWhileSaving) << "the window stayed up while the save path ran";
    EXPECT_TRUE(PlaceholderLog::calls().contains("list.OnClose()"));
}

TEST(Launch, ASecondInstanceHandsItsPictureToTheFirst)
{
    Clean clean;
    App app;
    app.launchAndWait();
    const QString name = SingleInstance::serverNameFor(clean.home.path());
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QObject::connect(&first, &SingleInstance::filesReceived, &app.delegate, [&app](const QStringList& files) {
        for (const QString& f : files)
            app.delegate.openURL(QUrl::fromLocalFile(f));
    });
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picture = clean.home.file("handed.jpg");
    ASSERT_TRUE(image.save(picture));

    SingleInstance second(name);
    EXPECT_TRUE(second.handOver({picture}, 300));
    ASSERT_EVENTUALLY(PlaceholderLog::calls().contains("editor.savePasteImage(64,48)"));
    EXPECT_TRUE(PlaceholderLog::calls().contains("editor.newNote(0,0,0,1,0)"));
    EXPECT_EQ(app.delegate.desktopView()->listPanel()->currentFolderIdx(), 0);

    // Without a running instance nobody takes the files.
    SingleInstance lonely(name + "-none");
    EXPECT_FALSE(lonely.handOver({picture}, 100));
}

TEST(Launch, AlarmWhileActivePlaysItsSoundAndOpensTheNoteOnRequest)
{
    Clean clean;
    App app;
    app.launchAndWait();
    Data_Note note;
    note.setNoteType(3);   // anniversary
    note.setTitle("Mother's birthday");
    note.setExtraint3(2);
    const auto stored = gDBAccess->insertNoteWithNoteData(note, "Mother's birthday", "Mother's birthday");
    ASSERT_TRUE(stored);
    EXPECT_EQ(QuiloHDAppDelegate::soundResourceName(note.extraint3() + 5), "happyBirthday");
    EXPECT_EQ(QuiloHDAppDelegate::soundResourceName(8), "");

    ScriptedAlerts alerts;
    LocalNotification n;
    n.userInfo.insert("todoEvent", QString::number(stored->idx()));
    PlaceholderLog::clear();
    app.delegate.didReceiveLocalNotification(n, true);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_TRUE(alerts.last().title.isEmpty());
    EXPECT_TRUE(alerts.last().message.startsWith("Mother's birthday\n\n"));
    EXPECT_EQ(app.delegate.alarmNoteIdx(), stored->idx());
    alerts.answer(1);
    ASSERT_EVENTUALLY(PlaceholderLog::calls().contains(QStringLiteral("editor.loadNote(%1,0,0,0)").arg(stored->idx())));

    // A note that no longer exists: nothing but the cancel.
    LocalNotification gone;
    gone.userInfo.insert("todoEvent", "999999");
    app.delegate.didReceiveLocalNotification(gone, true);
    EXPECT_EQ(alerts.count(), 0);
}

// The alarms start after the first frame; a day change noticed before it
// (the start just past midnight) must not check the records with nobody to
// ring them: a missed alarm would leave the list unheard.
TEST(Launch, ADayChangeBeforeTheFirstFrameStillRingsAMissedAlarm)
{
    Clean clean;
    ASSERT_NO_FATAL_FAILURE(startOnce());
    App app;
    ASSERT_TRUE(app.delegate.initApp());
    ASSERT_TRUE(app.delegate.steps().contains("showMainView"));
    Data_Note note;
    note.setNoteType(1);
    note.setTitle("Pay rent");
    const auto stored = gDBAccess->insertNoteWithNoteData(note, "Pay rent", "Pay rent");
    ASSERT_TRUE(stored);
    // The missed record stands for one an earlier run left: the new row's own
    // planning (posted to this thread by its commit) is settled before it.
    QCoreApplication::processEvents();
    LocalNotification missed;
    missed.alertBody = QStringLiteral("Pay rent");
    missed.userInfo.insert("todoEvent", QString::number(stored->idx()));
    missed.setFireDate(Clock::now() - 3600);
    NotificationScheduler::shared().cancelAllLocalNotifications();
    ASSERT_TRUE(NotificationScheduler::shared().scheduleLocalNotification(missed));

    ScriptedAlerts alerts;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_CHANGEDATE"));
    ASSERT_EVENTUALLY(alerts.count() == 1);
    EXPECT_TRUE(alerts.last().message.startsWith("Pay rent\n\n"));
    EXPECT_EQ(app.delegate.alarmNoteIdx(), stored->idx());
    alerts.answer(0);
}

TEST(Launch, OnlyActivationsAfterTheFirstReloadTheScreens)
{
    Clean clean;
    App app;
    // The activations come from this test alone: the platform's own, which
    // may arrive at any moment of the launch, would make the test's first
    // one a second.
    QObject::disconnect(qApp, &QGuiApplication::applicationStateChanged, &app.delegate, nullptr);
    app.launchAndWait();
    // The device's calendars answer after the first frame and reload the
    // folders: the reloads counted below start after that.
    ASSERT_EVENTUALLY(app.delegate.calendarsAnswered());
    QTest::qWait(20);
    int sharing = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(&context, "RELOAD_ITUNESSHARING_EVENT",
                                                    [&sharing](const Notification&) { ++sharing; });
    PlaceholderLog::clear();
    app.delegate.applicationDidBecomeActive();
    QTest::qWait(5);
    EXPECT_FALSE(PlaceholderLog::calls().contains("folder.refreshAllFoldeInfo()"));
    EXPECT_EQ(sharing, 0);
    EXPECT_FALSE(app.delegate.isInitApp());

    int backHooks = 0;
    AppHooks::add(AppHookPoint::ActivationAfterBackground, [&] { ++backHooks; });
    const std::shared_ptr<SyncHost> syncHost = SyncHost::shared();
    ASSERT_TRUE(syncHost);
    EXPECT_FALSE(syncHost->inBackground());
    app.delegate.applicationDidEnterBackground();
    // A sync goes on in the background: a desktop program is not suspended.
    EXPECT_TRUE(syncHost->inBackground());
    EXPECT_GE(syncHost->backgroundTimeRemaining(), 60.0);
    app.delegate.applicationWillEnterForeground();
    EXPECT_FALSE(syncHost->inBackground());
    app.delegate.applicationDidBecomeActive();
    ASSERT_EVENTUALLY_EQ(sharing, 1);
    EXPECT_TRUE(PlaceholderLog::calls().contains("folder.refreshAllFoldeInfo()"));
    EXPECT_EQ(backHooks, 1);
    app.delegate.applicationDidBecomeActive();   // no stay in the background: no roll-forward
    EXPECT_EQ(backHooks, 1);
}

TEST(Launch, DesktopPictureFollowsTheSettingAndTheRotateCommandTurnsTheScreen)
{
    Clean clean;
    App app;
    gSettings.OPT_DEFAULTBACKGROUND = 0;
    app.launchAndWait();
    auto* picture = app.delegate.window()->findChild<QLabel*>("desktopPicture");
    ASSERT_NE(picture, nullptr);
    ASSERT_EVENTUALLY(!picture->pixmap().isNull());   // drawn once the main screen has shown
    EXPECT_TRUE(picture->testAttribute(Qt::WA_OpaquePaintEvent)) << "an opaque picture over the whole label";
    gSettings.OPT_DEFAULTBACKGROUND = 3;
    app.delegate.resetBG(true);
    QLabel* second = app.delegate.window()->findChild<QLabel*>("desktopPicture");
    ASSERT_NE(second, nullptr);
    ASSERT_EVENTUALLY(!second->pixmap().isNull());   // drawn on a worker
    EXPECT_EQ(second->pixmap().size(), QSize(1024, 1024));
    EXPECT_EQ(gSettings.currentBackground, 3);
    EXPECT_TRUE(DesktopPictures::picture(6, QSize(10, 10)).isNull());
    app.delegate.window()->grab().save(testOutputDir("app") + "/launched-landscape.png");

    app.delegate.mainWindow()->rotateAction()->trigger();
    EXPECT_EQ(app.delegate.window()->size(), QSize(768, 1024));
    EXPECT_TRUE(app.delegate.desktopView()->isVertical());
    EXPECT_EQ(app.delegate.desktopView()->scrollView()->geometry(), QRect(0, 0, 768, 1024));
    app.delegate.window()->grab().save(testOutputDir("app") + "/launched-portrait.png");

    // "OPT_SCREENROTATION" 2 allows landscape only.
    gSettings.OPT_SCREENROTATION = 2;
    app.delegate.mainWindow()->rotateAction()->trigger();
    EXPECT_EQ(app.delegate.window()->size(), QSize(1024, 768));
    app.delegate.mainWindow()->rotateAction()->trigger();
    EXPECT_EQ(app.delegate.window()->size(), QSize(1024, 768));
}
