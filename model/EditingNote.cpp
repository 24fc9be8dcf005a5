#include "model/EditingNote.h"

#include "platform/core/NotificationCenter.h"

AtomicValue<int> editingNoteIdx = -1;

void postSyncRewroteNote(int noteIdx)
{
    NotificationCenter::defaultCenter().postNotification(kNotiSyncRewroteNote, noteIdx);
}
