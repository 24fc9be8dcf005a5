// The application object's life cycle after the launch: activation, resign,
// background and foreground, the end of the run, alarms, pictures handed
// over, time changes, the desktop picture, alarm sounds and the idle timer.

#include "app/QuiloHDAppDelegate.h"

#include "app/AppHooks.h"
#include "app/AppSyncHost.h"
#include "app/DesktopPictures.h"
#include "app/IdleInhibitor.h"
#include "app/KeptPictures.h"
#include "app/RollForwardHooks.h"
#include "app/SessionLockWatch.h"
#include "model/settingsblock/SyncSite.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/notifications/NotificationScheduler.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/main/MainView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "store/NamedPhotos.h"
#include "store/StoreWriter.h"
#include "toolkit/Function.h"
#include "toolkit/controls/services/SoundEffect.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {

// The window minimised or hidden by the desktop is the user leaving; restored
// or shown again, the return.
class WindowWatch : public QObject {
public:
    WindowWatch(QObject* parent, std::function<void(bool away)> changed)
        : QObject(parent), changed_(std::move(changed)) {}
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::WindowStateChange: {
            const bool now = w->windowState() & Qt::WindowMinimized;
            const bool before = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
            if (now != before)
                changed_(now);
            break;
        }
        // Only the desktop's own hiding: our show and close are no departure.
        case QEvent::Hide:
            if (event->spontaneous())
                changed_(true);
            break;
        case QEvent::Show:
            if (event->spontaneous())
                changed_(bool(w->windowState() & Qt::WindowMinimized));
            break;
        default:
            break;
        }
        return false;
    }
private:
    std::function<void(bool)> changed_;
};

} // namespace

void QuiloHDAppDelegate::installWindowWatch()
{
    window_->installEventFilter(new WindowWatch(this, [this](bool away) {
        if (!terminated_)
            runSteps(activation_.windowAway(away));
    }));
}

void QuiloHDAppDelegate::installSessionLockWatch()
{
    if (sessionLockWatched_)
        return;
    sessionLockWatched_ = true;
    new SessionLockWatch(this, [this](bool locked) {
        if (!terminated_)
            runSteps(activation_.sessionLocked(locked));
    });
}

void QuiloHDAppDelegate::runSteps(const QList<ActivationMap::Step>& steps)
{
    for (ActivationMap::Step step : steps) {
        switch (step) {
        case ActivationMap::Step::ResignActive: applicationWillResignActive(); break;
        case ActivationMap::Step::EnterBackground: applicationDidEnterBackground(); break;
        case ActivationMap::Step::EnterForeground: applicationWillEnterForeground(); break;
        case ActivationMap::Step::BecomeActive: applicationDidBecomeActive(); break;
        }
    }
}

void QuiloHDAppDelegate::applicationDidBecomeActive()
{
    if (gFunction)
        gFunction->resetYearTimeCount();
    // A day or zone that changed while away turns today's marks as at midnight.
    if (dayWatcher_)
        dayWatcher_->applicationDidBecomeActive();
    if (!initAppFlag_ && desktopView_ && gDBAccess) {
        if (!noNeedReloadTodo_) {
            const int changed = RollForwardHooks::changedRuns();
            rollForward(int(AppHookPoint::ActivationAfterBackground));
            // The rows that handed their rule on keep no alarm: their planned ones go.
            rescheduleAlarms(RollForwardHooks::changedRuns() != changed);
            noNeedReloadTodo_ = true;
            gDBAccess->refreshEventSource();
            gDBAccess->refreshReminderSource();
        }
        desktopView_->OnReload();
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("RELOAD_ITUNESSHARING_EVENT"));
    }
    initAppFlag_ = false;
}

void QuiloHDAppDelegate::applicationWillResignActive()
{
    prepareTerminate();
}

void QuiloHDAppDelegate::prepareTerminate()
{
    if (!gFunction)
        return;   // nothing started yet
    gSettings.writeBack(UserDefaults::standard());
    if (desktopView_)
        desktopView_->OnClose();
    if (gDBAccess) {
        rollForward(int(AppHookPoint::Resign));
        rescheduleAlarms(true);
    }
    if (desktopView_) {
        if (desktopView_->isCurrentFolderIsLock())
            desktopView_->showPasscode();
        else if (gSettings.passcodeLockOn() && gSettings.OPT_LOCKSTARTUP)
            desktopView_->showPasscode();
    }
}

void QuiloHDAppDelegate::applicationWillTerminate()
{
    // First, so that no picture starts its note while the end closes what is open.
    keepWaitingPictures();
    if (desktopView_) {
        SyncControl* sync = desktopView_->syncControl();
        if (sync && (sync->evernoteSyncNow() || sync->googleSyncNow()))
            sync->terminateSync();
    }
    prepareTerminate();
    settleEndedPictures();
}

void QuiloHDAppDelegate::settleEndedPictures()
{
    if (endedPictures_.empty())
        return;
    // Behind the end's own saves, which the end waits for before the store closes.
    std::vector<KeptPictures::Ended> ended;
    for (const MainView::EndedPicture& p : std::exchange(endedPictures_, {}))
        ended.push_back({p.photo, p.keptAs, p.takenOut});
    StoreWriter::shared().submit<bool>(nullptr, [ended = std::move(ended)](DBAccess& db) {
        const QString image = DataHome::quiloFolder() + QStringLiteral("/image/");
        KeptPictures::settleEnded(
            ended, [&db](const QStringList& photos) { return NamedPhotos::among(db, photos); },
            [&db, &image](const QString& photo) {
                db.removeFilesAfterCommit({image + photo, image + QStringLiteral("thumb_") + photo});
            });
        return true;
    });
}

QStringList QuiloHDAppDelegate::keepPictures()
{
    if (!desktopView_)
        return {};
    return desktopView_->keepWaitingPictures([](const QString& path, const QByteArray& bytes, const QString& placedAs) {
        return KeptPictures::keepOne(KeptPictures::folder(), {path, bytes, placedAs});
    });
}

void QuiloHDAppDelegate::keepWaitingPictures()
{
    // A picture this run took becomes a note all the same: at the next start.
    // Those in notes the store has not answered for are kept too, with the
    // note's photo: the next start sees whether that note was stored.
    QStringList notKept = keepPictures();
    if (desktopView_)
        endedPictures_ = desktopView_->endPictures();
    QStringList files;
    for (const QUrl& url : std::as_const(pendingUrls_)) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    pendingUrls_.clear();
    notKept += KeptPictures::keepFiles(KeptPictures::folder(), files);
    for (const QString& path : std::as_const(notKept))
        qWarning("The picture %s could not be kept for the next start", qPrintable(path));
}

void QuiloHDAppDelegate::quitRequested()
{
    if (terminated_)
        return;
    terminated_ = true;
    // The window goes first: the saving behind it is none of the user's waiting.
    if (window_)
        window_->hide();
    applicationWillTerminate();
    quit_();
}

void QuiloHDAppDelegate::displayLost()
{
    // Nothing is hidden: every call on the window would meet the broken
    // connection. What a close keeps is kept all the same.
    if (!terminated_) {
        terminated_ = true;
        applicationWillTerminate();
    }
    endWork();
}

void QuiloHDAppDelegate::applicationDidEnterBackground()
{
    inBackground_ = true;
    syncHost_->setInBackground(true);
    if (!desktopView_)
        return;
    SyncControl* sync = desktopView_->syncControl();
    const int site = gSettings.OPT_SYNCSITE;
    if (!sync || (site != SyncSite::Drive && site != SyncSite::NoteService))
        return;
    const bool syncing = site == SyncSite::Drive ? sync->googleSyncNow() : sync->evernoteSyncNow();
    if (syncing) {
        bgTask_ = true;   // the running sync goes on while the window is minimised
        return;
    }
    const bool autoSync = site == SyncSite::Drive ? gSettings.OPT_GOOGLEAUTOSYNC : gSettings.OPT_AUTOSYNC;
    const bool fullPending = site == SyncSite::Drive ? gSettings.OPT_GOOGLEFULLSYNC : gSettings.OPT_EVERNOTEFULLSYNC;
    if (autoSync && gSettings.autoSyncPending && !sync->getSyncButtonState() && !fullPending) {
        bgTask_ = true;
        gSettings.userStartedSync = false;
        sync->performSync();
    }
}

void QuiloHDAppDelegate::applicationWillEnterForeground()
{
    if (bgTask_)
        applicationDidSyncBackground();
    inBackground_ = false;
    syncHost_->setInBackground(false);
    if (gFunction)
        gFunction->resetTimeZone();
    noNeedReloadTodo_ = false;
    launchAutoSync();
}

// ---------------------------------------------------------------- alarms

QString QuiloHDAppDelegate::soundResourceName(int index)
{
    static const char* const kNames[] = {"alert_43", "alert_24", "birdSound", "alarmclock",
                                         "trumpet", "musicalStringsChimes", "pianoAccentMelody", "happyBirthday"};
    if (index < 0 || index >= int(std::size(kNames)))
        return {};
    return QString::fromLatin1(kNames[index]);
}

void QuiloHDAppDelegate::playSound(int index)
{
    stopSound();
    const QString name = soundResourceName(index);
    if (name.isEmpty())
        return;
    soundEffect_ = SoundEffect::create(SoundEffect::builtinSoundPath(name));
    if (soundEffect_)
        soundEffect_->play();
}

void QuiloHDAppDelegate::stopSound()
{
    soundEffect_.reset();
}

void QuiloHDAppDelegate::didReceiveLocalNotification(const LocalNotification& n, bool appActive)
{
    if (!noNeedReloadTodo_) {
        rollForward(int(AppHookPoint::Notification));
        noNeedReloadTodo_ = true;
    }
    const QString text = n.todoEvent();
    const std::optional<Data_Note> note =
        (gDBAccess && !text.isEmpty()) ? gDBAccess->getNoteWithIdx(text.toInt()) : std::nullopt;
    if (!note) {
        NotificationScheduler::shared().cancelLocalNotification(n);
        return;
    }
    alarmNoteIdx_ = note->idx();
    if (!appActive) {
        NotificationScheduler::shared().cancelLocalNotification(n);
        showNote(alarmNoteIdx_);
        return;
    }
    if (note->notetype() == 3)
        playSound(note->extraint3() + 5);
    else if (note->notetype() == 1)
        playSound(note->extraint3());
    AlertQuestion question;
    question.message = QStringLiteral("%1\n\n%2").arg(note->title(),
                                                  gFunction->getDateStrFromDate(note->duedate(), note->extraint1() != 0));
    question.buttons = {LocalizedString(QStringLiteral("31_06")), LocalizedString(QStringLiteral("22_64"))};
    question.cancelIndex = 0;
    showAlert(window(), question, [this](int index, const QStringList&) {
        stopSound();
        if (index == 0)
            return;
        if (localNotif_) {
            NotificationScheduler::shared().cancelLocalNotification(*localNotif_);
            localNotif_.reset();
        }
        showNote(alarmNoteIdx_);
    });
}

void QuiloHDAppDelegate::showNote(int noteIdx)
{
    if (!gDBAccess || !desktopView_)
        return;
    const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(noteIdx);
    if (!note)
        return;
    const auto folder = gDBAccess->getFolderWithIdx(note->folderidx());
    if (!folder)
        return;
    const bool needPasscode = !gSettings.passcodeShowing && folder->lock() && gSettings.passcodeLockOn();
    desktopView_->showNote(noteIdx, false);
    desktopView_->showFolder(folder->idx());
    if (needPasscode)
        desktopView_->showPasscode();
}

// ---------------------------------------------------------------- other requests

bool QuiloHDAppDelegate::openURL(const QUrl& url)
{
    if (!desktopView_ || !process2Done_) {
        pendingUrls_ << url;   // taken once the main screen is up
        return true;
    }
    const bool ok = placeHandedPicture([this, &url] { return desktopView_->createNoteWithImageUrl(url); });
    if (!ok)
        showMessage(window(), LocalizedString(QStringLiteral("0_01")),
                    LocalizedString(QStringLiteral("sh_open_01")).arg(url.toDisplayString(QUrl::PreferLocalFile)),
                    LocalizedString(QStringLiteral("31_06")));
    return ok;
}

bool QuiloHDAppDelegate::placeHandedPicture(const std::function<bool()>& create)
{
    if (window_) {
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }
    desktopView_->showFolder(0);
    return create();
}

void QuiloHDAppDelegate::significantTimeChange()
{
    if (gFunction)
        gFunction->resetYearTimeCount();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_CHANGEDATE"));
}

void QuiloHDAppDelegate::resetBG(bool animated)
{
    const int value = gSettings.OPT_DEFAULTBACKGROUND;
    if (value == gSettings.currentBackground || !window_)
        return;
    delete background_;
    const QSize size = Orientation::interfaceSize(window_->orientation());
    if (value >= 0 && value < DesktopPictures::kCount) {
        auto* label = new QLabel(window());
        label->setObjectName(QStringLiteral("desktopPicture"));
        // Drawn on a worker (a million gradient pixels take longer than the rest
        // of the start's first steps); the label shows it when it is ready, and
        // a label gone by then takes nothing. The label is only looked at on the
        // main thread; the application outlives the pool's tasks.
        auto draw = [value, target = QPointer<QLabel>(label)] {
            QImage picture = DesktopPictures::picture(value, QSize(1024, 1024));
            QMetaObject::invokeMethod(qApp, [target, picture = std::move(picture)]() mutable {
                if (!target)
                    return;
                // An opaque picture over the whole label: the window need not
                // fill its background under it first (the label is at most the
                // interface's size, 1024 points each way).
                const bool covers = !picture.hasAlphaChannel() && picture.width() >= target->width() &&
                                    picture.height() >= target->height();
                // Handed over, not copied: four megabytes.
                target->setPixmap(QPixmap::fromImage(std::move(picture)));
                if (covers)
                    target->setAttribute(Qt::WA_OpaquePaintEvent);
            }, Qt::QueuedConnection);
        };
        // At launch, after the main screen's first frame: touching those
        // megabytes for the first time beside it holds that frame back more
        // than the picture arriving a few frames later shows.
        if (firstFrameDrawn_) {
            QThreadPool::globalInstance()->start(std::move(draw));
        } else {
            pendingPicture_ = std::move(draw);
        }
        label->setScaledContents(false);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(QRect(QPoint(0, 0), size));
        label->show();
        label->lower();
        background_ = label;
        if (animated) {
            ViewAnimation::setAlpha(label, 0);
            ViewAnimation::animateAlpha(label, 1.0, 500);
        }
    }
    gSettings.currentBackground = value;
    if (desktopView_)
        desktopView_->rotateScreen(window_->orientation());
}

void QuiloHDAppDelegate::startPendingPicture()
{
    if (auto draw = std::exchange(pendingPicture_, {}))
        QThreadPool::globalInstance()->start(std::move(draw));
}

void QuiloHDAppDelegate::paintBeneathMainView(QPainter& p, const QRect& r) const
{
    QWidget* root = window();
    if (!root)
        return;
    const QPixmap picture = background_ && background_->isVisible() ? background_->pixmap() : QPixmap();
    // As the label shows it: at its top left, unscaled, clipped to the label.
    const QRect shown =
        picture.isNull() ? QRect() : QRect(background_->geometry().topLeft(), picture.size()) & background_->geometry() & r;
    const double alpha = picture.isNull() ? 0.0 : ViewAnimation::alpha(background_);
    // Each pixel once: the veil's opacity applies to every stroke.
    QRegion bare(r);
    if (alpha >= 1.0 && !picture.hasAlphaChannel())
        bare -= shown;
    p.save();
    p.setClipRegion(bare, Qt::IntersectClip);
    p.fillRect(r, root->palette().brush(root->backgroundRole()));
    p.restore();
    if (picture.isNull())
        return;
    p.save();
    // A picture fading in itself is drawn over the colour: close, not exact.
    p.setOpacity(p.opacity() * alpha);
    p.setClipRect(shown, Qt::IntersectClip);
    p.drawPixmap(background_->geometry().topLeft(), picture);
    p.restore();
}

void QuiloHDAppDelegate::EnableSleep()
{
    if (desktopView_) {
        SyncControl* sync = desktopView_->syncControl();
        if (sync && (sync->evernoteSyncNow() || sync->googleSyncNow()))
            return;
    }
    idle_->enableSleep();
}

void QuiloHDAppDelegate::DisableSleep()
{
    idle_->disableSleep();
}
