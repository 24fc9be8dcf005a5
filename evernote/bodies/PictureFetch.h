#pragma once
// A note's pictures fetched from the note service and written as files of
// the data home, and the attachment columns written back for them: the one
// download both the two-way sync and the one-way import use.

#include "evernote/bodies/NoteDownloadReader.h"
#include "evernote/client/NoteServiceClient.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace NoteDownload {

struct FetchedPictures {
    QList<StoredPicture> stored;
    QStringList paths;   // files written, to remove when the note is not stored
    int html = 0;        // picture bits
    bool failed = false;
    bool stopped = false;   // stopBefore said so; nothing is kept
    ServiceError error;
};

// Fetches each hash of the note guid (waiting out the rate limit under label,
// abortTest ending the wait), keeps JPEG, PNG and GIF pictures, classifies
// them by their EXIF marker and saves them under free names. stopBefore, when
// set, is asked before each picture. On a failure or a stop the files written
// are removed and nothing is returned but the reason.
FetchedPictures fetchPictures(NoteServiceClient& client, const FunctionText& text, const std::string& guid,
                              const QStringList& hashes, const QString& label,
                              const std::function<bool()>& abortTest,
                              const std::function<bool()>& stopBefore = {});

// Removes the files, as a note that was not stored leaves them.
void removeFiles(const QStringList& paths);

// The note's attachment columns of the html bits written (forSync as the
// store's sync flag); false when a write failed.
bool writeAttachColumns(int idx, int html, const AttachColumns& columns, bool forSync);

} // namespace NoteDownload
