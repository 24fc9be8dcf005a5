#pragma once
// Drive (API version 2) resources as plain values, read from and written to
// their JSON form. Only the fields the sync uses are kept.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

inline const QString kDriveFolderMimeType = QStringLiteral("application/vnd.google-apps.folder");
inline const QString kDriveDocumentMimeType = QStringLiteral("application/vnd.google-apps.document");
inline const QString kOdtMimeType = QStringLiteral("application/vnd.oasis.opendocument.text");
inline const QString kDocxMimeType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

struct DriveFile {
    QString id;
    QString title;
    QString description;
    QString mimeType;
    bool trashed = false;
    QDateTime modifiedDate;          // UTC; invalid when absent
    QDateTime lastViewedByMeDate;
    QStringList parents;             // parent folder ids, in the service's order
    QString downloadUrl;             // empty for native documents
    QMap<QString, QString> exportLinks; // MIME type -> URL
    qint64 fileSize = -1;            // -1 when not reported

    bool isNull() const { return id.isEmpty(); }
    // Seconds since 1970 of modifiedDate (fractions kept); 0 when absent.
    double modifiedSeconds() const;

    static DriveFile fromJson(const QJsonObject& o);
    // The metadata sent with an insert or update: title, description,
    // mimeType, parents (when any) and modifiedDate (when valid).
    QJsonObject toInsertJson() const;
};

struct DriveFileList {
    QList<DriveFile> items;
    QString nextPageToken;

    static DriveFileList fromJson(const QJsonObject& o);
};

struct DriveChange {
    qint64 id = 0;          // the change id, rising
    QString fileId;
    bool deleted = false;
    QDateTime modificationDate; // UTC; the time of this change; invalid when absent
    DriveFile file;         // empty for a deletion
};

struct DriveChangeList {
    QList<DriveChange> items;
    QString nextPageToken;
    qint64 largestChangeId = 0;

    static DriveChangeList fromJson(const QJsonObject& o);
};

struct DriveAbout {
    QString emailAddress;
    QString rootFolderId;
    qint64 largestChangeId = 0;
    qint64 quotaBytesTotal = 0;
    qint64 quotaBytesUsed = 0;

    static DriveAbout fromJson(const QJsonObject& o);
};

// RFC 3339 as Drive writes it ("2026-12-13T06:48:10.123Z"), and back.
QDateTime parseDriveDate(const QString& text);
QString formatDriveDate(const QDateTime& when);
