#include "platform/calendarstore/FolderWatcher.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace CalendarStore {

namespace {
// Sync tools write many files in a burst; one re-read after the burst is enough.
constexpr int kDebounceMs = 250;
// But a program that never pauses for that long still has its changes read
// this soon after the first one.
constexpr qint64 kMaxWaitMs = 1000;
}

FolderWatcher::FolderWatcher(std::function<bool()> rescan, std::function<void()> notify)
    : rescan_(std::move(rescan)), notify_(std::move(notify))
{
    thread_.setObjectName(QStringLiteral("calendar store watcher"));
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(context_, [this] {
        watcher_ = new QFileSystemWatcher(context_);
        debounce_ = new QTimer(context_);
        debounce_->setSingleShot(true);
        debounce_->setInterval(kDebounceMs);
        QObject::connect(watcher_, &QFileSystemWatcher::directoryChanged, context_, [this] { changeSeen(); });
        QObject::connect(watcher_, &QFileSystemWatcher::fileChanged, context_, [this](const QString& path) {
            // Watched anew after the pause: the name may now be another file.
            watcher_->removePath(path);
            changeSeen();
        });
        QObject::connect(debounce_, &QTimer::timeout, context_, [this] {
            // A file replaced by a rename is a new file: its watch ended with the old one.
            watchMissingFiles();
            if (rescan_())
                notify_();
        });
    }, Qt::QueuedConnection);
}

FolderWatcher::~FolderWatcher()
{
    context_->deleteLater();   // with the watcher and the timer, when the thread ends
    thread_.quit();
    thread_.wait();
}

void FolderWatcher::changeSeen()
{
    if (!debounce_->isActive()) {
        firstChange_.start();
        debounce_->start(kDebounceMs);
        return;
    }
    debounce_->start(int(qBound<qint64>(0, kMaxWaitMs - firstChange_.elapsed(), qint64(kDebounceMs))));
}

void FolderWatcher::watchMissingFiles()
{
    const QStringList current = watcher_->files();
    const QSet<QString> have(current.begin(), current.end());
    const QSet<QString> wanted(files_.begin(), files_.end());
    QStringList gone;
    for (const QString& f : current)
        if (!wanted.contains(f))
            gone.append(f);
    if (!gone.isEmpty())
        watcher_->removePaths(gone);
    QStringList added;
    for (const QString& f : files_)
        if (!have.contains(f))
            added.append(f);
    if (!added.isEmpty())
        watcher_->addPaths(added);
}

void FolderWatcher::setPaths(const QStringList& dirs, const QStringList& files)
{
    QMetaObject::invokeMethod(context_, [this, dirs, files] {
        files_ = files;
        watchMissingFiles();
        const QStringList current = watcher_->directories();
        const QSet<QString> wanted(dirs.begin(), dirs.end());
        QStringList gone;
        for (const QString& d : current)
            if (!wanted.contains(d))
                gone.append(d);
        if (!gone.isEmpty())
            watcher_->removePaths(gone);
        QStringList added;
        const QSet<QString> have(current.begin(), current.end());
        for (const QString& d : dirs)
            if (!have.contains(d))
                added.append(d);
        if (!added.isEmpty()) {
            watcher_->addPaths(added);
            // A change between the last read and the start of watching would
            // otherwise go unseen until the next one.
            changeSeen();
        }
    }, Qt::QueuedConnection);
}

void FolderWatcher::postNotice()
{
    QMetaObject::invokeMethod(context_, [this] { notify_(); }, Qt::QueuedConnection);
}

} // namespace CalendarStore
