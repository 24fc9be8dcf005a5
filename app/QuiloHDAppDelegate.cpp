#include "app/QuiloHDAppDelegate.h"

#include "app/AlarmAlerts.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/StoreAlarmQueries.h"

#include "platform/core/DataHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "store/holidays/Holidays.h"
#include "toolkit/Function.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

QuiloHDAppDelegate::QuiloHDAppDelegate()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { applicationStateChanged(int(s)); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuiloHDAppDelegate::prepareTerminate);
}

QuiloHDAppDelegate::~QuiloHDAppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    dayWatcher_.reset();
    alarmAlerts_.reset();
    window_.reset();
    destroySharedStore();
    delete gFunction;
    gFunction = nullptr;
}

bool QuiloHDAppDelegate::initApp()
{
    // The toolkit object comes first: everything after it may call it.
    delete gFunction;
    gFunction = new Function();

    UserDefaults& defaults = UserDefaults::standard();
    defaults.open();
    gSettings.readAll(defaults);
    gSettings.applyCrashGuard(defaults, /*isPreviousCrash=*/false);
    gSettings.applyFirstRunFixes(/*hasCamera=*/false);
    gFunction->resetYearTimeCount();
    gFunction->initDateFormatter();

    window_ = std::make_unique<QWidget>();
    window_->setWindowTitle(LocalizedString(QStringLiteral("0_01")));
    window_->resize(1024, 768);
    window_->show();

    if (!openStore())
        return false;
    DataHome::ensureDir(DataHome::documents());

    // Alarms: missed ones fire before the first full reschedule may replace them.
    alarmAlerts_ = std::make_unique<AlarmAlerts>(window_.get());
    alarmAlerts_->start();
    installStoreAlarmQueries();
    gFunction->resetAllAlarmAndBadge(false);
    // Month pages take the holidays of the user's country from the tables.
    gDBAccess->setHolidayLoader([](double begin, double end) { return Holidays::loadHoliday(*gFunction, begin, end); });

    dayWatcher_ = std::make_unique<DayChangeWatcher>(*gFunction);
    // Bound to the delegate: delivered on the main thread, never after it is gone.
    NotificationCenter::defaultCenter().addObserver(static_cast<QObject*>(this), QStringLiteral("NOTI_CHANGEDATE"),
        [](const Notification&) { NotificationScheduler::shared().checkDue(); });
    dayWatcher_->start();

    const QString recovery = defaults.recoveryMessage();
    if (!recovery.isEmpty() && !quiet_) {
        QTimer::singleShot(0, window_.get(), [w = window_.get(), recovery] {
            QMessageBox::warning(w, LocalizedString(QStringLiteral("0_04")), recovery);
        });
    }
    return true;
}

bool QuiloHDAppDelegate::openStore()
{
    QString error;
    bool overlay = storeStartNeedsOverlay();
    if (!overlay) {
        if (!createSharedStore(&error)) {
            fail(error);
            return false;
        }
        overlay = storeStartNeedsOverlay();
    }
    if (!overlay)
        return true;

    // A new or older database: the rest of the start waits behind the overlay.
    auto* cover = new QWidget(window_.get());
    cover->setGeometry(window_->rect());
    cover->setStyleSheet(QStringLiteral("background: rgba(0,0,0,150); color: white; font-size: 20px;"));
    auto* layout = new QVBoxLayout(cover);
    layout->addWidget(new QLabel(LocalizedString(QStringLiteral("0_02"))), 0, Qt::AlignCenter);
    cover->show();
    QCoreApplication::processEvents();

    const bool ok = createSharedStore(&error) && DBUpdate(&error);
    delete cover;
    if (!ok)
        fail(error);
    return ok;
}

void QuiloHDAppDelegate::fail(const QString& message)
{
    startError_ = message.isEmpty() ? LocalizedString(QStringLiteral("0_03")) : message;
    if (!quiet_)
        QMessageBox::critical(window_.get(), LocalizedString(QStringLiteral("0_01")), startError_);
}

void QuiloHDAppDelegate::applicationStateChanged(int state)
{
    if (state == Qt::ApplicationActive) {
        if (wasInactive_ && gFunction) {
            gFunction->resetTimeZone();
            gFunction->resetYearTimeCount();
            if (dayWatcher_)
                dayWatcher_->applicationDidBecomeActive();
            if (gDBAccess) {
                NotificationScheduler::shared().checkDue();
                gFunction->resetAllAlarmAndBadge(false);
            }
        }
        wasInactive_ = false;
    } else if (state == Qt::ApplicationInactive) {
        wasInactive_ = true;
        prepareTerminate();
    }
}

void QuiloHDAppDelegate::prepareTerminate()
{
    gSettings.writeBack(UserDefaults::standard());
    if (gFunction && gDBAccess) {
        gFunction->resetAlarms();
        gFunction->resetAllAlarmAndBadge(false);
    }
}
