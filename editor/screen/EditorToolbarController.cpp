// The editor's tool bar and menus: folder, date, priority, the settings menu,
// paper and font, the kind of a note, the add menu, the kind button of a new
// note and the info panel's answers.

#include "editor/screen/EditorToolbarController.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/popovers/ChangeDateTime.h"
#include "editor/popovers/ChangeTheme.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/EditorLayout.h"
#include "editor/screen/EditorTheme.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "editor/screen/NewNoteDefaults.h"
#include "editor/screen/SingleViewBody.h"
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
#include "toolkit/controls/DrawnButton.h"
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

// The widget's rectangle in its window's coordinates, which the popovers and the action sheet are
// anchored to. No widget gives an empty rectangle.
QRect anchorOf(QWidget* w)
{
    return w ? QRect(w->mapTo(w->window(), QPoint()), w->size()) : QRect();
}

// Reuses the widget's opacity effect and makes one on the first call; the widget owns it.
// fadeKindButton animates this same effect.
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

EditorToolbarController::EditorToolbarController(Parts parts, Panel& panel)
    : panel_(panel)
    , view_(parts.view)
    , companions_(&parts.companions)
    , body_(&parts.body)
    , session_(parts.session)
    , state_(parts.state)
    , infoPanel_(parts.infoPanel)
    , popover_(parts.popover)
    , popoverVisible_(parts.popoverVisible)
    , folderButton_(parts.folderButton)
    , dateButton_(parts.dateButton)
    , priorityButton_(parts.priorityButton)
    , back_(parts.back)
    , add_(parts.add)
    , prev_(parts.prev)
    , next_(parts.next)
    , share_(parts.share)
    , attach_(parts.attach)
    , settings_(parts.settings)
    , lock_(parts.lock)
{
    connect(folderButton_, &QAbstractButton::clicked, this, &EditorToolbarController::OnFolder);
    connect(dateButton_, &QAbstractButton::clicked, this, &EditorToolbarController::OnDate);
    connect(priorityButton_, &QAbstractButton::clicked, this, &EditorToolbarController::OnPriority);
    connect(settings_, &QAbstractButton::clicked, this, &EditorToolbarController::OnSetting);
    connect(add_, &UIButtonWithLongTap::longTapped, this, [this](int) { OnAddLongTap(); });

    kindButton_ = new UIRoundedButton(&parts.notePage);
    kindButton_->setObjectName(QStringLiteral("kindButton"));
    kindButton_->setButtonStyle(0, 2);
    kindButton_->setText(LocalizedString(QStringLiteral("38_40")));
    kindButton_->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
    kindButton_->setFocusPolicy(Qt::NoFocus);
    // The button's rectangle does not depend on the layout input, so default input is enough:
    // (648, 110), 109 by 30.
    kindButton_->setGeometry(EditorLayout::layout({}).kindButton);
    // Starts transparent and hidden; fadeKindButton(true) brings it up for a new note.
    setAlpha(kindButton_, 0);
    kindButton_->hide();
    connect(kindButton_, &QAbstractButton::clicked, this, &EditorToolbarController::OnChangeTypeForNewNote);
}

DrawnButton* EditorToolbarController::kindButton() const { return kindButton_; }

// Everything drawn here follows from the note's paper and priority, so it has to run again when
// either changes, as OnPriority does.
void EditorToolbarController::applyToolbarLook()
{
    if (!memoData())
        return;
    const Data_Note& note = *memoData();
    const ButtonLook look =
        buttonLook(note.bgidx(), ToolbarLook::colors(), ImageCatalog::hasArt(paperPicture(note.bgidx())));
    ToolbarLook::apply({back_, add_, prev_, next_, share_, attach_, settings_, lock_}, look);
    const EditorTheme::Colors c = EditorTheme::colorsForBackground(note.bgidx());
    panel_.tintTagRow(c.buttonTitle, look.tagIcons);
    priorityButton_->setImage(ImageCatalog::image(priorityPicture(note.priority())), DrawnButton::Normal);
    setAlpha(priorityButton_, priorityAlpha(note.priority()));
}

// ---- Popovers -------------------------------------------------------------------

bool EditorToolbarController::popoverShowing() const { return popover_ && popover_->isOpen(); }

// Shows content in a popover and records it as the current one. A NavScreen is wrapped in a
// NavController, and title and size are then ignored; other content uses both, with an invalid
// size leaving the popover's own.
Popover* EditorToolbarController::present(QWidget* content, const QString& title, QSize size, QWidget* anchor, Popover::Arrow arrow)
{
    Popover* pop = nullptr;
    if (auto* screen = qobject_cast<NavScreen*>(content)) {
        pop = presentInPopover(new NavController(screen), view_.window(), anchorOf(anchor), arrow);
    } else {
        pop = new Popover(content, view_.window());
        pop->setTitle(title);
        if (size.isValid())
            pop->setContentSize(size);
        pop->presentFromRect(anchorOf(anchor), arrow);
    }
    if (anchor)
        pop->followWidget(anchor, arrow);
    // Deletion waits for the event loop because the popover is still emitting dismissed at this
    // point.
    connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    popover_ = pop;
    popoverVisible_ = true;
    connect(pop, &Popover::dismissed, this, [this, pop] {
        popoverVisible_ = false;
        // By now another popover may have taken this one's place; its kind must not be cleared by
        // the old one's dismissal.
        if (popover_ != pop)
            return;
        // Read at dismissal and not when shown, so callers may set popoverKind_ before or after
        // present(). It decides what closing does: Menu frees the add button, Theme ends the edit,
        // and the others do nothing more.
        const PopoverKind kind = popoverKind_;
        popoverKind_ = PopoverKind::None;
        if (kind == PopoverKind::Menu) {
            // Covers a menu closed without a choice; OnAddLongTap had disabled the button.
            add_->setDown(false);
            add_->setEnabled(true);
        } else if (kind == PopoverKind::Theme) {
            panel_.doneEdit(false);
        }
    });
    return pop;
}

bool EditorToolbarController::refuseWhenLocked() { return panel_.refuseWhenLocked(); }

// ---- Folder, date, priority ---------------------------------------------------------

void EditorToolbarController::OnFolder()
{
    if (!memoData() || refuseWhenLocked())
        return;
    panel_.doneEdit(false);
    if (popoverShowing())
        return;
    // The chooser keeps this callback, so it holds a guarded pointer and does nothing if the
    // controller has gone by the time of the answer.
    QPointer<EditorToolbarController> self(this);
    Popover* pop = companions_->chooseFolder(&view_, anchorOf(folderButton_), memoData()->folderidx(),
                                             [self](int code, int idx) {
                                                 if (self)
                                                     self->Response_EditFolderList(code, idx);
                                             });
    if (!pop)
        return;
    pop->followWidget(folderButton_, Popover::Arrow::Up);
    // This popover comes from the companions and does not pass through present(), so the shared
    // popover state is set by hand.
    popover_ = pop;
    popoverKind_ = PopoverKind::Other;
    popoverVisible_ = true;
    connect(pop, &Popover::dismissed, this, [this] { popoverVisible_ = false; });
}

// Code 1 moves the note to the chosen folder; any other code only closes the list. Note and
// session both get the new folder before the edit is stored.
void EditorToolbarController::Response_EditFolderList(int code, int folderIdx)
{
    if (code == 1 && memoData()) {
        Data_Note& note = *session_.memoData();
        // Taken before the note is changed, since the folder left behind must be told as well.
        const int old = note.folderidx();
        note.setFolderidx(folderIdx);
        session_.setFolderIdx(folderIdx);
        noteDataChanged = true;
        session_.modifiedNote = true;
        panel_.refreshFolderAndDate();
        // Both folders recount once the move is stored.
        panel_.doneEdit(true, [this, old, folderIdx] {
            panel_.post(EditorCode::FolderMoved, old);
            panel_.post(EditorCode::FolderMoved, folderIdx);
        });
    }
    // Cleared before dismissing so that the dismissed handler finds no kind to act on.
    popoverKind_ = PopoverKind::None;
    if (popover_)
        popover_->dismiss();
}

void EditorToolbarController::OnDate()
{
    if (!memoData() || refuseWhenLocked() || popoverShowing())
        return;
    // A note without a creation date starts the picker at the present time.
    auto* screen = new ChangeDateTime(memoData()->createdate().value_or(Clock::now()));
    connect(screen, &ChangeDateTime::responseChangeDateTime, this, &EditorToolbarController::Response_ChangeDateTime);
    popoverKind_ = PopoverKind::Other;
    present(screen, {}, {}, dateButton_, Popover::Arrow::Up);
}

// No date means the picker was left without a choice: the note stays as it is and the popover
// closes.
void EditorToolbarController::Response_ChangeDateTime(std::optional<double> date)
{
    if (date && memoData()) {
        session_.memoData()->setCreatedate(*date);
        session_.modifiedNote = true;
        panel_.refreshFolderAndDate();
        panel_.doneEdit(true);
    }
    popoverKind_ = PopoverKind::None;
    if (popover_)
        popover_->dismiss();
}

// Each tap moves to the next priority and redraws the button. Nothing is stored at once; the
// modified flag leaves that to a later save.
void EditorToolbarController::OnPriority()
{
    if (!memoData() || refuseWhenLocked())
        return;
    Data_Note& note = *session_.memoData();
    note.setPriority(nextPriority(note.priority()));
    applyToolbarLook();
    session_.modifiedNote = true;
}

// ---- Settings menu, paper and font -------------------------------------------------------

void EditorToolbarController::OnSetting()
{
    if (!memoData() || popoverShowing())
        return;
    auto* menu = new NoteSettingMenuCtrl(*memoData());
    connect(menu, &NoteSettingMenuCtrl::responseNoteSettingMenuCtrl, this, &EditorToolbarController::Response_NoteSettingMenuCtrl);
    popoverKind_ = PopoverKind::Other;
    present(menu, {}, {}, settings_, Popover::Arrow::Down);
}

void EditorToolbarController::Response_NoteSettingMenuCtrl(int code)
{
    // The settings menu is closed before the answer is acted on, because three of the four answers
    // can open another popover or remove the note. With the kind cleared, its dismissal has no
    // side effect on what follows.
    popoverKind_ = PopoverKind::None;
    if (popover_)
        popover_->dismiss();
    switch (code) {
    case 1: openKindMenu(KindMenu, settings_, Popover::Arrow::Down); break;
    // The answers and the modes run in opposite order: 2 opens the screen in mode 1, and 3 in mode
    // 0.
    case 2: OnChangeTheme(1); break;
    case 3: OnChangeTheme(0); break;
    case 4: panel_.deleteNote(); break;
    default: break;
    }
}

void EditorToolbarController::OnChangeTheme(int mode)
{
    if (!memoData())
        return;
    // Ends any running edit before the screen is built, so the font, size and paper handed over
    // are read from the note after that.
    panel_.doneEdit(false);
    const Data_Note& note = *memoData();
    auto* screen = new ChangeTheme(mode, note.fontidx(), note.fontsize(), note.bgidx());
    connect(screen, &ChangeTheme::responseChangeTheme, this, &EditorToolbarController::Response_ChangeTheme);
    present(screen, {}, {}, settings_, Popover::Arrow::Down);
    popoverKind_ = PopoverKind::Theme;
}

// Can be answered repeatedly while the screen stays open, each choice being applied to the note at
// once. An index of -1 leaves that part alone, and fontSize counts only together with a font
// index.
void EditorToolbarController::Response_ChangeTheme(int bgIdx, int fontIdx, int fontSize, int closeType)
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
        panel_.applyLook();
        panel_.resizeScrollView();
    }
    if (fontIdx != -1) {
        note.setFontidx(fontIdx);
        note.setFontsize(fontSize);
        panel_.applyLook();
        panel_.resizeScrollView();
        body_->scrollToTop();
    }
    // popoverKind_ is left at Theme on purpose here, unlike in the other answers: the dismissed
    // handler then calls doneEdit.
    if (closeType == 1 && popover_)
        popover_->dismiss();
}

// ---- Kinds ---------------------------------------------------------------------------

void EditorToolbarController::openKindMenu(int menuType, QWidget* anchor, Popover::Arrow arrow)
{
    if (!memoData())
        return;
    Grants grants;
    grants.platformVersion = gSettings.systemVersion;
    grants.calendarGrant = gDBAccess ? gDBAccess->calendarGrant() : 0;
    grants.reminderGrant = gDBAccess ? gDBAccess->reminderGrant() : 0;
    const int filter = session_.folderData() ? session_.folderData()->filter() : 0x1111;
    // Only the menu that changes an existing note's kind marks the current one; -1 marks no row.
    const int preselected = menuType == KindMenu ? memoData()->notetype() : -1;
    auto* menu = new PopupMenuCtrl(menuType, preselected, enabledRows(menuType, filter, grants));
    connect(menu, &PopupMenuCtrl::answered, this, [this](int type, int row) { panel_.popupMenuAnswered(type, row); });
    present(menu, menu->title(), menu->contentSize(), anchor, arrow);
    popoverKind_ = PopoverKind::Menu;
}

void EditorToolbarController::kindMenuAnswer(int menuType, int row)
{
    // A choice from the add menu must free the button that OnAddLongTap disabled, and this happens
    // even when there is no note to act on.
    add_->setDown(false);
    add_->setEnabled(true);
    if (!memoData())
        return;
    if (menuType == KindMenu) {
        const int wanted = kindForRow(KindMenu, row);
        // The rule compares the present kind with the wanted one and says whether to do nothing,
        // change at once or ask first.
        switch (kindChange(memoData()->notetype(), wanted)) {
        case KindChange::Nothing:
            selectedTypeIdx_ = 0;
            break;
        case KindChange::AtOnce:
            changeTemplete(wanted);
            break;
        case KindChange::Ask: {
            // The sheet is answered later, so the wanted kind waits in this field. Index 0
            // confirms it, any other index drops it, and both reset the field to 0.
            selectedTypeIdx_ = wanted;
            AlertQuestion sheet;
            sheet.style = AlertQuestion::Style::ActionSheet;
            sheet.title = LocalizedString(QStringLiteral("38_03"));
            sheet.buttons = {LocalizedString(QStringLiteral("31_05")), LocalizedString(QStringLiteral("31_06"))};
            sheet.destructiveIndex = 0;
            sheet.cancelIndex = 1;
            sheet.anchor = anchorOf(settings_);
            showAlert(&view_, sheet, [this](int index, const QStringList&) {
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
        // The host is asked from the callback that doneEdit is given. The code is copied into it
        // because choice is a local that is gone once this method returns.
        panel_.doneEdit(true, [this, code = choice.hostCode] { panel_.post(code, 0); });
        return;
    }
    // The add menu makes another note, in the current folder or in folder 0 without one. The new
    // note's own kind menu changes the note already open.
    if (menuType == AddMenu) {
        panel_.newNote(session_.folderData() ? session_.folderData()->idx() : 0, true, std::nullopt, true, choice.kind);
        return;
    }
    startNewNoteOfKind(choice.kind);
}

// Needs an open note, which kindMenuAnswer has checked. The kind is set before the dates because
// the starting dates depend on it.
void EditorToolbarController::startNewNoteOfKind(int kind)
{
    fadeKindButton(false);
    changeTemplete(kind);
    NewNoteDefaults::beginEditDates(*session_.memoData(), kind, panel_.initDate(), Clock::now());
    panel_.refreshFolderAndDate();
    // changeTemplete has shown the note already, but before its dates were set, so it is shown
    // again.
    panel_.showTemplete();
    // Kind 0, the plain note, goes straight to typing; the other kinds start at the title.
    if (kind == 0)
        panel_.showKeyboard();
    else
        panel_.editTitle();
}

// Changes the open note's kind and shows it, but does not save: callers that want it stored at
// once call doneEdit themselves.
void EditorToolbarController::changeTemplete(int kind)
{
    if (!memoData())
        return;
    ToolbarRules::changeKind(*session_.memoData(), kind);
    panel_.showTemplete();
    session_.modifiedNote = true;
    noteDataChanged = true;
    body_->scrollToTop();
}

void EditorToolbarController::OnChangeTypeForNewNote()
{
    if (popoverShowing())
        return;
    openKindMenu(NewNoteKindMenu, kindButton_, state_.isVertical ? Popover::Arrow::Up : Popover::Arrow::Right);
}

void EditorToolbarController::OnAddLongTap()
{
    add_->setDown(false);
    add_->update();
    // Lets the button finish handling the long tap before the menu opens. The conditions are
    // tested inside, since the note or the popover may have changed by then.
    QTimer::singleShot(0, this, [this] {
        if (popoverShowing() || !memoData())
            return;
        // Stays disabled while the menu is up; kindMenuAnswer or the popover's dismissal enables
        // it again.
        add_->setEnabled(false);
        openKindMenu(AddMenu, add_, Popover::Arrow::Up);
    });
}

void EditorToolbarController::fadeKindButton(bool in)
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
    // Sets the starting opacity and makes sure the effect exists, as the animation below takes it
    // from the button.
    setAlpha(kindButton_, in ? 0 : 1);
    auto* a = new QPropertyAnimation(kindButton_->graphicsEffect(), "opacity", &view_);
    a->setDuration(KindButtonFade::kFadeMs);
    a->setStartValue(in ? 0.0 : 1.0);
    a->setEndValue(in ? 1.0 : 0.0);
    // Hidden only once the fade has ended. Left visible at opacity 0, the button would still take
    // clicks.
    if (!in)
        connect(a, &QPropertyAnimation::finished, kindButton_, &QWidget::hide);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void EditorToolbarController::bodyScrolled()
{
    // kindFade_ knows whether the button is up and due to go, so scrolling does not start a fade
    // each time.
    if (kindFade_.bodyScrolled())
        fadeKindButton(false);
}

void EditorToolbarController::bodyTouched()
{
    if (kindFade_.passedThrough())
        fadeKindButton(false);
}

// ---- Info panel ------------------------------------------------------------------------

void EditorToolbarController::OnEditSetting()
{
    if (infoPanel_)
        infoPanel_->showSetting(body_->textEdit()->verticalScrollBar()->value());
}

// infoAnswer turns the code into a set of flags, handled in a fixed order: the lock first, then
// the change to a plain note, the redraw, the modified flags, the options and the save. The plain
// note and the options return early, having called doneEdit themselves.
void EditorToolbarController::Response_TempleteInfo(int code)
{
    const InfoAnswer a = infoAnswer(code);
    if (a.checkLock && refuseWhenLocked())
        return;
    if (a.toPlainNote) {
        changeTemplete(0);
        panel_.doneEdit(true);
        return;
    }
    if (a.showPanel && infoPanel_ && memoData()) {
        infoPanel_->redraw(*session_.memoData());
        panel_.resizeScrollView();
    }
    // Comes before the calls to doneEdit below, so the note already counts as modified when they
    // run.
    if (a.markModified) {
        session_.modifiedNote = true;
        noteDataChanged = true;
    }
    if (a.openOptions) {
        if (!infoPanel_)
            return;
        panel_.doneEdit(true);
        const int offset = body_->textEdit()->verticalScrollBar()->value();
        // The tag row's height less the distance scrolled: a row of 38 with the body scrolled by
        // 10 gives 28.
        infoPanel_->showSetting(panel_.tagRowHeight() - offset);
        return;
    }
    if (a.save)
        panel_.doneEdit(true);
}
