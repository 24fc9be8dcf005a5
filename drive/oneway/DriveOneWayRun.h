#pragma once
// The Drive import and export as jobs of the shared one-way runner: each
// runs on the runner's thread with an event loop of its own, so the Drive
// client's answers arrive there; the runner's stop ends it before the next
// item, and its counts follow the items started.

#include "drive/client/DriveClient.h"
#include "drive/model/DriveFile.h"
#include "model/Data_Note.h"
#include "sync/oneway/OneWayJob.h"

#include <QList>
#include <QString>

class DriveStore;

namespace DriveOneWayRun {

// Finished; Failed (errorText: a download that failed five times, or empty
// when an export could not be read, the others imported); Stopped.
OneWayResult importDocuments(DriveStore& store, DriveClient* service, const QList<DriveFile>& documents,
                             const QString& helpAddress, OneWayProgress& progress);

// Finished (refusedTitles: the notes too large to send); QuotaReached or
// Failed with the service's answer and each note as it ended (answered when
// the service answered); Stopped.
OneWayResult exportNotes(DriveStore& store, DriveClient* service, const QList<Data_Note>& notes,
                         OneWayProgress& progress);

} // namespace DriveOneWayRun
