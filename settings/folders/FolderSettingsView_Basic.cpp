/*
 * Shows a folder's basic settings as a table built entirely from the model: reload() turns the
 * model's sections into rows, and taps and switches are mapped back through those same sections.
 * Rows with a choice push a picker onto the dialog's navigation stack, and its result goes into
 * the model. Locking, and a delete that needs a passcode, put a keypad over the page, and
 * Response_PasscodeView() decides what follows. The delegate tells the dialog about it all: 1 or 2
 * for a confirmed delete, 3 and 4 for the keypad coming and going.
 */
#include "settings/folders/FolderSettingsView_Basic.h"

#include "calendar/reminders/ChooserScreens.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderPickerScreens.h"
#include "settings/folders/ScreenStyle.h"
#include "settings/folders/SelectFolderDlg.h"
#include "settings/passcode/LockKeys.h"
#include "toolkit/appearance/FunctionAppearance.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

using namespace FolderSettings;

namespace {

QString L(const QString& key) { return LocalizedString(key); }
QString L(const char* key) { return LocalizedString(QLatin1String(key)); }

// Bold 14, or bold 12 when the label is wider than 66 points in 14.
QFont labelFont(const QString& text)
{
    const QFont big = FolderStyle::bold(14);
    return QFontMetrics(big).horizontalAdvance(text) > 66 ? FolderStyle::bold(12) : big;
}

// The switch has no default, so compilers that check enum switches can point out a new BasicRow
// without a label. An unmatched value gives an empty key.
QString labelKey(BasicRow row)
{
    switch (row) {
    case BasicRow::Title: return QStringLiteral("21_07");
    case BasicRow::Icon: return QStringLiteral("21_08");
    case BasicRow::Color: return QStringLiteral("21_09");
    case BasicRow::NoteType: return QStringLiteral("103_12");
    case BasicRow::Theme: return QStringLiteral("103_13");
    case BasicRow::DefaultFolder: return QStringLiteral("112_04");
    case BasicRow::DefaultCalendar: return QStringLiteral("103_14");
    case BasicRow::DefaultReminderList: return QStringLiteral("108_03");
    case BasicRow::Lock: return QStringLiteral("07_03");
    case BasicRow::Sync: return QStringLiteral("33_04");
    }
    return QString();
}

// The red face of the delete button.
QImage deleteButtonFace(const QSize& size)
{
    // Starts transparent so that the corners outside the rounded shape let the table show through.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(236, 76, 66));
    g.setColorAt(1, QColor(204, 40, 33));
    p.setBrush(g);
    p.setPen(QPen(QColor(170, 30, 25), 1));
    // The half-pixel inset puts the centre line of the 1-pixel pen on pixel centres, so the border
    // stays sharp and inside the image.
    p.drawRoundedRect(QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    return img;
}

} // namespace

// The title field is a child of the table's viewport, not of a row, so rebuilding the rows doesn't
// destroy it. placeWidget() ties it to the first row.
FolderSettingsView_Basic::FolderSettingsView_Basic(FolderBasicModel& model, NavScreen* dialog, QWidget* parent)
    : QWidget(parent), model_(model), dialog_(dialog), table_(new DecoratedTable(this)),
      titleField_(new QLineEdit(table_->viewport()))
{
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleField_->setPlaceholderText(L("21_05"));
    titleField_->setFont(FolderStyle::plain(14));
    titleField_->setClearButtonEnabled(model_.titleEditable());
    titleField_->setTextMargins(8, 0, 8, 0);
    // The text is set only here. reload() moves the field but doesn't refill it, so text being
    // typed survives a reload.
    titleField_->setText(model_.titleFieldText());
    titleField_->setReadOnly(!model_.titleEditable());
    titleField_->setFocusPolicy(model_.titleEditable() ? Qt::StrongFocus : Qt::NoFocus);
    // A title that can't be edited lets clicks through to the table beneath instead of swallowing
    // them.
    titleField_->setAttribute(Qt::WA_TransparentForMouseEvents, !model_.titleEditable());
    const QString color = model_.titleGrey() ? QStringLiteral("rgba(90,90,90,204)")
                                             : FolderStyle::darkText().name();
    titleField_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: white; border: 1px solid "
                                              "rgb(200,200,200); border-radius: 6px; }")
                                   .arg(color));
    connect(titleField_, &QLineEdit::returnPressed, this, [this] { endTitleEditing(); });
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) {
        // Checked first because the delete section is added by reload() and doesn't occur in
        // model_.sections(). Without a delete button deleteSection_ is -1 and matches no row.
        if (index.section == deleteSection_) {
            onDelete();
            return;
        }
        const QList<BasicSection> sections = model_.sections();
        // The sections are fetched anew on each tap, so the index is checked against what the
        // model offers now, which may differ from what the table was built with.
        if (index.section < sections.size() && index.row < sections[index.section].rows.size())
            tapRow(sections[index.section].rows[index.row]);
    });
    connect(table_, &GroupedTable::switchToggled, this, [this](TableIndex index, bool on) {
        // Which rows exist depends on the model, so the switch is recognised by the row's current
        // position rather than by a fixed index.
        if (index == indexOf(BasicRow::Lock))
            switchPasscode(on);
        else if (index == indexOf(BasicRow::Sync))
            switchSync(on);
    });
    reload();
}

FolderSettingsView_Basic::~FolderSettingsView_Basic() = default;

TableIndex FolderSettingsView_Basic::indexOf(BasicRow row) const
{
    const QList<BasicSection> sections = model_.sections();
    for (int s = 0; s < sections.size(); ++s) {
        const int r = int(sections[s].rows.indexOf(row));
        if (r >= 0)
            return {s, r};
    }
    return {};
}

// Rebuilds every row, so it can be called after any change to the model. It also recomputes
// deleteSection_ and puts the title field back on its row.
void FolderSettingsView_Basic::reload()
{
    const QList<BasicSection> sections = model_.sections();
    QList<TableSection> out;
    // Decorations are stored by row index, so old ones would show up on the wrong rows if the
    // sections have shifted.
    table_->clearDecorations();
    for (int s = 0; s < sections.size(); ++s) {
        TableSection section;
        section.header = sections[s].headerKey.isEmpty() ? QString() : L(sections[s].headerKey);
        section.footer = sections[s].footerKey.isEmpty() ? QString() : L(sections[s].footerKey);
        for (int r = 0; r < sections[s].rows.size(); ++r) {
            const BasicRow kind = sections[s].rows[r];
            TableRow row;
            row.title = L(labelKey(kind));
            row.titleFont = labelFont(row.title);
            row.titleColor = FolderStyle::darkText();
            row.detailFont = FolderStyle::plain(14);
            row.height = FolderBasicModel::rowHeight(s, r);
            row.selectable = model_.opensScreen(kind);
            // The Color row of a reminder mirror can be tapped but shows no arrow.
            if (row.selectable && !(kind == BasicRow::Color && model_.kind() == FolderKind::ReminderMirror))
                row.accessory = TableRow::Accessory::Disclosure;
            switch (kind) {
            case BasicRow::Title: row.title = L("21_07"); break;
            case BasicRow::Icon:
                // An iconidx of 0 means no icon, so the row is left without a picture.
                if (model_.folder().iconidx() != 0) {
                    RowDecoration icon;
                    icon.image = FolderStyle::iconPicture(model_.folder().iconidx());
                    icon.frame = QRect(70, -3 + 4, 50, 50);
                    icon.shadow = true;
                    table_->setDecorations({s, r}, {icon});
                }
                break;
            case BasicRow::Color: {
                RowDecoration pic;
                pic.image = FolderStyle::folderPicture(model_.folder());
                pic.frame = QRect(70, 7, 200, 55);
                table_->setDecorations({s, r}, {pic});
                break;
            }
            case BasicRow::NoteType: row.detail = model_.noteTypeDetail(); break;
            case BasicRow::Theme: row.detail = model_.themeDetail(); break;
            case BasicRow::DefaultFolder: row.detail = model_.defaultFolderTitle(); break;
            case BasicRow::DefaultCalendar: row.detail = model_.defaultCalendarTitle(); break;
            case BasicRow::DefaultReminderList: row.detail = model_.defaultReminderListTitle(); break;
            case BasicRow::Lock:
                // Replaces whatever accessory was chosen above: a row has either an arrow or a
                // switch.
                row.accessory = TableRow::Accessory::Switch;
                // Read from the model on each reload, which also sets back a switch the user moved
                // but the model did not accept.
                row.switchOn = model_.lockSwitchOn();
                break;
            case BasicRow::Sync:
                row.accessory = TableRow::Accessory::Switch;
                row.switchOn = model_.folder().sync();
                break;
            }
            section.rows << row;
        }
        out << section;
    }
    deleteSection_ = -1;
    if (model_.hasDeleteButton()) {
        TableSection del;
        TableRow row;
        row.height = 64;
        del.rows << row;
        // The size before appending is the new section's index: after three model sections it is
        // 3.
        deleteSection_ = int(out.size());
        out << del;
        RowDecoration button;
        button.image = deleteButtonFace(QSize(300, 44));
        // Centred in the row: 64 high less 44 for the button leaves 10 above and 10 below.
        button.frame = QRect(10, 10, 300, 44);
        RowDecoration text;
        text.text = L(model_.deleteButtonKey());
        text.font = FolderStyle::bold(16);
        text.color = Qt::white;
        text.alignment = Qt::AlignCenter;
        text.frame = button.frame;
        table_->setDecorations({deleteSection_, 0}, {button, text});
    }
    table_->setSections(out);
    // The field starts at x 74 and leaves 10 free on the right, hence 84: a viewport 320 wide
    // gives 236. qMax keeps the width from going negative while the page has no real size yet.
    table_->placeWidget(titleField_, {0, 0}, QRect(74, 10, qMax(0, table_->viewport()->width() - 84), 34));
}

void FolderSettingsView_Basic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The table is sized first, because the field's width on the next line comes from its
    // viewport.
    table_->setGeometry(rect());
    table_->placeWidget(titleField_, {0, 0}, QRect(74, 10, qMax(0, table_->viewport()->width() - 84), 34));
    if (passcodeView_)
        passcodeView_->raise();
}

void FolderSettingsView_Basic::editTitle()
{
    if (model_.titleEditable())
        titleField_->setFocus();
}

QString FolderSettingsView_Basic::titleText() const
{
    // A fixed title may be displayed with other text than the folder's own, so the folder's title
    // is returned; the display text would otherwise look like an edit.
    return model_.titleEditable() ? titleField_->text() : model_.folder().title();
}

void FolderSettingsView_Basic::endTitleEditing()
{
    if (!model_.titleEditable())
        return;
    titleField_->clearFocus();
    // Hands the typed text to the model. Nothing is written to the store until Done.
    model_.doneEdit(titleField_->text());
}

// Takes over the screen: the navigation controller gets it, or it is deleted when there is none.
// The pickers are created without a parent and would leak otherwise.
void FolderSettingsView_Basic::push(NavScreen* screen)
{
    if (dialog_ && dialog_->navController())
        dialog_->navController()->push(screen, FolderStyle::animated());
    else
        screen->deleteLater();
}

void FolderSettingsView_Basic::tapRow(BasicRow row)
{
    // The title typed so far goes to the model, and the field loses focus, before a picker covers
    // the page.
    if (model_.titleEditable())
        endTitleEditing();
    switch (row) {
    case BasicRow::Icon: push(new FolderPickers::SelectFolderIcon(model_.openIcon())); break;
    case BasicRow::Color:
        if (model_.opensScreen(row))
            push(new FolderPickers::Color_List(model_.openColor()));
        break;
    case BasicRow::NoteType: push(new FolderPickers::DefaultNoteType(model_.openNoteType())); break;
    case BasicRow::Theme: push(new FolderPickers::DefaultNoteTheme(model_.openTheme())); break;
    case BasicRow::DefaultFolder: {
        auto* chooser = new SelectFolderDlg(model_.defaultNoteFolder());
        // Unlike the other pickers, this one reports its choice through a delegate, so the row is
        // refreshed right there.
        chooser->setDelegate(this, [this](int idx) {
            model_.setDefaultNoteFolder(idx);
            reload();
        });
        push(chooser);
        break;
    }
    case BasicRow::DefaultCalendar:
    case BasicRow::DefaultReminderList: {
        const bool lists = row == BasicRow::DefaultReminderList;
        // The model supplies the state the chooser opens with and gets the chooser's state back
        // when the user leaves it.
        const Reminders::CalendarChooserState opened = lists ? model_.openReminderChooser()
                                                             : model_.openCalendarChooser();
        const DeviceCalendars& cals = model_.calendars();
        // The selected entry is the folder's own identifier. The device's default calendar is
        // passed for calendars only; reminder lists get an empty string.
        auto* chooser = new Reminders::SelectDefaultCalendarDlg(
            opened.mode(), lists ? cals.reminderLists : cals.calendars,
            lists ? model_.folder().defaultReminderList() : model_.folder().defaultCalendar(),
            lists ? QString() : cals.defaultCalendarId);
        // The callback is stored in the chooser itself, so it holds the chooser weakly and does
        // nothing once it is gone.
        QPointer<Reminders::SelectDefaultCalendarDlg> guard(chooser);
        chooser->onLeave = [this, guard, lists] {
            if (!guard)
                return;
            // The state is read before the pop, after which the chooser may no longer exist. The
            // rows need no reload here: the dialog evaluates and reloads when it is shown again.
            if (lists)
                model_.reminderChooserLeft(guard->state());
            else
                model_.calendarChooserLeft(guard->state());
            if (guard->navController())
                guard->navController()->pop(FolderStyle::animated());
        };
        push(chooser);
        break;
    }
    // Title, Lock and Sync open no screen; their field or switch handles them.
    default: break;
    }
}

void FolderSettingsView_Basic::switchPasscode(bool on)
{
    // The model returns a request only when a passcode has to be entered first; otherwise the
    // change is already settled.
    if (const auto request = model_.switchPasscode(on))
        showKeypad(*request);
    // Runs in both cases, so the switch goes back to the model's state while the keypad is still
    // waiting for an answer.
    reload();
}

void FolderSettingsView_Basic::switchSync(bool on)
{
    model_.switchSync(on);
}

void FolderSettingsView_Basic::showKeypad(const FolderBasicModel::KeypadRequest& request)
{
    // One keypad at a time: a second request is dropped while the first is up.
    if (passcodeView_)
        return;
    passcodeView_ = new PasscodeView(request.mode, true, request.extraInfo, 0, false, this);
    passcodeView_->setDelegate(this);
    passcodeView_->showPasscode();
    passcodeView_->raise();
    table_->verticalScrollBar()->setValue(0);
    // Lets the dialog grow and hide its segment strip, so that the keypad has the whole area.
    if (delegate)
        delegate(3, 0);
}

void FolderSettingsView_Basic::Response_PasscodeView(int result, int extraInfo, const QString& passcode)
{
    const auto after = model_.passcodeAnswer(result, extraInfo, passcode);
    // The entry isn't finished, for example when the model wants another input, so the keypad and
    // the dialog's enlarged layout stay.
    if (after == FolderBasicModel::AfterKeypad::KeypadStays)
        return;
    if (delegate)
        delegate(4, 0);
    if (passcodeView_) {
        passcodeView_->hide();
        // Deleted later because this may be running inside a call from the keypad. The pointer is
        // cleared at once so that showKeypad() can open a new one.
        passcodeView_->deleteLater();
        passcodeView_ = nullptr;
    }
    reload();
    // Only after the keypad is gone and the rows are current, so that the question appears over
    // the normal page.
    if (after == FolderBasicModel::AfterKeypad::ConfirmDelete)
        askDelete();
    if (after == FolderBasicModel::AfterKeypad::KeepPasscode)
        keepPasscode();
}

void FolderSettingsView_Basic::keepPasscode()
{
    // The result may arrive after the page has closed, so the callback holds it weakly. The model
    // is told only if the page still exists.
    QPointer<FolderSettingsView_Basic> self(this);
    LockKeys::keep([self](bool kept) {
        if (self) {
            self->model_.passcodeKept(kept);
            self->reload();
        }
        if (kept)
            return;
        // A failure is reported even without the page: the message then goes over the active
        // window, so the user learns that the passcode was not kept.
        QWidget* over = self && self->isVisible() ? static_cast<QWidget*>(self) : QApplication::activeWindow();
        showMessage(over, {}, LocalizedString(QStringLiteral("folder_passcode_not_kept")),
                    LocalizedString(QStringLiteral("sh_ok")));
    });
}

void FolderSettingsView_Basic::onDelete()
{
    // When the model asks for a passcode the question waits: it comes from Response_PasscodeView()
    // once the answer is ConfirmDelete.
    if (const auto request = model_.requestDelete())
        showKeypad(*request);
    else
        askDelete();
}

void FolderSettingsView_Basic::askDelete()
{
    const FolderBasicModel::DeleteQuestion q = model_.deleteQuestion();
    AlertQuestion question;
    question.style = AlertQuestion::Style::ActionSheet;
    question.title = q.title;
    question.buttons = q.buttons;
    question.cancelIndex = q.cancelIndex;
    question.destructiveIndex = q.destructiveIndex;
    // Anchors the sheet near the bottom of the page, in window coordinates: with a page 409 high
    // the anchor starts at y 349 of the page.
    question.anchor = QRect(mapTo(window(), QPoint(10, height() - 60)), QSize(300, 44));
    showAlert(this, question, [this](int index, const QStringList&) {
        // A button that deletes nothing, such as Cancel, gives code 0 and ends here. Otherwise the
        // dialog receives 1 or 2 and starts the delete.
        const int code = FolderBasicModel::deleteCode(index);
        if (code && delegate)
            delegate(code, model_.folder().idx());
    });
}
