/*
 * Shows the calendar model as a grouped table and turns taps into model changes. The tick marks
 * live in the model, so a tap changes the model first and the table is then refilled from it.
 * Table sections follow the order of model_.sections(), which is how a tapped section number finds
 * its meaning again. A tap on a kind that may alter the set of sections updates its own row at
 * once and refills the table after a short delay.
 */
#include "settings/folders/FolderSettingsView_Calendar.h"

#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/ScreenStyle.h"
#include "toolkit/appearance/ImageTools.h"

#include <QPointer>
#include <QResizeEvent>

using namespace FolderSettings;

namespace {

TableRow itemRow(const QString& title, const QString& detail, const QImage& picture, bool checked)
{
    TableRow row;
    row.style = TableRow::Style::Subtitle;
    row.title = title;
    row.detail = detail;
    row.titleFont = FolderStyle::bold(14);
    row.titleColor = FolderStyle::darkText();
    row.detailFont = FolderStyle::plain(13);
    row.detailColor = QColor(128, 128, 128);
    row.picture = picture;
    row.accessory = checked ? TableRow::Accessory::Check : TableRow::Accessory::None;
    row.height = 44;
    return row;
}

} // namespace

FolderSettingsView_Calendar::FolderSettingsView_Calendar(FolderCalendarModel& model, QWidget* parent)
    : QWidget(parent), model_(model), table_(new DecoratedTable(this))
{
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) { tapRow(index.section, index.row); });
    reloadList();
}

void FolderSettingsView_Calendar::reloadList()
{
    QList<TableSection> out;
    // Sections are appended in model order without skipping any, even an empty one, because
    // tapRow() uses the table's section number as an index into the same list.
    for (FolderCalendarModel::Section s : model_.sections()) {
        TableSection section;
        const QString header = model_.headerKey(s);
        const QString footer = model_.footerKey(s);
        // An empty key means no header, so it stays an empty string and is not looked up as a
        // text.
        section.header = header.isEmpty() ? QString() : LocalizedString(header);
        section.footer = footer.isEmpty() ? QString() : LocalizedString(footer);
        if (s == FolderCalendarModel::Section::Kinds) {
            const QList<KindRow> kinds = model_.kindRows();
            for (int r = 0; r < kinds.size(); ++r)
                section.rows << itemRow(kinds[r].label, QString(), FolderStyle::picture(kinds[r].image),
                                        model_.kindChecked(r));
        } else {
            const bool lists = s == FolderCalendarModel::Section::ReminderLists;
            for (const Reminders::DeviceCalendar& c : lists ? model_.reminderLists() : model_.calendars()) {
                QImage pic = FolderStyle::picture(lists ? QStringLiteral("list_reminder_notetype.png")
                                                        : QStringLiteral("list_event.png"));
                if (!lists) {
                    // A calendar without a colour of its own is tinted mid grey. The alpha of 0.3
                    // goes into the overlay colour, not into the picture. Reminder lists keep
                    // their picture untinted.
                    QColor tint(c.color.isEmpty() ? QStringLiteral("#808080") : c.color);
                    tint.setAlphaF(0.3);
                    pic = ImageTools::imageWithOverlayColor(pic, tint);
                }
                section.rows << itemRow(c.title, Reminders::chooserDetail(c), pic, model_.isShown(c.identifier));
            }
        }
        out << section;
    }
    table_->setSections(out);
}

void FolderSettingsView_Calendar::tapRow(int section, int row)
{
    const QList<FolderCalendarModel::Section> sections = model_.sections();
    if (section < 0 || section >= sections.size())
        return;
    const FolderCalendarModel::Section s = sections[section];
    if (s == FolderCalendarModel::Section::Kinds) {
        const bool sectionsMayChange = model_.toggleKind(row);
        if (!sectionsMayChange) {
            // The set of sections stays as it is, so the whole table can be refilled right away.
            reloadList();
            return;
        }
        // Only the row's mark changes now; the sections follow a moment later.
        TableRow r = table_->row({section, row});
        r.accessory = model_.kindChecked(row) ? TableRow::Accessory::Check : TableRow::Accessory::None;
        table_->setRow({section, row}, r);
        // The delay is passed in seconds: 250 / 1000.0 gives 0.25, while an integer divisor would
        // give 0. The view is handed over as the context of the call.
        DelayedCall::after(this, kSectionReloadMs / 1000.0, [this] { reloadList(); });
        return;
    }
    // This must pick the same list that reloadList() used for the section, since row is a position
    // in it. The identifier found there, not the row, is what the model toggles.
    const auto& list = s == FolderCalendarModel::Section::ReminderLists ? model_.reminderLists() : model_.calendars();
    if (row < 0 || row >= list.size())
        return;
    model_.toggleCalendar(list[row].identifier);
    reloadList();
}

void FolderSettingsView_Calendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    table_->setGeometry(rect());
}
