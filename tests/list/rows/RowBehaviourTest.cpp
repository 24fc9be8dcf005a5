// List-row dates, the diary day block, tile hit tests, the thumbnail choice,
// the hold-to-drag protocols and the check-box reload schedule.

#include "RowsFixture.h"

#include "list/rows/CheckDebounce.h"
#include "list/rows/DiaryRow.h"
#include "list/rows/ListRow.h"
#include "list/rows/RowTouch.h"
#include "list/rows/Thumbnails.h"
#include "list/rows/TileRow.h"
#include "platform/core/Strings.h"

#include <QPainter>

using namespace RowsTest;

namespace {
// Checks single rows without a table: what ListRow and DiaryRow compute from a note, which tile or
// thumbnail is picked, how a hold and a tap are told apart, when a check reloads, and what two
// paint functions leave on an image. The dates are set against 9 June 2026 as today, and expected
// date texts come from gFunction or the string table, not from literals. The touch and reload
// objects keep state between calls, so the order of those calls matters.
class RowBehaviour : public RowsFixture {};
} // namespace

TEST_F(RowBehaviour, ListRowDateTextsAndRedRules)
{
    // Due 6 June is red for kind 1 but not for kind 3. Due today is red with or without a time,
    // but the all-day item shows a word from the string table instead of the date.
    struct Case {
        const char* name;
        int kind;
        std::optional<double> due;
        int checked, allDay;
        QString text;
        bool red;
    } cases[] = {
        {"overdue to-do red", 1, seoul(2026, 6, 6, 9), 0, 0, gFunction->getShortDateStrForCell(seoul(2026, 6, 6, 9)), true},
        {"overdue anniversary not red", 3, seoul(2026, 6, 6, 0), 0, 0,
         gFunction->getShortDateStrForCell(seoul(2026, 6, 6, 0)), false},
        {"today timed red", 1, seoul(2026, 6, 9, 18), 0, 0, gFunction->getShortDateStrForCell(seoul(2026, 6, 9, 18)), true},
        {"today all day", 1, seoul(2026, 6, 9, 0), 0, 1, LocalizedString(QStringLiteral("22_08")), true},
        {"done tomorrow", 1, seoul(2026, 6, 10, 9), 1, 0, LocalizedString(QStringLiteral("22_09")), false},
        {"some day", 1, 10000000000.0, 0, 0, LocalizedString(QStringLiteral("22_10")), false},
    };
    for (const Case& c : cases) {
        Data_Note n = todo(QStringLiteral("항목"), c.due);
        n.setNoteType(c.kind);
        n.setDuedate(c.due);
        n.setNodate(0);
        n.setExtraint1(c.allDay);
        if (c.checked)
            n.setCheck(true);
        const ListRow::State s = ListRow::compute(n, false, 0, *gFunction);
        EXPECT_EQ(s.dateText, c.text) << c.name;
        EXPECT_EQ(s.dateRed, c.red) << c.name;
        EXPECT_EQ(s.dateAlpha, c.checked ? 0.5 : 1.0) << c.name;
    }
    // Notes show their change date in a folder sorted by change, else their creation date.
    Data_Note memo = note(QStringLiteral("메모"));
    EXPECT_EQ(ListRow::compute(memo, false, 0, *gFunction).dateText, gFunction->getShortDateStrForCell(memo.regdate()));
    EXPECT_EQ(ListRow::compute(memo, false, 1, *gFunction).dateText,
              gFunction->getShortDateStrForCell(memo.createdate()));
    Data_Note noDate = todo(QStringLiteral("날짜 없음"), std::nullopt, 1);
    EXPECT_TRUE(ListRow::compute(noDate, false, 0, *gFunction).dateHidden);
}

TEST_F(RowBehaviour, DiaryDayBlockWithSundayRed)
{
    Data_Note sunday = note(QStringLiteral("일요일 일기"), {}, 4);
    sunday.setCreatedate(seoul(2026, 6, 7, 20));   // a Sunday
    sunday.setIsShowDate(true);
    DetailRow::State s = DiaryRow::compute(sunday, false, *gFunction);
    // Weekdays count from 1 for Sunday, so 7 June 2026 gives 1 and the Monday after it 2.
    EXPECT_EQ(s.weekDay, 1);
    EXPECT_EQ(s.labelWeekOfDay, gFunction->getWeekDayName(1).toUpper());
    EXPECT_EQ(s.labelDay, gFunction->getLocalDayNameFromDay(7));
    Data_Note monday = sunday;
    monday.setCreatedate(seoul(2026, 6, 8, 20));
    EXPECT_EQ(DiaryRow::compute(monday, false, *gFunction).weekDay, 2);
    Data_Note second = sunday;
    // An entry with the show flag off leaves the day empty, so several entries of one day do not
    // repeat the day block.
    second.setIsShowDate(false);
    EXPECT_TRUE(DiaryRow::compute(second, false, *gFunction).labelDay.isEmpty());
    // An undated to-do never opens a day block.
    Data_Note undated = todo(QStringLiteral("할 일"), std::nullopt, 1);
    undated.setIsShowDate(true);
    s = DiaryRow::compute(undated, false, *gFunction);
    // compute reports through clearShowDate that the flag does not belong on this note, and leaves
    // the label empty although the flag was set.
    EXPECT_TRUE(s.clearShowDate);
    EXPECT_TRUE(s.labelDay.isEmpty());
}

TEST_F(RowBehaviour, TileHitTestsAtTheColumnEdges)
{
    // Columns start at 0, 152 and 288 and the last ends at 424. A left edge belongs to its tile
    // and a right edge does not, so 151.9 is tile 0 and 152 is tile 1. From y = 154 down there is
    // no tile and the answer is -1.
    struct Case {
        double x, y;
        int tile;
    } cases[] = {{0, 10, 0},    {151.9, 10, 0}, {152, 10, 1}, {287.9, 153.9, 1}, {288, 0, 2},
                 {423.9, 20, 2}, {424, 20, -1}, {100, 154, -1}, {200, 168, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TileRow::tileAt({c.x, c.y}), c.tile) << c.x << "," << c.y;
    // Tile 1 starts at x = 152, which puts its anchor at (217, 89); with false it moves by (30,
    // 26) to (247, 115).
    EXPECT_EQ(TileRow::anchorRect(1, true).topLeft(), QPointF(152 + 65, 10 + 79));
    EXPECT_EQ(TileRow::anchorRect(1, false).topLeft(), QPointF(152 + 65 + 30, 10 + 79 + 26));
}

TEST_F(RowBehaviour, ThumbnailChoice)
{
    const QString home = QStringLiteral("/h/Library/QuiloFolder");
    // Picture and drawing columns hold names split by '|', and the first name is used. A map has
    // its file name in the fourth part, so "37.5|127.0|Seoul" gives none. The bits in html count
    // as well: with 0x10000 the filled image column is ignored.
    struct Case {
        const char* name;
        int html;
        QString image, draw, map;
        QString expected;   // empty: none
    } cases[] = {
        {"picture first", 0x111, QStringLiteral("a.jpg|b.jpg"), QStringLiteral("d.png"), QStringLiteral("1|2|3|m.png"),
         home + QStringLiteral("/image/thumb_a.jpg")},
        {"drawing before map", 0x110, {}, QStringLiteral("d.png|e.png"), QStringLiteral("1|2|3|m.png"),
         home + QStringLiteral("/draw/thumb_d.png")},
        {"map fourth part", 0x10, {}, {}, QStringLiteral("37.5|127.0|Seoul|m.png"), home + QStringLiteral("/map/thumb_m.png")},
        {"short map column", 0x10, {}, {}, QStringLiteral("37.5|127.0|Seoul"), {}},
        {"empty column", 0x1, {}, {}, {}, {}},
        {"no bit", 0x10000, QStringLiteral("a.jpg"), {}, {}, {}},
        {"a name leaving the folder", 0x1, QStringLiteral("../../etc/passwd"), {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto got = Thumbnails::choose(c.html, c.image, c.draw, c.map, home);
        EXPECT_EQ(got ? got->thumb : QString(), c.expected) << c.name;
    }
}

TEST_F(RowBehaviour, HoldStartsADragAndSwallowsTheTap)
{
    RowTouch::HoldTouch t;
    // The order is began, then holdFired if the finger stays, then ended. Once holdFired has
    // returned a start, ended sets passOn to false, so the release is not taken for a tap as well.
    t.began({10, 20});
    const auto start = t.holdFired(false);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->phase, 1);
    bool passOn = true;
    EXPECT_EQ(t.ended({12, 22}, &passOn).phase, 0);
    EXPECT_FALSE(passOn);
    // A short tap passes on; a hold in edit mode starts nothing.
    t.began({10, 20});
    // passOn is still false from the drag, so true afterwards shows that began cleared the earlier
    // hold and ended wrote the value.
    EXPECT_EQ(t.ended({10, 20}, &passOn).phase, 0);
    EXPECT_TRUE(passOn);
    t.began({10, 20});
    EXPECT_FALSE(t.holdFired(true));
    t.ended({10, 20}, &passOn);
    EXPECT_TRUE(passOn);
}

TEST_F(RowBehaviour, HeldTileInEditModeStillSelects)
{
    Data_Note a = note(QStringLiteral("가")), b = note(QStringLiteral("나"));
    const std::array<const Data_Note*, 3> items{&a, &b, nullptr};
    RowTouch::TileTouch t;
    // x = 200 lies between 152 and 288, so the touch is on place 1. In edit mode the hold gives no
    // drag, and the release must still select.
    t.began(items, {200, 50}, {0, 344}, false, true);
    EXPECT_FALSE(t.holdFired().drag);
    const auto out = t.ended({200, 50});
    EXPECT_EQ(out.action, RowTouch::TileTouch::Action::Select);
    EXPECT_EQ(out.position, 1);
    // Outside edit mode a hold drags (in table coordinates) and opens nothing.
    t.began(items, {20, 50}, {0, 344}, false, false);
    const auto held = t.holdFired();
    ASSERT_TRUE(held.drag);
    // The second pair given to began is added to the touch point: 344 + 50 = 394.
    EXPECT_EQ(held.drag->pos, QPointF(20, 394));
    EXPECT_EQ(t.ended({20, 50}).action, RowTouch::TileTouch::Action::None);
    // An empty place: no item, no drag, nothing opened.
    t.began(items, {300, 50}, {0, 0}, false, false);
    // x = 300 falls in the third column, where the pointer is null.
    EXPECT_FALSE(t.holdFired().drag);
    EXPECT_EQ(t.ended({300, 50}).action, RowTouch::TileTouch::Action::None);
}

TEST_F(RowBehaviour, ThreeChecksWithinTwoSecondsMakeOneReload)
{
    CheckDebounce::Schedule s;
    EXPECT_TRUE(s.request(0.0));
    EXPECT_DOUBLE_EQ(s.fireAt(), 2.0);
    EXPECT_FALSE(s.request(0.5));   // 1.5 s left: unchanged
    EXPECT_TRUE(s.request(1.2));    // 0.8 s left: moved to 2 s from now
    EXPECT_DOUBLE_EQ(s.fireAt(), 3.2);
    int reloads = 0;
    // The sweep plays the timer up to 6 s, well past 3.2, so a second reload would be counted too.
    for (double t = 0; t <= 6.0; t += 0.05)
        reloads += s.fire(t) ? 1 : 0;
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(s.pending());
}

// The strike line over a done title starts and ends with the title, even
// where the laid-out rect is wider; a rect cut short cuts the line.
TEST_F(RowBehaviour, StrikeLineCoversTheTitleAndNoMore)
{
    // In the first row the rect runs from 39 to 153 but the title from 46 to 146, and the line
    // must follow the title. In the last one the title would reach 197, and the rect ends it at
    // 152.
    struct Case {
        const char* name;
        QRectF rect;
        double titleLeft, titleWidth, expectLeft, expectRight;
    } cases[] = {
        {"list row", QRectF(39, 0, 114, 30), 46, 100, 46, 146},
        {"detail row", QRectF(34, 0, 110, 30), 39, 100, 39, 139},
        {"cut by the row", QRectF(92, 0, 60, 30), 97, 100, 97, 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img(200, 30, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        Rows::drawStrike(p, c.rect, c.titleLeft, c.titleWidth);
        p.end();
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x) {
            // Row 15 is the middle of the 30-pixel rect. Faint pixels, alpha 40 or less, do not
            // count as part of the line.
            if (qAlpha(img.pixel(x, 15)) > 40) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        ASSERT_GE(first, 0);
        EXPECT_NEAR(first, c.expectLeft, 1);
        // last is the index of a painted pixel, so the line's right edge is one further.
        EXPECT_NEAR(last + 1, c.expectRight, 1);
    }
}

// In edit mode a photo tile's text starts below the selection mark in its
// top-left corner, never under it.
TEST_F(RowBehaviour, PhotoTileTextClearsTheEditModeMark)
{
    // Paints one photo tile in edit mode on opaque white, so whatever is darker came from the
    // tile.
    auto render = [](const QString& summary) {
        Data_Note n;
        n.setTitle(QStringLiteral("Title"));
        n.setSummary(summary);
        QImage img(160, 180, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        TileRow::paintPhoto(p, QPointF(10, 10), n, TileRow::TileLook{false, true});
        return img;
    };
    auto dark = [](const QColor& c) { return c.lightness() < 200; };
    // The mark alone: its lowest row in the corner.
    const QImage mark = render(QString());
    int markBottom = -1;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x)
            if (dark(mark.pixelColor(x, y)))
                markBottom = std::max(markBottom, y);
    ASSERT_GE(markBottom, 0) << "the mark is drawn";
    // The text: its highest row, right of the mark.
    const QImage text = render(QStringLiteral("WWWWWWWWWWWWWWW WWWWWWWWW"));
    int textTop = -1;
    // x starts at 45, right of the 40 columns searched for the mark, so the mark is not taken for
    // text. The break leaves the inner loop, and the textTop < 0 test then ends the outer one at
    // the highest dark row.
    for (int y = 0; y < 120 && textTop < 0; ++y)
        for (int x = 45; x < 120; ++x)
            if (dark(text.pixelColor(x, y))) {
                textTop = y;
                break;
            }
    ASSERT_GE(textTop, 0) << "the text is drawn";
    EXPECT_GT(textTop, markBottom);
}
