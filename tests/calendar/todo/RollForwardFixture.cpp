#include "RollForwardFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "store/StoreStartup.h"

#include <QDir>
#include <QFile>

#include <algorithm>

void RollForwardTest::SetUp()
{
    StoreTest::SetUp();
    Strings::loadDefault();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    gDBAccess->setNoteAlarmCanceller([](int) {});
    dates = std::make_unique<FunctionDates>(QString::fromLatin1(kZone), QStringLiteral("en_US"));
    // Comes after dates is made, so that pin() resets the calendar as well as the clock.
    pin(2026, 6, 9, 8, 0);   // a Tuesday
}

void RollForwardTest::TearDown()
{
    dates.reset();
    StoreTest::TearDown();
}

void RollForwardTest::pin(int y, int mo, int d, int h, int mi)
{
    // The clock moves first, so that what the calendar works out after its resets rests on the new
    // time.
    Clock::setFixed(at(y, mo, d, h, mi));
    if (dates) {
        dates->resetToday();
        dates->resetYearTimeCount();
    }
}

QString RollForwardTest::wall(double t)
{
    return wallTime(kZone, t).left(16);
}

int RollForwardTest::add(const QString& title, const RepeatSetup& setup)
{
    Data_Note n;
    n.setNoteType(setup.kind);
    n.setTitle(title);
    // Differs from the due date, so a copy that merely kept the source's value would fail the
    // check that its regdate equals its own due date.
    n.setRegdate(setup.due - 3600);
    n.setCreatedate(setup.due - 7200);
    n.setDuedate(setup.due);
    n.setNodate(0);
    n.setExtraint1(setup.allDay ? 1 : 0);
    n.setRepeatmode(setup.mode);
    n.setRepeatunit(setup.unit);
    n.setRepeatcount(setup.count);
    // A letter's position is its day index: "MR" flags days 0 and 3.
    static const QString kDays = QStringLiteral("MTWRFSU");
    for (int day = 0; day < 7; ++day)
        n.setRepeatdayofweek(day, setup.weekDays.contains(kDays[day]));
    if (setup.lunar) {
        n.setExtraint2(1);
        n.setExtratext3(dates->changeSolarToLunar(setup.due));
    }
    n.setAlarm(true);
    n.setAlarmvalunit(2);
    n.setAlarmvalcount(9);
    n.setAlarmeveryday(1);
    n.setExtraint3(3);
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, title + QStringLiteral(" text"), title);
    EXPECT_TRUE(stored.has_value());
    return stored ? stored->idx() : -1;
}

int RollForwardTest::addAccount(const QString& name, int syncsite)
{
    Data_SyncUser user;
    user.setUsername(name);
    user.setSyncsite(syncsite);
    EXPECT_TRUE(gDBAccess->insertSyncUser(user));
    return user.useridx();
}

TodoManager::Report RollForwardTest::run()
{
    // A new manager for each run, so a second run starts from what the store holds.
    return TodoManager(*gDBAccess, *dates).checkRepeatTodo();
}

TodoManager::Report RollForwardTest::run(const AttachmentCopy::FileCopier& copier)
{
    TodoManager m(*gDBAccess, *dates);
    m.setFileCopier(copier);
    return m.checkRepeatTodo();
}

QList<Data_Note> RollForwardTest::copiesOf(const QString& title, int sourceIdx)
{
    QList<Data_Note> out;
    // SQL promises no order here, hence the sort below; callers take last() as the newest copy.
    // Skipping empty parts keeps an empty result from being read as note 0.
    const QString idxs = scalar(QStringLiteral("SELECT group_concat(idx) FROM note WHERE title='%1' AND idx<>%2")
                                    .arg(title)
                                    .arg(sourceIdx));
    for (const QString& idx : idxs.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << note(idx.toInt());
    std::sort(out.begin(), out.end(),
              [](const Data_Note& a, const Data_Note& b) { return a.duedate() < b.duedate(); });
    return out;
}

QStringList RollForwardTest::wallTimes(const QList<Data_Note>& notes)
{
    QStringList out;
    for (const Data_Note& n : notes)
        out << wall(n.duedate().value_or(0));
    return out;
}

Data_Note RollForwardTest::note(int idx)
{
    const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
    EXPECT_TRUE(n.has_value()) << idx;
    // A missing note fails the test but yields a default one, so the caller can go on.
    return n.value_or(Data_Note());
}

void RollForwardTest::touch(const QString& folder, const QString& name)
{
    QDir().mkpath(quilo(folder));
    // Makes two files per name, and filesIn() lists both.
    for (const QString& n : {name, QStringLiteral("thumb_") + name}) {
        QFile f(quilo(folder + QLatin1Char('/') + n));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << n.toStdString();
        f.write("jpeg " + n.toUtf8());
    }
}

QStringList RollForwardTest::filesIn(const QString& folder)
{
    QStringList names = QDir(quilo(folder)).entryList(QDir::Files);
    names.sort();
    return names;
}
