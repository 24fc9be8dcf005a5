// Another program rewrites a calendar file in place every second, on and on:
// the list, told by the store's real watcher, still reloads within the bound.
// The list's clock is pinned and moved on a second per rewrite, so the bound
// is counted in the list's own seconds whatever the machine's speed.

#include "ListEventsFixture.h"

#include "list/events/CalReloadDebounce.h"
#include "list/events/CalendarReloadFlags.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QByteArray talk(int n)
{
    // The same size every time: only the file's times say it changed.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Writer//EN\r\nBEGIN:VEVENT\r\n"
           "UID:talk@example.com\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261214T090000Z\r\n"
           "DTEND:20261214T100000Z\r\nSUMMARY:Talk "
        + QByteArray::number(n).rightJustified(3, '0') + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

bool rewriteInPlace(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray text = talk(n);
    return f.write(text) == text.size();
}

} // namespace

TEST_F(ListEventsTest, AFileRewrittenInPlaceEverySecondIsShownWithinTheBound)
{
    Clock::setFixed(*dates.getDateFromDay(2026, 12, 12, 10, 0));
    const auto cal = backend.store->defaultCalendarForNewEvents();
    ASSERT_TRUE(cal);
    const QString file = QDir(root).filePath(cal->calendarIdentifier + QStringLiteral("/talk.ics"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(talk(0));
    }
    CalendarStore::EventStore::Options o;
    o.rootFolder = root;
    o.watchFolders = true;
    auto watching = std::make_shared<CalendarStore::EventStore>(o);
    ASSERT_EQ(backend.store->eventWithIdentifier(QStringLiteral("talk@example.com")).value_or(
                  CalendarStore::EventItem{}).title.toStdString(), "Talk 000");

    events->setObserving(true);
    // Counted after the list has had each notice: observers are called in order.
    QObject counter;
    int notices = 0;
    NotificationCenter::defaultCenter().addObserver(&counter,
                                                    QString::fromLatin1(CalendarStore::EventStore::kChangedNotification),
                                                    [&](const Notification&) { ++notices; });

    const double start = Clock::now();
    constexpr int kMost = 30;
    int n = 0;
    while (events->reloadCount() == 0 && n < kMost) {
        ++n;
        ASSERT_TRUE(rewriteInPlace(file, n));
        const int before = notices;
        ASSERT_TRUE(QTest::qWaitFor([&] { return notices > before; }, 5000)) << "rewrite " << n << " not told";
        Clock::advance(1);
        const CalReloadDebounce& d = events->debounce();
        if (d.isPending() && *d.fireAt() <= Clock::now())
            events->fireReloadTimer();
    }
    EXPECT_EQ(events->reloadCount(), 1) << "no reload in " << n << " rewrites a second apart";
    EXPECT_LE(Clock::now() - start, CalReloadDebounce::kMaxWait + 1);
    EXPECT_TRUE(list.log.contains(QStringLiteral("calendar"))) << "the month was not redrawn";
    const auto shown = backend.store->eventWithIdentifier(QStringLiteral("talk@example.com"));
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->title.toStdString(), "Talk 000");
    NotificationCenter::defaultCenter().removeObserver(&counter);
    events->setObserving(false);
}
