#pragma once
// The one deletion of notes the screens use (the editor's delete, the list's
// edit mode, a drop on the trash). Runs on a store worker (StoreWriter or the
// list's loader), never on the UI thread.
//
// The stored notes go inside one store transaction: a failure on any of them
// rolls every one back (rows, files, sync rows and tag counts as before).
// Device events and reminders (kinds 2 and 7) cannot be rolled back, so they
// are removed only after the stored notes were committed. The file is not
// compacted here: a deletion asks for compaction when the store closes.

#include "model/Data_Note.h"

#include <QList>
#include <QString>

class DBAccess;

struct DeleteOutcome {
    bool ok = true;
    int deleted = 0;   // items removed (stored and device)
    QString error;     // a text for the user, set when !ok
};

namespace NoteDeletion {

bool isDeviceItem(const Data_Note& n);
DeleteOutcome deleteItems(DBAccess& db, const QList<Data_Note>& items);

} // namespace NoteDeletion
