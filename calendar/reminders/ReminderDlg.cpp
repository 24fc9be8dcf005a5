/*
 * Draws a reminder as a table of six fixed sections and turns taps into calls on state_, which
 * holds the working copy. rebuild() reads the state into rows, and placeBoxes() then lays the
 * title box, notes box and check button over them. A tap goes through openRow() to a picker, whose
 * delegate passes the answer to state_ and then rebuilds or closes. The dialog is also the state's
 * host: it forwards answers to owner_ and shows errors itself. Section numbers are written out in
 * openRow(), placeBoxes() and the switch handler, so the order in rebuild() must stay in step with
 * them.
 */
#include "calendar/reminders/ReminderDlg.h"

#include "calendar/reminders/ReminderPickers.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "toolkit/controls/GroupedTable.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace Reminders {

namespace {

const QColor kDarkText(63, 63, 63);
const QColor kGrayText(95, 95, 95);
constexpr int kSectionDelete = 5;

QFont pxFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QString dateText(double seconds, bool onlyDate)
{
    // NaN stands for no date and gives an empty text; converting it to an integer would be
    // undefined.
    if (std::isnan(seconds))
        return {};
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(seconds));
    return onlyDate ? t.toString(QStringLiteral("ddd, MMM d, yyyy")) : t.toString(QStringLiteral("ddd, MMM d, yyyy  HH:mm"));
}

// Measures the text wrapped at the box width less 8 px, then adds 8 px to the height. Text 40 px
// tall gives 48. An empty box is measured with one letter so that it keeps the height of a line,
// and 24 is the least.
int boxHeight(QPlainTextEdit* box, int width)
{
    const QFontMetrics fm(box->font());
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(10, width - 8), 10000), Qt::TextWordWrap,
                                    box->toPlainText().isEmpty() ? QStringLiteral("X") : box->toPlainText());
    return std::max(24, r.height() + 8);
}

QPlainTextEdit* makeBox(QWidget* parent, int px, const QColor& color)
{
    auto* box = new QPlainTextEdit(parent);
    box->setFont(pxFont(px));
    // No scroll bars: the row grows with the text instead, by way of boxHeight().
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#FAFAFC;border:1px solid #D6D6DC;border-radius:6px;"
                                      "color:%1;}").arg(color.name()));
    return box;
}

} // namespace

ReminderDlg::ReminderDlg(std::shared_ptr<CalendarStore::EventStore> store, ReminderEditHost* owner, QWidget* parent)
    : NavScreen(parent), store_(store), owner_(owner), state_(store, this)
{
    setTitle(LocalizedString(QStringLiteral("108_01")));
    setContentSize(QSize(320, 460));
    setLeftItem(BarItem::cancel([this] { onCancel(); }));
    setRightItem(BarItem::done([this] { onBack(); }));
    table_ = new GroupedTable(this);
    table_->setDeselectDelayMs(100);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Children of the viewport, so the visible area of the table clips them when their rows scroll
    // out.
    titleBox_ = makeBox(table_->viewport(), 18, kDarkText);
    memoBox_ = makeBox(table_->viewport(), 14, kGrayText);
    check_ = new QToolButton(table_->viewport());
    check_->setCheckable(true);
    check_->setStyleSheet(QStringLiteral("QToolButton{border:2px solid #9A9AA0;border-radius:14px;background:white;"
                                         "margin:6px;font-size:18px;color:white;}"
                                         "QToolButton:checked{background:#FF9500;border-color:#FF9500;}"));
    check_->setText(QStringLiteral("\u2713"));
    connect(check_, &QToolButton::toggled, this, [this](bool on) { state_.setCompleted(on); });
    for (QPlainTextEdit* box : {titleBox_, memoBox_}) {
        // An edit may change the wrapped height, so the rows are measured again and the boxes
        // moved.
        connect(box, &QPlainTextEdit::textChanged, this, [this] {
            state_.textEdited();
            rebuild();
        });
    }
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) { openRow(index); });
    connect(table_, &GroupedTable::switchToggled, this, [this](TableIndex index, bool on) {
        if (index.section == 1 && index.row == 0) {
            state_.switchDate(on);
            rebuild();
        }
    });
    // The boxes are not part of the rows, so they have to be moved by hand when the table scrolls.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeBoxes(); });
}

void ReminderDlg::initWithNewReminder(const QString& listId, const QString& title, double date)
{
    // The state comes first, because filling the boxes fires textChanged, whose handler rebuilds
    // from it.
    state_.initNew(listId, title, date);
    titleBox_->setPlainText(state_.reminder().title);
    memoBox_->setPlainText(state_.reminder().notes);
    state_.setIsModified(true);
    rebuild();
    // titleBox_ is the timer's context, so the call is dropped if the box is destroyed within the
    // 100 ms.
    QTimer::singleShot(100, titleBox_, [this] { titleBox_->setFocus(); });
}

// Returns false, with boxes and rows left as they were, when the state finds no reminder for the
// identifier.
bool ReminderDlg::initWithReminderID(const QString& identifier, bool initMode)
{
    if (!state_.initExisting(identifier))
        return false;
    {
        // Filling the widgets would otherwise run the edit handlers. Ticking check_ calls
        // setCompleted(), which marks the reminder modified, and done() would then save a reminder
        // nobody had touched.
        const QSignalBlocker b1(titleBox_), b2(memoBox_), b3(check_);
        titleBox_->setPlainText(state_.reminder().title);
        memoBox_->setPlainText(state_.reminder().notes);
        check_->setChecked(state_.reminder().completed);
    }
    showDateSettingWhenInit_ = initMode;
    rebuild();
    if (initMode)
        QTimer::singleShot(100, this, [this] { showDateSetting(); });
    return true;
}

QString ReminderDlg::listTitle() const
{
    if (!store_)
        return {};
    const auto list = store_->calendarWithIdentifier(state_.reminder().calendarIdentifier);
    return list ? list->title : QString();
}

void ReminderDlg::rebuild()
{
    const int w = width();
    QList<TableSection> sections;
    TableRow titleRow;
    // The box is 24 px shorter than its row: 10 px are left above it and 14 below, as placeBoxes()
    // sets it.
    titleRow.height = boxHeight(titleBox_, w - 80) + 24;
    titleRow.selectable = false;
    sections << TableSection{{}, {}, {titleRow}};

    TableSection dates;
    // dateRows() decides which rows exist and in what order; openRow() maps a tap back through the
    // same list.
    for (const DateRow kind : state_.dateRows()) {
        TableRow row;
        row.titleFont = pxFont(14);
        row.titleColor = kDarkText;
        row.detailFont = pxFont(14);
        row.accessory = TableRow::Accessory::Disclosure;
        switch (kind) {
        case DateRow::Switch:
            row.title = LocalizedString(QStringLiteral("108_15"));
            row.titleFont = pxFont(14, true);
            row.accessory = TableRow::Accessory::Switch;
            row.switchOn = state_.setDate();
            row.selectable = false;
            break;
        case DateRow::Alarm: row.title = QStringLiteral("    ") + dateText(state_.alarmDate(), false); break;
        case DateRow::Due:
            row.title = QStringLiteral("    ") + LocalizedString(QStringLiteral("108_16"));
            row.detail = dateText(state_.dueDate(), false);
            break;
        case DateRow::Repeat:
            row.title = QStringLiteral("    ") + LocalizedString(QStringLiteral("22_20"));
            row.titleColor = kGrayText;
            row.detail = state_.repeatText();
            break;
        case DateRow::RepeatEnd:
            row.title = QStringLiteral("    ") + LocalizedString(QStringLiteral("108_17"));
            row.detail = std::isnan(state_.repeatEndDate()) ? LocalizedString(QStringLiteral("22_32"))
                                                             : dateText(state_.repeatEndDate(), true);
            break;
        }
        // The row is not appended yet, so the current size is its own index.
        row.height = state_.dateRowHeight(int(dates.rows.size()));
        dates.rows << row;
    }
    sections << dates;

    TableRow priority;
    priority.title = LocalizedString(QStringLiteral("23_05"));
    priority.titleFont = pxFont(14, true);
    priority.titleColor = kDarkText;
    const QString key = ReminderEditState::priorityKey(state_.priority());
    priority.detail = key.isEmpty() ? QString() : LocalizedString(key);
    priority.accessory = TableRow::Accessory::Disclosure;
    priority.height = 51;
    sections << TableSection{{}, {}, {priority}};

    // Copied for the font, colour, accessory and height of the priority row; title and detail are
    // replaced.
    TableRow list = priority;
    list.title = LocalizedString(QStringLiteral("108_24"));
    list.detail = listTitle();
    sections << TableSection{{}, {}, {list}};

    TableRow notes;
    notes.title = LocalizedString(QStringLiteral("05_01_2"));
    notes.titleFont = pxFont(14, true);
    notes.titleColor = kDarkText;
    notes.selectable = false;
    const int labelWidth = QFontMetrics(pxFont(14)).horizontalAdvance(notes.title);
    // This must be the width used in placeBoxes(), or the text would wrap differently from what
    // was measured. With w 320 and a label of 40 the box is 320 - 10 - 60 - 20 = 230 wide.
    notes.height = boxHeight(memoBox_, w - 10 - (labelWidth + 20) - 20) + 24;
    sections << TableSection{{}, {}, {notes}};

    TableRow del;
    del.title = LocalizedString(QStringLiteral("21_15"));
    del.titleFont = pxFont(16);
    del.titleColor = kDarkText;
    del.titleAlignment = Qt::AlignHCenter;
    sections << TableSection{{}, {}, {del}};

    table_->setSections(sections);
    // Comes after setSections(), since rowRect() has to answer for the new rows.
    placeBoxes();
}

void ReminderDlg::placeBoxes()
{
    const int w = width();
    const QRect t = table_->rowRect({0, 0});
    check_->setGeometry(t.left() + 16 - GroupedTable::kSideMargin, t.top() + 8, 40, 40);
    titleBox_->setGeometry(t.left() + 60 - GroupedTable::kSideMargin, t.top() + 10, w - 80, t.height() - 24);
    // Section 4 is the notes row. Its box starts right of the label: with w 320 and a label of 40
    // it runs from x 70 to 300.
    const QRect n = table_->rowRect({4, 0});
    const int labelWidth = QFontMetrics(pxFont(14)).horizontalAdvance(LocalizedString(QStringLiteral("05_01_2")));
    memoBox_->setGeometry(labelWidth + 30, n.top() + 13, w - 10 - (labelWidth + 20) - 20, n.height() - 24);
}

void ReminderDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(0, 0, width(), height() - 10);
    if (picker_)
        picker_->setGeometry(rect());
    // Text wraps by the width of the screen, so a new size needs new row heights.
    rebuild();
}

void ReminderDlg::openRow(const TableIndex& index)
{
    const QRect frame = rect();
    if (index.section == kSectionDelete) {
        onDelete();
        return;
    }
    if (index.section == 1) {
        const QList<DateRow> rows = state_.dateRows();
        // Row 0 is the switch and has no picker; an index past the current rows is ignored.
        if (index.row <= 0 || index.row >= rows.size())
            return;
        titleBox_->clearFocus();
        memoBox_->clearFocus();
        if (rows[index.row] == DateRow::Repeat) {
            auto* v = new ReminderRepeatView(frame, state_.repeatMode(), this);
            // Code 0 closes the picker; other codes keep it open and refresh the rows behind it.
            // The delegates below follow the same rule.
            v->delegate = [this](int code, int row) {
                state_.repeatAnswer(code, row);
                code == 0 ? closePicker() : rebuild();
            };
            showPicker(v);
            return;
        }
        // Modes as dateAnswer() reads them: 0 alarm, 1 due date, 2 end of the repeat.
        const int mode = rows[index.row] == DateRow::Alarm ? 0 : rows[index.row] == DateRow::Due ? 1 : 2;
        double start = mode == 0 ? state_.alarmDate() : state_.dueDate();
        // With no date to start from, the picker begins at the current time.
        if (std::isnan(start))
            start = Clock::now();
        state_.pickerOpened(mode);
        auto* v = new ReminderDateView(frame, start, mode, mode == 2 ? state_.dueDate() : CalendarStore::kNoDate, this);
        v->delegate = [this](int code, double date, int m) {
            state_.dateAnswer(code, date, m);
            code == 0 ? closePicker() : rebuild();
        };
        showPicker(v);
    } else if (index.section == 2) {
        auto* v = new ReminderPriorityView(frame, ReminderEditState::priorityRow(state_.priority()), this);
        v->delegate = [this](int code, int row) {
            state_.priorityAnswer(code, row);
            code == 0 ? closePicker() : rebuild();
        };
        showPicker(v);
    } else if (index.section == 3) {
        QList<ReminderListRow> lists;
        // Without a store the picker opens with no lists to choose from.
        if (store_)
            for (const auto& c : store_->calendarsForEntityType(CalendarStore::EntityType::Reminder))
                lists << ReminderListRow{c.calendarIdentifier, c.title};
        auto* v = new ReminderGroupView(frame, lists, state_.reminder().calendarIdentifier, this);
        v->delegate = [this](int code, const QString& id) {
            state_.groupAnswer(code, id);
            code == 0 ? closePicker() : rebuild();
        };
        showPicker(v);
    }
}

// Replaces a picker that is still open. The new one starts 216 px down and slides up in 250 ms;
// the animation is its child, so it cannot outlive the view it moves.
void ReminderDlg::showPicker(ReminderPickerView* picker)
{
    if (picker_)
        picker_->deleteLater();
    picker_ = picker;
    picker->move(0, 216);
    picker->show();
    picker->raise();
    auto* a = new QPropertyAnimation(picker, "pos", picker);
    a->setDuration(250);
    a->setEndValue(QPoint(0, 0));
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void ReminderDlg::closePicker()
{
    // picker_ is cleared before the slide-out, so resizeEvent() and showPicker() no longer touch
    // the leaving view, which is deleted when the animation ends.
    QPointer<ReminderPickerView> p = picker_;
    picker_ = nullptr;
    if (!p)
        return;
    auto* a = new QPropertyAnimation(p, "pos", p);
    a->setDuration(250);
    a->setEndValue(QPoint(0, 216));
    connect(a, &QAbstractAnimation::finished, p, &QObject::deleteLater);
    a->start(QAbstractAnimation::DeleteWhenStopped);
    rebuild();
}

void ReminderDlg::showDateSetting()
{
    showDateSettingWhenInit_ = false;
    state_.switchDate(true);
    rebuild();
    // With the date switched on, dateRows() puts the alarm right after the switch, so row 1 of
    // section 1 opens the alarm picker.
    openRow({1, 1});
}

void ReminderDlg::onCancel()
{
    // What was typed in the boxes is not handed over, so it is dropped.
    state_.cancel();
}

void ReminderDlg::onBack()
{
    // The typed text is handed over here; done() then saves it or, with nothing modified, cancels.
    state_.done(titleBox_->toPlainText(), memoBox_->toPlainText());
}

void ReminderDlg::onDelete()
{
    AlertQuestion alert;
    alert.style = AlertQuestion::Style::ActionSheet;
    alert.buttons = {LocalizedString(QStringLiteral("23_14")), LocalizedString(QStringLiteral("31_06"))};
    alert.destructiveIndex = 0;
    alert.cancelIndex = 1;
    // Button 0 is the destructive one; any other answer leaves the reminder alone.
    showAlert(this, alert, [this](int index, const QStringList&) {
        if (index == 0)
            state_.performDelete();
    });
}

void ReminderDlg::showError(const QString& text)
{
    AlertQuestion alert;
    alert.title = QStringLiteral("Error");
    alert.message = text;
    alert.buttons = {LocalizedString(QStringLiteral("31_05"))};
    alert.cancelIndex = 0;
    showAlert(this, alert);
}

} // namespace Reminders
