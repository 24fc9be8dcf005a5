#pragma once
// The store work of the list's edit mode: deleting the selected items,
// deleting the completed to-dos and reminders, and moving notes to another
// folder. Runs on the list's store worker, never on the UI thread.
//
// Deleting is NoteDeletion's (all or nothing for the stored notes, device
// items after the commit), with a text for the user on failure.

#include "model/Data_Note.h"

#include <QList>
#include <QString>

struct EditResult {
    bool ok = true;
    int deleted = 0;   // items removed (stored and device)
    int moved = 0;
    int skipped = 0;   // notes gone from the store meanwhile (a sync deleted them)
    QString error;     // set when !ok
};

namespace EditOps {

// The items marked selected.
QList<Data_Note> selectedItems(const QList<Data_Note>& items);
// Done (checked), non-repeating to-dos (1) and reminders (7).
QList<Data_Note> completedItems(const QList<Data_Note>& items);

// Deletes the items (see above); the file is compacted when the store closes.
EditResult deleteItems(const QList<Data_Note>& items);

// Moves the stored notes to the folder, each with regdate `now`. A note no
// longer in the store is skipped. Events and reminders are not moved.
EditResult moveNotes(const QList<int>& noteIdxs, int folderIdx, double now);

} // namespace EditOps
