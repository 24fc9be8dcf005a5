#pragma once
// In-memory form of one vdir folder and its item files (private to VdirStore).

#include "platform/calendarstore/EventSeries.h"
#include "platform/calendarstore/IcalSupport.h"
#include "platform/calendarstore/VdirStore.h"

#include <QByteArray>
#include <map>

namespace CalendarStore {

struct VdirStore::ItemFile {
    QString fileName;
    qint64 mtimeMs = 0;
    qint64 size = 0;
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

} // namespace CalendarStore
