/*
 * Keeps the choices of what a folder's calendar shows: a bit filter of kinds and a list of hidden
 * calendar identifiers. The kind rows define the bits, toggling one updates the filter and the
 * folder together, and the filter in turn decides which calendar sections appear. The hidden list
 * stays in this object and is not written to the folder here.
 */
#include "settings/folders/FolderCalendarModel.h"

#include "platform/core/Strings.h"

#include <algorithm>

namespace FolderSettings {

namespace {

// Each is a single bit, so toggling one leaves the others alone. The rows, sections and toggleKind
// must all use the same values.
constexpr int kEvents = 0x10000;
constexpr int kReminders = 0x1000000;
constexpr int kHolidays = 0x100000;

QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

} // namespace

// The filter is read through the member folder_, since the parameter is empty after the move.
// folder_ must therefore be declared before calFilter_, as members are initialised in declaration
// order.
FolderCalendarModel::FolderCalendarModel(std::shared_ptr<Data_Folder> folder, const DeviceCalendars& calendars,
                                         const QStringList& hidden, const QString& country)
    : folder_(std::move(folder)), device_(calendars), cals_(sorted(calendars.calendars)),
      lists_(sorted(calendars.reminderLists)), hide_(hidden), calFilter_(folder_->filter()),
      localHoliday_(localHolidayFor(country))
{
}

int FolderCalendarModel::localHolidayFor(const QString& country)
{
    if (country == QLatin1String("US"))
        return 1;
    if (country == QLatin1String("KR"))
        return 2;
    return 0;
}

QList<Reminders::DeviceCalendar> FolderCalendarModel::sorted(const QList<Reminders::DeviceCalendar>& list)
{
    QList<Reminders::DeviceCalendar> out = list;
    // The stable sort keeps the device's order among entries of equal rank.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return Reminders::chooserRank(a) < Reminders::chooserRank(b);
    });
    return out;
}

QList<KindRow> FolderCalendarModel::kindRows() const
{
    // A row's position here is the number that kindChecked and toggleKind receive, so the holiday
    // row, which may be absent, comes last.
    QList<KindRow> rows{
        {L("21_18"), QStringLiteral("list.png"), 0x1},
        {L("21_19"), QStringLiteral("list_todo_notetype.png"), 0x10},
        {L("38_01"), QStringLiteral("list_aniv.png"), 0x1000},
        {L("38_02"), QStringLiteral("list_diary.png"), 0x100},
        {QStringLiteral("%1 (%2)").arg(L("103_02"), L("103_03")), QStringLiteral("list_event_notetype.png"), kEvents},
        {QStringLiteral("%1 (%2)").arg(L("108_02"), L("108_01")), QStringLiteral("list_reminder_notetype.png"),
         kReminders},
    };
    if (localHoliday_ == 1)
        rows << KindRow{QStringLiteral("US Holiday (On Calendar)"), QStringLiteral("list_flag.png"), kHolidays};
    else if (localHoliday_ == 2)
        rows << KindRow{QString::fromUtf8("한국 공휴일 (달력에 표시)"), QStringLiteral("list_flag.png"), kHolidays};
    return rows;
}

QList<FolderCalendarModel::Section> FolderCalendarModel::sections() const
{
    // A filter of 0x10001 gives the kinds and the calendars, but no reminder lists.
    QList<Section> out{Section::Kinds};
    if (calFilter_ & kEvents)
        out << Section::Calendars;
    if (calFilter_ & kReminders)
        out << Section::ReminderLists;
    return out;
}

QString FolderCalendarModel::headerKey(Section s) const
{
    switch (s) {
    case Section::Calendars: return QStringLiteral("103_03");
    case Section::ReminderLists: return QStringLiteral("108_01");
    default: return QString();
    }
}

QString FolderCalendarModel::footerKey(Section s) const
{
    switch (s) {
    case Section::Kinds: return QStringLiteral("108_32");
    // The footer appears only while access to the calendars is missing.
    case Section::Calendars: return device_.calendarAccess ? QString() : QStringLiteral("107_01");
    case Section::ReminderLists: return device_.reminderAccess ? QString() : QStringLiteral("107_02");
    }
    return QString();
}

bool FolderCalendarModel::kindChecked(int row) const
{
    const QList<KindRow> rows = kindRows();
    return row >= 0 && row < rows.size() && (calFilter_ & rows[row].bit);
}

bool FolderCalendarModel::toggleKind(int row)
{
    const QList<KindRow> rows = kindRows();
    if (row < 0 || row >= rows.size())
        return false;
    const int bit = rows[row].bit;
    // With the filter at 0x11, toggling row 1 (bit 0x10) leaves 0x1.
    calFilter_ ^= bit;
    folder_->setFilter(calFilter_);
    modified_ = true;
    // For events and reminders, true goes with a section appearing or vanishing, so a caller must
    // ask for sections() again.
    return bit == kEvents || bit == kReminders || bit == kHolidays;
}

void FolderCalendarModel::toggleCalendar(const QString& identifier)
{
    if (identifier.isEmpty())
        return;
    // removeAll also clears an identifier that was listed twice, so one toggle is enough to show
    // the calendar again.
    if (hide_.contains(identifier))
        hide_.removeAll(identifier);
    else
        hide_ << identifier;
    modified_ = true;
}

bool FolderCalendarModel::isModifiedSettings()
{
    // The flag is not cleared here, so repeated calls keep returning true, even when a choice was
    // toggled back.
    if (!modified_)
        return false;
    folder_->setFilter(calFilter_);
    return true;
}

} // namespace FolderSettings
