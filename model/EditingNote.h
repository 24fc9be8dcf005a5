#pragma once
// The note open for editing, shared by the editor (which writes it on the main
// thread) and the sync engines (which read it on their own threads before they
// send a note's local changes).

#include "platform/core/AtomicValue.h"

#include <QString>
#include <QStringList>

#include <functional>

// idx of the note whose title, tags or body is being edited; -1 when none.
// The engines leave that note's local changes pending while it is open.
extern AtomicValue<int> editingNoteIdx;

// Posted (object: the note's idx) when a sync run rewrote a note from the
// server's copy, so that an editor showing that note can answer. Observers bind
// to a QObject context: a run posts it from its own thread.
inline const QString kNotiSyncRewroteNote = QStringLiteral("NOTI_SYNC_REWROTE_NOTE");

// Posts kNotiSyncRewroteNote for noteIdx through the default NotificationCenter.
void postSyncRewroteNote(int noteIdx);

// The pictures (file names) the note open in the editor shows: its next save
// may name them again, so the store leaves their files on disk while they are
// held, even when a sync's rewrite stopped naming them. Thread-safe.
namespace ShownPictures {

// Replaces the names held (empty: none). True when a file waits that is no
// longer held: hand takeReleased() to the store's removal.
bool hold(const QStringList& names);
// Of the files about to be removed, those whose picture (nameOf(path)) is
// held wait here; the others are returned, to be removed now.
QStringList keepHeld(const QStringList& paths, const std::function<QString(const QString&)>& nameOf);
// The waiting files whose pictures are no longer held, taken.
QStringList takeReleased();
// Drops the hold and takes every waiting file (the store closes).
QStringList releaseAll();

} // namespace ShownPictures
