/*
 * Turns the device's calendars into the rows of a chooser and keeps track of one visit to it. The
 * constructor sorts and filters the calendars and finds the row to check; pick only moves the
 * check mark, and done or cancel decides whether the pick becomes the new binding. The owner then
 * reads isModified and, if it is true, the identifier and title.
 */
#include "calendar/reminders/CalendarChooser.h"

#include "platform/core/Strings.h"

#include <algorithm>

namespace Reminders {

namespace {
const QString kICloud = QStringLiteral("iCloud");
}

DeviceCalendar DeviceCalendar::fromCalendarInfo(const CalendarStore::CalendarInfo& info)
{
    // Everything but a birthday calendar becomes Local here, and accountTitle stays empty.
    DeviceCalendar c;
    c.identifier = info.calendarIdentifier;
    c.title = info.title;
    c.color = info.color;
    c.kind = info.type == CalendarStore::CalendarInfo::Birthday ? Birthday : Local;
    c.allowsContentModifications = info.allowsContentModifications;
    return c;
}

int chooserRank(const DeviceCalendar& c)
{
    switch (c.kind) {
    case DeviceCalendar::Local: return 0;
    case DeviceCalendar::Birthday: return 5;
    // The account title must match exactly; a different spelling ranks with the other accounts.
    case DeviceCalendar::Subscribed: return c.accountTitle == kICloud ? 2 : 3;
    case DeviceCalendar::CalDAV:
    case DeviceCalendar::Exchange: return c.accountTitle == kICloud ? 1 : 4;
    }
    return 4;
}

QString chooserDetail(const DeviceCalendar& c)
{
    switch (c.kind) {
    case DeviceCalendar::Birthday: return LocalizedString(QStringLiteral("103_19"));
    case DeviceCalendar::Subscribed:
        // Both values go into one arg call, so a "%2" inside an account title is not taken for a
        // placeholder.
        return QStringLiteral("%1 / %2").arg(c.accountTitle, LocalizedString(QStringLiteral("103_18")));
    case DeviceCalendar::Local: return QStringLiteral("Local");
    default: return c.accountTitle;
    }
}

CalendarChooserState::CalendarChooserState(Mode mode, const QList<DeviceCalendar>& calendars,
                                           const QString& folderDefault, const QString& deviceDefault)
    : mode_(mode)
{
    QList<DeviceCalendar> sorted = calendars;
    // The sort must be stable to keep the store's order within a rank: ranks 4, 0, 1, 0 become 0,
    // 0, 1, 4, with the two zeros in their old order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const DeviceCalendar& a, const DeviceCalendar& b) {
        return chooserRank(a) < chooserRank(b);
    });
    for (const DeviceCalendar& c : sorted) {
        if (!c.allowsContentModifications)
            continue;
        // rows_ and details_ grow together, so one index serves both.
        rows_ << c;
        details_ << chooserDetail(c);
    }
    // A binding to a calendar that is not listed now stays as it is: only a
    // pick changes the folder (the calendar may come back, e.g. after a sync).
    defaultCal_ = folderDefault;
    selected_ = getDefaultCalIdx(folderDefault);
    // The device default is only a suggestion: its row is checked, but defaultCal_ keeps the
    // folder's identifier and the title stays empty. Reminder lists have no such fallback and may
    // start with no row checked (-1).
    if (selected_ >= 0)
        defaultCalTitle_ = rows_[selected_].title;
    else if (mode_ == Mode::Calendar)
        selected_ = getDefaultCalIdx(deviceDefault);
    initialSelected_ = selected_;
}

QString CalendarChooserState::titleKey() const
{
    return mode_ == Mode::Calendar ? QStringLiteral("103_14") : QStringLiteral("108_03");
}

int CalendarChooserState::getDefaultCalIdx(const QString& identifier) const
{
    if (identifier.isEmpty())
        return -1;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].identifier == identifier)
            return i;
    return -1;
}

void CalendarChooserState::pick(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    // Tapping the row already checked counts as a pick too; this is how a suggested device default
    // gets bound.
    selected_ = row;
    picked_ = true;
}

void CalendarChooserState::cancel()
{
    picked_ = false;
    selected_ = initialSelected_;
    modified_ = false;
}

void CalendarChooserState::done()
{
    // Without a pick, Done leaves the binding alone even if a row is checked. After a pick
    // selected_ is a valid index, since pick checked its range and the rows stay as the
    // constructor made them.
    if (!picked_) {
        modified_ = false;
        return;
    }
    defaultCal_ = rows_[selected_].identifier;
    defaultCalTitle_ = rows_[selected_].title;
    modified_ = true;
}

} // namespace Reminders
