/*
 * Hands out a row's state from a store with one entry per item, and works it out only when
 * something it depends on has changed. Each request collects the item's fields and the day through
 * inputsOf, adds its own context, and gives lookUp a closure that calls that row's compute. Asking
 * for another row kind replaces the state held for the item. A returned reference is therefore
 * good only until the next request or clear().
 */
#include "list/rows/RowStateCache.h"

#include "list/rows/DiaryRow.h"
#include "platform/core/Clock.h"
#include "toolkit/Function.h"
#include "toolkit/dates/FunctionDates.h"

namespace {
// Detail and diary rows both keep a DetailRow::State, so this value is what tells their entries
// apart.
enum Kind { TodoKind = 1, ListKind, DetailKind, DiaryKind };
// A few screens of rows; past that the cache starts again.
constexpr qsizetype kMaxEntries = 2048;
} // namespace

RowStateCache::Inputs RowStateCache::inputsOf(int kind, const Data_Note& n, const FunctionDates& dates)
{
    const double now = Clock::now();
    QString zone = dates.timeZoneId();
    // Both bounds are checked, so a clock set back also leaves the day. They start as 0 and 0, an
    // empty range, which makes the first call work them out.
    if (!(dayBegin_ <= now && now < nextDayBegin_) || zone != dayZone_) {
        dayBegin_ = dates.getDayBegin(now);
        nextDayBegin_ = dates.getNextDayBegin(now);
        dayZone_ = zone;
    }
    // A field that a compute newly reads must be added here and to Inputs, or a change in it would
    // still return the old state.
    Inputs in;
    in.kind = kind;
    in.idx = n.idx();
    in.notetype = n.notetype();
    in.nodate = n.nodate();
    in.checked = n.checked();
    in.status = n.status();
    in.priority = n.priority();
    in.repeatmode = n.repeatmode();
    in.extraint1 = n.extraint1();
    in.extraint2 = n.extraint2();
    in.html = n.html();
    in.alarm = n.alarm();
    in.selected = n.isSelected();
    in.showDate = n.isShowDate();
    in.duedate = n.duedate();
    in.duedate2 = n.duedate2();
    in.createdate = n.createdate();
    in.regdate = n.regdate();
    in.clockDay = dayBegin_;
    in.todayBegin = dates.todayBegin();
    in.todayEnd = dates.todayEnd();
    in.yearBegin = dates.yearBegin();
    in.yearEnd = dates.yearEnd();
    in.zone = std::move(zone);
    return in;
}

template <typename S, typename Make>
const S& RowStateCache::lookUp(const Data_Note& n, Inputs in, Make make)
{
    auto it = entries_.find(&n);
    if (it != entries_.end() && it->inputs == in)
        if (const S* s = std::get_if<S>(&it->state))
            return *s;
    if (it == entries_.end()) {
        // Only a new item can trigger this: with 2048 entries held, the next one empties the table
        // and goes in alone.
        if (entries_.size() >= kMaxEntries)
            entries_.clear();
        it = entries_.insert(&n, Entry{});
    }
    it->inputs = std::move(in);
    // make must not call back into this cache, since an insert there could move the entry that
    // `it` points to.
    it->state = make();
    return std::get<S>(it->state);
}

const TodoRow::State& RowStateCache::todo(const Data_Note& n, const TodoRow::Input& input, const FunctionDates& dates)
{
    Inputs in = inputsOf(TodoKind, n, dates);
    in.editing = input.editing;
    in.theDate = input.theDate;
    in.folderTitle = input.folderTitle;
    in.location = input.location;
    in.locationProximity = input.locationProximity;
    return lookUp<TodoRow::State>(n, std::move(in), [&] { return TodoRow::compute(n, input, dates); });
}

const ListRow::State& RowStateCache::list(const Data_Note& n, bool editing, int listorder, const FunctionDates& dates)
{
    Inputs in = inputsOf(ListKind, n, dates);
    in.editing = editing;
    in.listorder = listorder;
    return lookUp<ListRow::State>(n, std::move(in), [&] { return ListRow::compute(n, editing, listorder, dates); });
}

const DetailRow::State& RowStateCache::detail(const Data_Note& n, bool editing, const FunctionDates& dates)
{
    Inputs in = inputsOf(DetailKind, n, dates);
    in.editing = editing;
    return lookUp<DetailRow::State>(n, std::move(in), [&] { return DetailRow::compute(n, editing, dates); });
}

const DetailRow::State& RowStateCache::diary(const Data_Note& n, bool editing, const Function& f)
{
    Inputs in = inputsOf(DiaryKind, n, f);
    in.editing = editing;
    return lookUp<DetailRow::State>(n, std::move(in), [&] { return DiaryRow::compute(n, editing, f); });
}
