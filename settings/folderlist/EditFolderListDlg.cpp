/*
 * Shows the folder list as a popover screen in one of two modes: an editor with a header,
 * deletion, moving and options buttons, or a chooser that ticks one folder. Decisions and changes
 * go through logic_; this class turns table signals into calls on it and rebuilds the rows from
 * its state with reloadRows. Both constructors run build, which fills in absent services before
 * anything uses them, installs the listener for later results and loads the first rows. Answers
 * from alerts, the passcode prompt and pushed screens come back through callbacks holding a
 * guarded pointer, so one that arrives after the screen is gone does nothing.
 */
#include "settings/folderlist/EditFolderListDlg.h"

#include "calendar/reminders/ChooserScreens.h"
#include "calendar/reminders/MirrorFolderList.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "settings/folderlist/FolderSettingsDlgOpener.h"
#include "settings/shared/PasscodeAsker.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/GroupedTable.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

QString text(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

FolderLook lookOf(const Data_Folder& f)
{
    FolderLook l;
    l.idx = f.idx();
    l.themeidx = f.themeidx();
    l.type = f.type();
    l.defaultCalendar = f.defaultCalendar();
    l.defaultReminderList = f.defaultReminderList();
    return l;
}

// Gives a null image while gFunction is not set; the row painting tests for that and draws no
// picture.
QImage folderPicture(const Data_Folder& f)
{
    if (!gFunction)
        return {};
    return gFunction->getFolderImageWithFolderData(lookOf(f), false);
}

// A hook, when set, replaces the store's answer altogether. Without one only the Authorized status
// counts, and any other status reads as no access.
bool granted(const std::function<bool()>& hook, CalendarStore::EntityType type)
{
    if (hook)
        return hook();
    return CalendarStore::EventStore::authorizationStatus(type) == CalendarStore::EventStore::AuthorizationStatus::Authorized;
}

// The header's options buttons: the long button look with a dark title.
QPushButton* optionsButton(QWidget* parent)
{
    auto* b = new QPushButton(text("21_12"), parent);
    b->setFont(FunctionAppearance::defaultBoldFontWithSize(12));
    const QColor c = gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40);
    // c.name() gives the #rrggbb form a style sheet accepts: the fallback colour 40, 40, 40
    // becomes #282828.
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                    " stop:0 #fdfdfd, stop:1 #dcdcdc); border: 1px solid #a8a8a8;"
                                    " border-radius: 6px; }")
                         .arg(c.name()));
    return b;
}

} // namespace

// Members are initialised in the order the class declares them, so logic_ has to be declared ahead
// of env_: it reads env.setListRefresh, which must happen before env is moved away.
EditFolderListDlg::EditFolderListDlg(Respond respond, EditFolderListEnv env, QWidget* parent)
    : NavScreen(parent), logic_(FolderListEditor::makeEditor(std::move(respond), env.setListRefresh)),
      env_(std::move(env))
{
    setTitle(text("21_10"));
    build();
    // Comes after build, so that the listener and the table are in place if the repair reports
    // back.
    logic_.repairOrder();
}

EditFolderListDlg::EditFolderListDlg(int selIdx, Respond respond, EditFolderListEnv env, QWidget* parent)
    : NavScreen(parent), logic_(FolderListEditor::makeChooser(selIdx, std::move(respond))), env_(std::move(env))
{
    setTitle(text("21_11"));
    build();
}

EditFolderListDlg::~EditFolderListDlg() = default;

void EditFolderListDlg::build()
{
    // Each service the caller left out is created here and kept in an own... member, while env_
    // holds the plain pointer the rest of the class uses. A service passed in stays the caller's
    // and has to live as long as this screen may call it.
    if (!env_.passcode) {
        ownPasscode_ = std::make_unique<KeypadPasscodeAsker>();
        env_.passcode = ownPasscode_.get();
    }
    if (!env_.folderSettings) {
        ownSettings_ = makeFolderSettingsDlgOpener();
        env_.folderSettings = ownSettings_.get();
    }
    if (!env_.mirrors) {
        ownMirrors_ = Reminders::makeStoreMirrorFolderSource();
        env_.mirrors = ownMirrors_.get();
    }
    // Writes finish later, on this thread: the rows follow the store then.
    QPointer<EditFolderListDlg> self(this);
    logic_.setListener({[self](int scrollToRow) {
                            if (!self)
                                return;
                            self->reloadRows();
                            // The row number serves only as a flag: zero or more scrolls to the
                            // very end, a negative value leaves the position alone. The rows are
                            // rebuilt first so that the maximum is asked of the new list.
                            if (scrollToRow >= 0)
                                self->table_->verticalScrollBar()->setValue(
                                    self->table_->verticalScrollBar()->maximum());
                        },
                        [self](const QString& textKey) {
                            if (self)
                                showMessage(self, {}, LocalizedString(textKey), text("31_05"));
                        }});
    setContentSize(QSize(FolderListRows::kPopoverWidth, FolderListRows::kPopoverHeight));
    // The editor writes each change as it is made, and its Done only closes;
    // the chooser's Done keeps the folder ticked, which Escape must not.
    setLeftItem(logic_.mode() == FolderListEditor::Mode::Editor ? BarItem::closingDone([this] { doneFolder(); })
                                                                : BarItem::done([this] { doneFolder(); }));
    setRightItem(BarItem::add([this] { addFolder(); }));

    table_ = new GroupedTable(this);
    table_->setBackgroundColor(QColor(250, 250, 250));
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex i) { onTapped(i); });
    connect(table_, &GroupedTable::accessoryButtonTapped, this, [this](TableIndex i) { openFolderSettings(i.row); });
    connect(table_, &GroupedTable::deleteRequested, this, [this](TableIndex i) { confirmDelete(i.row); });
    connect(table_, &GroupedTable::rowMoved, this, [this](TableIndex a, TableIndex b) { onMoved(a, b); });
    // Only the editor gets a header and editing mode. In the chooser header_ stays null, which
    // resizeEvent tests before it lays anything out above the table.
    if (logic_.mode() == FolderListEditor::Mode::Editor) {
        buildHeader();
        table_->setEditing(true);
    }
    reloadRows();
    // Has to follow the creation of table_ and the header, because resizeEvent uses the table and,
    // with a header, both options buttons without checking them.
    resize(contentSize());
}

// Builds the block above the table for folders -2 and 0, each with a picture, a label and an
// options button. Pictures and labels get their frames once, here, from the current width or from
// 320 if there is none; resizeEvent places the item view, the buttons and the lines again.
void EditFolderListDlg::buildHeader()
{
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("folderListHeader"));
    header_->setAutoFillBackground(true);
    QPalette pal = header_->palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    header_->setPalette(pal);
    auto* items = new QWidget(header_);
    // resizeEvent finds this widget and the lines by object name, so a name changed here must
    // change there too.
    items->setObjectName(QStringLiteral("allNoteItemView"));
    const FolderListRows::HeaderFrames h = FolderListRows::headerFrames(width() > 0 ? width() : 320);

    auto addRow = [&](int folderIdx, const char* labelKey, QRect pic, QRect lab) {
        auto* picture = new QLabel(items);
        // A folder that is not in the dictionary leaves the picture label empty, but its text
        // label is still made. The picture is stretched to the frame without keeping its
        // proportions.
        if (const DBAccess::FolderRef f = gDBAccess->getFolderFromDic(folderIdx))
            picture->setPixmap(QPixmap::fromImage(folderPicture(*f).scaled(pic.size(), Qt::IgnoreAspectRatio,
                                                                           Qt::SmoothTransformation)));
        picture->setGeometry(pic);
        auto* label = new QLabel(text(labelKey), items);
        label->setFont(FunctionAppearance::defaultBoldFontWithSize(14));
        label->setStyleSheet(QStringLiteral("color: white;"));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(lab);
    };
    addRow(-2, "05_04", h.todayPicture, h.todayLabel);
    addRow(0, "05_02", h.allPicture, h.allLabel);
    todayButton_ = optionsButton(items);
    allButton_ = optionsButton(items);
    connect(todayButton_, &QPushButton::clicked, this, [this] { optionForToday(); });
    connect(allButton_, &QPushButton::clicked, this, [this] { optionForAllNote(); });
    for (int y : {h.lineY1, h.lineY2}) {
        auto* line = new QWidget(header_);
        line->setObjectName(QStringLiteral("headerLine"));
        line->setStyleSheet(QStringLiteral("background: rgb(224, 224, 224);"));
        line->setGeometry(0, y, 320, 1);
    }
}

// The table takes the height the header leaves: all of it in the chooser, height() less
// kHeaderHeight in the editor.
void EditFolderListDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    const int w = width();
    int top = 0;
    if (header_) {
        header_->setGeometry(0, 0, w, FolderListRows::kHeaderHeight);
        const FolderListRows::HeaderFrames h = FolderListRows::headerFrames(w);
        if (auto* items = header_->findChild<QWidget*>(QStringLiteral("allNoteItemView")))
            items->setGeometry(h.itemView);
        todayButton_->setGeometry(h.todayButton);
        allButton_->setGeometry(h.allButton);
        // Only the width follows the screen; line->y() keeps the vertical place buildHeader gave
        // each line.
        for (auto* line : header_->findChildren<QWidget*>(QStringLiteral("headerLine")))
            line->setGeometry(0, line->y(), w, 1);
        top = FolderListRows::kHeaderHeight;
    }
    table_->setGeometry(0, top, w, height() - top);
}

// Builds a fresh section from logic_ and hands it to the table in one go, so a row number in a
// table signal means the same row in logic_. Anything that changes logic_ therefore has to be
// followed by a call to this.
void EditFolderListDlg::reloadRows()
{
    using Mode = FolderListEditor::Mode;
    const Mode mode = logic_.mode();
    const bool editor = mode == Mode::Editor;
    TableSection section;
    shownTitles_->clear();
    // Read once for the loop below, where the row with this number gets the check mark; a value
    // that matches no row leaves the list without one.
    const int checked = logic_.checkedRow();
    for (int r = 0; r < logic_.rowCount(); ++r) {
        const DBAccess::FolderRef f = logic_.folderAtRow(r);
        TableRow row;
        row.height = FolderListRows::kRowHeight;
        row.title = logic_.rowTitle(r);
        const bool separator = FolderListRows::isSeparator(f->type());
        const bool root = !editor && r == 0;
        const bool mirror = FolderListRows::isMirror(f->type());
        const QString kind = FolderListRows::kindText(f->type());
        // Pictures are made once per rebuild, not at each paint. Separators and the chooser's root
        // row get null images, and an iconidx of 0 means no icon.
        const QImage picture = separator || root ? QImage() : folderPicture(*f);
        const QImage icon = separator || root || f->iconidx() == 0
                                ? QImage()
                                : ImageCatalog::image(QStringLiteral("%1.png").arg(f->iconidx()));
        // The layout depends on whether an icon image was really loaded, so an icon that could not
        // be found is laid out like no icon at all.
        const FolderListRows::Frames fr = FolderListRows::frames(mode, !icon.isNull(), !kind.isEmpty(), root);
        const QString title = row.title;
        // The closure captures this copy of the pointer and not the dialog, and so writes to the
        // same map that is cleared at the next rebuild.
        const auto shownTitles = shownTitles_;
        row.paintContent = [=](QPainter& p, const QRect& content) {
            const QPoint o = content.topLeft();
            p.setOpacity(mirror ? 0.5 : 1.0);
            // On narrow rows the picture stops where the row's room does,
            // which the table keeps clear of the row's buttons.
            QRect pic = fr.picture.translated(o);
            pic.setRight(qMin(pic.right(), content.right()));
            if (!picture.isNull())
                p.drawImage(pic, picture);
            if (!icon.isNull())
                p.drawImage(fr.icon.translated(o), icon);
            QFont font = FunctionAppearance::defaultBoldFontWithSize(14);
            p.setFont(font);
            if (separator) {
                p.setPen(QColor(170, 170, 170));
                // A separator has no picture or icon, so its title may spread 50 to the left and
                // 60 to the right of its frame, 110 wider in all.
                p.drawText(fr.title.translated(o).adjusted(-50, 0, 60, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
                return;
            }
            if (root) {
                p.setPen(QColor(40, 40, 40));
                p.drawText(fr.title.translated(o), Qt::AlignCenter, title);
                return;
            }
            // The title uses the room the picture has: the icon's place when
            // there is no icon, and the picture to its end (a narrow row
            // narrows the picture); it is cut only when that is not enough.
            QRect t = fr.title.translated(o);
            if (icon.isNull())
                t.setLeft(fr.icon.translated(o).left());
            // pic is already cut to the content, so the title ends 8 short of the picture as
            // drawn: a picture ending at 280 in content ending at 250 puts the title's right edge
            // at 242.
            t.setRight(pic.right() - 8);
            // Both edges of t must be final before this call, and the metrics must come from the
            // font set on the painter, or the title would be fitted to the wrong room.
            const QString shown = FolderListRows::fittedTitle(mode, *f, FolderListRows::positionOfRow(mode, r),
                                                              QFontMetrics(font), t.width());
            // Recorded while painting, so a row not drawn since the last rebuild has no entry.
            // Separators and the root row return earlier and get none.
            shownTitles->insert(r, {shown, t.width()});
            // The shadow goes first and one pixel lower, so that the white title lies over it.
            p.setPen(QColor(0, 0, 0, 90));
            p.drawText(t.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, shown);
            p.setPen(Qt::white);
            p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter, shown);
            // Ends the half opacity of mirror rows, so the kind text looks the same on every row
            // that has one: only its pen alpha of 153, or 0.6, softens it.
            p.setOpacity(1.0);
            if (!kind.isEmpty()) {
                p.setFont(FunctionAppearance::defaultFontWithSize(8));
                p.setPen(QColor(255, 255, 255, 153));
                p.drawText(fr.kind.translated(o), Qt::AlignLeft | Qt::AlignVCenter, kind);
            }
        };
        if (editor) {
            row.deletable = true;
            // Mirror folders are hidden from the list, not deleted.
            row.deleteTitle = text(mirror ? "108_04" : "21_15");
            row.movable = true;
            row.selectable = false;
            // A separator can be deleted and moved like a folder but has no options button.
            if (!separator) {
                row.accessory = TableRow::Accessory::Button;
                row.accessoryWhileEditing = true;
                row.buttonTitle = text("21_12");
                // A button fitted to its text would take the room a count
                // needs once the scroll bar shows.
                row.buttonWidth = FolderListRows::kOptionsButtonWidth;
            }
        } else {
            row.selectable = logic_.canSelectRow(r);
            row.accessory = r == checked ? TableRow::Accessory::Check : TableRow::Accessory::None;
        }
        row.tag = f->idx();
        section.rows << row;
    }
    table_->setSections({section});
}

void EditFolderListDlg::OnReload()
{
    // logic_ goes first, because reloadRows takes its counts, titles and folders from there.
    logic_.reload();
    reloadRows();
}

// Offers two fixed choices and, if calendars or reminders are granted, a third for mirror folders.
// Cancel is then index 3, otherwise index 2, which is why the handler compares with cancelIndex
// before it looks at index 2.
void EditFolderListDlg::addFolder()
{
    const bool calendars = granted(env_.calendarsGranted, CalendarStore::EntityType::Event);
    const bool reminders = granted(env_.remindersGranted, CalendarStore::EntityType::Reminder);
    AlertQuestion q;
    q.style = AlertQuestion::Style::ActionSheet;
    q.buttons = {text("21_06"), text("21_22")};
    const bool third = calendars || reminders;
    // Either permission brings the button in, but its wording depends on the reminders permission
    // alone.
    if (third)
        q.buttons << FolderListEditor::mirrorButtonText(reminders);
    q.buttons << text("31_06");
    q.cancelIndex = int(q.buttons.size()) - 1;
    QPointer<EditFolderListDlg> self(this);
    // third and q are copied, so the answer is judged by the buttons that were shown, even if a
    // permission changes meanwhile. A negative index matches no branch and does nothing.
    showAlert(this, q, [self, third, q](int index, const QStringList&) {
        if (!self || index == q.cancelIndex)
            return;
        if (index == 0) {
            self->pushFolderSettings(nullptr);
        } else if (index == 1) {
            self->logic_.addSeparator(!third);
        } else if (index == 2 && third) {
            self->pushMirrorList();
        }
    });
}

void EditFolderListDlg::doneFolder()
{
    logic_.done();
}

// Starts a deletion: beginDelete picks the gate, a passcode may come between, and askConfirmation
// finishes with deletePending or cancelDelete. The row number is passed on only here; the later
// steps act on the deletion logic_ holds as pending.
void EditFolderListDlg::confirmDelete(int row)
{
    switch (logic_.beginDelete(row)) {
    case FolderListEditor::DeleteGate::Nothing:
        return;
    case FolderListEditor::DeleteGate::Confirm:
        askConfirmation();
        return;
    case FolderListEditor::DeleteGate::AskPasscode: {
        reloadRows();
        QPointer<EditFolderListDlg> self(this);
        env_.passcode->ask(this, 1, 0, false, [self](int result, int extraInfo) {
            if (!self)
                return;
            // Only a true answer leads on to the confirmation; a false one deletes nothing here
            // and just rebuilds the rows.
            if (self->logic_.passcodeAnswered(result, extraInfo))
                self->askConfirmation();
            else
                self->reloadRows();
        });
        // Scrolls to the top whatever the passcode answer is, since this is not part of the
        // callback.
        table_->verticalScrollBar()->setValue(0);
        return;
    }
    }
}

// logic_ decides whether there is anything to confirm, whether to delete without asking, or which
// sheet to show. As long as the dialog exists, each outcome ends in reloadRows, so the table shows
// what the decision left.
void EditFolderListDlg::askConfirmation()
{
    QString title;
    const FolderListEditor::Confirmation c = logic_.confirmation(&title);
    QPointer<EditFolderListDlg> self(this);
    switch (c) {
    case FolderListEditor::Confirmation::None:
        reloadRows();
        return;
    case FolderListEditor::Confirmation::AtOnce:
        logic_.deletePending(false);
        reloadRows();
        return;
    case FolderListEditor::Confirmation::MirrorSheet:
    case FolderListEditor::Confirmation::FolderSheet: {
        const bool mirror = c == FolderListEditor::Confirmation::MirrorSheet;
        AlertQuestion q;
        q.style = AlertQuestion::Style::ActionSheet;
        q.title = title;
        if (mirror)
            q.buttons = {text("108_04"), text("31_06")};
        else
            q.buttons = {text("20_02"), text("20_03"), text("31_06")};
        q.destructiveIndex = 0;
        q.cancelIndex = int(q.buttons.size()) - 1;
        showAlert(this, q, [self, q, mirror](int index, const QStringList&) {
            if (!self)
                return;
            // On the folder sheet index 0 passes false, index 1 passes true and 2 cancels; on the
            // mirror sheet 0 passes false and 1 cancels. A negative index also cancels, so a sheet
            // closed without a choice deletes nothing.
            if (index == q.cancelIndex || index < 0)
                self->logic_.cancelDelete();
            else
                self->logic_.deletePending(!mirror && index == 1);
            self->reloadRows();
        });
        return;
    }
    }
}

void EditFolderListDlg::openFolderSettings(int row)
{
    if (logic_.mode() != FolderListEditor::Mode::Editor)
        return;
    // A null folder must stop here: addFolder passes null to pushFolderSettings, so a row without
    // a folder would open the same screen as adding one.
    if (const DBAccess::FolderRef f = logic_.folderAtRow(row))
        pushFolderSettings(f);
}

// -2 here and 0 below are the folder indexes whose pictures buildHeader puts in the header.
void EditFolderListDlg::optionForToday() { pushFolderSettings(gDBAccess->getFolderSeq(-2)); }

void EditFolderListDlg::optionForAllNote() { pushFolderSettings(gDBAccess->getFolderSeq(0)); }

// Opens the settings screen for a folder, or for none when addFolder passes null. On its answer
// logic_ is told first, then the rows are rebuilt from it, and only then is the screen popped.
void EditFolderListDlg::pushFolderSettings(const DBAccess::FolderRef& folder)
{
    QPointer<EditFolderListDlg> self(this);
    NavScreen* screen = env_.folderSettings->makeFolderSettings(folder, -1, [self](int code) {
        if (!self)
            return;
        self->logic_.folderSettingsAnswered(code);
        self->reloadRows();
        // Popping after code 1 would take one screen too many off the controller.
        if (code == 1)
            return;   // a deleted folder's settings screen has gone by itself
        if (NavController* nav = self->navController())
            nav->pop(gSettings.animateTransitions);
    });
    // Without a navigation controller nobody would take the new screen over, so it is discarded
    // again.
    if (NavController* nav = navController())
        nav->push(screen, gSettings.animateTransitions);
    else
        screen->deleteLater();
}

// The answer is passed to logic_ and the rows are rebuilt, but unlike pushFolderSettings nothing
// is popped here. The pushed screen works on env_.mirrors, which may be this dialog's own
// ownMirrors_, so that source must not go before the screen has finished with it.
void EditFolderListDlg::pushMirrorList()
{
    auto* dlg = new Reminders::EditEventFolderListDlg(env_.mirrors);
    QPointer<EditFolderListDlg> self(this);
    dlg->delegate = [self](int code) {
        if (!self)
            return;
        self->logic_.mirrorListAnswered(code);
        self->reloadRows();
    };
    if (NavController* nav = navController())
        nav->push(dlg, gSettings.animateTransitions);
    else
        dlg->deleteLater();
}

void EditFolderListDlg::onTapped(const TableIndex& index)
{
    if (logic_.mode() != FolderListEditor::Mode::Chooser)
        return;
    // The check mark is drawn from checkedRow() during a rebuild, so a tick that tickRow accepts
    // shows only after reloadRows.
    if (logic_.tickRow(index.row))
        reloadRows();
}

// A row dropped where it was changes nothing. After a real move the rebuild is needed because each
// paint closure holds its old row number: with row 4 moved to 1, the old closures would still fit
// and record titles under the former positions.
void EditFolderListDlg::onMoved(const TableIndex& from, const TableIndex& to)
{
    if (from.row == to.row)
        return;
    logic_.moveRow(from.row, to.row);
    reloadRows();
}
