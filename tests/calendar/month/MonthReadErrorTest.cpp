// A month page over the real store: a read that fails (the note table gone
// behind the store's back, as in a damaged file) says so over the grid
// instead of showing an empty month; the next good read takes it away.

#include "MonthTestSupport.h"
#include "StoreTestSupport.h"
#include "Eventually.h"

#include "calendar/month/MonthCalendarSubView.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "store/StoreWriter.h"
#include "toolkit/Function.h"

#include <QImage>
#include <QPainter>

using namespace MonthTest;

namespace {

// A running month number in which January 1900 is 1: 2021 * 12 + 11 = 24263, less 22800 (1900 *
// 12) gives 1463.
constexpr int kNovember2021 = 2021 * 12 + 11 - 22800;

class MonthStoreRead : public StoreTest {
protected:
    // The order matters: the store is created before it is updated, the zone is set before at()
    // turns a wall time into seconds, and the clock is pinned before resetToday() reads it.
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        if (!gFunction)
            gFunction = new Function();
        gFunction->setDeviceTimeZoneId(QStringLiteral("Europe/Berlin"));
        gFunction->resetTimeZone();
        gFunction->isKorea = false;
        Clock::setFixed(at(2021, 11, 17, 12, 0));
        gFunction->resetToday();
        MonthItemsSource::set(nullptr);   // the store's own source
    }
    void TearDown() override
    {
        // Waits for queued writes first, so that none is still under way when the base class tears
        // down. The clock is released before resetToday(), or the pinned day would stay behind.
        StoreWriter::shared().drain();
        Clock::reset();
        gFunction->resetToday();
        StoreTest::TearDown();
    }
    // Returns the new note's index, or -1 when the insert fails; the EXPECT records the failure
    // but does not stop the test.
    int addToDo(const QString& title, double due)
    {
        Data_Note n;
        n.setNoteType(1);
        n.setFolderidx(0);
        n.setTitle(title);
        n.setDuedate(due);
        n.setCreatedate(due);
        n.setRegdate(due);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, title, title);
        EXPECT_TRUE(stored);
        return stored ? stored->idx() : -1;
    }
    bool shows(const MonthCalendarSubView& page, const QString& title)
    {
        for (const Data_Note& n : page.items())
            if (n.title() == title)
                return true;
        return false;
    }
};

} // namespace

TEST_F(MonthStoreRead, AFailedReadShowsAnErrorNotAnEmptyMonth)
{
    addToDo(QStringLiteral("kept safe"), at(2021, 11, 10, 9));
    MonthCalendarSubView page(0, 2021, 11, kNovember2021, QRect(0, 0, 700, 500));
    page.loadScheduleData();
    // The load is answered later, so the result is polled for and not read straight after the
    // call.
    ASSERT_EVENTUALLY(shows(page, QStringLiteral("kept safe")));
    EXPECT_TRUE(page.readError().isEmpty());

    // Renaming the table makes the next read fail but keeps its rows, which the last step needs.
    ASSERT_TRUE(TestDB::exec(dbPath(), "ALTER TABLE note RENAME TO note_away"));
    page.loadScheduleData();
    ASSERT_EVENTUALLY_EQ(page.readError(), LocalizedString(QStringLiteral("calendar_read_failed")));
    // The note from the good read must be gone, or old items would show beside the error.
    EXPECT_TRUE(page.items().isEmpty());
    QImage picture(page.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    page.render(painter);
    painter.end();
    // The message is written across the middle of the grid, in its red.
    int red = 0;
    // The band is 620 by 100 pixels, 62,000 in all. Asking for more than 200 red ones keeps a few
    // stray pixels from passing for the message.
    for (int y = 200; y < 300; ++y)
        for (int x = 40; x < 660; ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c.red() > 120 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_GT(red, 200);
    writePng(picture, QStringLiteral("month-read-failed"));

    ASSERT_TRUE(TestDB::exec(dbPath(), "ALTER TABLE note_away RENAME TO note"));
    page.loadScheduleData();
    ASSERT_EVENTUALLY(shows(page, QStringLiteral("kept safe")));
    EXPECT_TRUE(page.readError().isEmpty());
}
