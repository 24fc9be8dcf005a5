// The editor's tool bar and menus: folder, date, priority, the settings menu,
// paper and font, the kind of a note, the add menu, the kind button of a new
// note and the info panel's answers.

#include "editor/screen/TextEditor.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/popovers/ChangeDateTime.h"
#include "editor/popovers/ChangeTheme.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/EditorTheme.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "editor/screen/NewNoteDefaults.h"
#include "editor/screen/ToolbarLook.h"
#include "editor/tags/TagField.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/UIButtonWithLongTap.h"
#include "toolkit/controls/UIRoundedButton.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

using namespace ToolbarRules;

namespace {

// Gives the widget's rectangle in window coordinates, the space popovers are placed in. A null
// widget gives an empty rectangle, so present may be called without an anchor.
QRect anchorOf(QWidget* w)
{
    return w ? QRect(w->mapTo(w->window(), QPoint()), w->size()) : QRect();
}

// Reuses an opacity effect already on the widget. Setting a new one each time would delete the
// old, and with it the target of a fade that fadeKindButton is still running.
void setAlpha(QWidget* w, double alpha)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

} // namespace

// Expects the tool bar buttons, notePage_ and body_ to exist already, since it wires them without
// checks.
void TextEditor::buildToolbarExtras()
{
    connect(folderButton_, &QAbstractButton::clicked, this, &TextEditor::OnFolder);
    connect(dateButton_, &QAbstractButton::clicked, this, &TextEditor::OnDate);
    connect(priorityButton_, &QAbstractButton::clicked, this, &TextEditor::OnPriority);
    connect(settings_, &QAbstractButton::clicked, this, &TextEditor::OnSetting);
    connect(add_, &UIButtonWithLongTap::longTapped, this, [this](int) { OnAddLongTap(); });

    kindButton_ = new UIRoundedButton(notePage_);
    kindButton_->setObjectName(QStringLiteral("kindButton"));
    kindButton_->setButtonStyle(0, 2);
    kindButton_->setText(LocalizedString(QStringLiteral("38_40")));
    kindButton_->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
    kindButton_->setFocusPolicy(Qt::NoFocus);
    kindButton_->setGeometry(EditorLayout::layout({}).kindButton);
    // This first call also installs the opacity effect that fadeKindButton later animates.
    setAlpha(kindButton_, 0);
    kindButton_->hide();
    connect(kindButton_, &QAbstractButton::clicked, this, &TextEditor::OnChangeTypeForNewNote);

    createTagDlg();
    QTextEdit* edit = body_->textEdit();
    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this, &TextEditor::bodyScrolled);
    // Qt sends key and focus events to the text edit but mouse events to its viewport, so the
    // filter has to sit on both.
    edit->installEventFilter(this);
    edit->viewport()->installEventFilter(this);
}

DrawnButton* TextEditor::kindButton() const { return kindButton_; }

// Recolours from the note's current paper and priority without keeping any state, so it can be
// called again after each change, as OnPriority does. Without a note the old look stays.
void TextEditor::applyToolbarLook()
{
    if (!memoData())
        return;
    const Data_Note& note = *memoData();
    const ButtonLook look =
        buttonLook(note.bgidx(), ToolbarLook::colors(), ImageCatalog::hasArt(paperPicture(note.bgidx())));
    ToolbarLook::apply({back_, add_, prev_, next_, share_, attach_, settings_, lock_}, look);
    const EditorTheme::Colors c = EditorTheme::colorsForBackground(note.bgidx());
    tagField_->setTextColor(c.buttonTitle);
    tagField_->setIconColor(look.tagIcons);
    tagField_->setPlaceholder(LocalizedString(QStringLiteral("38_06")));
    priorityButton_->setImage(ImageCatalog::image(priorityPicture(note.priority())), DrawnButton::Normal);
    setAlpha(priorityButton_, priorityAlpha(note.priority()));
}

// ---- Popovers -------------------------------------------------------------------

bool TextEditor::popoverShowing() const { return popover_ && popover_->isVisible(); }

// Shows content in a popover and makes it the current one. A NavScreen is wrapped in a
// NavController, and title and size are then ignored. The caller sets popoverKind_ itself, before
// or after the call, because the handler below reads it only when the popover is dismissed.
Popover* TextEditor::present(QWidget* content, const QString& title, QSize size, QWidget* anchor, Popover::Arrow arrow)
{
    Popover* pop = nullptr;
    if (auto* screen = qobject_cast<NavScreen*>(content)) {
        pop = presentInPopover(new NavController(screen), window(), anchorOf(anchor), arrow);
    } else {
        pop = new Popover(content, window());
        pop->setTitle(title);
        // A default QSize is invalid, so callers passing {} leave the popover's size alone.
        if (size.isValid())
            pop->setContentSize(size);
        pop->presentFromRect(anchorOf(anchor), arrow);
    }
    if (anchor)
        pop->followWidget(anchor, arrow);
    connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    popover_ = pop;
    popoverVisible_ = true;
    connect(pop, &Popover::dismissed, this, [this, pop] {
        popoverVisible_ = false;
        // When a newer popover has become current, popoverKind_ describes that one and must not be
        // cleared here.
        if (popover_ != pop)
            return;
        // The kind is taken and cleared before it is acted on. Answer handlers that set it to None
        // before dismissing therefore skip both branches below.
        const PopoverKind kind = popoverKind_;
        popoverKind_ = PopoverKind::None;
        if (kind == PopoverKind::Menu) {
            add_->setDown(false);
            add_->setEnabled(true);
        } else if (kind == PopoverKind::Theme) {
            // The theme screen changes the note while it is open, so its edit is ended when it
            // closes, whichever way it was closed.
            doneEdit(false);
        }
    });
    return pop;
}

// Shows the message and returns true when the note is locked. With no note it returns false, so
// callers must test memoData() themselves before going on.
bool TextEditor::refuseWhenLocked()
{
    if (memoData() && memoData()->editlock() != 0) {
        showPopupMessage(LocalizedString(QStringLiteral("31_04")), this);
        return true;
    }
    return false;
}

// ---- Folder, date, priority ---------------------------------------------------------

void TextEditor::OnFolder()
{
    if (!memoData() || refuseWhenLocked())
        return;
    doneEdit(false);
    if (popoverShowing())
        return;
    // The answer is a plain callback, which Qt does not disconnect when the editor is destroyed,
    // so the guarded pointer is tested before use.
    QPointer<TextEditor> self(this);
    Popover* pop = companions_->chooseFolder(this, anchorOf(folderButton_), memoData()->folderidx(),
                                             [self](int code, int idx) {
                                                 if (self)
                                                     self->Response_EditFolderList(code, idx);
                                             });
    // Without a popover the popover state is left as it was.
    if (!pop)
        return;
    // This popover does not come from present(), so the current popover, its kind and the visible
    // flag are set here by hand.
    pop->followWidget(folderButton_, Popover::Arrow::Up);
    popover_ = pop;
    popoverKind_ = PopoverKind::Other;
    popoverVisible_ = true;
    connect(pop, &Popover::dismissed, this, [this] { popoverVisible_ = false; });
}

// Only code 1 moves the note; other codes just close the list.
void TextEditor::Response_EditFolderList(int code, int folderIdx)
{
    if (code == 1 && memoData()) {
        Data_Note& note = *session_.memoData();
        // Kept before it is overwritten, because both folders are reported: a move from folder 3
        // to folder 7 posts FolderMoved with 3 and then with 7.
        const int old = note.folderidx();
        note.setFolderidx(folderIdx);
        session_.setFolderIdx(folderIdx);
        noteDataChanged = true;
        session_.modifiedNote = true;
        refreshFolderAndDate();
        // Both folders recount once the move is stored.
        doneEdit(true, [this, old, folderIdx] {
            post(EditorCode::FolderMoved, old);
            post(EditorCode::FolderMoved, folderIdx);
        });
    }
    popoverKind_ = PopoverKind::None;
    if (popover_)
        popover_->dismiss();
}

void TextEditor::OnDate()
{
    if (!memoData() || refuseWhenLocked() || popoverShowing())
        return;
    // A note without a creation date opens the screen at the present time.
    auto* screen = new ChangeDateTime(memoData()->createdate().value_or(Clock::now()));
    connect(screen, &ChangeDateTime::responseChangeDateTime, this, &TextEditor::Response_ChangeDateTime);
    popoverKind_ = PopoverKind::Other;
    present(screen, {}, {}, dateButton_, Popover::Arrow::Up);
}

// An empty date leaves the note as it is and only closes the popover; a given date is stored at
// once through doneEdit(true).
void TextEditor::Response_ChangeDateTime(std::optional<double> date)
{
    if (date && memoData()) {
        session_.memoData()->setCreatedate(*date);
        session_.modifiedNote = true;
        refreshFolderAndDate();
        doneEdit(true);
    }
    popoverKind_ = PopoverKind::None;
    if (popover_)
        popover_->dismiss();
}

void TextEditor::OnPriority()
{
    // The order matters: the lock test shows a message, so it runs only when there is a note.
    if (!memoData() || refuseWhenLocked())
        return;
    Data_Note& note = *session_.memoData();
    note.setPriority(nextPriority(note.priority()));
    // The new priority has to be in the note first, because the button's picture and alpha are
    // read back from it.
    applyToolbarLook();
    session_.modifiedNote = true;
}

// ---- Settings menu, paper and font -------------------------------------------------------

void TextEditor::OnSetting()
{
    if (!memoData() || popoverShowing())
        return;
    auto* menu = new NoteSettingMenuCtrl(*memoData());
    connect(menu, &NoteSettingMenuCtrl::responseNoteSettingMenuCtrl, this, &TextEditor::Response_NoteSettingMenuCtrl);
    popoverKind_ = PopoverKind::Other;
    present(menu, {}, {}, settings_, Popover::Arrow::Down);
}

// Closes the menu before acting on the answer, since the kind menu and the theme screen open from
// the same button and replace popover_. A code outside 1 to 4 only closes the menu.
void TextEditor::Response_NoteSettingMenuCtrl(int code)
{
    popoverKind_ = PopoverKind::None;
    if (popover_)
        popover_->dismiss();
    switch (code) {
    case 1: openKindMenu(KindMenu, settings_, Popover::Arrow::Down); break;
    case 2: OnChangeTheme(1); break;
    case 3: OnChangeTheme(0); break;
    case 4: OnDelete(); break;
    default: break;
    }
}

void TextEditor::OnChangeTheme(int mode)
{
    if (!memoData())
        return;
    // Ends the running edit before the note's font and paper are read for the screen.
    doneEdit(false);
    const Data_Note& note = *memoData();
    auto* screen = new ChangeTheme(mode, note.fontidx(), note.fontsize(), note.bgidx());
    connect(screen, &ChangeTheme::responseChangeTheme, this, &TextEditor::Response_ChangeTheme);
    present(screen, {}, {}, settings_, Popover::Arrow::Down);
    // Set after present(), which is early enough: the dismissal handler reads it later and then
    // calls doneEdit(false).
    popoverKind_ = PopoverKind::Theme;
}

// May be called repeatedly while the screen stays open. An index of -1 leaves that part alone,
// closeType 0 marks the note modified and closeType 1 closes the popover. For example (5, -1, 14,
// 0) sets paper 5, keeps font and size, marks the note modified and leaves the screen open.
void TextEditor::Response_ChangeTheme(int bgIdx, int fontIdx, int fontSize, int closeType)
{
    if (!memoData())
        return;
    Data_Note& note = *session_.memoData();
    if (closeType == 0)
        session_.modifiedNote = true;
    if (bgIdx != -1) {
        note.setBgidx(bgIdx);
        if (infoPanel_)
            infoPanel_->redraw(note);
        applyLook();
        resizeScrollView();
    }
    if (fontIdx != -1) {
        note.setFontidx(fontIdx);
        note.setFontsize(fontSize);
        applyLook();
        resizeScrollView();
        body_->scrollToTop();
    }
    if (closeType == 1 && popover_)
        popover_->dismiss();
}

// ---- Kinds ---------------------------------------------------------------------------

void TextEditor::openKindMenu(int menuType, QWidget* anchor, Popover::Arrow arrow)
{
    if (!memoData())
        return;
    Grants grants;
    grants.platformVersion = gSettings.systemVersion;
    // Without a database the grants count as 0 when the enabled rows are worked out.
    grants.calendarGrant = gDBAccess ? gDBAccess->calendarGrant() : 0;
    grants.reminderGrant = gDBAccess ? gDBAccess->reminderGrant() : 0;
    const int filter = session_.folderData() ? session_.folderData()->filter() : 0x1111;
    // Only the menu that changes an existing note marks its present kind; the menus for new notes
    // pass -1, as there is nothing to mark.
    const int preselected = menuType == KindMenu ? memoData()->notetype() : -1;
    auto* menu = new PopupMenuCtrl(menuType, preselected, enabledRows(menuType, filter, grants));
    connect(menu, &PopupMenuCtrl::answered, this, [this](int type, int row) { Response_PopupMenuCtrl(type, row); });
    present(menu, menu->title(), menu->contentSize(), anchor, arrow);
    popoverKind_ = PopoverKind::Menu;
}

void TextEditor::kindMenuAnswer(int menuType, int row)
{
    // Undoes the disabling in OnAddLongTap. It runs before any early return, so the add button
    // comes back whichever menu was answered.
    add_->setDown(false);
    add_->setEnabled(true);
    if (!memoData())
        return;
    if (menuType == KindMenu) {
        const int wanted = kindForRow(KindMenu, row);
        // The present and the wanted kind decide together whether nothing happens, the change is
        // made directly, or the user is asked first.
        switch (kindChange(memoData()->notetype(), wanted)) {
        case KindChange::Nothing:
            selectedTypeIdx_ = 0;
            break;
        case KindChange::AtOnce:
            changeTemplete(wanted);
            break;
        case KindChange::Ask: {
            // The wanted kind waits here while the sheet is open, because the callback reads it
            // only when answered. It goes back to 0 on either answer.
            selectedTypeIdx_ = wanted;
            AlertQuestion sheet;
            sheet.style = AlertQuestion::Style::ActionSheet;
            sheet.title = LocalizedString(QStringLiteral("38_03"));
            sheet.buttons = {LocalizedString(QStringLiteral("31_05")), LocalizedString(QStringLiteral("31_06"))};
            sheet.destructiveIndex = 0;
            sheet.cancelIndex = 1;
            sheet.anchor = anchorOf(settings_);
            showAlert(this, sheet, [this](int index, const QStringList&) {
                // Index 0 is the destructive button that goes ahead; cancelling leaves the note's
                // kind unchanged.
                if (index == 0)
                    changeTemplete(selectedTypeIdx_);
                selectedTypeIdx_ = 0;
            });
            break;
        }
        }
        return;
    }
    const NewNoteChoice choice = newNoteChoice(menuType, row);
    if (choice.action == NewNoteChoice::Action::Nothing)
        return;
    if (choice.action == NewNoteChoice::Action::AskHost) {
        // The code is posted from doneEdit's callback rather than directly, so the host is asked
        // only after the edit has been dealt with.
        doneEdit(true, [this, code = choice.hostCode] { post(code, 0); });
        return;
    }
    // The add menu creates another note, in the current folder or in folder 0 when there is no
    // folder data. The remaining menu gives its kind to the new note that is already open.
    if (menuType == AddMenu) {
        newNote(session_.folderData() ? session_.folderData()->idx() : 0, true, std::nullopt, true, choice.kind);
        return;
    }
    startNewNoteOfKind(choice.kind);
}

// Needs a note: changeTemplete would return quietly without one, but the next step dereferences
// it. kindMenuAnswer has made that check.
void TextEditor::startNewNoteOfKind(int kind)
{
    fadeKindButton(false);
    changeTemplete(kind);
    NewNoteDefaults::beginEditDates(*session_.memoData(), kind, initDate_, Clock::now());
    refreshFolderAndDate();
    showTemplete();
    // Kind 0 brings up the keyboard straight away; the other kinds start with the title.
    if (kind == 0)
        showKeyboard();
    else
        OnEditTitle();
}

// Changes the note in memory, redraws it and sets both change marks. Saving is left to the caller,
// as Response_TempleteInfo does with doneEdit(true).
void TextEditor::changeTemplete(int kind)
{
    if (!memoData())
        return;
    ToolbarRules::changeKind(*session_.memoData(), kind);
    showTemplete();
    session_.modifiedNote = true;
    noteDataChanged = true;
    body_->scrollToTop();
}

void TextEditor::OnChangeTypeForNewNote()
{
    if (popoverShowing())
        return;
    openKindMenu(NewNoteKindMenu, kindButton_, state_.isVertical ? Popover::Arrow::Up : Popover::Arrow::Right);
}

void TextEditor::OnAddLongTap()
{
    add_->setDown(false);
    add_->update();
    // The menu opens from the event loop, after the button has finished handling the tap. The
    // conditions are tested inside, as they may have changed by then, and using the editor as
    // context drops the call if it is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (popoverShowing() || !memoData())
            return;
        // Stays disabled while the menu is open. Both an answer and a plain dismissal enable it
        // again, the latter through the Menu kind in present().
        add_->setEnabled(false);
        openKindMenu(AddMenu, add_, Popover::Arrow::Up);
    });
}

// Fades the kind button in or out and keeps kindFade_ informed. With transitions switched off it
// jumps to the final state instead.
void TextEditor::fadeKindButton(bool in)
{
    if (in) {
        kindFade_.newNoteStarted();
        kindButton_->show();
        kindButton_->raise();
    } else {
        kindFade_.hidden();
    }
    if (!gSettings.animateTransitions) {
        setAlpha(kindButton_, in ? 1 : 0);
        kindButton_->setVisible(in);
        return;
    }
    // Sets the starting alpha before the first animation frame and makes sure the effect animated
    // next exists.
    setAlpha(kindButton_, in ? 0 : 1);
    auto* a = new QPropertyAnimation(kindButton_->graphicsEffect(), "opacity", this);
    a->setDuration(KindButtonFade::kFadeMs);
    a->setStartValue(in ? 0.0 : 1.0);
    a->setEndValue(in ? 1.0 : 0.0);
    // The button is hidden only when the fade-out ends; hiding it sooner would cut the fade off.
    if (!in)
        connect(a, &QPropertyAnimation::finished, kindButton_, &QWidget::hide);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- Info panel ------------------------------------------------------------------------

void TextEditor::OnEditSetting()
{
    if (infoPanel_)
        infoPanel_->showSetting(body_->textEdit()->verticalScrollBar()->value());
}

// infoAnswer turns the code into flags, which are worked through in a fixed order. A locked note
// stops the answers that need the lock check, and turning into a plain note or opening the options
// ends the method early.
void TextEditor::Response_TempleteInfo(int code)
{
    const InfoAnswer a = infoAnswer(code);
    if (a.checkLock && refuseWhenLocked())
        return;
    if (a.toPlainNote) {
        changeTemplete(0);
        doneEdit(true);
        return;
    }
    if (a.showPanel && infoPanel_ && memoData()) {
        infoPanel_->redraw(*session_.memoData());
        resizeScrollView();
    }
    // The marks are set before either doneEdit(true) below, so the save already finds the note
    // changed.
    if (a.markModified) {
        session_.modifiedNote = true;
        noteDataChanged = true;
    }
    if (a.openOptions) {
        if (!infoPanel_)
            return;
        doneEdit(true);
        const int offset = body_->textEdit()->verticalScrollBar()->value();
        // The panel scrolls with the text, below the tag row. With a tag row 40 high and the text
        // scrolled by 100 the position is 40 - 100 = -60; without a tag row, unscrolled, it is 0.
        infoPanel_->showSetting((tagRowShown_ ? tagHeight_ : 0) - offset);
        return;
    }
    if (a.save)
        doneEdit(true);
}
