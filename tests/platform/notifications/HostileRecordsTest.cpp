// A records file written to hurt (data/notif_handledUntil.json): an absurd
// handledUntil that overflowed the next-occurrence arithmetic. Such records
// are skipped with a warning; the good ones beside them are kept.

#include "TempHome.h"

#include "platform/notifications/NotificationFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <cmath>

namespace {

QJsonObject hostileFile()
{
    QFile f(QStringLiteral(VQ_NOTIFICATIONS_DATA "/notif_handledUntil.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

TEST(HostileRecords, OutOfRangeNumbersSkipTheirRecordAndKeepTheRest)
{
    TempHome home;
    QJsonObject root = hostileFile();
    QJsonArray list = root.value(QStringLiteral("notifications")).toArray();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject bad = list[0].toObject();
    QJsonObject good = bad;
    good.insert(QStringLiteral("handledUntil"), 1.78e9);
    list.append(good);
    // More of the same kind: handledUntil far below, of the wrong type, and
    // a repeat number beyond int.
    for (const QJsonValue& v : {QJsonValue(-1.7e16), QJsonValue(QStringLiteral("soon")), QJsonValue(true)}) {
        QJsonObject o = bad;
        o.insert(QStringLiteral("handledUntil"), v);
        list.append(o);
    }
    QJsonObject every = good;
    every.insert(QStringLiteral("repeatEvery"), 1e12);
    list.append(every);
    root.insert(QStringLiteral("notifications"), list);

    const QString path = home.file(QStringLiteral("records.json"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(root).toJson());
    out.close();

    NotificationFileState state;
    QString error;
    int skipped = 0;
    ASSERT_TRUE(NotificationFile::read(path, &state, &error, &skipped));
    EXPECT_EQ(skipped, 5);
    ASSERT_EQ(state.records.size(), 1);
    EXPECT_EQ(state.records[0].handledUntil, 1.78e9);
    EXPECT_EQ(state.records[0].notification.repeatInterval, RepeatInterval::Week);
}

TEST(HostileRecords, NextOccurrenceOfAnAbsurdInstantIsNone)
{
    LocalNotification n;
    n.fireDay = QDate(2024, 6, 12);
    n.fireTime = QTime(0, 0);
    for (RepeatInterval r : {RepeatInterval::Day, RepeatInterval::Week, RepeatInterval::Month, RepeatInterval::Year}) {
        n.repeatInterval = r;
        for (double after : {1.718e16, double(INFINITY), double(NAN)})
            EXPECT_TRUE(std::isnan(nextOccurrenceAfter(n, after))) << int(r) << " " << after;
        EXPECT_FALSE(std::isnan(nextOccurrenceAfter(n, 1.9e9))) << int(r);
    }
    n.setFireDate(1e300);
    EXPECT_FALSE(n.hasFireDate());
}
