/*
 * Seeds the store with two folders and dated items, then reads the list's month calendar back
 * through the page it currently shows. The list's calendar has to be open before marks are read or
 * a day is picked, since the page is found through it. Each reader looks the page up afresh and
 * turns the date into a grid cell, so none keeps a pointer to a page.
 */
#include "MonthOnList.h"

#include "Eventually.h"

#include "calendar/month/CalendarView.h"
#include "calendar/month/MonthCalendarScrollView.h"
#include "calendar/month/MonthCalendarSubView.h"
#include "list/view/ListView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"

#include <QDateTime>

namespace {

// Its idx, or 0 or less when it was not stored.
int addListFolder(const QString& title)
{
    return gDBAccess->insertFolderWithTitle(title, {}, {}, 1, 1, false, 0, 16, 0, 1, 0, 0, true, 0, 1, 0x1111);
}

} // namespace

void MonthOnList::SetUp()
{
    AppFixture::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // folders would be inserted into an app that had not started properly.
    if (HasFatalFailure())
        return;
    harbor = addListFolder(QStringLiteral("Harbor"));
    invoices = addListFolder(QStringLiteral("Invoices"));
    ASSERT_GT(harbor, 0);
    ASSERT_GT(invoices, 0);
}

QDate MonthOnList::today() { return QDate(2031, 3, 12); }

QDate MonthOnList::dayOfThisMonth(int day) { return QDate(today().year(), today().month(), day); }

int MonthOnList::addDatedItem(int kind, const QString& title, int folder, const QDate& day)
{
    Data_Note n = typedItem(kind, title, folder);
    n.setCreatedate(double(QDateTime(day, QTime(12, 0)).toSecsSinceEpoch()));
    n.setRegdate(n.createdate());
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, title, title);
    return stored ? stored->idx() : -1;
}

void MonthOnList::refreshTiles()
{
    folders()->refreshAllFoldeInfo();
    ASSERT_EVENTUALLY(folders()->itemForFolder(harbor) && folders()->itemForFolder(invoices));
}

MonthCalendarSubView* MonthOnList::page() const
{
    auto* c = list()->findChild<CalendarView*>();
    return c ? c->monthView()->currentPageView() : nullptr;
}

QStringList MonthOnList::marksOn(const QDate& day) const
{
    QStringList out;
    MonthCalendarSubView* p = page();
    // With no page the cell is -1, so a closed calendar gives an empty list rather than a failure.
    const int cell = p ? p->grid().cellOfDate(day) : -1;
    if (cell < 0)
        return out;
    // Weeks are rows of seven cells: cell 17 is week 2, column 3. A piece drawn from column 2 to 4
    // covers it, both ends included.
    for (const CalItem& piece : p->layout().weekArray(cell / 7))
        if (piece.drawBeginBlockX <= cell % 7 && cell % 7 <= piece.drawEndBlockX)
            out << piece.itemTitle;
    return out;
}

std::optional<QPoint> MonthOnList::dayCentre(const QDate& day) const
{
    MonthCalendarSubView* p = page();
    const int cell = p ? p->grid().cellOfDate(day) : -1;
    if (cell < 0)
        return std::nullopt;
    return p->metrics().cellRect(cell).center().toPoint();
}

bool MonthOnList::lists(const QString& title) const
{
    for (const Data_Note& n : list()->noteArray())
        if (n.title() == title)
            return true;
    return false;
}

void MonthOnList::pickDay(const QDate& day)
{
    MonthCalendarSubView* p = page();
    ASSERT_TRUE(p);
    const std::optional<QPoint> at = dayCentre(day);
    ASSERT_TRUE(at.has_value());
    clickAt(p, *at);
}
