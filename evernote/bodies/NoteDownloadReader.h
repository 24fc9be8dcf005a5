#pragma once
// The download side of a note's body, as plain functions: the kind of a
// fetched picture by its EXIF marker, its time-based file name, the note
// fields read from the footer with their clamps, and the attachment columns
// built from the stored pictures and the media positions of the text.

#include "edam/Types_types.h"
#include "model/Data_Note.h"
#include "toolkit/text/FunctionText.h"

#include <QList>
#include <QString>
#include <QStringList>

class FunctionDates;

namespace NoteDownload {

// html bits of the picture kinds.
inline constexpr int PhotoBit = 0x1;
inline constexpr int MapBit = 0x10;
inline constexpr int DrawingBit = 0x100;
inline constexpr int CheckboxBit = 0x10000;

// One fetched picture as stored.
struct StoredPicture {
    enum Kind { Photo, Drawing, Map } kind = Photo;
    QString fileName;
    QString latitude;    // maps only, as the marker gave them
    QString longitude;
    int element = 0;     // index of its "en-media" element in the text
};

// The service's markup read back as the upload wrote it: a picture in a
// block of its own ("<div><en-media .../></div>") is read without a line
// break of its own, and the line breaks before the footer are not text, so
// that a note comes back with the text it went up with. Positions past the
// end of the text are moved to its end.
MarkupReadResult readNoteContent(const FunctionText& text, const QString& markup);

// The kind a picture is stored as, read from its EXIF image description.
StoredPicture classify(const QString& exifDescription);
// "image", "draw" or "map"; "img", "draw" or "map".
QString folderName(StoredPicture::Kind kind);
QString filePrefix(StoredPicture::Kind kind);
int htmlBit(StoredPicture::Kind kind);

// "<prefix>_<seconds>.jpg", or "<prefix>_<seconds>_<n>.jpg", whose file does
// not exist in folder: the first free n from 1, counting on from where this
// process's last search of the same folder, prefix and second ended while
// the name before that is still there.
QString freePictureName(const QString& folder, const QString& prefix, qint64 seconds);

// The positions of the text's "en-media" elements ("IMAGE|12|IMAGE|40").
QList<int> mediaPositions(const QString& attachInfo);

struct AttachColumns {
    QStringList images;
    QStringList draws;
    QString map;          // "lat|lon||file" of the first map; empty for none
    QString attachinfo;   // "IMAGE|12|DRAW|40|MAP|7"
};
// The columns of the stored pictures, each at the position of its own media
// element (the end of the text when the element has none).
AttachColumns columnsFor(const QList<StoredPicture>& stored, const QList<int>& positions, int textLength);

// The kinds of a stored attachinfo paired with new positions, as many pairs
// as both have.
QString rebuildAttachInfo(const QString& storedAttachinfo, const QList<int>& positions);

// Sets the fields a download writes: the creation date, the footer's fields
// with their clamps (font index 0 above 138, size 16 above 127, background 0
// above 17; tags only for a new note) and the due date of a repeat rolled on,
// or the defaults of a note without footer; now as regdate, the title, the
// title mark. html is the caller's.
void applyNoteFields(Data_Note& note, const edam::Note& service, const MarkupReadResult& parsed, bool newNote,
                     const FunctionDates& dates, double now);

} // namespace NoteDownload
