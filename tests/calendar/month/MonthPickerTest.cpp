// The month picker and the small month calendar.

#include "MonthTestSupport.h"

#include "calendar/month/MonthDatePicker.h"
#include "calendar/month/MonthPickerController.h"
#include "calendar/month/PagingScroller.h"
#include "calendar/monthlayout/MonthPages.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"

#include <QPainter>
#include <QTest>

using namespace MonthTest;

namespace {

class Answer : public MonthPickerControllerDelegate {
public:
    QList<std::pair<int, double>> calls;
    void Response_MonthPickerController(int code, double date) override { calls.append({code, date}); }
};

class Picker : public MonthEnvTest {
protected:
    // Ends the scroll animation at once instead of waiting for it, then runs the event loop so
    // that work queued by the page change is done before a test reads the picker.
    static void settle(MonthPickerController& p)
    {
        p.scroller()->finishAnimation();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(Picker, OpensOnTheYearWithTheMonthHighlighted)
{
    MonthPickerController picker(at(2013, 3, 15));
    EXPECT_EQ(picker.size(), QSize(400, 500));
    // Pages count years from 1900, so 2013 is page 113.
    EXPECT_EQ(picker.currentPage(), 2013 - 1900);
    EXPECT_EQ(picker.title(), gFunction->getYearStrFromDate(at(2013, 1, 1, 10, 10)));
    // All twelve tiles are checked, so a second highlighted month would fail as well as a missing
    // one. The ASSERT ends the test before a null tile is used.
    for (int m = 1; m <= 12; ++m) {
        MonthDatePicker* tile = picker.tile(2013 - 1900, m);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->isHighlighted(), m == 3);
    }
    EXPECT_EQ(picker.tile(2013 - 1900, 1)->geometry(), QRect(12, 8, 121, 103));
    // Only the shown year and its two neighbours are expected to be built. That is why the next
    // check may ask page 112 for a tile: March 2012 exists, yet stays plain because the highlight
    // depends on the year too.
    EXPECT_EQ(picker.builtPages(), (QList<int>{112, 113, 114}));
    EXPECT_FALSE(picker.tile(2012 - 1900, 3)->isHighlighted());
}

TEST_F(Picker, ChoosingJuneAnswersTheFirstAtMidnight)
{
    MonthPickerController picker(at(2020, 2, 10));
    Answer answer;
    picker.setDelegate(&answer);
    picker.chooseMonth(6);
    // No event loop runs after the choice, so the answer must arrive within chooseMonth itself.
    // The date is the first of June at 00:00, although the picker was opened on the 10th.
    ASSERT_EQ(answer.calls.size(), 1);
    EXPECT_EQ(answer.calls[0].first, 1);
    EXPECT_DOUBLE_EQ(answer.calls[0].second, at(2020, 6, 1));
    EXPECT_TRUE(picker.tile(120, 6)->isSelected());
    EXPECT_FALSE(picker.tile(120, 2)->isHighlighted());
}

TEST_F(Picker, ArrowsStopAtTheFirstAndLastYear)
{
    struct Case { int year; int direction; int expected; };
    // 1900 is page 0 and 2043 is page 143 (2043 - 1900). A step outward from either end must leave
    // the page as it is, while a step inward moves by one, for example 143 to 142.
    const Case cases[] = {{1900, -1, 0}, {1900, +1, 1}, {2043, +1, 143}, {2043, -1, 142}};
    for (const Case& c : cases) {
        MonthPickerController picker(at(c.year, 5, 1));
        if (c.direction < 0)
            picker.OnLeft();
        else
            picker.OnRight();
        settle(picker);
        EXPECT_EQ(picker.currentPage(), c.expected) << c.year << " " << c.direction;
        EXPECT_EQ(picker.title(), gFunction->getYearStrFromDate(at(1900 + c.expected, 1, 1, 10, 10)));
    }
}

TEST_F(Picker, DragToAnotherYearKeepsItsNeighbours)
{
    MonthPickerController picker(at(2021, 11, 17));
    PagingScroller* s = picker.scroller();
    // Pulls the pages 150 px to the left, which goes from page 121 (2021) on to 122.
    s->beginDrag(350);
    s->dragTo(200);
    s->endDrag(50);
    settle(picker);
    EXPECT_EQ(picker.currentPage(), 122);
    // The built pages follow the shown one: 123 has to be added, and 120, a neighbour of the old
    // page, must no longer be there.
    EXPECT_EQ(picker.builtPages(), (QList<int>{121, 122, 123}));
}

TEST_F(Picker, SmallCalendarGrids)
{
    // March 2013 with a Sunday start: 5 leading + 31 days = 36 cells: 6 rows.
    MonthDatePicker six(MonthDatePicker::PickerTile, at(2013, 3, 1, 11), std::nullopt, true, QRect(0, 0, 121, 103));
    EXPECT_EQ(six.grid().rows(), 6);
    // April 2013 starts on a Monday: 1 leading + 30 days = 31 cells, which fit in 5 rows.
    MonthDatePicker five(MonthDatePicker::PickerTile, at(2013, 4, 1, 11), at(2013, 4, 9), true, QRect(0, 0, 121, 103));
    EXPECT_EQ(five.grid().rows(), 5);
    // Positions are cell numbers from 0, leading cells included: the 9th sits in cell 1 + 9 - 1 =
    // 9.
    EXPECT_EQ(five.selectPosInMonth(), 1 + 9 - 1);
    // -1 means that today, pinned to 17 November 2021 by the fixture, is not in the month shown.
    EXPECT_EQ(five.todayPosInMonth(), -1);
    MonthDatePicker now(MonthDatePicker::FolderPanel, at(2021, 11, 17), std::nullopt, false, QRect(0, 0, 200, 200));
    EXPECT_EQ(now.todayPosInMonth(), 1 + 17 - 1);
    EXPECT_EQ(now.strMonth(), gFunction->getYearMonthStrFromDate(at(2021, 11, 17)));
    // The clock stays in November, so the reset must recompute today's cell and not keep the old
    // 17.
    now.resetCalendar(at(2021, 12, 1), std::nullopt);
    EXPECT_EQ(now.todayPosInMonth(), -1);
}

// Sundays are red on a plain tile; on the highlighted (tint-filled) month
// they are light, red digits on the tint would hardly show.
TEST_F(Picker, SundaysReadOnTheHighlightedMonth)
{
    // Counts clearly red pixels; each comparison adds 0 or 1. (200, 60, 40) counts, but (180, 100,
    // 50) does not, since red leads green by only 80.
    auto redPixels = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 110 && c.blue() < 80 && c.red() - c.green() > 90;
            }
        return n;
    };
    // The tile is a child of the host and goes with it on return; the grabbed image is independent
    // of both.
    auto render = [](bool highlighted) {
        QWidget host;
        host.resize(121, 103);
        host.setStyleSheet(QStringLiteral("background: white;"));
        auto* tile = new MonthDatePicker(MonthDatePicker::PickerTile, at(2013, 3, 1, 11), std::nullopt, true,
                                         QRect(0, 0, 121, 103), &host);
        tile->setHighlighted(highlighted);
        host.show();
        QCoreApplication::processEvents();
        return host.grab().toImage();
    };
    // A lower bound and not an exact count, because font and smoothing change how many pixels turn
    // out red.
    EXPECT_GT(redPixels(render(false)), 10) << "plain tile: red Sundays";
    const QImage lit = render(true);
    // The tint fill itself may be warm: count only pixels far from it.
    const QColor tint = lit.pixelColor(60, 2);
    int red = 0;
    for (int y = 0; y < lit.height(); ++y)
        for (int x = 0; x < lit.width(); ++x) {
            const QColor c = lit.pixelColor(x, y);
            // Distance is the sum of the three channel differences. With a tint of (200, 80, 60),
            // a pixel of (220, 60, 40) is 20 + 20 + 20 = 60 away and is still taken for the fill.
            const bool far = std::abs(c.red() - tint.red()) + std::abs(c.green() - tint.green()) +
                                 std::abs(c.blue() - tint.blue()) > 60;
            red += far && c.red() > 150 && c.green() < 110 && c.blue() < 80 && c.red() - c.green() > 90;
        }
    EXPECT_EQ(red, 0) << "highlighted tile: no red digits";
}

TEST_F(Picker, PickerPng)
{
    QWidget host;
    host.resize(500, 600);
    host.setStyleSheet(QStringLiteral("background: white;"));
    auto* picker = new MonthPickerController(at(2021, 11, 17), &host);
    picker->move(50, 50);
    host.show();
    QCoreApplication::processEvents();
    // The tile is never told the date of today; it has to find the 17th from the pinned clock.
    EXPECT_EQ(picker->tile(121, 11)->todayPosInMonth(), 1 + 17 - 1);
    writePng(picker, QStringLiteral("month_picker"));
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST_F(Picker, DISABLED_PNG_SmallCalendarPngInBothBlendModes)
{
    for (int background : {0, 4}) {
        gSettings.OPT_DEFAULTBACKGROUND = background;
        QWidget panel;
        panel.resize(240, 240);
        QPalette pal;
        pal.setColor(QPalette::Window, background == 4 ? QColor(40, 44, 52) : QColor(214, 200, 176));
        panel.setPalette(pal);
        panel.setAutoFillBackground(true);
        auto* cal = new MonthDatePicker(MonthDatePicker::FolderPanel, at(2021, 11, 17), std::nullopt, false,
                                        QRect(20, 20, 200, 200), &panel);
        Q_UNUSED(cal);
        panel.show();
        QCoreApplication::processEvents();
        writePng(&panel, QStringLiteral("small_calendar_background%1").arg(background));
    }
    // gSettings outlives the test, so the value is put back for tests whose fixture does not set
    // it.
    gSettings.OPT_DEFAULTBACKGROUND = 0;
}
