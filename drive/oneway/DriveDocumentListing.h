#pragma once
// Every converted document of the signed-in Drive that is not in the trash,
// page by page: each page goes to onPage as it arrives (however the client's
// automatic paging is set), and done reports the end once, with the error
// that cut the listing short, if any.

#include "drive/client/DriveClient.h"
#include "drive/model/DriveError.h"
#include "drive/model/DriveFile.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace DriveDocumentListing {

// The q of the listing.
QString documentQuery();
// Documents asked for a page.
inline constexpr int kPageSize = 1000;

// Calls arrive on context's thread and stop once it is gone. A page token the
// service repeats ends the listing (no endless loop).
void listAll(DriveClient* service, QObject* context, std::function<void(const QList<DriveFile>& page)> onPage,
             std::function<void(const DriveError& error)> done);

// The text key that tells why a listing failed: "30_09" no network, "30_11"
// the sign-in was refused (401, 403), "30_10" any other failure.
QString failureKey(const DriveError& error);

} // namespace DriveDocumentListing
