#pragma once
// Watches the calendar folders on a thread of its own and, a moment after
// another program changed them, asks the store to re-read and passes the
// change on. The folders are watched for files added, removed and renamed
// (how sync tools save), and each item file for a rewrite in place (how many
// editors save). The re-read waits for a pause in the changes, but never
// longer than a second after the first one.

#include <QElapsedTimer>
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

    // The folders and files to watch (replaces the previous set). Any thread.
    void setPaths(const QStringList& dirs, const QStringList& files = {});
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
    QStringList files_;                   // wanted; on thread_
    QElapsedTimer firstChange_;           // of the changes the pending re-read waits on; on thread_
    void changeSeen();                    // on thread_
    void watchMissingFiles();             // on thread_
};

} // namespace CalendarStore
