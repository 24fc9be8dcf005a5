#pragma once
// The calendar data on disk, as a vdir (the layout vdirsyncer, khal and
// todoman share): a root folder with one folder per calendar or reminder
// list, one .ics file per item (an event with its changed occurrences, or a
// to-do), and the files `displayname` and `color` in each folder.
//
// Which kind a folder is:
//   - a file `components` naming VEVENT and/or VTODO (comma, space or line
//     separated) decides;
//   - otherwise a folder holding to-dos and no events is a reminder list, one
//     holding events a calendar, one holding both is both (listed once as a
//     calendar, once as a reminder list, under the same identifier), and an
//     empty one a calendar.
// A file `calendartype` reading "birthday" marks a birthday calendar (read-only);
// a file `readonly`, or a folder the process may not write, makes it read-only.
// Folders and files whose names start with "." are ignored.
//
// Identifiers: a calendar's is its folder name; an item's is its UID, which
// every occurrence of an event keeps. A UID that two files share is served
// from the first file by name. New files are named after the UID, with every
// character outside [A-Za-z0-9._@+=-] replaced by "_", no ".." and no leading ".".
//
// Loading never writes. A file that cannot be used is skipped with one warning
// naming it (again only after it changed); the rest of its folder loads. A save
// writes only the file of the item saved, and not at all when the item says
// what the file already says. Files are replaced atomically.
//
// Thread-safe: every operation takes the store's mutex.

#include "platform/calendarstore/CalendarTypes.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace CalendarStore {

class FolderWatcher;
struct EventSeries;

enum class Span { ThisEvent = 0, FutureEvents = 1 };

class VdirStore {
public:
    // The one store of a root folder in this process (made on first use).
    // watch: whether the store watches its folders for changes by others.
    static std::shared_ptr<VdirStore> forRoot(const QString& root, bool watch);
    ~VdirStore();

    QString root() const { return root_; }

    // Creates the root with a calendar and a reminder list when the root does
    // not exist yet (a first start without a synced calendar). Then loads.
    void ensureDefaultsAndLoad();
    // ensureDefaultsAndLoad() unless the store was loaded before.
    void loadOnce();
    // Re-reads whatever changed on disk; true when anything did.
    bool rescan();

    QList<CalendarInfo> calendars(EntityType type) const;
    std::optional<CalendarInfo> calendar(const QString& id, EntityType type) const;

    QList<EventItem> events(const EventPredicate& predicate) const;
    // The event as stored (its master: the first occurrence).
    std::optional<EventItem> event(const QString& uid) const;
    QList<ReminderItem> reminders(const ReminderPredicate& predicate) const;
    std::optional<ReminderItem> reminder(const QString& uid) const;

    // Writes. On success the item is updated from what was written (stamps,
    // identifiers) and listeners get a change notice; on failure error
    // holds a sentence for the user and nothing on disk changed.
    bool saveEvent(EventItem& item, Span span, QString* error);
    bool removeEvent(const EventItem& item, Span span, QString* error);
    bool saveReminder(ReminderItem& item, QString* error);
    bool removeReminder(const ReminderItem& item, QString* error);

    // Posts the change notice (kChangedNotification) through NotificationCenter
    // on the calling thread, then calls the listeners. The watcher calls it on
    // its thread after others changed the folders and after our own writes.
    static constexpr const char* kChangedNotification = "EKEventStoreChangedNotification";
    void addChangeListener(const void* owner, std::function<void()> listener);
    void removeChangeListener(const void* owner);
    void notifyChanged();

    // The file name a UID gets (exposed for tests).
    static QString fileNameForUid(const QString& uid);

    struct Folder;
    struct ItemFile;

private:
    explicit VdirStore(const QString& root);
    bool rescanLocked();
    // Dates without a time (and floating times) are read as seconds of the
    // local zone: when the zone changed since, every item is read again from
    // its file's tree, so that an all-day event stays on its days. True when
    // the zone had changed.
    bool followZoneLocked() const;
    bool loadFolderLocked(Folder& folder);
    void rebuildIndexLocked();
    void scheduleChangeNotice();
    std::shared_ptr<ItemFile> parseFile(const QString& folderId, const QString& path, QString* reason) const;
    bool writeFileLocked(Folder& folder, const QString& fileName, const QByteArray& bytes, QString* error);
    bool removeFileLocked(Folder& folder, const QString& fileName, QString* error);
    Folder* writableFolderLocked(const QString& id, EntityType type, QString* error);
    QString newFileNameLocked(const Folder& folder, const QString& uid) const;
    const EventSeries* seriesLocked(const QString& uid, Folder** folder, ItemFile** file) const;
    // Before an item is shown or written: reads again what another program
    // changed. The whole root when the item's file moved (size, times or
    // inode, or it is gone), then the item's file when its bytes are not the
    // version held. True when anything changed. unknownToo: also read the
    // whole root again for a UID not known (before a write).
    bool catchUpLocked(EntityType type, const QString& uid, bool unknownToo);
    // A version of a file replaced or removed since it was read, kept so that
    // a save of an item read from it can apply just the user's change.
    void supersedeLocked(const QString& folderId, std::shared_ptr<ItemFile> file);
    // The file of that version (current or superseded) with its items read
    // in the zone of the moment; null when no longer known.
    std::shared_ptr<ItemFile> versionLocked(const QString& version) const;

    const QString root_;
    mutable QMutex mutex_;
    std::map<QString, std::unique_ptr<Folder>> folders_;   // by id (folder name)
    // uid -> (folder id, file name), first file by name wins
    QHash<QString, std::pair<QString, QString>> eventIndex_;
    QHash<QString, std::pair<QString, QString>> reminderIndex_;
    bool loaded_ = false;
    mutable QByteArray zoneKey_;   // the local zone the items were read in
    std::deque<std::pair<QString, std::shared_ptr<ItemFile>>> superseded_;   // (folder id, file), newest last

    QMutex listenersMutex_;
    std::vector<std::pair<const void*, std::function<void()>>> listeners_;
    std::unique_ptr<FolderWatcher> watcher_;
};

} // namespace CalendarStore
