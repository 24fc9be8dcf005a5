// The metadata written by hand must be byte for byte what the document
// writes, for every text a title or folder id may hold.

#include "drive/model/DriveMetadataJson.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Compact output adds no whitespace, so these reference bytes can be compared directly with the
// hand-written ones.
QByteArray documentWriting(const DriveFile& f)
{
    return QJsonDocument(f.toInsertJson()).toJson(QJsonDocument::Compact);
}

DriveFile file(const QString& title)
{
    DriveFile f;
    f.title = title;
    return f;
}

TEST(DriveMetadataJson, WritesAsTheDocumentDoes)
{
    DriveFile full = file(QStringLiteral("Note"));
    full.description = QStringLiteral("VQ|12|0");
    full.mimeType = kDocxMimeType;
    full.parents = {QStringLiteral("0FolderA"), QStringLiteral("root")};
    full.modifiedDate = QDateTime(QDate(2026, 12, 13), QTime(6, 48, 10, 123), Qt::UTC);
    DriveFile emptyDescription = file(QString());
    emptyDescription.description = QLatin1String("");
    DriveFile localTime = file(QStringLiteral("t"));
    // 03:04:05 at an offset of 3600 seconds is 02:04:05 UTC, so this case covers a date not held
    // in UTC.
    localTime.modifiedDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 3600);
    // Halves of a surrogate pair, invalid alone in UTF-16. In the cases below an x separates them,
    // or the low half comes first, so they never join into one character.
    const QChar loneHigh(char16_t(0xD83D));
    const QChar loneLow(char16_t(0xDE00));
    const DriveFile cases[] = {
        full,
        emptyDescription,
        localTime,
        file(QString()),
        file(QStringLiteral("\"quoted\" back\\slash /slash")),
        file(QStringLiteral("\b\f\n\r\t") + QChar(0) + QChar(1) + QChar(0x1f) + QChar(0x7f)),
        file(QString::fromUtf8("été 😀 日本語 Übersicht \u00a0\u2028\u2029\ufeff\uffff\ufffe")),
        file(QString(loneHigh) + QStringLiteral("x") + loneLow + loneHigh),
        file(QString(loneHigh)),
        file(QStringLiteral("[Sync Off] Ideas")),
    };
    for (const DriveFile& f : cases)
        EXPECT_EQ(driveInsertJson(f), documentWriting(f)) << documentWriting(f).toStdString();
}

TEST(DriveMetadataJson, RandomTextsWriteAsTheDocumentDoes)
{
    // UTF-8 grows by a byte between 0x7f and 0x80 and between 0x7ff and 0x800; 0xd7ff and 0xe000
    // lie just outside the surrogates. Random neighbours may form a valid pair, such as 0xd800
    // then 0xdc00, or stay lone.
    const char16_t pool[] = {u'a', u'"', u'\\', u'/', u'\n', 0x01, 0x1f, 0x7f, 0x80, 0xe9, 0x7ff, 0x800,
                             0x65e5, 0xd7ff, 0xd800, 0xdbff, 0xdc00, 0xdfff, 0xe000, 0xfffe, 0xffff};
    // The fixed seed repeats the same texts on every run, so the round number printed on a failure
    // is enough to find its text again.
    QRandomGenerator random(57);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int n = int(random.bounded(12));
        for (int i = 0; i < n; ++i)
            text.append(QChar(pool[random.bounded(int(std::size(pool)))]));
        DriveFile f = file(text);
        // Rounds 1, 2, 3 and 6 give parents alone, neither field, both, and description alone.
        if (round % 2)
            f.parents = {text, QStringLiteral("p")};
        if (round % 3 == 0)
            f.description = text;
        ASSERT_EQ(driveInsertJson(f), documentWriting(f)) << round;
    }
}

} // namespace
