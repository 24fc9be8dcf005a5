#pragma once
// The texts the Drive import and export compose from a failure: the alert
// of a download that failed for good, the export's failure alert and the
// closing alert naming the notes refused as too large.

#include "drive/model/DriveError.h"
#include "drive/oneway/DriveExportJob.h"

#include <QString>
#include <QStringList>

namespace DriveOneWayTexts {

// The service's own words for the error (its message, else its code).
QString describe(const DriveError& error);
// The advice that follows a service failure, with the help page's address.
QString serviceErrorText(const QString& helpAddress);
// The alert of a download that failed five times.
QString downloadErrorText(const QString& title, const DriveError& error, const QString& helpAddress);
// The alert of an export that ended on a failed insert: the service's answer
// as it answered (or that none came), then each note as it ended.
QString exportErrorText(const DriveError& error, const QList<DriveExportJob::NoteOutcome>& outcomes);
// "<18_04>\n\n"a", "b"": the notes refused as too large; empty for none.
QString tooLargeAlertText(const QStringList& titles);

} // namespace DriveOneWayTexts
