#pragma once
// The app with the folder list's month calendar, as the calendar tests drive
// it: two folders that list their items (Harbor and Invoices), items dated
// this month, the marks the shown month draws on a day and a day picked by a
// click on its cell.

#include "AppFixture.h"
#include "PinnedClock.h"

#include <QDate>
#include <QPoint>
#include <QStringList>

#include <optional>

class MonthCalendarSubView;

class MonthOnList : public AppFixture {
protected:
    // The clock pinned at today's noon before the app starts.
    PinnedClock pinned{today()};

    // AppFixture's on today, then the two folders stored (their tiles not yet
    // shown): each of notes, to-dos, anniversaries and diary, shown as a list.
    void SetUp() override;

    // The day the tests run on, whatever the real date, so that a run crossing
    // midnight or a month's end still finds its items in the month shown.
    static QDate today();
    // The day of this month.
    static QDate dayOfThisMonth(int day);
    // Stores an item of the kind dated at noon of the day in the folder (0:
    // none): its idx, or -1 when it was not stored.
    static int addDatedItem(int kind, const QString& title, int folder, const QDate& day);
    // The folder panel read afresh, until it shows the two folders' tiles.
    void refreshTiles();

    // The month page the list's calendar shows; null when none.
    MonthCalendarSubView* page() const;
    // The titles the shown month marks on the day.
    QStringList marksOn(const QDate& day) const;
    // The centre of the day's cell in the shown page; none when the page
    // does not show the day.
    std::optional<QPoint> dayCentre(const QDate& day) const;
    // True when the list shows an item of that title.
    bool lists(const QString& title) const;

    // Clicks the day's cell, as a user picks it.
    void pickDay(const QDate& day);

    int harbor = -1;
    int invoices = -1;
};
