#pragma once
// The application object: starts the system in order (crash gate, initApp,
// initProcess behind the "Updating DB..." overlay when needed, initProcess2
// once the calendar stores answered), follows the window's life cycle
// (minimised or hidden, the session locked, closed; SIGTERM and SIGINT close
// it; ActivationMap says which desktop change is which step),
// answers alarms, pictures handed over and time changes, and shows the
// desktop picture behind the main screen.

#include "app/ActivationMap.h"
#include "platform/crash/CrashReporting.h"
#include "platform/notifications/LocalNotification.h"
#include "shell/main/MainView.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class AlarmAlerts;
class AppSyncHost;
class DayChangeWatcher;
class IdleInhibitor;
class InterfaceWindow;
class QLabel;
class QPainter;
class QThread;
class QWidget;
class SoundEffect;
class StartupLoad;
class StatusBarStandIn;

class QuiloHDAppDelegate : public QObject {
    Q_OBJECT
public:
    // reporter: null makes the crash reporter of the data home. children:
    // the screens of the main screen (assembleMainChildren() in the app).
    QuiloHDAppDelegate(std::unique_ptr<CrashReporting> reporter, MainChildFactory children);
    ~QuiloHDAppDelegate() override;

    // The launch: window, crash gate, then setupApplication now or after the
    // crash reporter's answer. False when the start failed at once.
    bool didFinishLaunching(const std::optional<LocalNotification>& launchNotification = std::nullopt);
    // The launch without a launch notification, as the tests and main() start it.
    bool initApp() { return didFinishLaunching(); }

    // A started reporter's answer: the last run crashed so soon after its
    // start that this one waits for the user before it opens the store.
    static bool crashGateHolds(const CrashReporting& started);

    // The start's work begun beside this object (main()): the launch takes
    // the toolkit object and the store from it instead of making them. Set
    // before the launch; it outlives the launch.
    void setStartupLoad(StartupLoad* load) { load_ = load; }

    QString startError() const { return startError_; }
    // Tests: no error alerts.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // What ends the process after the window closed or a quit signal (tests replace it).
    void setQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }

    // The interface (1024 x 768 or 768 x 1024) and the window holding it.
    QWidget* window() const;
    InterfaceWindow* mainWindow() const { return window_.get(); }
    MainView* desktopView() const { return desktopView_; }
    // The device's calendars answered the launch's access request and the
    // screens took in what it brought.
    bool calendarsAnswered() const { return calendarsAnswered_; }
    // The steps run so far, in order (tests read the launch order).
    const QStringList& steps() const { return steps_; }

    // ---- life cycle
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    void prepareTerminate();
    // A quit signal or the window's close: the save path, then the end.
    void quitRequested();
    // The display connection lost: no window can be shown or closed any
    // more, and the process ends right after this. The save path a close
    // takes, then the work off the UI thread and the store ended as the end
    // of the run ends them.
    void displayLost();

    // ---- requests of the system
    void didReceiveLocalNotification(const LocalNotification& n, bool appActive);
    bool openURL(const QUrl& url);
    void significantTimeChange();
    void resetBG(bool animated);
    void showNote(int noteIdx);
    void EnableSleep();
    void DisableSleep();
    void applicationDidSyncBackground() { bgTask_ = false; }
    void playSound(int index);
    void stopSound();
    static QString soundResourceName(int index);

    int alarmNoteIdx() const { return alarmNoteIdx_; }
    bool isInitApp() const { return initAppFlag_; }
    // Tests: what notices a new day or time zone (null before the main screen).
    DayChangeWatcher* dayChangeWatcher() const { return dayWatcher_.get(); }
    IdleInhibitor* idleInhibitor() const { return idle_.get(); }

private:
    void setupApplication();
    bool initAppStep();
    void initProcess();
    void initProcess2();
    void showMainView();
    void launchAutoSync();
    void rollForward(int hookPoint);
    // Shows the window (fitted to the screen) unless it is shown already.
    void showWindow();
    void fail(const QString& message);
    void step(const QString& name);
    void installWindowWatch();
    // The session bus is reached through its own thread, which the caller
    // waits for: done once the first frame is drawn, not before it.
    void installSessionLockWatch();
    // Runs the life-cycle steps a desktop change maps to.
    void runSteps(const QList<ActivationMap::Step>& steps);
    // The full alarm and badge reschedule: the launch's runs on a worker once
    // the main screen is up; a later one asked while it runs is done by that
    // worker after it (prune: drop records of notes without alarms first).
    void startLaunchReschedule(bool prune = false);
    // The same reschedule asked later, on its worker: taken by a worker that
    // is busy, else on a new one.
    void rescheduleAlarmsOnWorker(bool prune = false);
    // A new day or time zone ("NOTI_CHANGEDATE"): what a return to the app
    // does for today, with the store written off the UI thread.
    void dayChanged();
    // The alarms' desktop service and the missed-alarm check, once: after the
    // first frame, or earlier when a reschedule or a day change comes first.
    void startAlarms();
    // The launch's work that waits for the first frame (roll-forward, reschedule).
    void afterFirstFrame();
    // What the window shows beneath the main screen (its colour and the
    // desktop picture), for the main screen's fade-in.
    void paintBeneathMainView(QPainter& p, const QRect& r) const;
    void startPendingPicture();
    // The device's calendars answered: the screens take in what access brought.
    void onCalendarsAnswered();
    void rescheduleAlarms(bool prune);
    void waitForAlarmWorker();
    // The end of the run: the handed-over pictures not yet made notes are
    // kept for the next start (KeptPictures).
    void keepWaitingPictures();
    // After the end's own saves, on the store's writer: the kept files and
    // photos of the pictures the run held in notes, as those saves left them.
    void settleEndedPictures();
    // A picture handed over, or kept by the last run, becomes a note in the
    // all-notes folder, the window shown, raised and active first: false when
    // it is no picture.
    bool placeHandedPicture(const std::function<bool()>& create);
    // Keeps each picture the main view holds that is kept nowhere yet: the
    // paths of those that could not be kept.
    QStringList keepPictures();
    // The window's close by the user: false (and a question) while text or
    // strokes whose save was refused would be dropped; the answer closes it
    // or keeps it.
    bool mayCloseWindow();
    // The end of the run's work: the alarm worker, the work off the UI thread
    // and the store, each waited for; once.
    void endWork();
    // The shared store: the one opened beside the launch when there is one, else opened now.
    bool openStore(QString* error);

    std::unique_ptr<CrashReporting> crash_;
    StartupLoad* load_ = nullptr;
    ActivationMap activation_;
    MainChildFactory children_;
    std::unique_ptr<InterfaceWindow> window_;
    QPointer<MainView> desktopView_;
    QPointer<QWidget> overlay_;
    QPointer<QLabel> background_;
    std::function<void()> pendingPicture_;   // drawn once the main screen's first frame is
    StatusBarStandIn* statusBar_ = nullptr;
    std::unique_ptr<AlarmAlerts> alarmAlerts_;
    std::unique_ptr<DayChangeWatcher> dayWatcher_;
    std::unique_ptr<IdleInhibitor> idle_;
    // What the sync engines ask of the application (set as the shared host).
    std::shared_ptr<AppSyncHost> syncHost_;
    std::unique_ptr<SoundEffect> soundEffect_;
    std::unique_ptr<LocalNotification> localNotif_;
    std::unique_ptr<QThread> alarmWorker_;
    std::mutex alarmMutex_;
    bool alarmWorkerBusy_ = false;   // alarmMutex_
    int alarmAgain_ = 0;             // alarmMutex_: 0 nothing, 1 reschedule, 2 prune and reschedule
    bool launchReschedule_ = false;
    bool launchRollForward_ = false;
    bool calendarsAnswered_ = false;
    bool firstFrameDrawn_ = false;
    bool sessionLockWatched_ = false;
    bool calendarsAnswerWaits_ = false;   // answered before the first frame: handled after it
    std::function<void()> quit_;
    QStringList steps_;
    QList<QUrl> pendingUrls_;
    std::vector<MainView::EndedPicture> endedPictures_;
    QString startError_;
    int alarmNoteIdx_ = -1;
    bool isPreviousCrash_ = false;
    bool crashGateHolds_ = false;
    bool noNeedReloadTodo_ = false;
    bool bgTask_ = false;
    bool initAppFlag_ = false;
    bool inBackground_ = false;
    bool quiet_ = false;
    bool terminated_ = false;
    bool workEnded_ = false;
    bool askingToClose_ = false;
    bool started_ = false;
    bool crashGateUsed_ = false;
    bool process2Done_ = false;
};
