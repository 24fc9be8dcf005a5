/*
 * Groups a loaded list into titled sections that hold positions into the item array, not copies of
 * the items. build picks the grouping from view mode and folder: by folder, by month, or for
 * to-dos by slot or by chosen day. The to-do paths classify each item into a numbered group and
 * let byGroups drop the empty ones, while the month path first sorts the array itself. Positions
 * are valid only for the item order build leaves behind, so findTodayIndexPath needs that same
 * array.
 */
#include "list/sections/ListSections.h"

#include "list/sections/ItemDates.h"
#include "platform/core/Strings.h"
#include "toolkit/dates/FunctionDates.h"

#include <QHash>

using namespace ItemDates;

int ListSections::rowCount() const
{
    int n = 0;
    for (const auto& r : rows)
        n += int(r.size());
    return n;
}

SectionMode sectionModeFor(int viewMode, int folderIdx)
{
    if (viewMode == 2)
        return SectionMode::Todo;
    if (viewMode == 3)
        return SectionMode::Diary;
    if ((viewMode == 1 || viewMode == 4) && folderIdx == 0)
        return SectionMode::Folder;
    return SectionMode::None;
}

namespace SectionBuilder {

namespace {

bool isTask(int kind) { return kind == Todo || kind == Reminder; }

bool within(const NoteDate& d, double lo, double hi) { return d && *d >= lo && *d <= hi; }

// An event keeps its start in duedate and its end in createdate. It touches the range when either
// lies inside, or when it starts at or before lo and ends at or after hi, as a week-long event
// does around a single day in its middle.
bool eventTouches(const Data_Note& n, double lo, double hi)
{
    const NoteDate& start = n.duedate();
    const NoteDate& end = n.createdate();
    if (within(start, lo, hi) || within(end, lo, hi))
        return true;
    return start && end && *start <= lo && *end >= hi;
}

// ---- Folder grouping ----------------------------------------------------------

ListSections byFolder(const QList<Data_Note>& items, const SectionInput& in)
{
    const bool withCalendar = in.platformVersion >= 5;
    const int folderCount = int(in.folders.size());
    QList<QList<int>> rows(folderCount + (withCalendar ? 1 : 0));
    // First folder in the list with each idx, or -1 when that folder hides its notes.
    QHash<int, int> slotOf;
    for (int f = 0; f < folderCount; ++f) {
        const auto& folder = in.folders[f];
        // The first entry decides for a repeated idx, even when it is the hidden one with -1.
        if (!folder || slotOf.contains(folder->idx()))
            continue;
        slotOf.insert(folder->idx(), folder->lock() && in.passcodeOn ? -1 : f);
    }
    for (int i = 0; i < items.size(); ++i) {
        const int folderIdx = items[i].folderidx();
        if (withCalendar && folderIdx == -2) {
            rows[folderCount].append(i);
            continue;
        }
        // Items of hidden or unlisted folders get -1 and appear in no section, so rowCount can be
        // below the number of items.
        const int slot = slotOf.value(folderIdx, -1);
        if (slot >= 0)
            rows[slot].append(i);
    }
    ListSections s;
    for (int f = 0; f < rows.size(); ++f) {
        if (rows[f].isEmpty())
            continue;
        s.rows.append(std::move(rows[f]));
        if (f == folderCount) {
            s.titles.append(LocalizedString(QStringLiteral("103_02")));
            s.keys.append(-2);
        } else {
            s.titles.append(f == 0 ? LocalizedString(QStringLiteral("23_07")) : in.folders[f]->title());
            s.keys.append(in.folders[f]->themeidx());
        }
    }
    return s;
}

// ---- Diary, by month -------------------------------------------------------------

ListSections byMonth(QList<Data_Note>& items, bool ascending, const FunctionDates& dates)
{
    // Must come before the loop, because the stored positions refer to the sorted array.
    sortByDate(items, ascending);
    ListSections s;
    struct Tail { bool hasDate; int dayKey; };
    QList<Tail> tails;
    int lastHit = -1;
    for (int i = 0; i < items.size(); ++i) {
        Data_Note& item = items[i];
        const int kind = item.notetype();
        // sortByDate places these by creation date, yet they are filed under key 0, so they can
        // turn up between dated items. That is why an earlier section may have to be found again
        // with indexOf.
        const bool undated = (kind == Todo || kind == Reminder || kind == Anniversary) && !hasDueDate(item);
        const NoteDate date = undated ? NoteDate() : dateOf(item);
        const bool hasDate = bool(date);
        const int month = hasDate ? monthKey(date, dates) : 0;
        const int day = hasDate ? dayKey(date, dates) : 0;

        int at = (lastHit >= 0 && s.keys[lastHit] == month) ? lastHit : int(s.keys.indexOf(month));
        if (at >= 0) {
            const Tail& tail = tails[at];
            // True only when dated and on another day than the section's previous item: days 5, 5
            // and 6 of a month give true, false, true, the first one coming from the new-section
            // branch.
            item.setIsShowDate(!(!tail.hasDate || tail.dayKey == day));
            s.rows[at].append(i);
            tails[at] = {hasDate, day};
        } else {
            at = int(s.keys.size());
            // Finds the place that keeps the keys ordered: in descending order, 202404 enters
            // 202405, 202403 at index 1. When no key has to follow it, the section goes last.
            for (int k = 0; k < s.keys.size(); ++k) {
                if (ascending ? s.keys[k] > month : s.keys[k] < month) {
                    at = k;
                    break;
                }
            }
            item.setIsShowDate(true);
            s.rows.insert(at, QList<int>{i});
            s.keys.insert(at, month);
            s.titles.insert(at, month ? dates.getDateStr2FromDate(month) : LocalizedString(QStringLiteral("23_10")));
            tails.insert(at, Tail{hasDate, day});
        }
        lastHit = at;
    }
    // Key 0 sorts first when ascending, so the undated section is moved to the end. This waits
    // until the loop is over, since the insertion search relies on ordered keys.
    if (ascending && !s.keys.isEmpty() && s.keys.first() == 0) {
        s.rows.append(s.rows.takeFirst());
        s.keys.append(s.keys.takeFirst());
        s.titles.append(s.titles.takeFirst());
    }
    return s;
}

// ---- To-do mode -------------------------------------------------------------------

ListSections byGroups(const QList<QList<int>>& groups, const QStringList& titles, int completed)
{
    ListSections s;
    for (int g = 0; g < groups.size(); ++g) {
        if (groups[g].isEmpty())
            continue;
        s.rows.append(groups[g]);
        s.titles.append(titles[g]);
        // The group number survives the dropping of empty groups: with only groups 0 and 2 filled,
        // types holds 0 and 2 for sections 0 and 1.
        s.types.append(g);
    }
    s.completedCount = completed;
    return s;
}

ListSections bySlots(const QList<Data_Note>& items, const SectionInput& in, const FunctionDates& dates)
{
    const TodoBounds bounds = boundsFor(in.now, dates);
    QList<QList<int>> bySlot(kTodoSlots);
    int completed = 0;
    for (int i = 0; i < items.size(); ++i) {
        bool counted = false;
        bySlot[todoSlot(items[i], bounds, in.statusMode, &counted)].append(i);
        completed += counted ? 1 : 0;
    }
    QStringList titles;
    for (int slot = 0; slot < kTodoSlots; ++slot)
        titles.append(todoSlotTitle(slot, in.statusMode));
    return byGroups(bySlot, titles, completed);
}

ListSections byChosenDay(const QList<Data_Note>& items, double day, const FunctionDates& dates)
{
    QList<QList<int>> groups(4);
    int completed = 0;
    for (int i = 0; i < items.size(); ++i) {
        bool counted = false;
        groups[chosenDayGroup(items[i], &counted)].append(i);
        completed += counted ? 1 : 0;
    }
    const QStringList titles{dates.getFullDateStrFromDate(day), LocalizedString(QStringLiteral("23_10")),
                             LocalizedString(QStringLiteral("37_17")), LocalizedString(QStringLiteral("31_09"))};
    return byGroups(groups, titles, completed);
}

} // namespace

TodoBounds boundsFor(double now, const FunctionDates& dates)
{
    TodoBounds t;
    // Each day to its own last second: a day can be 23 or 25 hours long.
    t.b = dates.getDayBegin(now);
    t.e = dates.getDayEnd(t.b);
    // The second after today's last one is tomorrow's first, which avoids adding a fixed 86400
    // seconds.
    t.b2 = t.e + 1;
    t.e2 = dates.getDayEnd(t.b2);
    return t;
}

int todoSlot(const Data_Note& n, const TodoBounds& t, bool statusMode, bool* counted)
{
    *counted = false;
    const int kind = n.notetype();
    const bool task = isTask(kind);
    const bool dated = n.nodate() == 0;
    const NoteDate& d = n.duedate();
    const NoteDate& c = n.createdate();

    if (task && n.checked() == 1) {
        *counted = true;
        return 11;
    }
    // These two statuses leave the open slots but are not counted as completed.
    if (task && (n.status() == -20 || n.status() == -15)) {
        if (!statusMode)
            return 11;
        return n.status() == -20 ? 10 : 9;
    }
    const bool dueKind = task || kind == Anniversary;
    if (dueKind && dated && within(d, t.b, t.e))
        return 2;
    if (dueKind && dated && within(d, t.b2, t.e2))
        return 4;
    if (kind == Event && eventTouches(n, t.b, t.e))
        return 2;
    if (kind == Event && eventTouches(n, t.b2, t.e2))
        return 4;
    // Tested after today and tomorrow, so a dated task with status 5 due on either day stays in
    // slot 2 or 4.
    if (statusMode && task && n.status() == 5)
        return 3;
    if (task && dated && d && *d < t.b)
        return 1;
    // Today and tomorrow are already handled, so 7 holds later anniversaries; 11 takes past ones
    // and those lacking a due date.
    if (kind == Anniversary && dated)
        return d && *d > t.e ? 7 : 11;
    if (statusMode && task && n.status() == -5)
        return 6;
    if (task && n.nodate() == 1)
        return 8;
    if (kind == Event && d && c && *d < t.b && *c < t.b)
        return 0;
    // For a task this means due after tomorrow, or nodate 0 with no due date at all.
    if ((task || kind == Event) && dated)
        return 5;
    return 12;
}

QString todoSlotTitle(int slot, bool statusMode)
{
    switch (slot) {
    case 0: return LocalizedString(QStringLiteral("103_06"));
    case 1: return LocalizedString(QStringLiteral("22_04"));
    case 2: return LocalizedString(QStringLiteral("22_08"));
    case 3: return LocalizedString(QStringLiteral("37_10"));
    case 4: return LocalizedString(QStringLiteral("22_09"));
    case 5: return LocalizedString(QStringLiteral("23_09"));
    case 6: return LocalizedString(QStringLiteral("37_12"));
    case 7:
        return QStringLiteral("%1 (%2)").arg(LocalizedString(QStringLiteral("23_09")),
                                             LocalizedString(QStringLiteral("38_01")));
    case 8: return LocalizedString(QStringLiteral("23_10"));
    case 9: return LocalizedString(QStringLiteral("37_09"));
    case 10: return LocalizedString(QStringLiteral("37_11"));
    case 11: return LocalizedString(statusMode ? QStringLiteral("22_01") : QStringLiteral("37_17"));
    case 12: return LocalizedString(QStringLiteral("31_09"));
    default: return {};
    }
}

// Compares no dates: events, anniversaries and open tasks with nodate 0 all go to group 0, so the
// items passed in are expected to belong to the chosen day already.
int chosenDayGroup(const Data_Note& n, bool* counted)
{
    *counted = false;
    const int kind = n.notetype();
    const bool task = isTask(kind);
    if (task && n.checked() == 1) {
        *counted = true;
        return 2;
    }
    if (task && (n.status() == -20 || n.status() == -15))
        return 2;
    if (kind == Event || kind == Anniversary || (task && n.nodate() == 0))
        return 0;
    if (task && n.nodate() == 1)
        return 1;
    return 3;
}

ListSections build(QList<Data_Note>& items, const SectionInput& in, const FunctionDates& dates)
{
    switch (sectionModeFor(in.viewMode, in.folderIdx)) {
    case SectionMode::Folder: return byFolder(items, in);
    case SectionMode::Diary: return byMonth(items, in.listorder2 == 1, dates);
    case SectionMode::Todo:
        return in.chosenDay ? byChosenDay(items, *in.chosenDay, dates) : bySlots(items, in, dates);
    case SectionMode::None: break;
    }
    return {};
}

std::optional<IndexPath> findTodayIndexPath(const ListSections& s, const QList<Data_Note>& items,
                                            SectionMode mode, int listorder2, double now,
                                            const FunctionDates& dates)
{
    if (mode == SectionMode::Todo) {
        // With slot sections the numbers rise from section to section, so overdue is found before
        // today, and today before tomorrow.
        for (int sec = 0; sec < s.types.size(); ++sec) {
            const int t = s.types[sec];
            if (t == 1 || t == 2 || t == 4)
                return IndexPath{sec, 0};
        }
        return std::nullopt;
    }
    // In newest-first order the first item dated before the end of today is the target, so a list
    // holding only future entries gives no row.
    if (mode == SectionMode::Diary && listorder2 == 0) {
        const double end = dates.getDayEnd(now);
        for (int sec = 0; sec < s.rows.size(); ++sec) {
            for (int r = 0; r < s.rows[sec].size(); ++r) {
                const NoteDate d = dateOf(items[s.rows[sec][r]]);
                if (d && *d < end)
                    return IndexPath{sec, r};
            }
        }
    }
    return std::nullopt;
}

} // namespace SectionBuilder
