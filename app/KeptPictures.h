#pragma once
// Pictures handed over that had not become notes when the run ended (they
// waited for an answer of the note shown, or for the main screen): each is
// kept as a file of its own in a folder of the data home, and the next start
// makes them notes as if handed over then. Oldest first throughout.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace KeptPictures {

// The folder: <home>/Library/HandedPictures.
QString folder();

// Writes each picture (the path it was handed over as, its bytes) into dir,
// after those already there, each file whole or not at all: the paths of
// the pictures that could not be kept (a full disk), empty when all were.
// A name too long for the file system once numbered is shortened (cut
// between characters, its kind kept).
[[nodiscard]] QStringList keep(const QString& dir, const std::vector<std::pair<QString, QByteArray>>& pictures);

// Copies each file handed over (not read yet) into dir likewise.
[[nodiscard]] QStringList keepFiles(const QString& dir, const QStringList& paths);

// The kept files of dir, oldest first.
QStringList waiting(const QString& dir);

} // namespace KeptPictures
