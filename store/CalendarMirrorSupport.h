#pragma once
// Helpers shared by the store's calendar files (DBAccess_Calendar.cpp,
// DBAccess_CalendarItems.cpp); not part of the store's interface.

#include "platform/calendarstore/CalendarTypes.h"
#include "model/Data_Note.h"
#include "model/ModelConstants.h"

#include <QColor>
#include <QHash>
#include <QStringList>

class FunctionDates;

namespace CalendarMirror {

// The toolkit's dates (gFunction), or a stand-in in the device zone when the
// store runs without the toolkit object (tools, some tests).
const FunctionDates& dates();
// cleanupStringForTitle of the toolkit (or the same clean-up without it).
QString cleanTitle(const QString& title);

// A calendar's colour with alpha 1.
inline QColor colorOf(const CalendarStore::CalendarInfo& info) { return QColor::fromRgba(info.rgb()); }
// The colour used when a calendar is unknown or access is missing.
inline QColor grayColor() { return QColor(128, 128, 128); }

// NaN is "no date" in the calendar store; the store's items use nullopt.
inline NoteDate noteDate(double d)
{
    return CalendarStore::hasDate(d) ? NoteDate(d) : std::nullopt;
}
inline double storeDate(NoteDate d) { return d ? *d : CalendarStore::kNoDate; }

// The calendars of a list whose identifiers are not in hidden, in list order.
QList<CalendarStore::CalendarInfo> withoutHidden(const QList<CalendarStore::CalendarInfo>& all,
                                                 const QStringList& hidden);
// The calendar of a list with that identifier, or nullopt (empty identifier too).
std::optional<CalendarStore::CalendarInfo> findCalendar(const QList<CalendarStore::CalendarInfo>& all,
                                                        const QString& identifier);
QStringList identifiersOf(const QList<CalendarStore::CalendarInfo>& calendars);

// Title filter of the lists: a non-empty search keeps items whose title
// contains it, case ignored; an item without a title always passes.
inline bool passesSearch(const QString& title, const QString& search)
{
    return search.isEmpty() || title.isEmpty() || title.contains(search, Qt::CaseInsensitive);
}

// The summary of an item: the device notes cut to 90 UTF-16 units.
// The first 90 UTF-16 code units (89 when the 90th would split a surrogate pair).
inline QString summaryOf(const QString& notes)
{
    if (notes.size() <= 90)
        return notes;
    const int cut = notes.at(89).isHighSurrogate() && notes.at(90).isLowSurrogate() ? 89 : 90;
    return notes.left(cut);
}

} // namespace CalendarMirror
