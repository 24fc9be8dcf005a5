/*
 * Shows the state objects of the choosers and of the mirror folder list as tables and passes taps
 * back to them. Neither screen keeps row data of its own: after a change the table is built again
 * from the state. The chooser holds a pick until Done, and its owner takes it off the stack. The
 * folder list hands each switch change to its state at once, so both of its buttons only leave,
 * waiting for the writes, telling the owner and then popping the screen itself.
 */
#include "calendar/reminders/ChooserScreens.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/controls/GroupedTable.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

namespace Reminders {

namespace {

const QColor kDarkText(63, 63, 63);

QFont boldFont(int px)
{
    QFont f;
    f.setBold(true);
    f.setPixelSize(px);
    return f;
}

// A small list badge in the calendar's colour at alpha 0.3, framed in the colour.
QImage calendarBadge(const QString& color, bool reminderList)
{
    // The 20-point square starts at 4.5, which leaves the same margin on each side: (29 - 20) / 2
    // = 4.5.
    QImage img(29, 29, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A calendar without a colour gets a mid grey.
    QColor c(color.isEmpty() ? QStringLiteral("#808080") : color);
    // A reminder list looks the same for every colour: a white sheet in a grey frame with two
    // lines of writing.
    if (reminderList) {
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4.5, 4.5, 20, 20), 3, 3);
        p.drawLine(QPointF(9, 12), QPointF(20, 12));
        p.drawLine(QPointF(9, 17), QPointF(20, 17));
        return img;
    }
    // Only this copy becomes translucent; the frame is drawn with the full colour.
    QColor fill = c;
    fill.setAlphaF(0.3);
    p.setPen(QPen(c, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(4.5, 4.5, 20, 20), 4, 4);
    return img;
}

} // namespace

SelectDefaultCalendarDlg::SelectDefaultCalendarDlg(CalendarChooserState::Mode mode,
                                                   const QList<DeviceCalendar>& calendars,
                                                   const QString& folderDefault, const QString& deviceDefault,
                                                   QWidget* parent)
    : NavScreen(parent), state_(mode, calendars, folderDefault, deviceDefault)
{
    setTitle(LocalizedString(state_.titleKey()));
    setContentSize(QSize(320, 460));
    setLeftItem(BarItem::cancel([this] { cancel(); }));
    setRightItem(BarItem::done([this] { done(); }));
    table_ = new GroupedTable(this);
    table_->setDeselectDelayMs(100);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table has a single section with one row for each entry of the state, so the tapped row
    // number is the state's index. The rebuild moves the check mark.
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) {
        state_.pick(index.row);
        rebuild();
    });
    rebuild();
}

// With a selected index of -1 no row matches and the table shows no check mark.
void SelectDefaultCalendarDlg::rebuild()
{
    const bool lists = state_.mode() == CalendarChooserState::Mode::ReminderList;
    TableSection section;
    for (int i = 0; i < state_.rows().size(); ++i) {
        const DeviceCalendar& c = state_.rows()[i];
        TableRow row;
        row.style = TableRow::Style::Subtitle;
        row.title = c.title;
        row.titleFont = boldFont(14);
        row.titleColor = kDarkText;
        row.detail = state_.details()[i];
        row.picture = calendarBadge(c.color, lists);
        row.accessory = i == state_.selectedCalIdx() ? TableRow::Accessory::Check : TableRow::Accessory::None;
        section.rows << row;
    }
    table_->setSections({section});
}

void SelectDefaultCalendarDlg::cancel()
{
    // The state goes back to its first selection and the table follows. onLeave comes last because
    // the owner pops the screen there and reads the state, which must be settled by then.
    state_.cancel();
    rebuild();
    if (onLeave)
        onLeave();
}

void SelectDefaultCalendarDlg::done()
{
    // No rebuild is needed, as the check mark has been on the picked row since the tap.
    state_.done();
    if (onLeave)
        onLeave();
}

void SelectDefaultCalendarDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
}

EditEventFolderListDlg::EditEventFolderListDlg(MirrorFolderSource* source, QWidget* parent)
    : NavScreen(parent), state_(source)
{
    setContentSize(QSize(320, 460));
    setTitle(QStringLiteral("%1/%2").arg(LocalizedString(QStringLiteral("108_14")),
                                         LocalizedString(QStringLiteral("108_02"))));
    // Cancel does not take back any switches: they were passed on when they were toggled, so it
    // does the same as Done.
    setLeftItem(BarItem::cancel([this] { leave(); }));
    setRightItem(BarItem::done([this] { leave(); }));
    table_ = new GroupedTable(this);
    table_->setDeselectDelayMs(100);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header_ = new QLabel(LocalizedString(QStringLiteral("108_26")), this);
    header_->setAlignment(Qt::AlignCenter);
    header_->setFont(boldFont(16));
    header_->setStyleSheet(QStringLiteral("color:#3F3F3F;background:transparent;"));
    // Section 0 holds only the button for all folders. The rows are built again only if the state
    // answers that the tap changed something to show.
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) {
        if (index.section == 0 && state_.allButtonTapped())
            showRows();
    });
    // The state knows a switch by a tag made from the table's section and row, so the order in
    // which showRows adds sections and rows is part of the agreement with it.
    connect(table_, &GroupedTable::switchToggled, this, [this](TableIndex index, bool on) {
        state_.switchChanged(MirrorFolderListState::switchTag(index.section, index.row), on);
    });
    // Writes come back later, on this thread, while the state (this screen) lives.
    state_.setListener({[this] { showRows(); },
                        [this](const QString& textKey) {
                            showMessage(this, {}, LocalizedString(textKey), LocalizedString(QStringLiteral("31_05")));
                        }});
    // Comes after the table, the header and the listener are in place, as it fills the table at
    // once.
    reload();
}

void EditEventFolderListDlg::reload()
{
    state_.reload();
    showRows();
}

// Builds the table from what the state holds, without reading the folders again; reload does that
// first. The listener calls this too when a write has come back.
void EditEventFolderListDlg::showRows()
{
    QList<TableSection> sections;
    TableSection all;
    TableRow button;
    button.title = LocalizedString(state_.allButtonKey());
    button.titleFont = boldFont(16);
    button.titleColor = kDarkText;
    button.titleAlignment = Qt::AlignHCenter;
    all.rows << button;
    sections << all;
    auto folderRows = [](const QList<MirrorFolder>& folders, bool lists) {
        QList<TableRow> rows;
        for (const MirrorFolder& f : folders) {
            TableRow row;
            row.style = TableRow::Style::Subtitle;
            row.title = f.title;
            row.titleFont = boldFont(14);
            row.titleColor = kDarkText;
            row.picture = calendarBadge(f.color, lists);
            row.accessory = TableRow::Accessory::Switch;
            row.switchOn = f.shown();
            // Only the switch acts on a folder row; a tap on the row itself selects nothing.
            row.selectable = false;
            rows << row;
        }
        return rows;
    };
    sections << TableSection{LocalizedString(QStringLiteral("103_03")), LocalizedString(QStringLiteral("108_28")),
                             folderRows(state_.calendarArray(), false)};
    // This section comes last, so leaving it out does not shift the numbers of the button (0) and
    // the calendars (1), on which the switch tags depend.
    if (state_.hasReminderSection())
        sections << TableSection{LocalizedString(QStringLiteral("108_01")),
                                 LocalizedString(QStringLiteral("108_29")), folderRows(state_.reminderArray(), true)};
    table_->setSections(sections);
}

void EditEventFolderListDlg::leave()
{
    // Cancel and Done both take the screen off its stack; the owner hears of
    // it first so that it can reload its folders.
    // Once the store has the changes, so that the owner reads them.
    QPointer<EditEventFolderListDlg> self(this);
    state_.whenWritten([self] {
        if (!self)
            return;
        if (self->delegate)
            self->delegate(MirrorFolderListState::leaveAnswer());
        // Checked a second time because the delegate may have destroyed the screen. Without a
        // navigation stack the report is all that happens.
        if (self && self->navController())
            self->navController()->pop(gSettings.animateTransitions);
    });
}

void EditEventFolderListDlg::paintEvent(QPaintEvent*)
{
    // The band above the rows belongs to the table: the same ground, not the
    // screen behind the sheet.
    QPainter p(this);
    p.fillRect(rect(), table_->backgroundColor());
}

void EditEventFolderListDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    // The header band of 60 points above the rows.
    table_->setGeometry(0, 60, width(), height() - 60);
    // The title sits in the middle of the band, 15 + 30 + 15 = 60, with 20 free on each side.
    header_->setGeometry(20, 15, width() - 40, 30);
    header_->raise();
}

} // namespace Reminders
