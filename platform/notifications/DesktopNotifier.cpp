/*
 * Shows notifications through the desktop's D-Bus notification service and passes clicks back to
 * the program. show() sends an asynchronous Notify call; the id in the reply becomes the key under
 * which the notification is kept in onScreen_. An ActionInvoked signal with that id hands the
 * notification to the activated handler, and NotificationClosed forgets it. A separate broadcast
 * puts a count on the launcher icon. Replies and signals need a running event loop.
 */
#include "platform/notifications/DesktopNotifier.h"

#include "platform/core/DataHome.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>

const char* const DesktopNotifier::kService = "org.freedesktop.Notifications";
const char* const DesktopNotifier::kDesktopEntry = "velvet-quilo";

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kLauncherPath = QStringLiteral("/com/canonical/unity/launcherentry/velvet_quilo");
const QString kLauncherInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
// The key the notification specification reserves for a click on the notification itself.
const QString kDefaultAction = QStringLiteral("default");
}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), soundResolver_(&DesktopNotifier::builtinSoundFile)
{
    if (bus_.isConnected()) {
        // The slots are bound by text, so a renamed slot or changed argument types fail only at
        // run time. Their types must match the signals' D-Bus signatures.
        bus_.connect(QString::fromLatin1(kService), kPath, kInterface, QStringLiteral("ActionInvoked"),
                     this, SLOT(onActionInvoked(uint,QString)));
        bus_.connect(QString::fromLatin1(kService), kPath, kInterface, QStringLiteral("NotificationClosed"),
                     this, SLOT(onNotificationClosed(uint,uint)));
    }
}

DesktopNotifier::~DesktopNotifier()
{
    if (bus_.isConnected()) {
        bus_.disconnect(QString::fromLatin1(kService), kPath, kInterface, QStringLiteral("ActionInvoked"),
                        this, SLOT(onActionInvoked(uint,QString)));
        bus_.disconnect(QString::fromLatin1(kService), kPath, kInterface, QStringLiteral("NotificationClosed"),
                        this, SLOT(onNotificationClosed(uint,uint)));
    }
}

// The first line is the title and the rest the body: "Wake up\nRoom 4" gives "Wake up" here and
// "Room 4" from bodyOf().
QString DesktopNotifier::summaryOf(const QString& alertBody)
{
    return alertBody.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString DesktopNotifier::bodyOf(const QString& alertBody)
{
    const int nl = alertBody.indexOf(QLatin1Char('\n'));
    return nl < 0 ? QString() : alertBody.mid(nl + 1).trimmed();
}

QString DesktopNotifier::builtinSoundFile(const QString& soundName)
{
    // The name comes from a file on disk: a plain file name only.
    if (soundName.isEmpty() || soundName.contains(QLatin1Char('/')) || soundName.startsWith(QLatin1Char('.')))
        return {};
    // The sound is compiled into the program, where the notification service, another process,
    // cannot read it. It is therefore copied to a real file in the cache.
    const QString resource = QStringLiteral(":/sounds/") + soundName;
    if (!QFile::exists(resource))
        return {};
    const QString dir = DataHome::caches() + QStringLiteral("/sounds");
    const QString target = dir + QLatin1Char('/') + soundName;
    // An absent copy has size 0 and so differs from any sound that is not empty. Equal size counts
    // as up to date.
    if (QFileInfo(target).size() != QFileInfo(resource).size()) {
        DataHome::ensureDir(dir);
        // QFile::copy() does not overwrite, so the old file has to go first.
        QFile::remove(target);
        if (!QFile::copy(resource, target))
            return {};
    }
    return target;
}

void DesktopNotifier::setActivatedHandler(Handler handler) { activated_ = std::move(handler); }

void DesktopNotifier::setSoundResolver(SoundResolver resolver) { soundResolver_ = std::move(resolver); }

// False means only that there was no text to show. True means the outcome follows later, as shown
// or failed.
bool DesktopNotifier::show(const LocalNotification& n)
{
    if (n.alertBody.isEmpty())
        return false;

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
    // The specification wants a byte here, where 1 is normal urgency; a plain int would go out as
    // another D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-velvet-quilo.alarm"));
    // No name asks for silence. A name that resolves to a file plays that file, and one that does
    // not falls back to the desktop theme's alarm sound.
    if (n.soundName.isEmpty()) {
        hints.insert(QStringLiteral("suppress-sound"), true);
    } else {
        const QString file = soundResolver_ ? soundResolver_(n.soundName) : QString();
        if (!file.isEmpty())
            hints.insert(QStringLiteral("sound-file"), file);
        else
            hints.insert(QStringLiteral("sound-name"), QStringLiteral("alarm-clock-elapsed"));
    }
    // The list alternates key and label, so it must keep an even length.
    const QStringList actions{kDefaultAction, n.alertAction};

    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), kPath, kInterface,
                                                       QStringLiteral("Notify"));
    // Order and types follow the Notify signature. The 0 asks for a new notification instead of
    // replacing one, and -1 leaves the time on screen to the service.
    call << QStringLiteral("Velvet Quilo") << uint(0) << QString::fromLatin1(kDesktopEntry)
         << summaryOf(n.alertBody) << bodyOf(n.alertBody) << actions << hints << int(-1);

    if (!bus_.isConnected()) {
        const QString error = QStringLiteral("no session bus");
        // Queued so that failed() comes after show() has returned, as it does when the service
        // refuses the call.
        QMetaObject::invokeMethod(this, [this, error] { emit failed(error); }, Qt::QueuedConnection);
        return true;
    }
    // As a child of this object the watcher goes with it, so no reply reaches a destroyed
    // notifier.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, n](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            emit failed(reply.error().message());
            return;
        }
        // Stored before shown() is emitted, so the id is already known to whatever that signal
        // sets off.
        onScreen_.insert(reply.value(), n);
        emit shown(reply.value());
    });
    return true;
}

void DesktopNotifier::updateLauncherCount(int count)
{
    if (!bus_.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(kLauncherPath, kLauncherInterface, QStringLiteral("Update"));
    QVariantMap props;
    // Sent as a 64-bit integer, the type the launcher interface expects. A count of zero or less
    // hides the badge. As a broadcast signal it gets no reply, so no failure is reported.
    props.insert(QStringLiteral("count"), qint64(count));
    props.insert(QStringLiteral("count-visible"), count > 0);
    signal << QStringLiteral("application://%1.desktop").arg(QString::fromLatin1(kDesktopEntry)) << props;
    bus_.send(signal);
}

void DesktopNotifier::onActionInvoked(uint id, const QString& actionKey)
{
    const auto it = onScreen_.constFind(id);
    if (it == onScreen_.constEnd())
        return;   // another application's notification
    // Copied and removed before the handler runs, since the handler may show another notification
    // and change onScreen_. A second action on the same id then finds nothing.
    const LocalNotification n = it.value();
    onScreen_.erase(it);
    Q_UNUSED(actionKey);   // the default action and the alert action both open the note
    if (activated_)
        activated_(n);
}

void DesktopNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // The signal also arrives for other programs' notifications and for those already activated;
    // removing an unknown id does nothing.
    onScreen_.remove(id);
}
