#pragma once
// New copies of a note's picture, drawing and map files for a roll-forward
// copy, and the attachment columns that name them. Touches files only; the
// caller writes the columns.
//
// Files live in the image, draw and map folders of the data folder. A copy is
// named by the time of copying: "img_<s>.jpg", or "img_<s>_<k>.jpg" with
// k = 1, 2, ... while the name is taken ("draw_", "map_" alike). Thumbnails
// are not copied (they are made again when needed). A file that is missing,
// not a plain file name or cannot be copied is left out, and so is its place
// in the attachinfo text (the n-th IMAGE place belongs to the n-th picture,
// and so on), so the copy never points at a picture it does not have.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace AttachmentCopy {

// The source note's attachment columns as the store gives them (null: none).
struct Columns {
    QString image;        // picture names joined by "|"
    QString draw;         // drawing names joined by "|"
    QString map;          // latitude|longitude|address|file name
    QString attachinfo;   // "IMAGE|12|DRAW|40|MAP|7"
};

struct Result {
    QStringList images;     // new picture names; empty: write nothing
    QStringList draws;      // new drawing names; empty: write nothing
    QString map;            // new map text; empty: write nothing
    QString attachinfo;     // attachinfo for the copy; empty: write nothing
};

// Copies from -> to; false when nothing was copied. May throw (treated by the
// roll-forward as a failure of the whole note).
using FileCopier = std::function<bool(const QString& from, const QString& to)>;

// Where the search for a free "_<k>" name may start, per folder, prefix and
// second: many copies within one second would otherwise test every taken
// name again for each new file. Keep one per run; an empty one is fine.
using NameHints = QHash<QString, int>;

// The default copier: QFile::copy (never overwrites).
bool copyFile(const QString& from, const QString& to);

// Copies the files the columns name, naming the copies by `now` (seconds
// since 1970, truncated). Pictures before drawings before the map. Every file
// made is appended to *created as it is made, so that a caller can undo them
// even when the copier throws half-way.
Result copy(const Columns& source, double now, const FileCopier& copier, QStringList* created,
            NameHints* hints = nullptr);

// Removes files made by copy() (a rolled-back copy must leave none behind).
void removeFiles(const QStringList& paths);

} // namespace AttachmentCopy
