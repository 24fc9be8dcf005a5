/*
 * Lists Drive documents one page at a time without blocking the caller. listAll puts the client,
 * the context and both callbacks into a shared Listing, and nextPage requests a page whose answer
 * starts the next request. Each pending answer holds the shared pointer, so the Listing lives
 * until its last answer has been handled. failureKey is separate and turns a failure into a text
 * key.
 */
#include "drive/oneway/DriveDocumentListing.h"

#include <QPointer>

#include <memory>

namespace DriveDocumentListing {

namespace {

struct Listing {
    DriveClient* service = nullptr;
    QPointer<QObject> context;
    std::function<void(const QList<DriveFile>&)> onPage;
    std::function<void(const DriveError&)> done;
    QStringList seenTokens;
};

void nextPage(const std::shared_ptr<Listing>& l, const QString& token)
{
    DriveListParams p;
    p.q = documentQuery();
    p.maxResults = kPageSize;
    p.pageToken = token;
    l->service->filesList(p, l->context, [l](const DriveFileList& page, const DriveError& error) {
        if (error)
            return l->done(error);
        QList<DriveFile> kept;
        // The query already asks for trashed=false; files still marked as trashed are dropped here
        // as well. A page left with no files still goes to onPage.
        for (const DriveFile& f : page.items)
            if (!f.trashed)
                kept.append(f);
        l->onPage(kept);
        // Tested after the page was delivered, so its files are not lost. With tokens A, B, A the
        // third page is reported and the listing then ends.
        if (page.nextPageToken.isEmpty() || l->seenTokens.contains(page.nextPageToken))
            return l->done(DriveError::none());
        l->seenTokens.append(page.nextPageToken);
        nextPage(l, page.nextPageToken);
    });
}

} // namespace

QString documentQuery()
{
    return QStringLiteral("mimeType = '%1' and trashed=false").arg(kDriveDocumentMimeType);
}

void listAll(DriveClient* service, QObject* context, std::function<void(const QList<DriveFile>& page)> onPage,
             std::function<void(const DriveError& error)> done)
{
    auto l = std::make_shared<Listing>();
    l->service = service;
    l->context = context;
    l->onPage = std::move(onPage);
    l->done = std::move(done);
    nextPage(l, QString());
}

QString failureKey(const DriveError& error)
{
    // Tested first, and only without an HTTP status; kNoDownloadUrlCode in the same domain falls
    // through to the checks below.
    if (error.domain == kUrlLoadingErrorDomain && error.httpStatus == 0 && error.code != kNoDownloadUrlCode)
        return QStringLiteral("30_09");
    if (error.httpStatus == 401 || error.httpStatus == 403 || error.code == kSignInFailedCode)
        return QStringLiteral("30_11");
    return QStringLiteral("30_10");
}

} // namespace DriveDocumentListing
