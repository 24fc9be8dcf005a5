/*
 * Orders note items in memory through three-way comparisons, one for the list's order types and
 * one for the month page. Each comparison walks its keys from strongest to weakest and returns at
 * the first that differs. The sort functions pass a negative result to std::stable_sort as "comes
 * first", so full ties keep their incoming order. No state is kept between calls.
 */
#include "store/NoteSort.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace NoteSort {

namespace {

double secs(const NoteDate& d) { return d.value_or(0.0); }

// Ascending comparison of two numbers: negative when a < b.
template <typename T>
int asc(T a, T b)
{
    // Compares instead of subtracting, since a difference of 0.4 seconds would become 0 as an int.
    return a < b ? -1 : (b < a ? 1 : 0);
}

QCollator makeCollator()
{
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

int titleAsc(const Data_Note& a, const Data_Note& b, const QCollator& collator)
{
    const int r = collator.compare(a.title(), b.title());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

int compareListItems(const Data_Note& a, const Data_Note& b, int orderType, const QCollator* collator)
{
    // Built at the first title comparison and at most once per call, so items decided by an
    // earlier key cost no collator.
    std::optional<QCollator> own;
    auto titles = [&]() -> const QCollator& {
        if (collator)
            return *collator;
        if (!own)
            own = makeCollator();
        return *own;
    };
    int r = 0;
    switch (orderType) {
    case 0:
        return -asc(secs(a.regdate()), secs(b.regdate()));
    case 5:
        return asc(secs(a.regdate()), secs(b.regdate()));
    case 1:
        if ((r = titleAsc(a, b, titles())))
            return r;
        return -asc(secs(a.regdate()), secs(b.regdate()));
    case 6:
        if ((r = -titleAsc(a, b, titles())))
            return r;
        return asc(secs(a.regdate()), secs(b.regdate()));
    case 2:
        return -asc(secs(a.createdate()), secs(b.createdate()));
    case 7:
        return asc(secs(a.createdate()), secs(b.createdate()));
    case 3:
    case 8: {
        // Both types share the key order; rev flips due date, kind, regdate and title, while
        // checked, nodate, priority and status keep their direction. Two unchecked, dated items
        // due at 100 and 200 give r = -1: type 3 puts 100 first, type 8 returns 1 and puts 200
        // first.
        const bool rev = orderType == 8;
        if ((r = asc(a.checked(), b.checked())) || (r = asc(a.nodate(), b.nodate())))
            return r;
        if ((r = asc(secs(a.duedate()), secs(b.duedate()))))
            return rev ? -r : r;
        if ((r = asc(a.notetype(), b.notetype())))
            return rev ? r : -r;
        if ((r = -asc(a.priority(), b.priority())) || (r = -asc(a.status(), b.status())))
            return r;
        if ((r = asc(secs(a.regdate()), secs(b.regdate()))))
            return rev ? r : -r;
        r = titleAsc(a, b, titles());
        return rev ? -r : r;
    }
    case 4:
    case 9: {
        const bool rev = orderType == 9;
        if ((r = asc(a.checked(), b.checked())))
            return r;
        // Priority decides before nodate here, so under type 4 an undated item of higher priority
        // precedes a dated one.
        if ((r = asc(a.priority(), b.priority())))
            return rev ? r : -r;
        if ((r = asc(a.nodate(), b.nodate())))
            return r;
        if ((r = asc(secs(a.duedate()), secs(b.duedate()))))
            return rev ? -r : r;
        if ((r = -asc(a.status(), b.status())))
            return r;
        if ((r = asc(secs(a.regdate()), secs(b.regdate()))))
            return rev ? r : -r;
        r = titleAsc(a, b, titles());
        return rev ? -r : r;
    }
    default:
        return 0;
    }
}

void sortNoteList(QList<Data_Note>& items, int orderType)
{
    if (orderType < 0 || orderType > 9 || items.size() < 2)
        return;
    // One collator serves the whole sort; otherwise each comparison that reaches the titles would
    // build its own.
    const QCollator collator = makeCollator();
    std::stable_sort(items.begin(), items.end(), [&](const Data_Note& a, const Data_Note& b) {
        return compareListItems(a, b, orderType, &collator) < 0;
    });
}

double monthKeyDate(const Data_Note& item)
{
    switch (item.notetype()) {
    case 0:
    case 4:
        return secs(item.createdate());
    case 1:
    case 7:
        return item.nodate() != 0 ? secs(item.createdate()) : secs(item.duedate());
    case 2:
    case 3:
    case 8:
        return secs(item.duedate());
    default:
        return 0.0;
    }
}

int compareMonthItems(const Data_Note& a, const Data_Note& b)
{
    // Compares exact seconds, not calendar days: two items of one day reach the kind key only when
    // their key dates are identical.
    int r = asc(monthKeyDate(a), monthKeyDate(b));
    if (r)
        return r;
    if ((r = -asc(a.notetype(), b.notetype())))
        return r;
    return asc(secs(a.createdate()), secs(b.createdate()));
}

void sortMonthItems(QList<Data_Note>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const Data_Note& a, const Data_Note& b) { return compareMonthItems(a, b) < 0; });
}

} // namespace NoteSort
