#pragma once
// Reading the attachment columns of a note (pure functions; the store keeps
// the columns as opaque text):
//   attachinfo  "IMAGE|12|DRAW|40|MAP|7": kind words, each followed by the
//               UTF-16 offset of the attachment in the text;
//   image, draw file names joined by "|";
//   map         latitude|longitude|address|file name.
// The columns arrive from the editor, restores, transfers and both sync
// services, so the readers skip what they cannot read instead of failing.

#include <QList>
#include <QString>
#include <QStringList>

namespace NoteAttachColumns {

enum class Kind { Image, Draw, Map };

struct Place {
    Kind kind = Kind::Image;
    int offset = 0;   // UTF-16 code units into the note text
};

// The places of attachinfo in order. Unknown words, missing or non-numeric
// offsets and negative offsets are skipped; empty parts (a doubled or
// trailing "|") are ignored.
QList<Place> places(const QString& attachinfo);

// The attachinfo text of these places ("IMAGE|12|DRAW|40").
QString attachInfoText(const QList<Place>& places);

// The file names of an image or draw column: non-empty parts, in order.
QStringList fileNames(const QString& column);

struct MapInfo {
    QString latitude;
    QString longitude;
    QString address;
    QString fileName;   // empty when the column names no picture
};

// A map column. With four parts they are latitude, longitude, address and
// file name. With more (an address holding "|") the first two and the last
// are kept and the middle parts joined back into the address. Empty parts
// at the end (a trailing "|") are dropped first. Fewer than four parts name
// no picture.
MapInfo mapInfo(const QString& column);

// True when name can be used as a file name inside an attachment folder:
// non-empty, no "/" or "\", not "." or "..". Names from outside that fail
// this are never opened or removed.
bool isPlainFileName(const QString& name);

} // namespace NoteAttachColumns
