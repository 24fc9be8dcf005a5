// The rows' kept states never show what an item or the day no longer is: after
// each change a kept painter draws exactly what a fresh one draws.

#include "RowsFixture.h"

#include "list/rows/RowStateCache.h"
#include "list/view/DrawnRowPainter.h"

#include <QImage>
#include <QPainter>

#include <functional>

using namespace RowsTest;

namespace {

QImage drawRow(const DrawnRowPainter& painter, const Data_Note& n, int mode, bool editing)
{
    QImage img(430, 90, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size starts with uninitialised pixels; without the fill, whatever the
    // painter leaves uncovered could differ between two equal draws.
    img.fill(Qt::white);
    QPainter p(&img);
    RowPaintState st;
    st.viewMode = mode;
    st.editing = editing;
    painter.paintRow(p, QRect(0, 0, 430, 90), {&n}, st);
    return img;
}

struct Change {
    const char* name;
    std::function<void(Data_Note&)> apply;
};

} // namespace

class RowStateCacheTest : public RowsFixture {
protected:
    // The fixed clock is shared by the tests and the suite setup sets it only once, so a test that
    // moves it must not pass its time on to the next.
    void TearDown() override { Clock::setFixed(seoul(2026, 6, 9, 10, 0)); }
};

TEST_F(RowStateCacheTest, AKeptPainterDrawsWhatAFreshOneDrawsAfterEachChange)
{
    const QList<Change> changes = {
        {"checked", [](Data_Note& n) { n.setCheck(true); }},
        {"status", [](Data_Note& n) { n.setStatus(5); }},
        {"priority", [](Data_Note& n) { n.setPriority(3); }},
        {"due date", [](Data_Note& n) { n.setDuedate(seoul(2026, 6, 5, 9)); }},
        {"no date", [](Data_Note& n) { n.setNodate(1); }},
        {"alarm", [](Data_Note& n) { n.setAlarm(false); }},
        {"repeat", [](Data_Note& n) { n.setRepeatmode(1); }},
        {"all day", [](Data_Note& n) { n.setExtraint1(1); }},
        {"selected", [](Data_Note& n) { n.setIsSelected(true); }},
        {"kind", [](Data_Note& n) { n.setNoteType(3); }},
        {"created", [](Data_Note& n) { n.setCreatedate(seoul(2025, 12, 24, 9)); }},
        {"changed", [](Data_Note& n) { n.setRegdate(seoul(2026, 1, 2, 9)); }},
    };
    for (const int mode : {1, 2, 3, 4}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << c.name);
            Data_Note n = todo(QStringLiteral("우유 사기"), seoul(2026, 6, 10, 18));
            n.setAlarm(true);
            n.setIsShowDate(true);
            DrawnRowPainter kept;
            // The image is thrown away; this call is here so that the painter can keep its state
            // for the note as it was.
            drawRow(kept, n, mode, true);
            // The edit is made in place, so the kept painter next sees the same address with other
            // contents.
            c.apply(n);
            DrawnRowPainter fresh;
            EXPECT_EQ(drawRow(kept, n, mode, true), drawRow(fresh, n, mode, true));
        }
    }
}

TEST_F(RowStateCacheTest, TheNextDayAndTheRowContextAreNotKeptOver)
{
    struct Case {
        const char* name;
        std::function<void(DrawnRowPainter&)> apply;
        // The first draw is made with editing off, so a case with true here changes only the paint
        // state between the two draws.
        bool editing = false;
    };
    // The midnight case moves the clock from 23:50 on 9 June to 00:05 on the 10th, the note's due
    // day, without calling resetToday; the case after it moves the clock and resets today as well.
    const QList<Case> cases = {
        {"the clock passes midnight", [](DrawnRowPainter&) { Clock::setFixed(seoul(2026, 6, 10, 0, 5)); }},
        {"today moves on",
         [](DrawnRowPainter&) {
             Clock::setFixed(seoul(2026, 6, 11, 9));
             gFunction->resetToday();
         }},
        {"the time zone changes",
         [](DrawnRowPainter&) {
             gFunction->setDeviceTimeZoneId(QStringLiteral("America/New_York"));
             gFunction->resetTimeZone();
         }},
        {"edit mode", [](DrawnRowPainter&) {}, true},
        {"folder title",
         [](DrawnRowPainter& p) {
             DrawnRowPainter::Context c = p.context();
             c.folderIdx = 0;
             c.folderTitles.insert(3, QStringLiteral("여행"));
             p.setContext(c);
         }},
    };
    for (const int mode : {1, 2, 3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << c.name);
            // Earlier cases leave the clock and today moved, so both are put back before the first
            // draw.
            Clock::setFixed(seoul(2026, 6, 9, 23, 50));
            gFunction->resetToday();
            Data_Note n = todo(QStringLiteral("항공권 예약"), seoul(2026, 6, 10, 9));
            n.setFolderidx(3);
            DrawnRowPainter kept;
            drawRow(kept, n, mode, false);
            c.apply(kept);
            DrawnRowPainter fresh;
            // The fresh painter takes over the kept one's context, so the folder title case
            // compares kept states and not two different contexts.
            fresh.setContext(kept.context());
            EXPECT_EQ(drawRow(kept, n, mode, c.editing), drawRow(fresh, n, mode, c.editing));
            gFunction->setDeviceTimeZoneId(QString());
            gFunction->resetTimeZone();
        }
    }
    gFunction->resetToday();
}

TEST_F(RowStateCacheTest, AnotherItemAtTheSameAddressIsWorkedOutAfresh)
{
    RowStateCache cache;
    TodoRow::Input in;
    in.theDate = Clock::now();
    Data_Note slot = todo(QStringLiteral("첫째"), seoul(2026, 6, 9, 18));
    const QString first = cache.todo(slot, in, *gFunction).strDate;
    // Assignment changes the contents but not the address, so an entry found by address alone
    // would still give the first item's date.
    slot = todo(QStringLiteral("둘째"), seoul(2026, 7, 1, 18));
    const TodoRow::State& second = cache.todo(slot, in, *gFunction);
    EXPECT_EQ(second.strDate, TodoRow::compute(slot, in, *gFunction).strDate);
    // Guards the check above: if both due dates gave the same text, a stale state would pass it
    // too.
    EXPECT_NE(second.strDate, first);
    // The second item takes over the first one's entry instead of adding another.
    EXPECT_EQ(cache.size(), 1);
}
