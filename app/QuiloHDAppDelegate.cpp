#include "app/QuiloHDAppDelegate.h"

#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "shell/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

QuiloHDAppDelegate::QuiloHDAppDelegate()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationInactive)
            prepareTerminate();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuiloHDAppDelegate::prepareTerminate);
}

QuiloHDAppDelegate::~QuiloHDAppDelegate() = default;

bool QuiloHDAppDelegate::initApp()
{
    // The toolkit object comes first: everything after it may call it.
    gFunction = new Function();

    UserDefaults& defaults = UserDefaults::standard();
    defaults.open();
    gSettings.readAll(defaults);
    gSettings.applyCrashGuard(defaults, /*isPreviousCrash=*/false);
    gSettings.applyFirstRunFixes(/*hasCamera=*/false);

    DataHome::ensureDir(DataHome::quiloFolder());
    DataHome::ensureDir(DataHome::documents());

    window_ = std::make_unique<QWidget>();
    window_->setWindowTitle(LocalizedString(QStringLiteral("0_01")));
    window_->resize(1024, 768);
    window_->show();

    const QString recovery = defaults.recoveryMessage();
    if (!recovery.isEmpty()) {
        QTimer::singleShot(0, window_.get(), [w = window_.get(), recovery] {
            QMessageBox::warning(w, LocalizedString(QStringLiteral("0_04")), recovery);
        });
    }
    return true;
}

void QuiloHDAppDelegate::prepareTerminate()
{
    gSettings.writeBack(UserDefaults::standard());
}
