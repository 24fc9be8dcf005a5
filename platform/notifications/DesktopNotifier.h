#pragma once
// Shows fired local notifications on the desktop through the freedesktop
// notification service (org.freedesktop.Notifications over the session bus),
// and the badge number on the launcher entry where the desktop has one
// (com.canonical.Unity.LauncherEntry). Never blocks: calls are asynchronous
// with a bounded timeout, and a missing service only ends in failed().

#include "platform/notifications/LocalNotification.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <functional>

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const LocalNotification&)>;
    using SoundResolver = std::function<QString(const QString& soundName)>;

    static constexpr int kCallTimeoutMs = 5000;

    // Talks to the services on bus (usually QDBusConnection::sessionBus()).
    // A bus that is not connected makes every show() end in failed().
    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // Asks the service to show n: the first line of alertBody as the summary,
    // the rest (blank lines trimmed) as the body, the alarm sound as a hint.
    // Returns false at once for a silent record (no alertBody); otherwise
    // true, and shown() or failed() follows. Call on the notifier's thread.
    bool show(const LocalNotification& n);

    // Publishes the badge number on the launcher entry; 0 hides the count.
    // Thread-safe; a desktop without launcher entries ignores it.
    void updateLauncherCount(int count);

    // Called when the user clicks a shown notification (its default action).
    void setActivatedHandler(Handler handler);
    // Maps a sound name to a local file the service can play; empty: none.
    // The default takes ":/sounds/<name>" from the built-in resources.
    void setSoundResolver(SoundResolver resolver);

    static QString summaryOf(const QString& alertBody);
    static QString bodyOf(const QString& alertBody);
    // The default resolver: copies a built-in sound out to the data home's
    // caches once and returns that path; empty for an unknown or unsafe name.
    static QString builtinSoundFile(const QString& soundName);

    static const char* const kService;        // "org.freedesktop.Notifications"
    static const char* const kDesktopEntry;   // "velvet-quilo"

signals:
    void shown(uint id);
    void failed(const QString& error);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    Handler activated_;
    SoundResolver soundResolver_;
    QHash<uint, LocalNotification> onScreen_;   // shown ids, for clicks
};
