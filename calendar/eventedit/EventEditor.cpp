/*
 * Lays out the event form and passes what the user does to an EventEditState, which holds the
 * event and talks to the store. Dates and the all-day box reach the state as they change, while
 * text, calendar, repeat and alarm are collected only when Done is pressed. startNew() or open()
 * loads the state first and then fills the fields from it. The outcome leaves through two optional
 * callbacks, one for the end of editing and one for messages.
 */
#include "calendar/eventedit/EventEditor.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace EventEdit {

namespace {

constexpr int kCaptionX = 12;
constexpr int kFieldX = 96;
// Follows from the screen's width, leaving a margin of 12 on the right.
constexpr int kFieldW = EventEditor::kWidth - kFieldX - 12;
constexpr int kRowH = 34;

QDateTime toDateTime(double s) { return QDateTime::fromSecsSinceEpoch(qint64(std::floor(s)), Qt::LocalTime); }
double toSeconds(const QDateTime& t) { return double(t.toSecsSinceEpoch()); }
// A day field's value: the date at midnight UTC, which every date has.
QDateTime dayValue(const QDate& d) { return QDateTime(d, QTime(0, 0), Qt::UTC); }

} // namespace

EventEditor::EventEditor(std::shared_ptr<CalendarStore::EventStore> store, QWidget* parent)
    : NavScreen(parent)
    , state_(std::move(store))
{
    setContentSize(QSize(kWidth, kHeight));
    setModalInPopover(true);   // a tap outside never closes it
    setLeftItem(BarItem::cancel([this] { onCancel(); }));
    setRightItem(BarItem::done([this] { onDone(); }));
    build();
    // Only the date fields are filled again, so text typed but not yet collected stays.
    NotificationCenter::defaultCenter().addObserver(static_cast<QObject*>(this), QStringLiteral("NOTI_CHANGEDATE"),
                                                    [this](const Notification&) { fillDates(); });
}

void EventEditor::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 244));
    setPalette(pal);

    int y = 10;
    // Draws at the current y without moving it. The place() call that follows puts the field on
    // the same row and then moves down, so the caption has to come first.
    const auto caption = [this, &y](const char* key) {
        auto* l = new QLabel(LocalizedString(QString::fromLatin1(key)), this);
        l->setGeometry(kCaptionX, y, kFieldX - kCaptionX - 4, kRowH - 6);
        QFont f = l->font();
        f.setPointSizeF(12);
        l->setFont(f);
        captions_.append(l);
    };
    // A default field is 28 high and the gap 6, which together make one row of 34.
    const auto place = [&y](QWidget* w, int h = kRowH - 6) {
        w->setGeometry(kFieldX, y, kFieldW, h);
        y += h + 6;
    };

    caption("EE_FIELD_TITLE");
    title_ = new QLineEdit(this);
    place(title_);
    caption("EE_FIELD_LOCATION");
    location_ = new QLineEdit(this);
    place(location_);
    y += 6;
    caption("EE_FIELD_CALENDAR");
    calendar_ = new QComboBox(this);
    place(calendar_);
    y += 6;
    caption("EE_FIELD_ALLDAY");
    allDay_ = new QCheckBox(this);
    place(allDay_);
    caption("EE_FIELD_STARTS");
    start_ = new QDateTimeEdit(this);
    start_->setDisplayFormat(QStringLiteral("yyyy-MM-dd  HH:mm"));
    place(start_);
    caption("EE_FIELD_ENDS");
    end_ = new QDateTimeEdit(this);
    end_->setDisplayFormat(QStringLiteral("yyyy-MM-dd  HH:mm"));
    place(end_);
    y += 6;
    caption("EE_FIELD_REPEAT");
    repeat_ = new QComboBox(this);
    // Added in enum order because fill() selects by position while take() reads the stored value;
    // the two must agree.
    for (int r = 0; r <= int(Repeat::Yearly); ++r)
        repeat_->addItem(LocalizedString(EventEditState::repeatKey(Repeat(r))), r);
    place(repeat_);
    caption("EE_FIELD_ALARM");
    alarm_ = new QComboBox(this);
    // The stored value is the minutes, with -1 for no alarm; both fill() and take() rely on that.
    for (int m : EventEditState::alarmChoices())
        alarm_->addItem(EventEditState::alarmText(m < 0 ? std::nullopt : std::optional<int>(m)), m);
    place(alarm_);
    y += 6;
    caption("EE_FIELD_NOTES");
    notes_ = new QPlainTextEdit(this);
    notes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    place(notes_, 70);

    readOnlyNote_ = new QLabel(LocalizedString(QStringLiteral("EE_READONLY")), this);
    readOnlyNote_->setAlignment(Qt::AlignCenter);
    readOnlyNote_->setGeometry(12, kHeight - 48, kWidth - 24, 36);
    readOnlyNote_->hide();
    delete_ = new QPushButton(LocalizedString(QStringLiteral("EE_DELETE")), this);
    // The same place as the read-only note; applyReadOnly() never shows both.
    delete_->setGeometry(12, kHeight - 48, kWidth - 24, 36);
    delete_->setStyleSheet(QStringLiteral("QPushButton { color: rgb(255,59,48); background: white; "
                                          "border: 1px solid rgb(200,199,204); border-radius: 6px; }"));
    connect(delete_, &QPushButton::clicked, this, [this] { onDelete(); });

    connect(allDay_, &QCheckBox::toggled, this, [this](bool on) {
        // The state changes first, since fillDates() reads the new kind and dates back from it.
        state_.setAllDay(on);
        fillDates();
    });
    // Moving the start carries the end along, so the event keeps its length
    // (an all-day event its number of days).
    connect(start_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
        const bool allDay = state_.event().isAllDay;
        if (allDay)
            state_.setFirstDay(t.date());
        else
            state_.setStart(toSeconds(t));
        // Blocked so that the end field's own handler does not send the value back into the state.
        QSignalBlocker b(end_);
        end_->setDateTime(allDay ? dayValue(state_.days().last) : toDateTime(state_.event().endDate));
    });
    // An end before the start stays in the field until Done refuses it.
    connect(end_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
        // The result is not looked at: after a refusal the state keeps its earlier end while the
        // field shows the new one.
        if (state_.event().isAllDay)
            state_.setDays(state_.days().first, t.date());
        else
            state_.setEnd(toSeconds(t));
    });
}

void EventEditor::startNew(double start, double end, const QString& title, const QString& calendarId)
{
    state_.startNew(start, end, title, calendarId);
    setTitle(LocalizedString(QStringLiteral("EE_TITLE_NEW")));
    fill();
}

void EventEditor::open(const CalendarStore::EventItem& event)
{
    state_.open(event);
    // The title depends on isReadOnly(), so the state has to be opened first.
    setTitle(LocalizedString(state_.isReadOnly() ? QStringLiteral("EE_TITLE_VIEW") : QStringLiteral("EE_TITLE_EDIT")));
    fill();
}

void EventEditor::fill()
{
    const CalendarStore::EventItem& e = state_.event();
    title_->setText(e.title);
    location_->setText(e.location);
    calendar_->clear();
    if (state_.isReadOnly()) {
        // A read-only calendar is not among the writable ones, so the event's own is listed alone.
        calendar_->addItem(state_.calendarTitle(), e.calendarIdentifier);
    } else {
        for (const CalendarStore::CalendarInfo& c : state_.writableCalendars())
            calendar_->addItem(c.title, c.calendarIdentifier);
    }
    // findData() gives -1 for an unknown calendar; qMax then selects the first entry.
    calendar_->setCurrentIndex(qMax(0, calendar_->findData(e.calendarIdentifier)));
    fillDates();
    repeat_->setCurrentIndex(int(state_.repeat()));
    const std::optional<int> m = state_.alarmMinutes();
    // An alarm outside the offered choices, such as 10 minutes, gets an entry of its own, or the
    // field would show no alarm and Done would remove it. The entry stays in the list, so a second
    // fill finds it and adds no other.
    const int idx = alarm_->findData(m ? *m : -1);
    if (idx < 0 && m)
        alarm_->addItem(EventEditState::alarmText(m), *m);
    alarm_->setCurrentIndex(qMax(0, alarm_->findData(m ? *m : -1)));
    notes_->setPlainText(e.notes);
    applyReadOnly();
}

void EventEditor::fillDates()
{
    const CalendarStore::EventItem e = state_.event();
    // All three are silenced while being set; otherwise their handlers would write half-filled
    // dates back into the state.
    QSignalBlocker b0(allDay_);
    QSignalBlocker b1(start_);
    QSignalBlocker b2(end_);
    allDay_->setChecked(e.isAllDay);
    const QString format = e.isAllDay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd  HH:mm");
    for (QDateTimeEdit* field : {start_, end_}) {
        // All-day fields work in UTC, where no clock change can skip the midnight that stands for
        // a day. Spec and format are switched before the values go in.
        field->setTimeSpec(e.isAllDay ? Qt::UTC : Qt::LocalTime);
        field->setDisplayFormat(format);
    }
    if (e.isAllDay) {
        start_->setDateTime(dayValue(state_.days().first));
        end_->setDateTime(dayValue(state_.days().last));
    } else {
        start_->setDateTime(toDateTime(e.startDate));
        end_->setDateTime(toDateTime(e.endDate));
    }
}

void EventEditor::applyReadOnly()
{
    const bool ro = state_.isReadOnly();
    for (QWidget* w : std::initializer_list<QWidget*>{title_, location_, calendar_, start_, end_, allDay_, repeat_,
                                                       alarm_})
        w->setEnabled(!ro);
    // Read-only rather than disabled, so long notes can still be scrolled and selected.
    notes_->setReadOnly(ro);
    // A new event is not in the store yet, so there is nothing to delete.
    delete_->setVisible(!ro && !state_.isNew());
    readOnlyNote_->setVisible(ro);
    // Read-only, Done keeps nothing: it is then also the way Escape leaves.
    if (ro) {
        // Both bar items are set on each fill, because the same editor may show a read-only event
        // after a writable one.
        setLeftItem(BarItem{});
        setRightItem(BarItem::closingDone([this] { onDone(); }));
    } else {
        setLeftItem(BarItem::cancel([this] { onCancel(); }));
        setRightItem(BarItem::done([this] { onDone(); }));
    }
}

void EventEditor::take()
{
    state_.setTitle(title_->text());
    state_.setLocation(location_->text());
    state_.setNotes(notes_->toPlainText());
    state_.setCalendar(calendar_->currentData().toString());
    // The all-day box and the dates went to the state as they were changed.
    state_.setRepeat(Repeat(repeat_->currentData().toInt()));
    // An alarm left as shown keeps its own form (a fixed time stays one).
    const int m = alarm_->currentData().toInt();
    // setAlarmMinutes() replaces the whole list with one alarm, so calling it without a change
    // would also lose any further alarms.
    if (m != state_.alarmMinutes().value_or(-1))
        state_.setAlarmMinutes(m < 0 ? std::nullopt : std::optional<int>(m));
}

void EventEditor::onCancel()
{
    // take() is not called, so text typed since the last Done is left out. Date changes are
    // already in the state and show in the event handed over, though nothing is saved.
    if (finished)
        finished(Action::Cancelled, state_.event());
}

void EventEditor::onDone()
{
    if (state_.isReadOnly()) {
        onCancel();
        return;
    }
    // Collected before any check, so a refused Done still leaves the state holding what was typed.
    take();
    // Compares the fields, not the state, because the state never accepted an end before the
    // start. For all-day events both are midnights, so a single day passes as equal.
    if (end_->dateTime() < start_->dateTime()) {
        if (failed)
            failed(LocalizedString(QStringLiteral("EE_END_BEFORE_START")));
        return;
    }
    const SaveResult result = state_.save();
    switch (result.kind) {
    case SaveResult::Kind::Saved:
        if (finished)
            finished(Action::Saved, state_.event());
        return;
    case SaveResult::Kind::Refused:
        // Leaves the editor open with the fields as they are, and the store's reason is reported
        // below.
        break;
    case SaveResult::Kind::ShowsTheirs:
    case SaveResult::Kind::KeptAsNew:
        // The fields show what the next Done saves.
        if (state_.isNew())
            setTitle(LocalizedString(QStringLiteral("EE_TITLE_NEW")));
        // Without this the fields would still show the old values, and the next Done would put
        // them over the other program's changes.
        fill();
        break;
    // There is nothing left to edit, so the message is given and the editor ends as cancelled.
    case SaveResult::Kind::RemovedUnchanged:
        if (failed)
            failed(result.message);
        if (finished)
            finished(Action::Cancelled, state_.event());
        return;
    }
    if (failed)
        failed(result.message);
}

void EventEditor::onDelete()
{
    QString error;
    // The fields are not collected first, because remove() works on the event as it was opened.
    // After a failure the editor stays open.
    if (!state_.remove(&error)) {
        if (failed)
            failed(error);
        return;
    }
    if (finished)
        finished(Action::Deleted, state_.event());
}

} // namespace EventEdit
