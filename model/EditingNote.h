#pragma once
// The note open for editing, shared by the editor (which writes it on the main
// thread) and the sync engines (which read it on their own threads before they
// send a note's local changes).

#include "platform/core/AtomicValue.h"

#include <QString>

// idx of the note whose title, tags or body is being edited; -1 when none.
// The engines leave that note's local changes pending while it is open.
extern AtomicValue<int> editingNoteIdx;

// Posted (object: the note's idx) when a sync run rewrote a note from the
// server's copy, so that an editor showing that note can answer. Observers bind
// to a QObject context: a run posts it from its own thread.
inline const QString kNotiSyncRewroteNote = QStringLiteral("NOTI_SYNC_REWROTE_NOTE");

// Posts kNotiSyncRewroteNote for noteIdx through the default NotificationCenter.
void postSyncRewroteNote(int noteIdx);
