/*
 * Turns Drive's JSON answers into plain values, and a file's metadata back into JSON for an insert
 * or update. The readers take members by name through Qt's lenient accessors, so a missing member,
 * or one of the wrong type, leaves a default value and raises no error. The list and change
 * readers hand their file objects to DriveFile::fromJson, and dates and 64-bit numbers go through
 * shared helpers. Nothing is kept between calls.
 */
#include "drive/model/DriveFile.h"

#include <QJsonArray>
#include <QTimeZone>

namespace {

// Gives 0 for a missing value and for a string that is not a number, so a caller that must tell
// absent from 0 tests contains() first, as DriveFile::fromJson does for fileSize.
qint64 int64Of(const QJsonValue& v)
{
    // Drive writes 64-bit numbers as strings.
    return v.isString() ? v.toString().toLongLong() : qint64(v.toDouble());
}

} // namespace

namespace {

// "yyyy-MM-ddTHH:mm:ss[.zzz]Z", the form Drive writes: read by hand, as the
// general parser costs more than the rest of a file's fields together.
// Anything else (offsets, other fractions, bad ranges) returns invalid.
QDateTime parseUtcFast(const QString& text)
{
    // The length is tested first because it keeps the fixed offsets below in bounds: 20 characters
    // without a fraction, 24 with three fraction digits. An empty text stops here, before at(n -
    // 1) is evaluated.
    const qsizetype n = text.size();
    if ((n != 20 && n != 24) || text.at(n - 1) != QLatin1Char('Z'))
        return {};
    const QChar* c = text.constData();
    const auto digits = [c](int at, int count, int* out) {
        int v = 0;
        for (int i = at; i < at + count; ++i) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return false;
            v = v * 10 + (u - u'0');
        }
        *out = v;
        return true;
    };
    int y, mo, d, h, mi, s, ms = 0;
    if (!digits(0, 4, &y) || c[4] != u'-' || !digits(5, 2, &mo) || c[7] != u'-' || !digits(8, 2, &d) || c[10] != u'T'
        || !digits(11, 2, &h) || c[13] != u':' || !digits(14, 2, &mi) || c[16] != u':' || !digits(17, 2, &s))
        return {};
    if (n == 24 && (c[19] != u'.' || !digits(20, 3, &ms)))
        return {};
    // So far the fields are only known to be digits; QDate and QTime refuse values such as month
    // 13 or 30 February.
    const QDate date(y, mo, d);
    const QTime time(h, mi, s, ms);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime parseDriveDate(const QString& text)
{
    if (QDateTime fast = parseUtcFast(text); fast.isValid())
        return fast;
    // Reached by forms with an offset, for example "2026-12-13T08:48:10+02:00", which toUTC()
    // below turns into 06:48:10 UTC.
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate);
    return d.isValid() ? d.toUTC() : QDateTime();
}

QString formatDriveDate(const QDateTime& when)
{
    // The Z is appended as plain text, so the time must be converted to UTC before it is
    // formatted. An invalid date would give just "Z", which is why toInsertJson tests isValid()
    // first.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

double DriveFile::modifiedSeconds() const
{
    // Dividing by 1000.0 rather than 1000 keeps the milliseconds: 1234 ms gives 1.234.
    return modifiedDate.isValid() ? modifiedDate.toMSecsSinceEpoch() / 1000.0 : 0.0;
}

DriveFile DriveFile::fromJson(const QJsonObject& o)
{
    DriveFile f;
    f.id = o.value(QStringLiteral("id")).toString();
    f.title = o.value(QStringLiteral("title")).toString();
    // Null when the member is absent, but empty and not null when it is "". toInsertJson depends
    // on that difference.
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
    // Tested first so that an absent size keeps its default of -1 and is not taken for an empty
    // file.
    if (o.contains(QStringLiteral("fileSize")))
        f.fileSize = int64Of(o.value(QStringLiteral("fileSize")));
    return f;
}

QJsonObject DriveFile::toInsertJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("title"), title);
    // isNull, not isEmpty: an empty description is still written as "", and only one that was
    // never set is left out.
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
    // Stays empty when the answer carries no token for a further page.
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
        ch.modificationDate = parseDriveDate(c.value(QStringLiteral("modificationDate")).toString());
        // Without this member ch.file keeps its defaults, so its isNull() is true.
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
