#include "drive/model/DriveFile.h"

#include <QJsonArray>
#include <QTimeZone>

namespace {

qint64 int64Of(const QJsonValue& v)
{
    // Drive writes 64-bit numbers as strings.
    return v.isString() ? v.toString().toLongLong() : qint64(v.toDouble());
}

} // namespace

QDateTime parseDriveDate(const QString& text)
{
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate);
    return d.isValid() ? d.toUTC() : QDateTime();
}

QString formatDriveDate(const QDateTime& when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

double DriveFile::modifiedSeconds() const
{
    return modifiedDate.isValid() ? modifiedDate.toMSecsSinceEpoch() / 1000.0 : 0.0;
}

DriveFile DriveFile::fromJson(const QJsonObject& o)
{
    DriveFile f;
    f.id = o.value(QStringLiteral("id")).toString();
    f.title = o.value(QStringLiteral("title")).toString();
    f.description = o.value(QStringLiteral("description")).toString();
    f.mimeType = o.value(QStringLiteral("mimeType")).toString();
    f.trashed = o.value(QStringLiteral("labels")).toObject().value(QStringLiteral("trashed")).toBool();
    f.modifiedDate = parseDriveDate(o.value(QStringLiteral("modifiedDate")).toString());
    f.lastViewedByMeDate = parseDriveDate(o.value(QStringLiteral("lastViewedByMeDate")).toString());
    for (const QJsonValue& p : o.value(QStringLiteral("parents")).toArray()) {
        const QString id = p.toObject().value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            f.parents << id;
    }
    f.downloadUrl = o.value(QStringLiteral("downloadUrl")).toString();
    const QJsonObject links = o.value(QStringLiteral("exportLinks")).toObject();
    for (auto it = links.begin(); it != links.end(); ++it)
        f.exportLinks.insert(it.key(), it.value().toString());
    if (o.contains(QStringLiteral("fileSize")))
        f.fileSize = int64Of(o.value(QStringLiteral("fileSize")));
    return f;
}

QJsonObject DriveFile::toInsertJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("title"), title);
    if (!description.isNull())
        o.insert(QStringLiteral("description"), description);
    if (!mimeType.isEmpty())
        o.insert(QStringLiteral("mimeType"), mimeType);
    if (!parents.isEmpty()) {
        QJsonArray ps;
        for (const QString& p : parents)
            ps.append(QJsonObject{{QStringLiteral("id"), p}});
        o.insert(QStringLiteral("parents"), ps);
    }
    if (modifiedDate.isValid())
        o.insert(QStringLiteral("modifiedDate"), formatDriveDate(modifiedDate));
    return o;
}

DriveFileList DriveFileList::fromJson(const QJsonObject& o)
{
    DriveFileList l;
    for (const QJsonValue& v : o.value(QStringLiteral("items")).toArray())
        l.items << DriveFile::fromJson(v.toObject());
    l.nextPageToken = o.value(QStringLiteral("nextPageToken")).toString();
    return l;
}

DriveChangeList DriveChangeList::fromJson(const QJsonObject& o)
{
    DriveChangeList l;
    for (const QJsonValue& v : o.value(QStringLiteral("items")).toArray()) {
        const QJsonObject c = v.toObject();
        DriveChange ch;
        ch.id = int64Of(c.value(QStringLiteral("id")));
        ch.fileId = c.value(QStringLiteral("fileId")).toString();
        ch.deleted = c.value(QStringLiteral("deleted")).toBool();
        if (c.contains(QStringLiteral("file")))
            ch.file = DriveFile::fromJson(c.value(QStringLiteral("file")).toObject());
        l.items << ch;
    }
    l.nextPageToken = o.value(QStringLiteral("nextPageToken")).toString();
    l.largestChangeId = int64Of(o.value(QStringLiteral("largestChangeId")));
    return l;
}

DriveAbout DriveAbout::fromJson(const QJsonObject& o)
{
    DriveAbout a;
    a.emailAddress = o.value(QStringLiteral("user")).toObject().value(QStringLiteral("emailAddress")).toString();
    a.rootFolderId = o.value(QStringLiteral("rootFolderId")).toString();
    a.largestChangeId = int64Of(o.value(QStringLiteral("largestChangeId")));
    a.quotaBytesTotal = int64Of(o.value(QStringLiteral("quotaBytesTotal")));
    a.quotaBytesUsed = int64Of(o.value(QStringLiteral("quotaBytesUsed")));
    return a;
}
