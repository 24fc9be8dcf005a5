// An event dragged onto a day of the month calendar: the drag machine with a
// calendar that reports a day under the pointer, over a real calendar store.
// The event's file on disk changes and keeps the event's length.

#include "ListEventsFixture.h"

#include "list/drag/ListDrag.h"
#include "platform/core/Clock.h"

#include <QLabel>

namespace {

class EventDayDropTest : public ListEventsTest {
protected:
    ListDragEnv env(double day)
    {
        ListDragEnv e;
        e.panel = &list.panel;
        e.trash = new QLabel(&list.panel);
        e.trashOpen = new QLabel(&list.panel);
        e.events = events.get();
        e.dates = &dates;
        e.tableFrame = [] { return QRect(0, 110, 430, 800); };
        e.contentOffset = [] { return 0.0; };
        e.lockTable = [](bool) {};
        e.lockButtons = [](bool) {};
        e.folderIdx = [] { return 5; };
        e.todoMode = [] { return false; };
        e.portrait = [] { return true; };
        e.isEdit = [] { return false; };
        e.markRow = [](const Data_Note&, bool) {};
        e.calendarOpen = [] { return true; };
        e.calendarFrame = [] { return QRect(8, 62, 430, 416); };
        e.calendarHover = [](double, double) { return true; };
        e.calendarDropDay = [day] { return std::optional<double>(day); };
        e.calendarDropCancel = [] {};
        e.refreshCalendar = [] {};
        e.send = [](int, int, double) {};
        e.dragInfo = [this](int idx, int folder, int info, double, double) {
            reports << QStringLiteral("%1/%2/%3").arg(idx).arg(folder).arg(info);
            return false;
        };
        e.reload = [](bool, bool) {};
        e.setNoteDataChanged = [] {};
        e.showNoteOption = [](const Data_Note&) {};
        return e;
    }
    QStringList reports;
};

TEST_F(EventDayDropTest, ADraggedEventMovesToTheDayOnDisk)
{
    Clock::setFixed(*dates.getDateFromDay(2026, 3, 20, 8, 0));
    ASSERT_TRUE(events->addQuickEvent(*dates.getDateFromDay(2026, 3, 27, 10, 0), QStringLiteral("Review"), false));
    const QString file = icsFileOf(list.latestId);
    ASSERT_FALSE(file.isEmpty());

    Data_Note item;
    item.setValueForName(QStringLiteral("notetype"), QStringLiteral("2"));
    item.setIdx(-1);
    item.setExtratext3(list.latestId);
    ListDrag drag(env(*dates.getDateFromDay(2026, 3, 30, 0, 0)));
    drag.responseDragCell(1, QPointF(200, 300), item);
    drag.responseDragCell(2, QPointF(210, 320), item);
    drag.responseDragCell(0, QPointF(210, 320), item);
    EXPECT_FALSE(drag.isDragging());

    const auto times = icsTimes(file);
    EXPECT_EQ(times.first, *dates.getDateFromDay(2026, 3, 30, 10, 0));
    EXPECT_EQ(times.second - times.first, 3600.0);
    // The panel hears of the date change for no folder.
    EXPECT_TRUE(reports.contains(QStringLiteral("-1/-1/3")));
}

} // namespace
