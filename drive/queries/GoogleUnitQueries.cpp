/*
 * Builds metadata, query strings and upload descriptions for Drive requests and hands them to the
 * DriveClient passed in. The methods are static and keep nothing between calls, so what they share
 * is the client, including its paging switch, which the listing calls turn on. Inserts and updates
 * with content run through small helpers: an insert may be followed by a second request that sets
 * the time, and an update starts with a fetch that refuses trashed files. Results come back
 * through nested done callbacks, where each step passes an error on or starts the next request.
 */
#include "drive/queries/GoogleUnitQueries.h"

#include "drive/rules/DriveQueryStrings.h"
#include "toolkit/text/FunctionText.h"

#include <QFileInfo>
#include <QPointer>

#include <cmath>

namespace {

QString documentTitle(const QString& title)
{
    return FunctionText().cleanControlString(title);
}

QString folderTitle(const QString& title)
{
    return FunctionText().cleanupString(title);
}

// Adapts a callback that wants only the files to the list answer of filesList. The error is passed
// on beside the items, so the receiver must look at it before trusting an empty list.
DriveDone<DriveFileList> itemsOnly(DriveDone<QList<DriveFile>> done)
{
    return [done](const DriveFileList& list, const DriveError& error) { done(list.items, error); };
}

// The item's own time of change as a Drive time; invalid for none (0).
QDateTime driveTime(double seconds)
{
    // Rounding to whole milliseconds keeps the fraction as far as QDateTime can hold it:
    // 1700000000.1234 becomes 1700000000123 ms. Zero and negative values give an invalid
    // QDateTime, which stands for no time.
    return seconds > 0 ? QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC) : QDateTime();
}

// Gives the inserted file the item's own time of change (files.insert takes
// none: only an update with setModifiedDate does) and completes with the file
// as it then is, or with file itself when that update fails (not reported:
// the file is there, only with the service's time). Without a time the
// service's stays.
void dateThenComplete(DriveClient* service, const DriveFile& file, double changed, QObject* context,
                      DriveDone<DriveFile> done)
{
    // No second request is needed here, so done runs at once, still inside the insert's own
    // completion.
    if (changed <= 0)
        return done(file, DriveError::none());
    // A fresh object with just these fields, not a copy of the inserted file, so the update
    // repeats what the insert set and adds the time. The null upload further down leaves the
    // content alone.
    DriveFile meta;
    meta.title = file.title;
    meta.description = file.description;
    meta.mimeType = file.mimeType;
    meta.parents = file.parents;
    meta.modifiedDate = driveTime(changed);
    DriveWriteOptions options;
    options.setModifiedDate = true;
    service->filesUpdate(file.id, meta, nullptr, options, context,
                         [file, done](const DriveFile& dated, const DriveError& error) {
                             // The error is swallowed on purpose: reporting it would make a caller
                             // believe that nothing was inserted, and a repeated insert would then
                             // leave two files on Drive.
                             done(error ? file : dated, DriveError::none());
                         });
}

// files.get of fileId; a trashed file becomes kDriveFileTrashedCode.
void fetchLive(DriveClient* service, const QString& fileId, QObject* context, DriveDone<DriveFile> next)
{
    // One of the three branches calls next, and the error branches hand it an empty DriveFile.
    // Callers therefore test the error alone and need no trash check of their own.
    service->filesGet(fileId, context, [next](const DriveFile& file, const DriveError& error) {
        if (error)
            next(DriveFile(), error);
        else if (file.trashed)
            next(DriveFile(), DriveError::sdk(kDriveFileTrashedCode));
        else
            next(file, DriveError::none());
    });
}

} // namespace

void GoogleUnitQueries::getFileInApplicationDataFolder(DriveClient* service, const QString& fileId, bool trashed,
                                                       QObject* context, DriveDone<DriveFile> done)
{
    // files.get takes no query: the trash state is checked on the answer.
    service->filesGet(fileId, context, [trashed, done = std::move(done)](const DriveFile& file, const DriveError& error) {
        // The test works both ways: a live file asked for as trashed is refused just like a
        // trashed one asked for as live. The answer carries the service's error domain and code
        // 404, so callers can handle it like a file that does not exist.
        if (!error && file.trashed != trashed)
            return done(DriveFile(), DriveError{kDriveServiceErrorDomain, 404, 404, QStringLiteral("notFound"),
                                                QStringLiteral("File not found")});
        done(file, error);
    });
}

void GoogleUnitQueries::printFileMetadata(DriveClient* service, const QString& fileId, QObject* context,
                                          DriveDone<DriveFile> done)
{
    service->filesGet(fileId, context, std::move(done));
}

void GoogleUnitQueries::listFilesInApplicationDataFolder(DriveClient* service, const QString& parentId, QObject* context,
                                                         DriveDone<QList<DriveFile>> done)
{
    // The switch belongs to the client, not to this request, and nothing here turns it off again;
    // later listings through the same client find it on.
    service->setAutoPaging(true);
    // The test is for null, not for empty: a null parentId sends no query at all, while an empty
    // one still asks for the children of ''.
    const QString q = parentId.isNull() ? QString() : DriveQuery::childrenOf(parentId);
    service->filesList({q, 0, {}}, context, itemsOnly(std::move(done)));
}

void GoogleUnitQueries::retrieveFile(DriveClient* service, const QString& title, bool trashed, const QString& mimeType,
                                     const QString& parentId, QObject* context, DriveDone<QList<DriveFile>> done)
{
    service->setAutoPaging(true);
    service->filesList({DriveQuery::titleSearch(title, trashed, mimeType, parentId), 0, {}}, context,
                       itemsOnly(std::move(done)));
}

void GoogleUnitQueries::findFile(DriveClient* service, const QString& fullText, bool trashed, const QString& mimeType,
                                 const QString& parentId, QObject* context, DriveDone<DriveFileList> done)
{
    service->setAutoPaging(true);
    // The complete DriveFileList is passed on here, where retrieveFile strips it down to its
    // items.
    service->filesList({DriveQuery::textSearch(fullText, trashed, mimeType, parentId), 0, {}}, context, std::move(done));
}

void GoogleUnitQueries::loadDriveFolders(DriveClient* service, const QString& pageToken, QObject* context,
                                         DriveDone<DriveFileList> done)
{
    service->setAutoPaging(true);
    service->filesList({DriveQuery::allFolders(), 100, pageToken}, context, std::move(done));
}

void GoogleUnitQueries::loadDriveFiles(DriveClient* service, const QString& folderId, const QString& pageToken,
                                       const QString& mimeType, QObject* context, DriveDone<DriveFileList> done)
{
    service->setAutoPaging(true);
    service->filesList({DriveQuery::filesOfType(mimeType, folderId), 1000, pageToken}, context, std::move(done));
}

namespace {

// The file's download address (its export link for mimeType kept as its
// downloadUrl), or false after answering "no link" on the caller's loop.
template <class T>
bool resolveDownloadUrl(DriveFile& file, const QString& mimeType, QObject* context, const DriveDone<T>& done)
{
    // An address already in the file wins, without a look at mimeType.
    if (!file.downloadUrl.isEmpty())
        return true;
    // A type without an export link yields an empty string here, which leads to the "no link"
    // answer below.
    const QString link = file.exportLinks.value(mimeType);
    if (!link.isEmpty()) {
        // This writes into the caller's own object. A later call with the same DriveFile takes the
        // first branch and gets this link again, even when it names another mimeType.
        file.downloadUrl = link;
        return true;
    }
    // The weak pointer turns null once context is destroyed, so a queued answer cannot reach a
    // callback whose owner is gone.
    QPointer<QObject> ctx(context);
    // Still an answer on the caller's loop, never from inside the call.
    QMetaObject::invokeMethod(
        context, [ctx, done] {
            if (ctx)
                done(T{}, DriveError::transport(kNoDownloadUrlCode, QStringLiteral("noDownloadUrl"),
                                                QStringLiteral("The file has no download or export link")));
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace

void GoogleUnitQueries::downloadFileContent(DriveClient* service, DriveFile& file, const QString& mimeType,
                                            const QString& destPath, QObject* context, DriveDone<QString> done,
                                            qint64 maxBytes)
{
    // done is moved only after resolveDownloadUrl returned true, that is, when it has not queued
    // an answer with its own copy. This keeps completion to one call: either the queued error or
    // the download's result.
    if (resolveDownloadUrl(file, mimeType, context, done))
        service->download(QUrl(file.downloadUrl), destPath, maxBytes, context, std::move(done));
}

void GoogleUnitQueries::downloadFileData(DriveClient* service, DriveFile& file, const QString& mimeType,
                                         QObject* context, DriveDone<QByteArray> done, qint64 maxBytes)
{
    if (resolveDownloadUrl(file, mimeType, context, done))
        service->downloadData(QUrl(file.downloadUrl), maxBytes, context, std::move(done));
}

namespace {

// Shared by insertFile and insertDocument; content holds either a path or bytes, and its
// contentType also becomes the file's mimeType. The insert's answer goes to dateThenComplete, so
// done fires after one request without a time and after two with one.
void insertWith(DriveClient* service, bool folder, const DriveUpload& content, const QString& title,
                const QString& description, const QString& parentId, double changed, QObject* context,
                DriveDone<DriveFile> done)
{
    DriveFile meta;
    meta.title = documentTitle(title);
    meta.description = description;
    meta.mimeType = content.contentType;
    // With no parent named, parents stays unset and Drive places the file in the root folder.
    if (!parentId.isEmpty())
        meta.parents = {parentId};
    auto after = [service, changed, context, done](const DriveFile& inserted, const DriveError& error) {
        if (error)
            done(DriveFile(), error);
        else
            dateThenComplete(service, inserted, changed, context, done);
    };
    // A folder has no content: only the type is taken from the upload, and a null pointer goes to
    // the client. Conversion is asked for on the document path alone.
    if (folder) {
        service->filesInsert(meta, nullptr, {}, context, after);
        return;
    }
    DriveWriteOptions convert;
    convert.convert = true;
    service->filesInsert(meta, &content, convert, context, after);
}

void updateWith(DriveClient* service, bool folder, const DriveUpload& content, const QString& fileId,
                const QString& parentId, const QString& newTitle, const QString& newDescription, bool isNewRevision,
                double changed, QObject* context, DriveDone<DriveFile> done)
{
    // The lambda runs after this function has returned, so [=] is needed: it copies the strings
    // and the upload behind the reference parameters. The service and context are copied as bare
    // pointers, not kept alive by it.
    fetchLive(service, fileId, context, [=](const DriveFile& fetched, const DriveError& error) {
        if (error) {
            done(DriveFile(), error);
            return;
        }
        // Starting from the fetched metadata keeps the fields not assigned below at their present
        // values.
        DriveFile meta = fetched;
        meta.title = folder ? folderTitle(newTitle) : documentTitle(newTitle);
        meta.description = newDescription;
        // A document keeps its type: the new content replaces a Google Docs
        // file's own, where another type would make it a plain file.
        if (folder)
            meta.mimeType = content.contentType;
        // The item's own time of change (setModifiedDate), or the service's
        // present time without one.
        meta.modifiedDate = driveTime(changed);
        // Replaces the whole parent list with this one folder. An empty parentId keeps the fetched
        // parents, and a folder is never moved by an update.
        if (!folder && !parentId.isEmpty())
            meta.parents = {parentId};
        // The values are set by position, so they depend on the order in which DriveWriteOptions
        // takes them.
        const DriveWriteOptions options{false, true, true, isNewRevision ? 1 : 0};
        // A failed update hands over an empty file, unlike the dating step after an insert,
        // because here the requested change did not happen.
        auto after = [done](const DriveFile& updated, const DriveError& e) { done(e ? DriveFile() : updated, e); };
        service->filesUpdate(fileId, meta, folder ? nullptr : &content, options, context, after);
    });
}

} // namespace

void GoogleUnitQueries::insertFile(DriveClient* service, bool folder, const QString& path, const QString& title,
                                   const QString& description, const QString& parentId, const QString& mimeType,
                                   double changed, QObject* context, DriveDone<DriveFile> done)
{
    // The upload's second field, the bytes, stays empty because the content is named by its path;
    // insertDocument does the reverse.
    insertWith(service, folder, DriveUpload{path, {}, mimeType}, title, description, parentId, changed, context,
               std::move(done));
}

void GoogleUnitQueries::insertDocument(DriveClient* service, const QByteArray& content, const QString& title,
                                       const QString& description, const QString& parentId, const QString& mimeType,
                                       double changed, QObject* context, DriveDone<DriveFile> done)
{
    insertWith(service, false, DriveUpload{{}, content, mimeType}, title, description, parentId, changed, context,
               std::move(done));
}

void GoogleUnitQueries::insertFileInApplicationDataFolder(DriveClient* service, const QString& title,
                                                          const QString& parentId, const QString& description,
                                                          const QString& mimeType, const QByteArray& data,
                                                          QObject* context, DriveDone<DriveFile> done)
{
    // Sends its single request directly instead of using insertWith: without the convert option
    // the bytes are stored under the given mimeType, and no dating request follows.
    DriveFile meta;
    meta.title = documentTitle(title);
    meta.description = description;
    meta.mimeType = mimeType;
    if (!parentId.isEmpty())
        meta.parents = {parentId};
    const DriveUpload upload{{}, data, mimeType};
    service->filesInsert(meta, &upload, {}, context, std::move(done));
}

void GoogleUnitQueries::updateFile(DriveClient* service, bool folder, const QString& path, const QString& fileId,
                                   const QString& parentId, const QString& newTitle, const QString& newDescription,
                                   const QString& newMimeType, bool isNewRevision, double changed, QObject* context,
                                   DriveDone<DriveFile> done)
{
    updateWith(service, folder, DriveUpload{path, {}, newMimeType}, fileId, parentId, newTitle, newDescription,
               isNewRevision, changed, context, std::move(done));
}

void GoogleUnitQueries::updateDocument(DriveClient* service, const QByteArray& content, const QString& fileId,
                                       const QString& parentId, const QString& newTitle,
                                       const QString& newDescription, const QString& newMimeType, bool isNewRevision,
                                       double changed, QObject* context, DriveDone<DriveFile> done)
{
    // The fixed false selects the document path of updateWith, so newMimeType describes the
    // uploaded bytes and does not change the type in the file's metadata.
    updateWith(service, false, DriveUpload{{}, content, newMimeType}, fileId, parentId, newTitle, newDescription,
               isNewRevision, changed, context, std::move(done));
}

void GoogleUnitQueries::updateFileInApplicationDataFolder(DriveClient* service, const QString& fileId,
                                                          const QString& newTitle, const QString& newDescription,
                                                          const QString& newMimeType, const QByteArray& data,
                                                          QObject* context, DriveDone<DriveFile> done)
{
    // As in updateWith, the copies made by [=] must outlive this call, data included.
    fetchLive(service, fileId, context, [=](const DriveFile& fetched, const DriveError& error) {
        if (error) {
            done(DriveFile(), error);
            return;
        }
        DriveFile meta = fetched;
        meta.title = folderTitle(newTitle);
        meta.description = newDescription;
        // Here the type is replaced, where updateWith keeps a document's fetched one.
        meta.mimeType = newMimeType;
        // The fetched copy still carries the old time of change; clearing it keeps that time out
        // of the new metadata.
        meta.modifiedDate = QDateTime();
        const DriveUpload upload{{}, data, newMimeType};
        service->filesUpdate(fileId, meta, &upload, {}, context, done);
    });
}

void GoogleUnitQueries::updateModifiedDate(DriveClient* service, const QString& fileId, QObject* context,
                                           DriveDone<DriveFile> done)
{
    // No fetch comes first, so a trashed file is not turned into kDriveFileTrashedCode here.
    service->filesTouch(fileId, context, std::move(done));
}

void GoogleUnitQueries::deleteFile(DriveClient* service, const QString& fileId, QObject* context, DriveDone<bool> done)
{
    service->filesDelete(fileId, context, std::move(done));
}
