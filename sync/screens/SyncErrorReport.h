#pragma once
// The sync error screen's parts without widgets: one HTML entry per error
// (every service text escaped), the errors that enter the report, and the
// report zip: "noteinfo.xml" (the failed folders and notes, XML-escaped) and
// "text_<idx>.txt" with each failed note's text, without a password.

#include "sync/SyncError.h"
#include "sync/SyncErrorList.h"

#include <QList>
#include <QString>

#include <memory>

namespace SyncErrorReport {

// The errors shown for site (1 Drive: general, notebook and note lists;
// 2 the note service: also its tag lists), in list order.
QList<SyncError> shownErrors(const QList<std::shared_ptr<SyncErrorList>>& lists, int site);
// One entry of the list.
QString entryHtml(const SyncError& error);
// Those that name a failed folder or note (errortype set).
QList<SyncError> reportErrors(const QList<SyncError>& errors);

// The index text for the report's errors (reads the store; a folder or note
// that is gone is left out). noteIdxs receives the notes that are in it.
QByteArray indexXml(const QList<SyncError>& errors, QList<int>* noteIdxs = nullptr);
// Writes the report zip at path; false (nothing left at path) when it
// cannot be made. Off the main thread.
bool createErrorNoteZip(const QString& path, const QList<SyncError>& errors);

// The mail's subject and body (version, platform version, machine).
QString mailSubject();
QString mailBody();

} // namespace SyncErrorReport
