#pragma once
// Where the user's data lives. The data home holds the layout of the original
// device's sandbox:  <home>/Library/QuiloFolder/...  (database, attachments),
// <home>/Library/Preferences (the user defaults) and <home>/Documents
// (the file-sharing folder). Default home: $XDG_DATA_HOME/velvet-quilo.

#include <QString>

namespace DataHome {

// Chooses the home: explicit dir, else $VELVET_QUILO_HOME, else the XDG default.
// Returns the absolute path chosen. Creates nothing.
QString init(const QString& explicitDir = {});

QString root();          // the data home
QString library();       // <home>/Library
QString quiloFolder();   // <home>/Library/QuiloFolder
QString preferences();   // <home>/Library/Preferences
QString documents();     // <home>/Documents
QString caches();        // <home>/Library/Caches

// Creates dir and its parents; true when it exists afterwards.
bool ensureDir(const QString& dir);

} // namespace DataHome
