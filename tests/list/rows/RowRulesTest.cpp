// Row rules on fixed dates: heights per mode, D-day texts and badges, the list
// row's dates, the diary's day block, tile hit tests, the thumbnail choice,
// the touch protocols and the check-box reload.

#include "RowsFixture.h"

#include "list/rows/CheckDebounce.h"
#include "list/rows/DetailRow.h"
#include "list/rows/DiaryRow.h"
#include "list/rows/ListRow.h"
#include "list/rows/RowText.h"
#include "list/rows/RowTouch.h"
#include "list/rows/Thumbnails.h"
#include "list/rows/TileRow.h"
#include "list/rows/TodoRow.h"
#include "platform/core/Strings.h"

#include <QFontMetricsF>

using namespace RowsTest;

namespace {

// Checks the numbers and texts that the row classes compute for a note: heights, day counts,
// badges, event times, date lines, box colours and marks. The to-do heights are built up from
// measured text, so they follow the font in use. compute takes a note and returns a State by
// value, and badgeFrame and boxColor work from that State, so after a change to the note compute
// has to run again. Dates are set against 9 June 2026 as today.
class RowRules : public RowsFixture {};

// Height of one line at size 16, measured in a box 300 by 40; a literal number would tie the
// expected heights to one font.
double line16() { return RowText::measure(FunctionAppearance::defaultFontWithSize(16), QStringLiteral("A"), 300, 40).height(); }

} // namespace

TEST_F(RowRules, TodoHeightsFollowTitleLinesDateSummaryLocationAndFolderLine)
{
    const QString longTitle = QStringLiteral("아주 긴 제목이 두 줄로 넘어가는 할 일 항목입니다 그리고 더 길게 계속 이어집니다 끝");
    Data_Note undated = todo(QStringLiteral("짧은 할 일"), std::nullopt, 1);
    Data_Note dated = todo(QStringLiteral("짧은 할 일"), seoul(2026, 6, 12, 9));
    Data_Note twoLines = todo(longTitle, seoul(2026, 6, 12, 9));
    // The same title and date as twoLines, so the check alone makes the difference between one
    // line and two.
    Data_Note doneLong = twoLines;
    doneLong.setCheck(true);
    Data_Note summary = dated;
    summary.setSummary(QStringLiteral("장보기 목록: 우유, 달걀, 빵"));
    Data_Note located;
    located.setNoteType(7);
    located.setTitle(QStringLiteral("약국 들르기"));
    located.setNodate(1);
    located.setHtml(0x10);

    const double l = line16();
    // The box of 304 by 33 has to match the one the row uses for its summary, or the expected
    // height is off.
    const double sumH = RowText::measure(FunctionAppearance::defaultFontWithSize(11), summary.summary(), 304, 33).height();
    // The parts add up: 20 + l + 4 for the title, 15 for a date line, 18 for a location or folder
    // line, and 50 at the least. With l = 19 the undated row comes to 43 and is raised to 50, the
    // dated one to 58. A folder line on a dated row adds 2 instead of 18.
    struct Case {
        const char* name;
        const Data_Note* n;
        bool folderLine;
        int expected;
    } cases[] = {
        {"undated one line, the minimum", &undated, false, std::max(50, int(std::ceil(20 + l + 4)))},
        {"dated adds the date line", &dated, false, std::max(50, int(std::ceil(20 + l + 4 + 15)))},
        {"open long title takes two lines", &twoLines, false, std::max(50, int(std::ceil(20 + 2 * l + 4 + 15)))},
        {"done long title keeps one line", &doneLong, false, std::max(50, int(std::ceil(20 + l + 4 + 15)))},
        {"summary below", &summary, false, std::max(50, int(std::ceil(20 + l + 4 + 15 + sumH + 5)))},
        {"location line of a reminder", &located, false, std::max(50, int(std::ceil(20 + l + 4 + 18)))},
        {"folder line without date", &undated, true, std::max(50, int(std::ceil(20 + l + 4 + 18)))},
        {"folder line with date", &dated, true, std::max(50, int(std::ceil(20 + l + 4 + 15 + 2)))},
    };
    // With a taller line the sums in the table would no longer describe the row, so the test stops
    // before using them.
    ASSERT_LE(l, 20.0) << "the 16-point line must fit the one-line limit";
    for (const Case& c : cases)
        EXPECT_EQ(TodoRow::height(*c.n, false, c.folderLine), c.expected) << c.name;
    // Holds whatever the sums above say: an open title may take a second line, a done one may not.
    EXPECT_GT(TodoRow::height(twoLines, false, false), TodoRow::height(doneLong, false, false));
}

TEST_F(RowRules, DetailHeightsAndFixedModes)
{
    Data_Note plain = note(QStringLiteral("메모"));
    Data_Note withSummary = note(QStringLiteral("메모"), QStringLiteral("본문"));
    Data_Note withPicture = note(QStringLiteral("사진"));
    withPicture.setHtml(0x1);
    Data_Note reminderPics;
    reminderPics.setNoteType(7);
    reminderPics.setHtml(0x1);
    // A summary and a picture each raise the height from 76 to 90.
    EXPECT_EQ(DetailRow::height(plain), 76);
    EXPECT_EQ(DetailRow::height(withSummary), 90);
    EXPECT_EQ(DetailRow::height(withPicture), 90);
    EXPECT_EQ(DetailRow::height(reminderPics), 76);   // reminders never show pictures
    EXPECT_EQ(TileRow::kRowHeight, 172);
}

TEST_F(RowRules, ColumnStepNeverDividesByZero)
{
    // A second argument of 0 gives 22, the same step as 1 with plenty of room; 3 in a width of 30
    // brings it down to 12.
    EXPECT_EQ(TodoRow::columnStep(60, 0), 22);
    EXPECT_EQ(TodoRow::columnStep(30, 3), 12);
    EXPECT_EQ(TodoRow::columnStep(100, 1), 22);
}

TEST_F(RowRules, TodoDdayTextsAndBadges)
{
    const TodoRow::Input in{false, Clock::now(), {}, {}, 0};
    // Minus counts days ahead and plus days past: from 9 to 11 June is "- 2", back to 6 June "+
    // 3". A one-digit count has a space after the sign, four digits have none. Today and tomorrow
    // show a word, a time or a short date instead of a count.
    struct Case {
        const char* name;
        double due;
        int checked;
        int allDay;
        QString text;
        TodoRow::Badge badge;
        bool enabled;
    } cases[] = {
        {"in two days", seoul(2026, 6, 11, 9), 0, 0, QStringLiteral("- 2"), TodoRow::Badge::General, true},
        {"in 1000 days", seoul(2029, 3, 5, 9), 0, 0, QStringLiteral("-1000"), TodoRow::Badge::General, true},
        {"three days overdue", seoul(2026, 6, 6, 9), 0, 0, QStringLiteral("+ 3"), TodoRow::Badge::Overdue, true},
        {"1000 days overdue", seoul(2023, 9, 13, 9), 0, 0, QStringLiteral("+1000"), TodoRow::Badge::Overdue, true},
        {"tomorrow all day", seoul(2026, 6, 10, 0), 0, 1, LocalizedString(QStringLiteral("22_09")),
         TodoRow::Badge::General, true},
        {"tomorrow at a time", seoul(2026, 6, 10, 15), 0, 0, gFunction->getTimeStrFromDate(seoul(2026, 6, 10, 15)),
         TodoRow::Badge::General, true},
        {"today all day", seoul(2026, 6, 9, 0), 0, 1, LocalizedString(QStringLiteral("05_04")), TodoRow::Badge::Today,
         true},
        {"today at a time", seoul(2026, 6, 9, 18), 0, 0, gFunction->getShortDateStrForCell(seoul(2026, 6, 9, 18)),
         TodoRow::Badge::Today, true},
        {"done and overdue: grey, disabled", seoul(2026, 6, 6, 9), 1, 0, QStringLiteral("+ 3"),
         TodoRow::Badge::General, false},
    };
    for (const Case& c : cases) {
        Data_Note n = todo(QStringLiteral("할 일"), c.due);
        n.setExtraint1(c.allDay);
        // A check keeps the count but not the overdue badge: "+ 3" stays, on General and disabled.
        if (c.checked)
            n.setCheck(true);
        const TodoRow::State s = TodoRow::compute(n, in, *gFunction);
        EXPECT_EQ(s.strDDay, c.text) << c.name;
        EXPECT_EQ(s.badge, c.badge) << c.name;
        EXPECT_EQ(s.badgeEnabled, c.enabled) << c.name;
    }
    // The badge widths: 56 for today, tomorrow and some day buckets, else 42.
    Data_Note later = todo(QStringLiteral("나중"), seoul(2026, 6, 20, 9));
    EXPECT_EQ(TodoRow::badgeFrame(TodoRow::compute(later, in, *gFunction), 430, 12).width(), 42);
    Data_Note tomorrow = todo(QStringLiteral("내일"), seoul(2026, 6, 10, 9));
    EXPECT_EQ(TodoRow::badgeFrame(TodoRow::compute(tomorrow, in, *gFunction), 430, 12).width(), 56);
}

TEST_F(RowRules, EventSpansAgainstTheShownDay)
{
    const TodoRow::Input in{false, Clock::now(), {}, {}, 0};
    // start goes into both due dates and end into createdate, which is where an event keeps its
    // end.
    auto event = [](double start, double end, int allDay) {
        Data_Note n;
        n.setNoteType(2);
        n.setNodate(0);
        n.setDuedate(start);
        n.setDuedate2(start);
        n.setCreatedate(end);
        n.setExtraint1(allDay);
        n.setTitle(QStringLiteral("회의"));
        return n;
    };
    const auto t = [](double s) { return gFunction->getTimeStrFromDate(s); };
    const double s9 = seoul(2026, 6, 9, 9), e11 = seoul(2026, 6, 9, 11);
    // Start and end on the shown day give both times, one per line. In the two cases after it a ~
    // marks the side that lies on another day: before the end time for an event begun the day
    // before, after the start time for one that runs into the next.
    TodoRow::State within = TodoRow::compute(event(s9, e11, 0), in, *gFunction);
    EXPECT_EQ(within.strDDay, t(s9) + QLatin1Char('\n') + t(e11));
    EXPECT_TRUE(within.isEventOnToday);
    EXPECT_EQ(within.badge, TodoRow::Badge::TodayLong);
    EXPECT_EQ(TodoRow::compute(event(seoul(2026, 6, 8, 20), seoul(2026, 6, 9, 10), 0), in, *gFunction).strDDay,
              QLatin1Char('~') + t(seoul(2026, 6, 9, 10)));
    EXPECT_EQ(TodoRow::compute(event(seoul(2026, 6, 9, 20), seoul(2026, 6, 10, 2), 0), in, *gFunction).strDDay,
              t(seoul(2026, 6, 9, 20)) + QLatin1Char('~'));
    // The all-day flag wins over the stored times 0:00 and 23:59 and gives a fixed text.
    EXPECT_EQ(TodoRow::compute(event(seoul(2026, 6, 9, 0), seoul(2026, 6, 9, 23, 59), 1), in, *gFunction).strDDay,
              LocalizedString(QStringLiteral("38_35")));
    // Ended before the shown day: a text but no badge.
    const TodoRow::State past = TodoRow::compute(event(seoul(2026, 6, 5, 9), seoul(2026, 6, 5, 10), 0), in, *gFunction);
    EXPECT_EQ(past.strDDay, QStringLiteral("+ 4"));
    EXPECT_EQ(past.badge, TodoRow::Badge::None);
}

TEST_F(RowRules, TodoDateLineOfUndatedItems)
{
    const TodoRow::Input in{false, Clock::now(), {}, {}, 0};
    Data_Note noDateStatus = todo(QStringLiteral("대기"), std::nullopt, 1);
    // The status is what gives this undated note its text; the plain one at the end has no date
    // either, but no status was set on it, and its line stays empty.
    noDateStatus.setStatus(-5);
    EXPECT_EQ(TodoRow::compute(noDateStatus, in, *gFunction).strDate, LocalizedString(QStringLiteral("22_02")));
    // This one has a due date and nodate 0, yet its line is a fixed text and not a calendar date.
    Data_Note someday = todo(QStringLiteral("언젠가"), 10000000000.0, 0);
    EXPECT_EQ(TodoRow::compute(someday, in, *gFunction).strDate, LocalizedString(QStringLiteral("22_03")));
    Data_Note plain = todo(QStringLiteral("그냥"), std::nullopt, 1);
    EXPECT_TRUE(TodoRow::compute(plain, in, *gFunction).strDate.isEmpty());
}

TEST_F(RowRules, DetailBoxesAndMarks)
{
    Data_Note today = todo(QStringLiteral("오늘"), seoul(2026, 6, 9, 18));
    DetailRow::State s = DetailRow::compute(today, false, *gFunction);
    // The detail row uses this word although the item has a time, 18:00; in the to-do row's cases
    // it appears for the all-day item.
    EXPECT_EQ(s.labelDDay, LocalizedString(QStringLiteral("05_04")));
    EXPECT_EQ(DetailRow::boxColor(today, s, 1.0), gFunction->blueColor);
    Data_Note overdue = todo(QStringLiteral("지남"), seoul(2026, 6, 6, 9));
    s = DetailRow::compute(overdue, false, *gFunction);
    EXPECT_EQ(s.labelDDay, QStringLiteral("+ 3"));
    EXPECT_EQ(DetailRow::boxColor(overdue, s, 1.0), gFunction->redColor);
    overdue.setCheck(true);
    // The State from before the check is out of date, and boxColor takes both note and State, so
    // it is computed again.
    s = DetailRow::compute(overdue, false, *gFunction);
    EXPECT_EQ(DetailRow::boxColor(overdue, s, Rows::dimAlpha(overdue, s.dayCount)), QColor::fromRgbF(0.76f, 0.76f, 0.76f));
    Data_Note repeating = todo(QStringLiteral("반복"), seoul(2026, 6, 12, 9));
    repeating.setAlarm(true);
    repeating.setRepeatmode(1);
    // Alarm and repeat are both set, and the repeat mark is the one shown.
    EXPECT_EQ(DetailRow::compute(repeating, false, *gFunction).mark, QStringLiteral("icon_repeat.png"));
    repeating.setStatus(5);
    const DetailRow::State st = DetailRow::compute(repeating, false, *gFunction);
    // A status takes the place of the mark: with 5 the mark is empty and the status icon is shown
    // instead, although alarm and repeat are still set.
    EXPECT_TRUE(st.mark.isEmpty());
    EXPECT_EQ(st.statusIcon, QStringLiteral("check_alarm_progress.png"));
}
