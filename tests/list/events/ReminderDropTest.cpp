// A device reminder dropped on a day of the month calendar: a due day
// without a time stays a day (the day dropped on, in every zone), a timed due
// keeps its time of day, and one without a due gets the day dropped on. The
// alarm goes to the new date as before. Dropped far east or far west, then
// the device's zone moves to the other side: the file, and the days on which
// the store shows the reminder, in the zone of the drop and after.

#include "ListEventsFixture.h"
#include "ZoneGuard.h"

#include "platform/core/Clock.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>

#include <optional>

using namespace CalendarStore;

namespace {

constexpr auto kUid = "dropped-reminder@example.com";

struct Due {
    const char* name;
    const char* line;   // the DUE line of the file before the drop; empty for none
};

struct Drop {
    const char* name;
    const char* zone;    // where the drop is made
    const char* after;   // where the device goes afterwards
};

struct Expected {
    const char* due;       // the DUE line afterwards
    const char* trigger;   // the alarm's trigger afterwards
    const char* shown;     // the days shown, in the zone of the drop
    const char* shownAfter;   // and after the zone changed
};

struct Case {
    Due due;
    Drop drop;
    Expected expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.due.name << "_" << c.drop.name; }

const Drop kEast{"East", "Pacific/Kiritimati", "Pacific/Pago_Pago"};   // UTC+14, then UTC-11
const Drop kWest{"West", "Pacific/Pago_Pago", "Pacific/Kiritimati"};

const Due kDateOnly{"DateOnlyDue", "DUE;VALUE=DATE:20261223"};
const Due kTimed{"TimedDue", "DUE:20261223T063000Z"};
const Due kNone{"NoDue", ""};

// Every row is dropped on Wednesday 30 December.
const Case kCases[] = {
    {kDateOnly, kEast, {"DUE;VALUE=DATE:20261230", "TRIGGER;VALUE=DATE-TIME:20261229T100000Z", "12-30", "12-30"}},
    {kDateOnly, kWest, {"DUE;VALUE=DATE:20261230", "TRIGGER;VALUE=DATE-TIME:20261230T110000Z", "12-30", "12-30"}},
    // 20:30 on the 23rd in Kiritimati: 20:30 on the 30th, an instant that is the 29th in Pago Pago.
    {kTimed, kEast, {"DUE:20261230T063000Z", "TRIGGER;VALUE=DATE-TIME:20261230T063000Z", "12-30", "12-29"}},
    // 19:30 on the 22nd in Pago Pago: 19:30 on the 30th, the 31st in Kiritimati.
    {kTimed, kWest, {"DUE:20261231T063000Z", "TRIGGER;VALUE=DATE-TIME:20261231T063000Z", "12-30", "12-31"}},
    {kNone, kEast, {"DUE;VALUE=DATE:20261230", "TRIGGER;VALUE=DATE-TIME:20261229T100000Z", "12-30", "12-30"}},
    {kNone, kWest, {"DUE;VALUE=DATE:20261230", "TRIGGER;VALUE=DATE-TIME:20261230T110000Z", "12-30", "12-30"}},
};

QByteArray reminderIcs(const Due& due)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand written//Fixture//EN\r\n"
                      "BEGIN:VTODO\r\nUID:" + QByteArray(kUid) + "\r\nDTSTAMP:20261101T000000Z\r\n"
                      "SUMMARY:Pay the rent\r\nSTATUS:NEEDS-ACTION\r\n";
    if (*due.line)
        text += QByteArray(due.line) + "\r\n";
    return text + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

// The first line of the file starting with key (the file's lines are never folded this short).
QString lineOf(const QByteArray& file, const QByteArray& key)
{
    for (const QByteArray& raw : file.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith(key + ':') || line.startsWith(key + ';'))
            return QString::fromUtf8(line);
    }
    return {};
}

class ReminderDrop : public ListEventsTest, public ::testing::WithParamInterface<Case> {
protected:
    void setZone(const char* tz)
    {
        if (!zone)
            zone.emplace(tz);
        ZoneGuard::set(tz);
        dates.setDeviceTimeZoneId(QString::fromLatin1(tz));
        dates.resetTimeZone();
    }

    // The days from 27 December to 1 January on which the store shows the
    // reminder as due, each day counted in the zone of the moment ("MM-dd").
    QString daysShown()
    {
        QStringList out;
        for (int i = 0; i < 6; ++i) {
            const QDate day = QDate(2026, 12, 27).addDays(i);
            const double from = *dates.getDateFromDay(day.year(), day.month(), day.day(), 0, 0);
            const QDate next = day.addDays(1);
            const double to = *dates.getDateFromDay(next.year(), next.month(), next.day(), 0, 0);
            QSemaphore done;
            QList<ReminderItem> found;
            backend.store->fetchRemindersMatchingPredicate(
                EventStore::predicateForIncompleteReminders(from, to, std::nullopt),
                [&](const QList<ReminderItem>& items) {
                    found = items;
                    done.release();
                });
            EXPECT_TRUE(done.tryAcquire(1, 10000));
            for (const ReminderItem& r : found)
                if (r.calendarItemIdentifier == QLatin1String(kUid))
                    out << day.toString(QStringLiteral("MM-dd"));
        }
        return out.join(QLatin1Char(' '));
    }

    std::optional<ZoneGuard> zone;
};

} // namespace

TEST_P(ReminderDrop, ADayStaysADayAndATimeKeepsItsHour)
{
    const Case c = GetParam();
    setZone(c.drop.zone);
    Clock::setFixed(*dates.getDateFromDay(2026, 12, 20, 12, 0));
    const QString file = root + QStringLiteral("/reminders/rent.ics");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/reminders")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write(reminderIcs(c.due)), 0);
    }
    backend.store->reset();
    ASSERT_TRUE(backend.store->calendarItemWithIdentifier(QString::fromLatin1(kUid)));

    ASSERT_TRUE(events->changeDateReminder(QString::fromLatin1(kUid), *dates.getDateFromDay(2026, 12, 30, 0, 0)));
    EXPECT_EQ(alerts.count(), 0);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_EQ(lineOf(written, "DUE").toStdString(), c.expected.due) << "the file";
    EXPECT_EQ(lineOf(written, "TRIGGER").toStdString(), c.expected.trigger) << "the alarm";
    EXPECT_EQ(daysShown().toStdString(), c.expected.shown) << "in " << c.drop.zone;

    setZone(c.drop.after);
    EXPECT_EQ(daysShown().toStdString(), c.expected.shownAfter) << "in " << c.drop.after;
    const auto r = backend.store->calendarItemWithIdentifier(QString::fromLatin1(kUid));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->completed);
}

INSTANTIATE_TEST_SUITE_P(Reminders, ReminderDrop, ::testing::ValuesIn(kCases), [](const auto& info) {
    return std::string(info.param.due.name) + "_" + info.param.drop.name;
});
