// The launch chain of the application object: crash gate, setupApplication,
// initApp, initProcess (behind the upgrade overlay when needed), initProcess2.

#include "app/QuiloHDAppDelegate.h"

#include "app/AlarmAlerts.h"
#include "app/AppHooks.h"
#include "app/AppSyncHost.h"
#include "model/settingsblock/SyncSite.h"
#include "model/settingsblock/WorkerSettings.h"
#include "app/RollForwardHooks.h"
#include "app/StartupWarmup.h"
#include "app/StartupLoad.h"
#include "app/StartupLog.h"
#include "app/IdleInhibitor.h"
#include "app/KeptPictures.h"
#include "platform/core/Background.h"
#include "platform/core/DataHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SleepInhibit.h"
#include "platform/core/Strings.h"
#include "platform/crash/CrashReporter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/notifications/NotificationScheduler.h"
#include "platform/secrets/SecretStore.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/ui/KeyboardModel.h"
#include "platform/ui/StatusBarStandIn.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/main/MainView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/NamedPhotos.h"
#include "store/StoreAlarmQueries.h"
#include "store/StoreStartup.h"
#include "store/StoreWriter.h"
#include "store/holidays/Holidays.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/controls/services/SoundEffect.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// A crash this soon after the start holds the next start until the user answered.
constexpr double kCrashGateSeconds = 5.0;
// A main view that is never drawn (a minimized window) has still appeared after this.
constexpr int kAppearFallbackMs = 1000;
// How long the end of the run waits for work off the UI thread.
constexpr int kQuitWaitMs = 4000;
}

QuiloHDAppDelegate::QuiloHDAppDelegate(std::unique_ptr<CrashReporting> reporter, MainChildFactory children)
    : crash_(std::move(reporter)), children_(std::move(children)), idle_(std::make_unique<IdleInhibitor>())
{
    quit_ = [] { QCoreApplication::quit(); };
    syncHost_ = std::make_shared<AppSyncHost>([this] { EnableSleep(); }, [this] { DisableSleep(); });
    SyncHost::setShared(syncHost_);
    // Screens below the app (the backup screens) keep the machine awake through this.
    SleepInhibit::install([this] { DisableSleep(); }, [this] { EnableSleep(); });
    RollForwardHooks::install();
    // Focus alone is no departure (ActivationMap): only the launch's first
    // activation comes from here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        runSteps(activation_.focusChanged(s == Qt::ApplicationActive));
    });
}

QuiloHDAppDelegate::~QuiloHDAppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    SleepInhibit::install({}, {});
    if (SyncHost::shared() == syncHost_)
        SyncHost::setShared(nullptr);
    stopSound();
    dayWatcher_.reset();
    alarmAlerts_.reset();
    window_.reset();
    endWork();
    delete gFunction;
    gFunction = nullptr;
    Background::restart();   // a later run in this process (tests) takes work again
}

bool QuiloHDAppDelegate::mayCloseWindow()
{
    if (!desktopView_)
        return true;
    // Pictures handed over and not in a stored note are kept for the next
    // start now: one that cannot be (a full disk) would go with the run.
    const bool picturesWouldGo = !keepPictures().isEmpty();
    if (!picturesWouldGo && !desktopView_->holdsRefusedWork())
        return true;
    if (askingToClose_)
        return false;
    // Text, strokes or pictures that could not be written would go with the
    // run: the user says first.
    askingToClose_ = true;
    AlertQuestion question;
    question.title = LocalizedString(QStringLiteral("sh_quit_refused_01"));
    const bool workWouldGo = desktopView_->holdsRefusedWork();
    question.message = LocalizedString(QString::fromLatin1(
        workWouldGo && picturesWouldGo ? "sh_quit_refused_05" : workWouldGo ? "sh_quit_refused_02" : "sh_quit_refused_04"));
    question.buttons = {LocalizedString(QStringLiteral("31_06")), LocalizedString(QStringLiteral("sh_quit_refused_03"))};
    question.cancelIndex = 0;
    question.destructiveIndex = 1;
    showAlert(window(), question, [this](int index, const QStringList&) {
        askingToClose_ = false;
        // The app's own close: not asked again.
        if (index == 1 && window_ && !terminated_)
            window_->close();
    });
    return false;
}

void QuiloHDAppDelegate::endWork()
{
    if (workEnded_)
        return;
    workEnded_ = true;
    // The launch's reschedule uses the store and the toolkit object to its end.
    waitForAlarmWorker();
    // Work off the UI thread (jobs, reads, a stopped server's last requests,
    // transfers) ends before the store and the toolkit object go; work that
    // overruns the bound finds the store waiting for its holds.
    if (!Background::stopAndWait(kQuitWaitMs))
        qWarning("Quit: work off the UI thread still running after %d ms", kQuitWaitMs);
    destroySharedStore();
}

void QuiloHDAppDelegate::step(const QString& name)
{
    steps_ << name;
    StartupLog::step(name);
}

bool QuiloHDAppDelegate::crashGateHolds(const CrashReporting& started)
{
    return started.didCrashInLastSession() && started.timeIntervalCrashAfterStart() < kCrashGateSeconds;
}

QWidget* QuiloHDAppDelegate::window() const
{
    return window_ ? window_->interfaceWidget() : nullptr;
}

bool QuiloHDAppDelegate::didFinishLaunching(const std::optional<LocalNotification>& launchNotification)
{
    step(QStringLiteral("launch"));
    // First, so that the store opened beside the window is let go as early
    // as it may be.
    if (!crash_)
        crash_ = std::make_unique<CrashReporter>(DataHome::caches() + QStringLiteral("/CrashReports"));
    crash_->start();
    isPreviousCrash_ = crash_->didCrashInLastSession();
    crashGateHolds_ = crashGateHolds(*crash_);
    if (!crashGateHolds_ && load_)
        load_->storeMayOpen();
    window_ = std::make_unique<InterfaceWindow>(InterfaceOrientation::LandscapeRight);
    window_->setWindowTitle(LocalizedString(QStringLiteral("0_01")));
    window_->setRotationFilter([](InterfaceOrientation o) {
        return FunctionAppearance::getScreenRotation(Orientation::toScreen(o));
    });
    window_->setWillRotate([this](InterfaceOrientation to) {
        if (gFunction)
            gFunction->setInterfaceOrientation(Orientation::toScreen(to));
        KeyboardModel::shared().setPortrait(Orientation::isPortrait(to));
        if (desktopView_)
            desktopView_->willRotate(to);
        const QRect all(QPoint(0, 0), Orientation::interfaceSize(to));
        if (background_)
            background_->setGeometry(all);
        if (overlay_)
            overlay_->setGeometry(all);
    });
    window_->setDidRotate([this](InterfaceOrientation from) {
        if (statusBar_)
            statusBar_->placeOnTop();
        if (desktopView_)
            desktopView_->didRotate(from);
    });
    window_->setCloseHandler([this] { quitRequested(); });
    window_->setCloseGuard([this] { return mayCloseWindow(); });
    statusBar_ = new StatusBarStandIn(window());
    QObject::connect(statusBar_, &StatusBarStandIn::tapped, statusBar_, [this] {
        if (desktopView_ && desktopView_->listPanel())
            desktopView_->listPanel()->statusBarTapped();
    });
    installWindowWatch();
    KeyboardModel::shared().install();

    if (launchNotification)
        localNotif_ = std::make_unique<LocalNotification>(*launchNotification);

    if (crashGateHolds_) {
        // The start waits for the user's answer about the report.
        step(QStringLiteral("crashGate"));
        crashGateUsed_ = true;
        window()->setStyleSheet(QStringLiteral("#interface { background: #1c2330; }"));
        window_->show();
        crash_->processPendingReports(window(), [this](CrashSendResult) {
            if (!crashGateHolds_)
                return;
            crashGateHolds_ = false;
            setupApplication();
        });
        return true;
    }
    setupApplication();
    return startError_.isEmpty();
}

void QuiloHDAppDelegate::setupApplication()
{
    step(QStringLiteral("setupApplication"));
    gSettings.systemVersion = platformVersion;
    if (!initAppStep())
        return;
    launchAutoSync();
}

bool QuiloHDAppDelegate::initAppStep()
{
    step(QStringLiteral("initApp"));
    initAppFlag_ = true;
    waitForAlarmWorker();
    delete gFunction;
    std::unique_ptr<Function> built = load_ ? load_->takeFunction() : nullptr;
    gFunction = built ? built.release() : new Function();
    gFunction->setInterfaceOrientation(Orientation::toScreen(window_->orientation()));
    gFunction->resetYearTimeCount();

    UserDefaults& defaults = UserDefaults::standard();
    defaults.open();
    gSettings.readAll(defaults);
    isPreviousCrash_ = gSettings.applyCrashGuard(defaults, isPreviousCrash_);
    gSettings.applyFirstRunFixes(/*hasCamera=*/false);
    gSettings.currentBackground = -1;
    resetBG(false);
    window()->setStyleSheet(QString());

    if (QDir(DataHome::quiloFolder()).exists()) {
        QString error;
        if (!openStore(&error)) {
            fail(error);
            return false;
        }
        if (gDBAccess->dbVersion() >= DBAccess::getLatestDBVersion()) {
            initProcess();
            return startError_.isEmpty();
        }
    }
    // A new installation makes the data folder and its file below: the
    // store's thread is done looking for them first, or it could open the
    // new file a second time beside this start's own store.
    if (load_ && !gDBAccess)
        load_->takeStore();
    // A new installation or an older schema: the rest waits behind the overlay.
    step(QStringLiteral("overlay"));
    showWindow();
    const QSize size = Orientation::interfaceSize(window_->orientation());
    auto* progress = new ProgressView(QRect(QPoint(0, 0), size), 0.86, window());
    progress->setObjectName(QStringLiteral("upgradeOverlay"));
    progress->showProgressInd(true);
    progress->setInfo(LocalizedString(QStringLiteral("0_02")));
    progress->show(true);
    progress->raise();
    overlay_ = progress;
    QTimer::singleShot(0, this, [this] { initProcess(); });
    return true;
}

bool QuiloHDAppDelegate::openStore(QString* error)
{
    if (load_ && !gDBAccess) {
        OpenedStore opened = load_->takeStore();
        if (opened.attempted && !opened.store) {
            *error = opened.error;
            return false;
        }
        adoptSharedStore(std::move(opened.store));
    }
    return createSharedStore(error);
}

void QuiloHDAppDelegate::initProcess()
{
    step(QStringLiteral("initProcess"));
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("NOTI_INITEVENTANDREMINDER"),
                                                    [this](const Notification&) { onCalendarsAnswered(); });
    QString error;
    const bool ok = createSharedStore(&error) && DBUpdate(&error);
    delete overlay_;
    if (!ok) {
        fail(error);
        return;
    }
    DataHome::ensureDir(DataHome::documents());
    // The folder tiles' overdue counts walk the notes: counted on a worker
    // while the main screen is built, taken by the panel's first load.
    gDBAccess->startOverduePrecount();

    installStoreAlarmQueries();
    gDBAccess->setHolidayLoader([](double begin, double end) { return Holidays::loadHoliday(*gFunction, begin, end); });
    if (!noNeedReloadTodo_) {
        // The roll-forward and the reschedule (which reads the whole store)
        // change nothing of the first frame: they run once it is drawn.
        launchRollForward_ = true;
        launchReschedule_ = true;
        noNeedReloadTodo_ = true;
    }

    // The screen's text waits for the font library, which a start thread
    // loads; its panels are made meanwhile.
    MainChildFactory children = children_;
    if (load_)
        children.beforeFirstLayout = [load = load_] { load->waitForFonts(); };
    auto* main = new MainView(std::move(children), window_->orientation(), window());
    desktopView_ = main;
    ViewAnimation::setAlpha(main, 0);
    main->show();
    showWindow();
    if (background_)
        background_->lower();
    statusBar_->placeOnTop();
    step(QStringLiteral("mainView"));

    dayWatcher_ = std::make_unique<DayChangeWatcher>(*gFunction);
    NotificationCenter::defaultCenter().addObserver(static_cast<QObject*>(this), QStringLiteral("NOTI_CHANGEDATE"),
        [this](const Notification&) {
            // A change before the first frame: the records are checked with
            // their handlers set, else a missed alarm would leave unheard.
            startAlarms();
            NotificationScheduler::shared().checkDue();
            dayChanged();
        });
    dayWatcher_->start();

    step(QStringLiteral("requestEventAndReminder"));
    gDBAccess->requestInitEventAndReminder();
    // The main screen does not wait for the device's answer: its stored
    // folders and notes are shown now, the device's items when it answers.
    initProcess2();
}

void QuiloHDAppDelegate::onCalendarsAnswered()
{
    if (!desktopView_ || !process2Done_ || !gDBAccess)
        return;
    // Reloading the panel and the list for the device's items would hold
    // back the first frame, which shows the stored ones: it follows that frame.
    if (!firstFrameDrawn_) {
        calendarsAnswerWaits_ = true;
        return;
    }
    // Access granted: the mirror folders and the device's items join the
    // screens shown without them.
    if (gDBAccess->calendarGrant() == 1 || gDBAccess->reminderGrant() == 1) {
        desktopView_->OnInitFolderItem();
        desktopView_->OnReload();
    }
    calendarsAnswered_ = true;
}

void QuiloHDAppDelegate::initProcess2()
{
    if (!desktopView_ || process2Done_)
        return;
    process2Done_ = true;
    step(QStringLiteral("initProcess2"));
    alarmNoteIdx_ = -1;
    if (gSettings.passcodeLockOn() && gSettings.OPT_LOCKSTARTUP)
        desktopView_->showPasscode();
    if (localNotif_) {
        const int idx = localNotif_->todoEvent().toInt();
        if (!localNotif_->todoEvent().isEmpty() && gDBAccess->getNoteWithIdx(idx)) {
            alarmNoteIdx_ = idx;
            NotificationScheduler::shared().cancelLocalNotification(*localNotif_);
            showNote(idx);
        }
        localNotif_.reset();
    }
    desktopView_->OnInitFolderItem();
    desktopView_->showFolder(gSettings.OPT_LATESTFOLDER);
    showMainView();
    if (launchReschedule_ || launchRollForward_) {
        // Once the first frame is drawn, not against it: the roll-forward,
        // the screens updated with what it moved, then the reschedule's worker.
        FirstFrame::watch(desktopView_, FirstFrame::When::AfterPaint, [self = QPointer<QuiloHDAppDelegate>(this)] {
            if (self)
                self->afterFirstFrame();
        }, kAppearFallbackMs);
    }

    // Pictures the last run took and had not made notes yet come first, as
    // if handed over now; each kept file goes once its note is stored. One
    // that run had put into a note the store took is not made a note again.
    desktopView_->setKeptPictureHooks(
        [](const QString& kept, const QString& photo) {
            if (!KeptPictures::notePlaced(kept, photo))
                qWarning("The note of the kept picture %s could not be written", qPrintable(kept));
        },
        [](const QString& kept) { KeptPictures::forget(kept); });
    const QStringList kept = KeptPictures::settle(
        KeptPictures::folder(),
        [](const QStringList& photos) { return gDBAccess ? NamedPhotos::among(*gDBAccess, photos) : std::nullopt; },
        [](const QString& photo) {
            // Made for a note never stored: gone unless a note names it.
            const QString image = DataHome::quiloFolder() + QStringLiteral("/image/");
            if (gDBAccess)
                gDBAccess->removeFilesAfterCommit({image + photo, image + QStringLiteral("thumb_") + photo});
        });
    for (const QString& path : kept) {
        if (!placeHandedPicture([this, path] { return desktopView_->createNoteWithKeptPicture(path); }))
            showMessage(window(), LocalizedString(QStringLiteral("0_01")),
                        LocalizedString(QStringLiteral("sh_open_01")).arg(QDir::toNativeSeparators(path)),
                        LocalizedString(QStringLiteral("31_06")));
    }
    const QList<QUrl> urls = std::exchange(pendingUrls_, {});
    for (const QUrl& url : urls)
        openURL(url);
    // A crash the gate let pass: its report is offered now, never sent unasked.
    if (!crashGateUsed_ && crash_->didCrashInLastSession())
        crash_->processPendingReports(window(), [](CrashSendResult) {});
}

void QuiloHDAppDelegate::showMainView()
{
    step(QStringLiteral("showMainView"));
    StartupLog::watchFirstPaint(desktopView_);
    ViewAnimation::fadeIn(desktopView_, 500, [this](QPainter& p, const QRect& r) { paintBeneathMainView(p, r); });
    FirstFrame::watch(desktopView_, FirstFrame::When::AfterPaint, [self = QPointer<QuiloHDAppDelegate>(this)] {
        if (!self)
            return;
        self->firstFrameDrawn_ = true;
        self->startPendingPicture();
        // Before the launch's reschedule, which follows this frame too.
        self->startAlarms();
        self->installSessionLockWatch();
        // Pictures drawn ahead for that frame and not asked for by it.
        ImageCatalog::dropPrepared();
        StartupWarmup::keepMainScreenPictures();
        // The date formats the first frame used were made as it asked for
        // them (the same ones); the rest are made here, not before it.
        if (gFunction)
            gFunction->initDateFormatter();
        if (std::exchange(self->calendarsAnswerWaits_, false))
            self->onCalendarsAnswered();
        if (self->children_.afterFirstFrame)
            self->children_.afterFirstFrame(self->window());
    }, kAppearFallbackMs);
    // "Did appear" once its first frame is drawn, as the name says: its
    // settings write waits for the disk and would hold that frame back.
    FirstFrame::watch(desktopView_, FirstFrame::When::AfterPaint, [view = QPointer<MainView>(desktopView_)] {
        if (view)
            view->viewDidAppear();
    }, kAppearFallbackMs);
}

void QuiloHDAppDelegate::startAlarms()
{
    // The desktop's notification service is reached over the session bus and
    // the missed alarms are looked for: neither changes the first frame, so
    // they follow it. Missed ones still fire before the first full reschedule
    // may replace them.
    if (alarmAlerts_ || !window_)
        return;
    alarmAlerts_ = std::make_unique<AlarmAlerts>(window_.get());
    alarmAlerts_->setReceiver([this](const LocalNotification& n, bool active) { didReceiveLocalNotification(n, active); });
    alarmAlerts_->start();
}

void QuiloHDAppDelegate::afterFirstFrame()
{
    startAlarms();
    bool rolled = false;
    if (std::exchange(launchRollForward_, false)) {
        const int changed = RollForwardHooks::changedRuns();
        rollForward(int(AppHookPoint::Launch));
        rolled = RollForwardHooks::changedRuns() != changed;
        // The screens drawn before it show what it moved once it stored any.
        if (desktopView_ && rolled)
            desktopView_->OnReload();
    }
    // The alarms an earlier run planned for the rows that handed their rule on go.
    if (std::exchange(launchReschedule_, false))
        startLaunchReschedule(rolled);
}

void QuiloHDAppDelegate::dayChanged()
{
    if (!desktopView_ || !gDBAccess || terminated_)
        return;
    // As on a return to the app: the new day's occurrences are stored first
    // (on the store's writer), then the alarms and the badge follow them and
    // every number and mark of today is counted again, the new ones listed.
    StoreWriter::shared().submit<bool>(
        this, [](DBAccess& db) { return RollForwardHooks::atDayChange(db); },
        [this](bool changed) {
            if (!desktopView_ || terminated_)
                return;
            // A row that handed its rule on keeps no alarm: its planned one goes.
            rescheduleAlarmsOnWorker(changed);
            desktopView_->OnReload();
        });
}

void QuiloHDAppDelegate::rescheduleAlarmsOnWorker(bool prune)
{
    {
        std::lock_guard lock(alarmMutex_);
        if (alarmWorkerBusy_) {
            alarmAgain_ = std::max(alarmAgain_, prune ? 2 : 1);
            return;
        }
    }
    startLaunchReschedule(prune);
}

void QuiloHDAppDelegate::startLaunchReschedule(bool prune)
{
    if (!gFunction)
        return;
    startAlarms();
    NotificationScheduler::shared();   // made on the main thread, before any worker asks
    WorkerSettings::publish();         // the badge mode the worker reads
    waitForAlarmWorker();
    {
        std::lock_guard lock(alarmMutex_);
        alarmWorkerBusy_ = true;
        alarmAgain_ = 0;
    }
    Function* f = gFunction;
    alarmWorker_.reset(QThread::create([this, f, prune] {
        int again = prune ? 2 : 1;
        while (again != 0) {
            if (again == 2)
                f->resetAlarms();
            f->resetAllAlarmAndBadge(again == 2);
            std::lock_guard lock(alarmMutex_);
            again = std::exchange(alarmAgain_, 0);
            if (again == 0)
                alarmWorkerBusy_ = false;
        }
    }));
    alarmWorker_->setObjectName(QStringLiteral("launchReschedule"));
    alarmWorker_->start(QThread::LowPriority);
}

void QuiloHDAppDelegate::rescheduleAlarms(bool prune)
{
    startAlarms();
    WorkerSettings::publish();   // a busy worker runs this one after its own
    {
        std::lock_guard lock(alarmMutex_);
        if (alarmWorkerBusy_) {
            alarmAgain_ = std::max(alarmAgain_, prune ? 2 : 1);
            return;
        }
    }
    if (prune)
        gFunction->resetAlarms();
    gFunction->resetAllAlarmAndBadge(prune);
}

void QuiloHDAppDelegate::waitForAlarmWorker()
{
    if (alarmWorker_)
        alarmWorker_->wait();
}

void QuiloHDAppDelegate::launchAutoSync()
{
    if (!desktopView_)
        return;
    // The sign-ins are read from the keychain in the background: the check
    // waits for them, without holding up the window.
    SecretStore::shared()->load({kGoogleKeychainItemName, kEvernoteKeychainItemName});
    if (!SecretStore::shared()->loaded()) {
        QPointer<QuiloHDAppDelegate> self(this);
        SecretStore::shared()->whenLoaded(desktopView_, [self] {
            if (self)
                self->launchAutoSync();
        });
        return;
    }
    SyncControl* sync = desktopView_->syncControl();
    if (!sync)
        return;
    if (gSettings.OPT_SYNCSITE == SyncSite::Drive) {
        if (sync->googleSyncNow() || !gSettings.OPT_GOOGLEAUTOSYNC)
            return;
        GoogleSession::setSharedSessionID(ServiceConfig::googleClientId(), ServiceConfig::googleClientSecret(),
                                          QStringLiteral("dAREvaze:Google Drive"));
        if (GoogleSession::sharedSession()->isAuthenticated()) {
            gSettings.userStartedSync = false;
            sync->performSync();
        }
    } else if (gSettings.OPT_SYNCSITE == SyncSite::NoteService) {
        if (sync->evernoteSyncNow() || !gSettings.OPT_AUTOSYNC)
            return;
        EvernoteSession::setSharedSessionHost(ServiceConfig::evernoteHost(), ServiceConfig::evernoteConsumerKey(),
                                              ServiceConfig::evernoteConsumerSecret());
        if (EvernoteSession::sharedSession()->isAuthenticated()) {
            if (gSettings.OPT_EVERNOTEFULLSYNC) {
                sync->answerFirstSync();
            } else {
                gSettings.userStartedSync = false;
                sync->performSync();
            }
        }
    }
}

void QuiloHDAppDelegate::rollForward(int hookPoint)
{
    AppHooks::run(AppHookPoint(hookPoint));
}

void QuiloHDAppDelegate::showWindow()
{
    if (window_->isVisible())
        return;
    window_->show();
    window_->fitToScreen();
}

void QuiloHDAppDelegate::fail(const QString& message)
{
    startError_ = message.isEmpty() ? LocalizedString(QStringLiteral("0_03")) : message;
    step(QStringLiteral("failed"));
    startPendingPicture();
    if (quiet_ || !window_)
        return;
    showWindow();
    showMessage(window(), LocalizedString(QStringLiteral("0_01")), startError_, LocalizedString(QStringLiteral("31_06")),
                [] { QCoreApplication::exit(1); });
}
