// The month page widget: loading through the item source (notices from a
// worker thread, late notices of a detached page), taps, long presses, drops
// across a clock change, the picked day across a zone change, and a drawn
// busy month.

#include "MonthTestSupport.h"

#include "calendar/month/MonthCalendarSubView.h"
#include "toolkit/Function.h"

#include <QPainter>
#include <QTest>
#include <QThread>

using namespace MonthTest;

namespace {

class Recorder : public MonthCalendarSubViewDelegate {
public:
    struct Call { std::optional<double> date; bool longTap; };
    QList<Call> calls;
    void Response_MonthCalendarSubView_SelectDate(std::optional<double> date, bool isLongTab) override
    {
        calls.append({date, isLongTab});
    }
};

// Equal to MonthPages::pageOf(2021, 11): 24252 + 11 - 22800 = 1463. Notices are matched by this
// number, so the page and fake.finish() must use the same one.
constexpr int kNovember2021 = 2021 * 12 + 11 - 22800;

class MonthPage : public MonthEnvTest {};

} // namespace

TEST_F(MonthPage, RequestsItsWindowAndFillsFromTheNotice)
{
    fake.items = [](int, double, double) {
        return QList<Data_Note>{item(0, std::nullopt, at(2021, 11, 10, 9), QStringLiteral("a note"))};
    };
    MonthCalendarSubView page(5, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    EXPECT_TRUE(fake.requests().isEmpty());   // nothing before it is asked to load
    page.loadScheduleData();
    ASSERT_EQ(fake.requests().size(), 1);
    const auto r = fake.requests().front();
    EXPECT_EQ(r.folderIdx, 5);
    EXPECT_EQ(r.page, kNovember2021);
    EXPECT_DOUBLE_EQ(r.begin, at(2021, 10, 31));
    // The window ends on 4 December at 23:59:59. Adding 35 times 86400 seconds to its start would
    // stop an hour short, because the first day has 25 hours.
    EXPECT_DOUBLE_EQ(r.end, at(2021, 12, 5) - 1);   // 35 cells on, by calendar days
    // The notice reaches the page through the event loop, so the test has to run the loop; the
    // items need not be there when loadScheduleData() returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.items().size() == 1; }, 2000));
    EXPECT_EQ(page.layout().weekArray(1).size(), 1);
}

TEST_F(MonthPage, NoticeFromAWorkerFillsThePageOnTheMainThread)
{
    // Holds the load open until finish() is called, so the test chooses when and on which thread
    // the notice is sent.
    fake.answerAtOnce = false;
    fake.items = [](int, double, double) {
        return QList<Data_Note>{item(2, at(2021, 11, 3, 10), at(2021, 11, 3, 11), QStringLiteral("event"))};
    };
    MonthCalendarSubView page(0, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    page.loadScheduleData();
    // Another page's notice changes nothing.
    std::unique_ptr<QThread> other(QThread::create([this] { fake.finish(kNovember2021 + 1); }));
    other->start();
    // Joined first, so the notice has been sent before the loop runs; the 20 ms then give it time
    // to arrive and be turned away by its page number.
    other->wait();
    QTest::qWait(20);
    EXPECT_EQ(fake.takes(), 0);
    std::unique_ptr<QThread> worker(QThread::create([this] { fake.finish(kNovember2021); }));
    worker->start();
    worker->wait();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.items().size() == 1; }, 2000));
    // The notice came from the worker, but the items have to be taken on the thread that owns the
    // widget.
    EXPECT_EQ(fake.lastTakeThread(), QThread::currentThread());
    EXPECT_EQ(page.layout().weekArray(0).size(), 1);
}

TEST_F(MonthPage, LateNoticeForADetachedPageChangesNothing)
{
    fake.answerAtOnce = false;
    fake.items = [](int, double, double) {
        return QList<Data_Note>{item(0, std::nullopt, at(2021, 11, 10, 9), QStringLiteral("late"))};
    };
    // On the heap, because the test deletes it while a thread is running. The checks up to the
    // delete are EXPECT ones: a failed ASSERT would return early and leave the page undeleted.
    auto* page = new MonthCalendarSubView(0, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    page->loadScheduleData();
    // The index becomes -1, and from here on the answer to the load asked for above must be
    // ignored and no new load made.
    page->clearView();
    EXPECT_EQ(page->calendarViewIdx(), -1);
    std::unique_ptr<QThread> worker(QThread::create([this] { fake.finish(kNovember2021); }));
    worker->start();
    worker->wait();
    QTest::qWait(30);
    EXPECT_EQ(fake.takes(), 0);
    EXPECT_TRUE(page->items().isEmpty());
    page->loadScheduleData();   // a detached page asks for nothing
    EXPECT_EQ(fake.requests().size(), 1);
    // Deleted with a notice still in flight: never called afterwards.
    std::unique_ptr<QThread> again(QThread::create([this] { fake.finish(kNovember2021); }));
    again->start();
    // The delete races with finish() on the other thread, so the notice may be sent before or
    // after it; both orders must end with no item taken. The thread is joined before the loop runs
    // again.
    delete page;
    again->wait();
    QTest::qWait(20);
    EXPECT_EQ(fake.takes(), 0);
}

TEST_F(MonthPage, TapTapAgainAndLongPressReportDays)
{
    MonthCalendarSubView page(0, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    Recorder rec;
    page.setDelegate(&rec);
    page.tapAt(QPointF(350, 150));   // row 1, column 3: 10 November
    ASSERT_EQ(rec.calls.size(), 1);
    EXPECT_EQ(rec.calls[0].date, at(2021, 11, 10));
    EXPECT_FALSE(rec.calls[0].longTap);
    EXPECT_EQ(page.selectedDayPos(), 10);
    EXPECT_EQ(page.getSelectedRect(), QRectF(300, 100, 100, 100));
    EXPECT_DOUBLE_EQ(page.getCurrentDate(), at(2021, 11, 10));
    page.tapAt(QPointF(320, 120));   // the same day again clears
    ASSERT_EQ(rec.calls.size(), 2);
    EXPECT_FALSE(rec.calls[1].date.has_value());
    EXPECT_EQ(page.selectedDayPos(), -1);
    EXPECT_DOUBLE_EQ(page.getCurrentDate(), at(2021, 11, 1));
    // No day is picked here, so the first long press selects the 10th; the second reports it again
    // where a second tap would have cleared it.
    page.longPressAt(QPointF(350, 150));
    page.longPressAt(QPointF(350, 150));   // again on the selected day: reported again
    ASSERT_EQ(rec.calls.size(), 4);
    EXPECT_EQ(rec.calls[3].date, at(2021, 11, 10));
    EXPECT_TRUE(rec.calls[3].longTap);
    page.tapAt(QPointF(350, 560));   // below the page: ignored
    EXPECT_EQ(rec.calls.size(), 4);
}

TEST_F(MonthPage, MousePressHeldForLongPressSelectsWithTheFlag)
{
    MonthCalendarSubView page(0, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    Recorder rec;
    page.setDelegate(&rec);
    QTest::mousePress(&page, Qt::LeftButton, {}, QPoint(150, 250));
    // Runs the event loop for 150 ms longer than the long press needs, with the button still down.
    QTest::qWait(MonthCalendarSubView::kLongPressMs + 150);
    QTest::mouseRelease(&page, Qt::LeftButton, {}, QPoint(150, 250));
    // One report for press and release together: were the release counted as a tap, it would clear
    // the day just picked.
    ASSERT_EQ(rec.calls.size(), 1);
    EXPECT_TRUE(rec.calls[0].longTap);
    EXPECT_EQ(rec.calls[0].date, at(2021, 11, 15));
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(150, 250));
    ASSERT_EQ(rec.calls.size(), 2);
    EXPECT_FALSE(rec.calls[1].date.has_value());
}

TEST_F(MonthPage, DropLandsOnTheCalendarDayAfterAClockChange)
{
    // The first cell, 31 October 2021, has 25 hours in Berlin.
    MonthCalendarSubView page(0, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    EXPECT_TRUE(page.checkOveredTile(150, 50));
    EXPECT_EQ(page.droppedDayPos(), 1);
    // Reading the drop uses it up: the position goes back to -1 and a second read is empty. The
    // date is counted in calendar days; 24 hours after 31 October's midnight it is still 31
    // October, 23:00.
    EXPECT_EQ(page.dropOffTile(), at(2021, 11, 1));
    EXPECT_EQ(page.droppedDayPos(), -1);
    EXPECT_FALSE(page.dropOffTile().has_value());
    EXPECT_TRUE(page.checkOveredTile(4, 460));   // x below 8: column 0, last row
    EXPECT_EQ(page.dropOffTile(), at(2021, 11, 28));
    EXPECT_FALSE(page.checkOveredTile(100, 520));   // below the last row
    EXPECT_TRUE(page.checkOveredTile(100, 20));
    page.dropCancel();
    EXPECT_EQ(page.droppedDayPos(), -1);
}

// The picked day is a date. After a zone change the page reports it again
// with its midnight in the new zone (what the list it filters counts by),
// and reloads; a zone with the same midnights, or no picked day, reports nothing.
TEST_F(MonthPage, PickedDayIsReportedAgainWithItsMidnightInTheNewZone)
{
    struct Case {
        const char* zone;
        bool picked;
        bool reported;
    };
    const Case cases[] = {
        {"Europe/London", true, true},     // west: Berlin's midnight is 23:00 the day before
        {"Asia/Seoul", true, true},        // east
        {"America/New_York", true, true},
        {"Europe/Paris", true, false},     // the same midnights
        {"Europe/London", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + (c.picked ? ", a day picked" : ", no day picked"));
        // Every case starts in Berlin again, since the case before left its own zone set; the page
        // has to be built and the day picked there before the zone moves.
        gFunction->setDeviceTimeZoneId(QStringLiteral("Europe/Berlin"));
        gFunction->resetTimeZone();
        MonthCalendarSubView page(1, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
        Recorder rec;
        page.setDelegate(&rec);
        page.loadScheduleData();
        if (c.picked)
            page.tapAt(QPointF(350, 150));   // 10 November
        const qsizetype before = rec.calls.size();
        const qsizetype loads = fake.requests().size();

        gFunction->setDeviceTimeZoneId(QString::fromLatin1(c.zone));
        gFunction->resetTimeZone();
        // Comes after the new zone is in force, since the page works out the day's new midnight
        // during this call.
        page.turnToTimeChange();

        EXPECT_EQ(fake.requests().size(), loads + 1);
        ASSERT_EQ(rec.calls.size(), before + (c.reported ? 1 : 0));
        if (c.reported) {
            // Same date, other moment: midnight of 10 November is one hour later in London than in
            // Berlin and eight hours earlier in Seoul.
            EXPECT_EQ(rec.calls.back().date, at(2021, 11, 10));
            EXPECT_FALSE(rec.calls.back().longTap);
        }
        EXPECT_EQ(page.selectedDayPos(), c.picked ? 10 : -1);
    }
    gFunction->setDeviceTimeZoneId(QStringLiteral("Europe/Berlin"));
    gFunction->resetTimeZone();
}

TEST_F(MonthPage, ChangeFolderClearsTheSelectionAndReloads)
{
    MonthCalendarSubView page(1, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    page.loadScheduleData();
    page.tapAt(QPointF(350, 150));
    page.changeFolderIdx(7);
    EXPECT_EQ(page.selectedDayPos(), -1);
    ASSERT_EQ(fake.requests().size(), 2);
    EXPECT_EQ(fake.requests().back().folderIdx, 7);
}

// Two loads asked for one after the other (a folder's kinds saved, then its
// list closed) and both finished before the page hears of either: the first
// notice takes the newest items, the second leaves them shown.
TEST_F(MonthPage, TwoLoadsAnsweredTogetherLeaveTheNewestItemsShown)
{
    fake.answerAtOnce = false;
    fake.items = [](int folderIdx, double, double) {
        return QList<Data_Note>{item(0, std::nullopt, at(2021, 11, 10, 9), QStringLiteral("in %1").arg(folderIdx))};
    };
    MonthCalendarSubView page(1, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    page.loadScheduleData();
    page.changeFolderIdx(7);
    // Both finish before the event loop runs, so two notices for the same page number wait
    // together.
    fake.finish(kNovember2021);
    fake.finish(kNovember2021);
    // Waits for both takes: waiting for an item would end after the first notice and miss the
    // second one, which could empty or double the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.takes() == 2; }, 2000));
    ASSERT_EQ(page.items().size(), 1);
    EXPECT_EQ(page.items().front().title(), QStringLiteral("in 7"));
    EXPECT_EQ(page.layout().weekArray(1).size(), 1);
}

TEST_F(MonthPage, BusyMonthPng)
{
    gFunction->isKorea = true;
    // Without an end the due date is passed in its place, so a reminder or to-do begins and ends
    // at the same moment.
    const auto make = [](int kind, double due, std::optional<double> end, const QString& title) {
        Data_Note n = item(kind, due, end ? end : std::optional<double>(due), title);
        return n;
    };
    fake.items = [&](int, double, double) {
        QList<Data_Note> items;
        Data_Note h = make(8, at(2021, 11, 29), gFunction->getDateEnd(at(2021, 12, 1)), QStringLiteral("Harvest days"));
        h.setExtraint1(1);
        h.setExtraint2(1);
        items << h;
        Data_Note memorial = make(8, at(2021, 11, 11), gFunction->getDateEnd(at(2021, 11, 11)), QStringLiteral("Memorial"));
        memorial.setExtraint1(1);
        items << memorial;
        // 5 to 9 November crosses the end of the first row: columns 5 and 6 there, then 0 to 2 in
        // the next.
        Data_Note trip = make(2, at(2021, 11, 5), at(2021, 11, 9, 23, 59), QStringLiteral("Trip to Busan"));
        trip.setCalColor(QColor(40, 120, 220));
        items << trip;
        Data_Note late = make(2, at(2021, 11, 10, 23), at(2021, 11, 11, 1), QStringLiteral("Night shift"));
        late.setCalColor(QColor(150, 60, 200));
        items << late;
        Data_Note rem = make(7, at(2021, 11, 17, 9), std::nullopt, QStringLiteral("Pay rent"));
        rem.setChecked(1);
        rem.setCalColor(QColor(30, 160, 90));
        items << rem;
        Data_Note rem2 = make(7, at(2021, 11, 17, 15), std::nullopt, QStringLiteral("Call the bank"));
        rem2.setCalColor(QColor(30, 160, 90));
        items << rem2;
        Data_Note todo = make(1, at(2021, 11, 17, 18), std::nullopt, QStringLiteral("Buy groceries"));
        items << todo;
        // Eight notes on 23 November, from 08:00 to 15:00, stack up in one cell, which is also the
        // day selected below; their due date is 0, so the creation time places them.
        for (int i = 0; i < 8; ++i)
            items << make(0, 0, at(2021, 11, 23, 8 + i), QStringLiteral("Meeting %1").arg(i + 1));
        items << make(4, 0, at(2021, 11, 2, 20), QStringLiteral("Diary"));
        Data_Note ann = make(3, at(2021, 11, 25), std::nullopt, QStringLiteral("Anniversary"));
        ann.setExtraint1(1);
        items << ann;
        return items;
    };
    MonthCalendarSubView page(0, 2021, 11, kNovember2021, QRect(0, 0, 768, 560));
    page.loadScheduleData();
    // Drawing waits for the items, and the check stops the test if none arrive, so no empty
    // picture is written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.items().isEmpty(); }, 2000));
    page.selectDate(QDate(2021, 11, 23), false);
    EXPECT_EQ(page.todayPos(), 17);
    // 1 December is cell 31 of this page: the last day of the holiday that begins on 29 November,
    // reached across the month's end.
    EXPECT_TRUE(page.layout().isRedDay(QDate(2021, 12, 1)));
    const QString path = writePng(&page, QStringLiteral("month_page_busy"));
    EXPECT_TRUE(QFile::exists(path));
    gFunction->isKorea = false;
}
