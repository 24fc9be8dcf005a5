#pragma once
// The errors the work units make themselves. Codes -20000 to -19994 of the
// domain kSdkErrorDomain are the ones the engine files by number; local
// failures (a store write, an export that cannot be read) have a domain of
// their own so that they are never taken for a Drive answer.

#include "drive/model/DriveError.h"

namespace UnitError {
inline constexpr int MissingLocal = -20000;   // the note row, its folder's Drive id, a server id to delete
inline constexpr int NotFound = -19999;       // the Drive file is gone or in the trash
inline constexpr int NoFolder = -19998;       // types 35 and 36 lack the folder row and the Drive folder
inline constexpr int Limit = -19997;          // quota or limit (filed by the engine, made by no unit)
inline constexpr int TooLarge = -19996;       // a note document above kMaxNoteDocumentBytes, or none built
inline constexpr int FolderCreate = -19995;   // a Drive folder could not be created
inline constexpr int FolderUpdate = -19994;   // a Drive folder could not be read, renamed or updated
} // namespace UnitError

// Local failures of a unit.
inline const QString kUnitLocalErrorDomain = QStringLiteral("DriveUnitLocal");
namespace UnitLocalError {
inline constexpr int StoreWrite = 1;          // a store write or its transaction failed
inline constexpr int ExportUnreadable = 2;    // a downloaded export could not be unpacked or read
inline constexpr int PictureNotStored = 3;    // a picture of an export could not be written
// Not errors but what an update sent is told with (GoogleUnitProcess::
// originalsNotice): a note that came down from its document holding pictures
// kept here smaller went up with this device's copies of them, since the
// document's export could not be read,
inline constexpr int OriginalsNotRead = 4;
// its own copies could not be put back into the package,
inline constexpr int OriginalsNotPut = 5;
// or some of them were no longer in the document.
inline constexpr int OriginalsMissing = 6;
} // namespace UnitLocalError

// The largest note document sent (2,048,000 exactly is sent). Pictures the
// document already holds and this device sends back unchanged do not count:
// the bound is on what this device puts in.
inline constexpr qint64 kMaxNoteDocumentBytes = 2048000;

DriveError unitError(int code);
DriveError unitLocalError(int code, const QString& message);
// The run was stopped by the user while the unit worked.
DriveError unitAbortError();
// True for an error of our own domain with that code.
bool isUnitError(const DriveError& error, int code);
