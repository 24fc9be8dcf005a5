/*
 * Picks the one date that stands for an item and derives sort order and calendar keys from dates.
 * dateOf relies on hasDueDate to choose between due and creation date; sortByDate orders by
 * dateOf, and the key functions turn a date into a plain integer.
 */
#include "list/sections/ItemDates.h"

#include "toolkit/dates/FunctionDates.h"

#include <algorithm>

namespace ItemDates {

bool hasDueDate(const Data_Note& item)
{
    const int k = item.notetype();
    if (k != Todo && k != Reminder && k != Anniversary)
        return false;
    if (item.nodate() == 1 || !item.duedate())
        return false;
    const double d = *item.duedate();
    return d != 0 && d != kSomeDay;
}

NoteDate dateOf(const Data_Note& item)
{
    // An event skips the due-date test, so its result can be empty.
    if (item.notetype() == Event)
        return item.duedate();
    if (hasDueDate(item))
        return item.duedate();
    return item.createdate();
}

int monthKey(NoteDate date, const FunctionDates& dates)
{
    if (!date)
        return 0;
    const DateParts p = dates.getDateComponents(*date);
    // March 5, 2024 gives 202403 here and 20240305 in dayKey, so keys compare in calendar order.
    return p.year * 100 + p.month;
}

int dayKey(NoteDate date, const FunctionDates& dates)
{
    if (!date)
        return 0;
    const DateParts p = dates.getDateComponents(*date);
    return p.year * 10000 + p.month * 100 + p.day;
}

void sortByDate(QList<Data_Note>& items, bool ascending)
{
    // Decorate once: dateOf per comparison would dominate at 100,000 items.
    std::vector<std::pair<double, qsizetype>> keys;
    keys.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keys.emplace_back(dateOf(items[i]).value_or(0.0), i);
    // Descending has its own comparison, since reversing the ascending result would also reverse
    // items of equal date.
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Data_Note> sorted;
    sorted.reserve(items.size());
    // Each position occurs once in keys, so every item is moved out exactly once.
    for (const auto& k : keys)
        sorted.append(std::move(items[k.second]));
    items = std::move(sorted);
}

} // namespace ItemDates
