#pragma once
// Watches the calendar folders on a thread of its own and, a moment after
// another program changed them, asks the store to re-read and passes the
// change on. Only folders are watched (adding, removing and renaming files,
// which is how vdirsyncer and most editors save); an in-place rewrite of a
// file shows up at the next change in its folder or the next refresh.

#include <QStringList>
#include <QThread>
#include <functional>

class QObject;
class QFileSystemWatcher;
class QTimer;

namespace CalendarStore {

class FolderWatcher {
public:
    // rescan runs on the watcher's thread and answers whether anything
    // changed; notify runs there after a change.
    FolderWatcher(std::function<bool()> rescan, std::function<void()> notify);
    ~FolderWatcher();   // stops the thread; no callback runs afterwards

    // The folders to watch (replaces the previous set). Any thread.
    void setPaths(const QStringList& dirs);
    // Runs notify on the watcher's thread soon. Any thread.
    void postNotice();

    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

private:
    std::function<bool()> rescan_;
    std::function<void()> notify_;
    QThread thread_;
    QObject* context_ = nullptr;          // lives on thread_
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* debounce_ = nullptr;
};

} // namespace CalendarStore
