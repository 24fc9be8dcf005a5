/*
 * Holds the pictures seen since loading as a set of kind and file name, and deletes their files
 * when a stored body lacks them. Checkboxes have no file and stay out.
 */
#include "editor/body/AttachmentLedger.h"

#include "editor/body/AttachmentFiles.h"

QSet<AttachmentLedger::Entry> AttachmentLedger::picturesOf(const NoteContent::Body& body)
{
    QSet<Entry> out;
    for (const NoteContent::Attachment& a : body.attachments)
        if (!a.isCheckbox() && !a.fileName.isEmpty())
            out.insert({a.kind(), a.fileName});
    return out;
}

void AttachmentLedger::reset(const NoteContent::Body& loaded) { known_ = picturesOf(loaded); }

void AttachmentLedger::add(int kind, const QString& fileName)
{
    if (!fileName.isEmpty())
        known_.insert({kind, fileName});
}

QList<AttachmentLedger::Entry> AttachmentLedger::settle(const NoteContent::Body& saved)
{
    const QSet<Entry> kept = picturesOf(saved);
    QList<Entry> removed;
    for (const Entry& e : std::as_const(known_)) {
        // A picture shown twice is one entry, so losing one of the two keeps its file.
        if (kept.contains(e))
            continue;
        AttachmentFiles::removeFiles(e.first, e.second);
        removed << e;
    }
    known_ = kept;
    return removed;
}
