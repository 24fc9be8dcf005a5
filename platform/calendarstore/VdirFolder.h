#pragma once
// In-memory form of one vdir folder and its item files (private to VdirStore).

#include "platform/calendarstore/EventSeries.h"
#include "platform/calendarstore/IcalSupport.h"
#include "platform/calendarstore/VdirStore.h"

#include <QByteArray>
#include <functional>
#include <map>

namespace CalendarStore {

// What a file's directory entry says, to notice that another program changed
// it: a rewrite in place moves its size or times, a rename over it its inode.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;

    static FileStamp of(const QString& path);
    QString text() const;
    bool operator==(const FileStamp&) const = default;
};

struct VdirStore::ItemFile {
    QString fileName;
    FileStamp stamp;
    QString version;                 // digest of the bytes read: what every item of it carries
    Ical::Tree tree;                 // keeps the components of `events` alive
    QList<EventSeries> events;       // one per UID
    QList<ReminderItem> reminders;   // one per VTODO without RECURRENCE-ID
};

struct VdirStore::Folder {
    QString id;
    QString path;
    QString title;
    QString color;
    int type = CalendarInfo::Local;
    bool readOnly = false;
    int declaredKinds = 0;   // bits from the `components` file; 0 when absent
    QByteArray metaSignature;   // what the metadata files said at the last scan
    std::map<QString, std::shared_ptr<ItemFile>> files;   // by file name
    // Skipped files: name -> "mtime:size" when warned, so the warning comes once.
    QHash<QString, QString> badFiles;

    enum Kind { Events = 1, Todos = 2 };
    // What the folder serves; computed when its files or metadata change.
    int kinds() const { return kinds_; }
    void updateKinds();
    int kinds_ = Events;
    CalendarInfo info(EntityType type) const;
};

// Posts the store's change notice once the lock is released (declare it
// before the lock), when what another program changed was read on the way,
// also when the write that read it is refused.
struct NoticeAfterUnlock {
    std::function<void()> post;
    bool due = false;
    ~NoticeAfterUnlock()
    {
        if (due)
            post();
    }
};

} // namespace CalendarStore
