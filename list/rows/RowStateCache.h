#pragma once
// The worked-out state of the drawn rows (day buckets, D-day and date texts,
// marks), kept per item between frames so that a repaint formats no dates.
//
// An entry is reused only while everything it was worked out from is
// unchanged: the item's fields that the rows read, the row's context
// (editing, the chosen day, folder order, folder title, location), the day
// (the clock's day and the toolkit's today and year bounds) and the time
// zone. Anything else that changes the texts (date formats, language) reloads
// the list, and the owner clears the cache then (clear()).
//
// Items are told apart by address; a different item at the same address
// differs in its fields, so it is worked out afresh. UI thread only.

#include "list/rows/DetailRow.h"
#include "list/rows/ListRow.h"
#include "list/rows/TodoRow.h"

#include <QHash>

#include <variant>

class Function;
class FunctionDates;

class RowStateCache {
public:
    // The to-do row's state for the item with this input.
    const TodoRow::State& todo(const Data_Note& n, const TodoRow::Input& in, const FunctionDates& dates);
    // The list row's state (listorder: the folder's order).
    const ListRow::State& list(const Data_Note& n, bool editing, int listorder, const FunctionDates& dates);
    // The detail row's and the diary row's states.
    const DetailRow::State& detail(const Data_Note& n, bool editing, const FunctionDates& dates);
    const DetailRow::State& diary(const Data_Note& n, bool editing, const Function& f);

    void clear() { entries_.clear(); }
    qsizetype size() const { return entries_.size(); }

    // Everything a state is worked out from.
    struct Inputs {
        int kind = 0;    // the row kind asked for (todo, list, detail, diary)
        int idx = 0, notetype = 0, nodate = 0, checked = 0, status = 0, priority = 0, repeatmode = 0;
        int extraint1 = 0, extraint2 = 0, html = 0;
        bool alarm = false, selected = false, showDate = false;
        NoteDate duedate, duedate2, createdate, regdate;
        // The row's context.
        bool editing = false;
        int listorder = 0;
        double theDate = 0;
        QString folderTitle, location;
        int locationProximity = 0;
        // The day, and the zone the times are told in.
        double clockDay = 0, todayBegin = 0, todayEnd = 0, yearBegin = 0, yearEnd = 0;
        QString zone;
        bool operator==(const Inputs&) const = default;
    };

private:
    using State = std::variant<TodoRow::State, ListRow::State, DetailRow::State>;
    struct Entry {
        Inputs inputs;
        State state;
    };
    Inputs inputsOf(int kind, const Data_Note& n, const FunctionDates& dates);
    template <typename S, typename Make>
    const S& lookUp(const Data_Note& n, Inputs in, Make make);

    QHash<const Data_Note*, Entry> entries_;
    // The clock's day, worked out again only when the clock leaves it.
    double dayBegin_ = 0, nextDayBegin_ = 0;
    QString dayZone_;
};
