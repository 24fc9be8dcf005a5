// Device events as list items (kind 2): windows, fields, next-day items,
// hide lists, search, lookups; and a malformed file in the calendar.

#include "CalendarMirrorFixture.h"

#include "platform/calendarstore/EventStore.h"
#include "store/CalendarMirrorSupport.h"
#include "model/settingsblock/SettingsBlock.h"

#include <QMutex>
#include <QMutexLocker>

using namespace CalendarMirrorTest;
using Fixture = CalendarMirrorTest::MirrorFixture;

namespace {

const QString kStandup = QStringLiteral("weekly-standup@example.com");
const QString kNight = QStringLiteral("night-check@example.com");
const QString kSeollal = QStringLiteral("seollal-2027@example.com");
const QString kBirthday = QStringLiteral("minji-birthday@example.com");

// extratext3 holds the device event's identifier, which all occurrences of a series share, so one
// id can give several items. The order of the input is kept, which the next-day test relies on
// when it reads night[0] and night[1].
QList<Data_Note> withId(const QList<Data_Note>& items, const QString& id)
{
    QList<Data_Note> out;
    for (const Data_Note& n : items) {
        if (n.extratext3() == id)
            out.append(n);
    }
    return out;
}

// Messages can arrive from worker threads while a test reads the list, so the list is touched only
// under this mutex.
QMutex g_warningsMutex;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg) {
        QMutexLocker lock(&g_warningsMutex);
        g_warnings.append(message);
    }
    // The message is passed on after the lock is released. In the first test g_previous is still
    // null between the installation of the handler and the assignment of its result, hence the
    // check.
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

class EventItems : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the set-up would go on with a half-made store.
        if (HasFatalFailure())
            return;
        {
            // The list is global and outlives a test; warnings left from the previous one would
            // spoil the count.
            QMutexLocker lock(&g_warningsMutex);
            g_warnings.clear();
        }
        // Installed before the access flow, so that a warning raised while the calendars are first
        // read is collected too.
        g_previous = qInstallMessageHandler(collect);
        // The user has switched events on for the views spanning all folders.
        gSettings.OPT_CALFILTER |= 0x10000;
        ASSERT_TRUE(runAccessFlow());
    }
    void TearDown() override
    {
        // If SetUp stopped early in the first test, g_previous is still null, and Qt then goes
        // back to its default handler.
        qInstallMessageHandler(g_previous);
        Fixture::TearDown();
    }
    QStringList warnings() const
    {
        // The caller gets its own copy and can loop over it without holding the lock.
        QMutexLocker lock(&g_warningsMutex);
        return g_warnings;
    }
    QList<Data_Note> events(int folderIdx, NoteDate begin, NoteDate end, int mode = 0, const QString& search = {})
    {
        auto items = db().getEventByFolder(db().getFolderWithIdx(folderIdx), begin, end, mode, search);
        // No value means that the store gave no answer, as when event access is denied, which is
        // different from an empty list. Here it fails the test but lets the remaining checks run
        // on an empty list.
        EXPECT_TRUE(items.has_value());
        return items.value_or(QList<Data_Note>());
    }
};

TEST_F(EventItems, MonthWindowGivesOccurrencesWithTheirFields)
{
    const auto items = events(-3, seoul(2026, 12, 1), seoul(2026, 12, 31, 23, 59, 59));
    for (const Data_Note& n : items) {
        EXPECT_EQ(n.notetype(), 2);
        EXPECT_EQ(n.idx(), -2);
        EXPECT_EQ(n.folderidx(), -2);
        EXPECT_EQ(n.nodate(), 0);
    }

    // Weekly on Mondays: 7th moved to Tuesday 8th 14:00, 21st excluded.
    const auto standup = withId(items, kStandup);
    // December 2026 has Mondays on the 7th, 14th, 21st and 28th. The first is counted on the 8th
    // and the 21st drops out, which leaves three.
    ASSERT_EQ(standup.size(), 3);
    QList<double> starts;
    for (const Data_Note& n : standup)
        starts.append(*n.duedate());
    // Sorted here so that the check does not depend on the order in which the store returns
    // occurrences.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (QList<double>{seoul(2026, 12, 8, 14), seoul(2026, 12, 14, 10), seoul(2026, 12, 28, 10)}));
    for (const Data_Note& n : standup) {
        // For an event item duedate is the start and createdate the end. The moved occurrence
        // keeps the length of one hour.
        EXPECT_EQ(*n.createdate() - *n.duedate(), 3600);
        EXPECT_EQ(n.title(), *n.duedate() == seoul(2026, 12, 8, 14) ? QStringLiteral("주간 회의 (화요일로 변경)")
                                                                     : QStringLiteral("주간 회의"));
        EXPECT_EQ(n.calColor(), QColor(0xFF, 0x29, 0x68));
        EXPECT_EQ(n.settitle(), 0);
    }

    const auto night = withId(items, kNight);
    ASSERT_EQ(night.size(), 1);   // an explicit window never adds next-day items
    const Data_Note& n = night[0];
    EXPECT_EQ(n.title(), QStringLiteral("서버 점검 (Server Check)"));
    EXPECT_EQ(*n.duedate(), seoul(2026, 12, 12, 22));
    EXPECT_EQ(*n.createdate(), seoul(2026, 12, 13, 2));
    EXPECT_EQ(*n.duedate2(), seoul(2026, 12, 12, 22));
    EXPECT_EQ(*n.regdate(), seoul(2026, 12, 2, 9));   // 00:00 UTC
    // extraint1 is 0 for this timed event and 1 for the all-day ones in these tests.
    EXPECT_EQ(n.extraint1(), 0);
    // The notes are cut to 90 UTF-16 code units; the EventSummary test below covers the edge cases
    // of the cut.
    EXPECT_EQ(n.summary().size(), 90);
    EXPECT_TRUE(n.summary().startsWith(QStringLiteral("야간 작업입니다.")));

    // A birthday calendar's event carries the gift and settitle 1.
    const auto birthday = withId(items, kBirthday);
    ASSERT_EQ(birthday.size(), 1);
    EXPECT_EQ(birthday[0].title(), QStringLiteral("🎁 민지 생일"));
    EXPECT_EQ(birthday[0].settitle(), 1);
    EXPECT_EQ(birthday[0].extraint1(), 1);
    EXPECT_EQ(birthday[0].getColor(), QColor(0x8E, 0x8E, 0x93));
}

TEST_F(EventItems, AllDayEventSpansItsDays)
{
    const auto items = withId(events(-3, seoul(2027, 2, 1), seoul(2027, 2, 28)), kSeollal);
    // Three days give one item, not one for each day. Its end is the last second of 8 February,
    // not midnight of the 9th, so the item does not reach into a fourth day.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title(), QStringLiteral("설날 연휴"));
    EXPECT_EQ(items[0].extraint1(), 1);
    EXPECT_EQ(*items[0].duedate(), seoul(2027, 2, 6));
    EXPECT_EQ(*items[0].createdate(), seoul(2027, 2, 8, 23, 59, 59));
}

TEST_F(EventItems, ListWindowAndNextDayItem)
{
    // All notes, no end date: from the start of today to 180 days on.
    const auto items = events(0, std::nullopt, std::nullopt, 1);
    const auto night = withId(items, kNight);
    // The clock stands at noon on 12 December and the check runs from 22:00 to 02:00. In mode 1 it
    // is therefore listed twice: once for the part after midnight, from 00:00 to 02:00 on the
    // 13th, and once in full.
    ASSERT_EQ(night.size(), 2);
    EXPECT_EQ(*night[0].duedate(), seoul(2026, 12, 13));   // tomorrow 00:00, first
    EXPECT_EQ(*night[0].createdate(), seoul(2026, 12, 13, 2));
    EXPECT_EQ(*night[1].duedate(), seoul(2026, 12, 12, 22));
    // Monday 2026-12-07's moved occurrence lies before today; Seollal is within 180 days.
    for (const Data_Note& n : withId(items, kStandup))
        EXPECT_GE(*n.duedate(), seoul(2026, 12, 12));
    // 180 days from 12 December 2026 reach 10 June 2027, so 6 February lies inside, while the
    // birthday of December 2027 lies outside.
    EXPECT_EQ(withId(items, kSeollal).size(), 1);
    EXPECT_EQ(withId(items, kBirthday).size(), 1);   // 2026-12-20 only

    // Mode 0 adds no next-day item.
    EXPECT_EQ(withId(events(0, std::nullopt, std::nullopt, 0), kNight).size(), 1);

    // A calendar mirror looks 360 days back and forth, in its own calendar only.
    const int work = mirrorIdx(-3, QStringLiteral("work"));
    // Counted from 12 December 2026, 360 days back reach December 2025. The first meeting on 2
    // November is only 40 days back, so the whole past of the series is in the window, unlike in
    // the list view above, which starts today.
    const auto mirrorItems = events(work, std::nullopt, std::nullopt, 0);
    EXPECT_TRUE(withId(mirrorItems, kBirthday).isEmpty());
    const auto past = withId(mirrorItems, kStandup);
    ASSERT_FALSE(past.isEmpty());
    double first = *past[0].duedate();
    for (const Data_Note& n : past)
        first = std::min(first, *n.duedate());
    EXPECT_EQ(first, seoul(2026, 11, 2, 10));   // the series' first Monday
}

TEST_F(EventItems, HideListAndSearchAndFilter)
{
    const NoteDate from = seoul(2026, 12, 1), to = seoul(2026, 12, 31);
    ASSERT_TRUE(db().addCalHide(0, QStringLiteral("work")));
    auto items = events(0, from, to);
    EXPECT_TRUE(withId(items, kStandup).isEmpty());
    // The birthday belongs to another calendar, so hiding work leaves it in the list.
    EXPECT_EQ(withId(items, kBirthday).size(), 1);
    // The hide list is per folder: the calendar view still shows work.
    EXPECT_EQ(withId(events(-3, from, to), kStandup).size(), 3);
    // ...and a mirror ignores hide lists.
    const int work = mirrorIdx(-3, QStringLiteral("work"));
    ASSERT_TRUE(db().addCalHide(work, QStringLiteral("work")));
    EXPECT_EQ(withId(events(work, from, to), kStandup).size(), 3);

    // Search ignores case.
    items = events(-3, from, to, 0, QStringLiteral("SERVER"));
    // The text is found in the title "서버 점검 (Server Check)". The size is that of the unfiltered
    // result, so no other event of the month may match.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].extratext3(), kNight);
    // Both the usual title and the changed title of the moved occurrence contain the word, so all
    // three occurrences match.
    EXPECT_EQ(events(-3, from, to, 0, QStringLiteral("회의")).size(), 3);

    // A folder without the events bit, and the no-folder view, get none.
    const int plain = db().insertFolderWithTitle(QStringLiteral("메모"), QString(), QString(), 1, 1, false, 0, 16, 0,
                                                 0, 0, 0, true, 0, 0, 0x1111);
    // The filter 0x1111 lacks the events bit 0x10000. The answer is an empty list rather than no
    // value, which events() would report as a failure.
    EXPECT_TRUE(events(plain, from, to).isEmpty());
    auto noFolder = db().getRootFolder(-1);
    EXPECT_TRUE(db().getEventByFolder(noFolder, from, to, 0, {})->isEmpty());
}

TEST_F(EventItems, ItemsFindTheirDeviceEventAgain)
{
    const auto items = events(-3, seoul(2026, 12, 1), seoul(2026, 12, 31));
    for (const Data_Note& n : withId(items, kStandup)) {
        // The identifier alone names the series; the start and end of the item pick the
        // occurrence. This has to work for the one moved to Tuesday as well.
        auto e = db().getEvent(n.extratext3(), n.duedate(), n.createdate());
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->startDate, *n.duedate());
    }
    // Start equal to end finds the occurrence starting at that second.
    auto e = db().getEvent(kStandup, seoul(2026, 12, 14, 10), seoul(2026, 12, 14, 10));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->startDate, seoul(2026, 12, 14, 10));
    // The excluded Monday holds no occurrence.
    EXPECT_FALSE(db().getEvent(kStandup, seoul(2026, 12, 21, 10), seoul(2026, 12, 21, 11)).has_value());
    // A single event answers whatever the window.
    EXPECT_TRUE(db().getEvent(kNight, seoul(2020, 1, 1), seoul(2020, 1, 2)).has_value());
    EXPECT_FALSE(db().getEvent(QStringLiteral("nobody@example.com"), std::nullopt, std::nullopt).has_value());

    auto event = db().getEvent(kNight, std::nullopt, std::nullopt);
    // A given start replaces the event's own, and a missing end keeps it. With midnight of the
    // 13th as start the result is the next-day item, 00:00 to 02:00.
    auto item = db().createNewNoteByEvent(&*event, seoul(2026, 12, 13), std::nullopt);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(*item->duedate(), seoul(2026, 12, 13));
    EXPECT_EQ(*item->createdate(), seoul(2026, 12, 13, 2));
    EXPECT_EQ(item->calColor(), QColor(0xFF, 0x29, 0x68));
    EXPECT_FALSE(db().createNewNoteByEvent(nullptr, std::nullopt, std::nullopt).has_value());
}

TEST_F(EventItems, MalformedFileIsSkippedOnceAndNothingIsRewritten)
{
    // SetUp has already run the access flow, so the comparison covers the refreshes and folder
    // passes below.
    const auto before = snapshotVdir();
    // The rest of the calendar holding it loaded.
    const auto items = events(-3, seoul(2026, 12, 1), seoul(2026, 12, 31));
    EXPECT_EQ(withId(items, kStandup).size(), 3);
    EXPECT_EQ(withId(items, kNight).size(), 1);

    // These calls go through the sources, the mirrors, the default calendar and the reminder
    // count. None of them may report the malformed file a second time or write to the vdir.
    db().refreshEventSource();
    db().refreshReminderSource();
    ASSERT_TRUE(db().addCalendarFolder());
    ASSERT_TRUE(db().addReminderFolder());
    db().getDefaultCalendar(db().getRootFolder(-1));
    db().requestReminderNoteCount(db().getFolderWithIdx(mirrorIdx(-4, QStringLiteral("todo"))));
    // The count runs on the worker; without waiting, a late warning or write could come after the
    // checks.
    drainReminderWorker();

    int mentions = 0;
    // The list also holds the warnings from SetUp, so the single mention may come from the first
    // load.
    for (const QString& w : warnings())
        mentions += w.contains(QStringLiteral("broken.ics")) ? 1 : 0;
    EXPECT_EQ(mentions, 1);
    EXPECT_EQ(snapshotVdir(), before);
}

TEST(EventSummary, CutsAtNinetyWithoutSplittingASurrogatePair)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two code units
    struct Case { QString notes; QString expected; };
    // Lengths are in code units. With 89 letters the pair takes units 90 and 91, so a plain cut at
    // 90 would leave half of it, and 89 units remain. With 88 letters the pair ends exactly at 90
    // and stays whole.
    const Case cases[] = {
        {QString(90, QLatin1Char('a')), QString(90, QLatin1Char('a'))},
        {QString(95, QLatin1Char('a')), QString(90, QLatin1Char('a'))},
        // The pair would straddle the cut: both halves go.
        {QString(89, QLatin1Char('a')) + emoji + QStringLiteral("bc"), QString(89, QLatin1Char('a'))},
        {QString(88, QLatin1Char('a')) + emoji + QStringLiteral("bc"), QString(88, QLatin1Char('a')) + emoji},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalendarMirror::summaryOf(c.notes), c.expected) << c.notes.size();
}
