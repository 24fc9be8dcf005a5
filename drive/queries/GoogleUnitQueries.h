#pragma once
// The Drive calls the sync's work units make: each wraps one call (or a short
// chain) of the Drive client and completes once, on the thread of context,
// with a result or an error. Nothing here retries beyond the client's own
// rules; callers decide.
//
// A null QString stands for "not given" (nil); an empty one is given.

#include "drive/client/DriveClient.h"
#include "drive/model/DriveError.h"
#include "drive/model/DriveFile.h"

#include <QList>
#include <QString>

// A file in the trash cannot be updated.
inline constexpr int kDriveFileTrashedCode = -19999;
// The largest download a unit accepts.
inline constexpr qint64 kMaxDriveDownloadBytes = 512LL * 1024 * 1024;

class GoogleUnitQueries {
public:
    // ---- Fetching and listing ----------------------------------------------
    // files.get; a file whose trash state is not `trashed` answers 404.
    static void getFileInApplicationDataFolder(DriveClient* service, const QString& fileId, bool trashed,
                                               QObject* context, DriveDone<DriveFile> done);
    // files.get.
    static void printFileMetadata(DriveClient* service, const QString& fileId, QObject* context,
                                  DriveDone<DriveFile> done);
    // Automatic paging on; a folder's children not in the trash, or every
    // file without a parent id (null). Completes with the items.
    static void listFilesInApplicationDataFolder(DriveClient* service, const QString& parentId, QObject* context,
                                                 DriveDone<QList<DriveFile>> done);
    // Automatic paging on; the title search (DriveQuery::titleSearch).
    static void retrieveFile(DriveClient* service, const QString& title, bool trashed, const QString& mimeType,
                             const QString& parentId, QObject* context, DriveDone<QList<DriveFile>> done);
    // The full-text search (DriveQuery::textSearch); completes with the list.
    static void findFile(DriveClient* service, const QString& fullText, bool trashed, const QString& mimeType,
                         const QString& parentId, QObject* context, DriveDone<DriveFileList> done);
    // Automatic paging on; every folder, 100 a page, from pageToken.
    static void loadDriveFolders(DriveClient* service, const QString& pageToken, QObject* context,
                                 DriveDone<DriveFileList> done);
    // Automatic paging on; files of one type (inside folderId when not empty),
    // 1000 a page, from pageToken.
    static void loadDriveFiles(DriveClient* service, const QString& folderId, const QString& pageToken,
                               const QString& mimeType, QObject* context, DriveDone<DriveFileList> done);

    // ---- Downloading ---------------------------------------------------------
    // The file's downloadUrl whatever mimeType asks; else its export link for
    // mimeType (kept as the file's downloadUrl); with neither, error 9999 of
    // kUrlLoadingErrorDomain without any request. The content goes to
    // destPath; the result is destPath.
    static void downloadFileContent(DriveClient* service, DriveFile& file, const QString& mimeType,
                                    const QString& destPath, QObject* context, DriveDone<QString> done,
                                    qint64 maxBytes = kMaxDriveDownloadBytes);
    // The same, with the content kept in memory: the result is its bytes.
    static void downloadFileData(DriveClient* service, DriveFile& file, const QString& mimeType, QObject* context,
                                 DriveDone<QByteArray> done, qint64 maxBytes = kMaxDriveDownloadBytes);

    // ---- Writing ------------------------------------------------------------
    // changed: the item's own time of change (seconds since 1970), which the
    // file then carries as its modifiedDate, so that both devices' conflict
    // rule compares the times of edits, not of uploads; 0: none, the
    // service's present time.
    //
    // A folder (metadata only) or a document uploaded from path with
    // conversion to a Google Docs file; then, with a time, files.update with
    // setModifiedDate (files.insert takes no time). Completes with the file
    // as it then is, or the inserted one when that update fails.
    static void insertFile(DriveClient* service, bool folder, const QString& path, const QString& title,
                           const QString& description, const QString& parentId, const QString& mimeType,
                           double changed, QObject* context, DriveDone<DriveFile> done);
    // The same for a document whose content is in memory.
    static void insertDocument(DriveClient* service, const QByteArray& content, const QString& title,
                               const QString& description, const QString& parentId, const QString& mimeType,
                               double changed, QObject* context, DriveDone<DriveFile> done);
    // A file with bytes as content; no conversion, no time options.
    static void insertFileInApplicationDataFolder(DriveClient* service, const QString& title, const QString& parentId,
                                                  const QString& description, const QString& mimeType,
                                                  const QByteArray& data, QObject* context, DriveDone<DriveFile> done);
    // files.get (trashed: kDriveFileTrashedCode), then files.update (a
    // folder's metadata, or a document's with the file at path as its new
    // content, its type kept so a Google Docs file stays one) with
    // setModifiedDate and changed as the time.
    static void updateFile(DriveClient* service, bool folder, const QString& path, const QString& fileId,
                           const QString& parentId, const QString& newTitle, const QString& newDescription,
                           const QString& newMimeType, bool isNewRevision, double changed, QObject* context,
                           DriveDone<DriveFile> done);
    // The same for a document whose content is in memory.
    static void updateDocument(DriveClient* service, const QByteArray& content, const QString& fileId,
                               const QString& parentId, const QString& newTitle, const QString& newDescription,
                               const QString& newMimeType, bool isNewRevision, double changed, QObject* context,
                               DriveDone<DriveFile> done);
    // files.get (trashed: kDriveFileTrashedCode), then files.update with bytes.
    static void updateFileInApplicationDataFolder(DriveClient* service, const QString& fileId, const QString& newTitle,
                                                  const QString& newDescription, const QString& newMimeType,
                                                  const QByteArray& data, QObject* context, DriveDone<DriveFile> done);
    // files.touch: the modification time becomes the service's present time.
    static void updateModifiedDate(DriveClient* service, const QString& fileId, QObject* context,
                                   DriveDone<DriveFile> done);
    // A permanent deletion (not the trash): true, or false and the error.
    static void deleteFile(DriveClient* service, const QString& fileId, QObject* context, DriveDone<bool> done);
};
