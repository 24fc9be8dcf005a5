#pragma once
// Pictures handed over that had not become notes when the run ended (they
// waited for an answer of the note shown, for the main screen, or were being
// placed in their notes): each is kept as a file of its own in a folder of
// the data home, and the next start makes them notes as if handed over then.
// Oldest first throughout. A kept file goes only once its note is stored.
//
// A picture already put into a new note the store had not answered for is
// kept with the name of that note's photo file beside it (a hidden file
// ".<number>.placed"): a later start that finds a stored note naming that
// photo knows the note was stored after all and makes no second one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace KeptPictures {

// The folder: <home>/Library/HandedPictures.
QString folder();

struct Picture {
    QString path;       // as handed over: its name gives the kept file's
    QByteArray bytes;
    QString placedAs;   // the photo file of the unstored note holding it; empty: none
};

// Writes each picture into dir, after those already there, each file whole
// or not at all: the paths of the pictures that could not be kept (a full
// disk), empty when all were. A name too long for the file system is
// shortened (cut at a character, its kind kept).
[[nodiscard]] QStringList keep(const QString& dir, const std::vector<Picture>& pictures);
// One picture, after those in dir: the kept file, empty when it could not be kept.
[[nodiscard]] QString keepOne(const QString& dir, const Picture& picture);
[[nodiscard]] QStringList keep(const QString& dir, const std::vector<std::pair<QString, QByteArray>>& pictures);

// Copies each file handed over (not read yet) into dir likewise.
[[nodiscard]] QStringList keepFiles(const QString& dir, const QStringList& paths);

// The kept files of dir, oldest first.
QStringList waiting(const QString& dir);

// The kept file is being put into a note whose photo file is `photo`: noted
// beside it. False when the note could not be written (the picture is then
// still kept, and a start meeting it unnamed makes a note of it again).
bool notePlaced(const QString& keptFile, const QString& photo);
// The photo noted for a kept file; empty when none.
QString placedAs(const QString& keptFile);
// The kept file's note is stored: the file and its note go.
void forget(const QString& keptFile);

// The start's look at dir: a kept file whose noted photo a stored note names
// (named(photos) answers which) was stored by the run that ended: it goes.
// A noted photo no note names is handed to dropPhoto (a file nothing names)
// and the picture stays kept. When the notes could not be read (named
// answers nullopt) a kept file with a noted photo stays as it is, note and
// all, for a start that can read them; so does a note whose picture went. The kept files to make notes of now,
// oldest first.
QStringList settle(const QString& dir,
                   const std::function<std::optional<QStringList>(const QStringList& photos)>& named,
                   const std::function<void(const QString& photo)>& dropPhoto);

// A picture the run held in a note when it ended: the note's photo file, its
// kept file (empty: none), and whether the user had taken it out of that note.
struct Ended {
    QString photo;
    QString keptFile;
    bool takenOut = false;
};
// The end's last look, once the store took the end's own saves: a kept file
// goes when a stored note names its photo (named answers as for settle) or
// when the user took the picture out; the photo of one the user took out, or
// of one kept nowhere, goes to dropPhoto (which leaves a file a note names).
// A failed read lets no kept file go that the user kept in: the next start
// looks again.
void settleEnded(const std::vector<Ended>& ended,
                 const std::function<std::optional<QStringList>(const QStringList& photos)>& named,
                 const std::function<void(const QString& photo)>& dropPhoto);

} // namespace KeptPictures
