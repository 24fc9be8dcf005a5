// Construction, layout, look, the editing state and the key bar of the
// editor panel, and the calls its controllers make into each other.

#include "editor/screen/TextEditorPrivate.h"

#include "editor/screen/TextEditor.h"

#include "model/EditingNote.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/EditorTheme.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TitleFieldLook.h"
#include "editor/screen/ToolbarLook.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagListPanel.h"
#include "platform/core/Strings.h"
#include "platform/ui/KeyboardModel.h"
#include "platform/ui/OpenQuestions.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ActivityIndicator.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

namespace {

// An empty picture or title key leaves that part of the button unset. The folder and date buttons
// are made bare this way, and refreshFolderAndDate fills in their text later.
DrawnButton* makeButton(QWidget* parent, const QString& picture, const QString& titleKey = {})
{
    auto* b = new DrawnButton(parent);
    if (!picture.isEmpty())
        b->setImage(ImageCatalog::image(picture), DrawnButton::Normal);
    if (!titleKey.isEmpty())
        b->setText(LocalizedString(titleKey));
    // The button itself never becomes the focus widget, by click or by Tab. Qt may still pass a
    // click's focus on to a parent that accepts it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Without companions from the caller, the panel makes and owns its own set. ownCompanions is
// declared before companions, so the pointer taken from it here is already valid. session is built
// from this object while the widgets and controllers are still null, so these must be in place
// before it calls back into the panel.
TextEditorPrivate::TextEditorPrivate(TextEditor& q, EditorHost* host, EditorCompanions* companions)
    : q(q)
    , host(host)
    , ownCompanions(companions ? nullptr : std::make_unique<EditorCompanions>())
    , companions(companions ? companions : ownCompanions.get())
    , session(*this)
{
    buildControls();
}

// Defined here because the header just forward-declares SingleViewBody, and unique_ptr needs the
// full type to delete it. Members die in reverse order of declaration, so the controllers go
// before the body, session and state they were made from. Keep that order when adding members.
TextEditorPrivate::~TextEditorPrivate() = default;

void TextEditorPrivate::buildControls()
{
    // notePage doubles as the mark that the controls exist, so a second call does nothing.
    if (notePage)
        return;
    QWidget* const editor = &q;
    // No member holds this label: resizeScrollView finds it again by its object name among the
    // editor's direct children. It is created first, so it lies beneath the page and the buttons.
    auto* shadow = new QLabel(editor);
    shadow->setObjectName(QStringLiteral("shadow"));

    notePage = new QWidget(editor);
    notePage->setObjectName(QStringLiteral("notePage"));
    background = new QLabel(notePage);
    background->setScaledContents(true);
    bodyParent = new QWidget(notePage);
    // A starting size, replaced by the computed frame when resizeScrollView runs at the end of
    // this method.
    bodyParent->setGeometry(20, 64, 290, 346);
    body = std::make_unique<SingleViewBody>(bodyParent);
    body->setContentInsets(QMargins());
    connect(body.get(), &EditorBody::editingBegan, this, &TextEditorPrivate::bodyBegan);
    connect(body.get(), &EditorBody::editingEnded, this, &TextEditorPrivate::bodyEnded);
    // keys is still null here. The lambda reads it when the signal arrives, so the body's undo
    // state must not change before makeControllers has run.
    connect(body.get(), &SingleViewBody::undoStateChanged, this, [this] { keys->refreshUndoKeys(); });

    titleBackdrop = new QLabel(notePage);
    titleBackdrop->setScaledContents(true);
    titleBackdrop->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("title_edit.png"))));
    titleBackdrop->hide();
    titleField = new QLineEdit(notePage);
    titleField->setObjectName(QStringLiteral("titleField"));
    titleField->setFrame(false);
    titleField->setAlignment(Qt::AlignCenter);
    titleField->setFont(FunctionAppearance::defaultBoldFontWithSize(20));
    titleField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    titleField->setProperty("tag", 2);
    // The body reports the start and end of editing by signals. For the title, filterEvent works
    // them out from the events this filter passes on.
    titleField->installEventFilter(editor);
    // Return ends the title: typing goes on in the body.
    connect(titleField, &QLineEdit::returnPressed, this, [this] { showKeyboard(); });

    folderButton = makeButton(notePage, {});
    folderButton->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
    folderButton->setContentLeftAligned(true);
    dateButton = makeButton(notePage, {});
    dateButton->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
    dateButton->setTitleColor(QColor(242, 101, 34), DrawnButton::Highlighted);
    priorityButton = makeButton(notePage, QStringLiteral("check_priority_0.png"));

    back = makeButton(editor, QStringLiteral("topicon_back.png"));
    add = new UIButtonWithLongTap(editor);
    add->setImage(ImageCatalog::image(QStringLiteral("topicon_new.png")), DrawnButton::Normal);
    add->setTag(112);
    add->setFocusPolicy(Qt::NoFocus);
    done = makeButton(editor, {}, QStringLiteral("31_08"));
    done->setTitleFont(FunctionAppearance::defaultBoldFontWithSize(18));
    done->setAdjustsFontSizeToFitWidth(true);
    // done and add take turns: showEditingLook shows done while a field is edited and add
    // otherwise.
    done->hide();
    prev = makeButton(editor, QStringLiteral("icon_docleft.png"));
    next = makeButton(editor, QStringLiteral("icon_docright.png"));
    share = makeButton(editor, QStringLiteral("icon_doc_export.png"));
    settings = makeButton(editor, QStringLiteral("icon_doc_info.png"));
    attach = makeButton(editor, QStringLiteral("icon_doc_attach.png"));
    lock = makeButton(editor, QStringLiteral("icon_doc_lockoff.png"));
    lock->setImage(ImageCatalog::image(QStringLiteral("icon_doc_lockon.png")), DrawnButton::Selected);
    prev->setEnabled(false);
    next->setEnabled(false);
    share->setEnabled(false);

    progressBackdrop = new QLabel(editor);
    progressBackdrop->setScaledContents(true);
    progressBackdrop->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("popup_msg2.png"))));
    progressBackdrop->hide();
    indicator = new ActivityIndicator(editor);
    indicator->setHidesWhenStopped(true);
    indicator->setGeometry(150, 230, 30, 30);
    indicator->hide();

    // These lambdas capture this and look up flows and attachments at the click, so they can be
    // connected before makeControllers fills those pointers.
    connect(back, &QAbstractButton::clicked, this, [this] { flows->OnUserClose(); });
    connect(done, &QAbstractButton::clicked, this, [this] { flows->doneEdit(true); });
    connect(prev, &QAbstractButton::clicked, this, [this] { flows->OnPrevNote(); });
    connect(next, &QAbstractButton::clicked, this, [this] { flows->OnNextNote(); });
    connect(share, &QAbstractButton::clicked, this, [this] { flows->OnShare(); });
    connect(lock, &QAbstractButton::clicked, this, [this] { flows->OnEditLock(); });
    connect(attach, &QAbstractButton::clicked, this, [this] { attachments->OnAttach(); });

    keyBar = new KeyBar(editor);
    keyBar->hide();
    // A click on a key hands the focus to the body, which has it already:
    // the key acts and the caret stays (the editor itself takes click focus).
    keyBar->setFocusPolicy(Qt::ClickFocus);
    keyBar->setFocusProxy(body->widget());
    connect(keyBar, &KeyBar::keySent, this, [this](int code) { keys->sendKey(code); });
    connect(keyBar, &KeyBar::checkboxPressed, this, [this] { attachments->addAttachTodo(); });
    // The new note takes the editor's folder, and that folder's type as its kind. With a folder
    // but no note shown, the folder index is still passed but the kind is 0; with no folder, both
    // are 0.
    connect(add, &QAbstractButton::clicked, this, [this] {
        const int kind = memoData() && session.folderData() ? session.folderData()->type() : 0;
        flows->newNote(session.folderData() ? session.folderData()->idx() : 0, true, std::nullopt, true, kind);
    });
    // The controllers are handed the widgets made above, so they come after them. The scroll bar
    // connection and the first layout below both use tags, so they come after this call.
    makeControllers();
    QTextEdit* edit = body->textEdit();
    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, tags.get(), &EditorTagController::bodyScrolled);
    // Both are watched because Qt delivers keys to the text edit itself, but mouse and wheel
    // events to its viewport.
    edit->installEventFilter(editor);
    edit->viewport()->installEventFilter(editor);
    resizeScrollView();
}

// Each controller gets the parts it works on and this object as its Panel, through which it
// reaches the other concerns. The Panel bases are private, so the cast has to happen here:
// make_unique could not convert the reference itself. Parts are filled by position, so an entry's
// place matters as much as its type.
void TextEditorPrivate::makeControllers()
{
    flows = std::make_unique<EditorFlowController>(
        EditorFlowController::Parts{q, *notePage, *companions, *body, session, frames, infoPanel, done, add, prev, next,
                                    share, settings, attach, lock, isShowActionSheet, isWhileClosing},
        static_cast<EditorFlowController::Panel&>(*this));
    // flows must exist by now, because its initType() is one of the parts.
    attachments = std::make_unique<EditorAttachmentController>(
        EditorAttachmentController::Parts{q, host, *companions, *body, session, state, keyBar, attach, popover,
                                          popoverVisible, isShowActionSheet, flows->initType()},
        static_cast<EditorAttachmentController::Panel&>(*this));
    toolbar = std::make_unique<EditorToolbarController>(
        EditorToolbarController::Parts{q, *notePage, *companions, *body, session, state, infoPanel, popover,
                                       popoverVisible, folderButton, dateButton, priorityButton, back, add, prev, next,
                                       share, attach, settings, lock},
        static_cast<EditorToolbarController::Panel&>(*this));
    tags = std::make_unique<EditorTagController>(
        EditorTagController::Parts{q, *body, session, state, frames, infoPanel, fontHeight, isWhileClosing},
        static_cast<EditorTagController::Panel&>(*this));
    keys = std::make_unique<EditorKeyBarController>(
        EditorKeyBarController::Parts{*body, *titleField, *keyBar, session, state},
        static_cast<EditorKeyBarController::Panel&>(*this));
}

// Looks up one of nine buttons by its role name. Any other role gives null, including the folder,
// date and priority buttons, so callers must check the result.
DrawnButton* TextEditorPrivate::button(const QString& role) const
{
    if (role == QLatin1String("back")) return back;
    if (role == QLatin1String("add")) return add;
    if (role == QLatin1String("done")) return done;
    if (role == QLatin1String("prev")) return prev;
    if (role == QLatin1String("next")) return next;
    if (role == QLatin1String("share")) return share;
    if (role == QLatin1String("settings")) return settings;
    if (role == QLatin1String("attach")) return attach;
    if (role == QLatin1String("lock")) return lock;
    return nullptr;
}

// ---- Layout -------------------------------------------------------------------

void TextEditorPrivate::resizeScrollView()
{
    // While the editor closes, the last frames stay in place, whatever asks for a new layout.
    if (isWhileClosing)
        return;
    // The layout is computed from this input and then applied. Anything that changes a value read
    // here, such as fontHeight or keyBarAttached, shows up in the frames at the next call, not
    // before.
    EditorLayout::Input in;
    in.portrait = state.isVertical;
    in.editorHeight = q.height();
    in.keyboardUp = state.isScreenKeyboard;
    in.keyboardHeight = state.keyboardCY;
    in.currentEditingControl = state.currentEditingControl;
    in.infoPanelHeight = infoPanel ? infoPanel->getHeight() : 0;
    in.tagHeight = tags->shownHeight();
    in.fontHeight = fontHeight;
    // The same flag reserves the bar's height here and shows the bar below, so it has to be set
    // before this method is called.
    in.keyBarHeight = keyBarAttached ? KeyBar::kHeight : 0;
    // Stored in the member rather than a local because the flow and tag controllers are given
    // frames too.
    frames = EditorLayout::layout(in);

    if (QLabel* shadow = q.findChild<QLabel*>(QStringLiteral("shadow"), Qt::FindDirectChildrenOnly)) {
        shadow->setGeometry(q.rect());
        shadow->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("list_shadow.png")))
                              .scaled(q.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    notePage->setGeometry(frames.page);
    background->setGeometry(0, 0, frames.page.width(), frames.page.height());
    priorityButton->setGeometry(frames.priority);
    back->setGeometry(frames.back);
    done->setGeometry(frames.done);
    add->setGeometry(frames.add);
    titleBackdrop->setGeometry(frames.titleBackdrop);
    titleField->setGeometry(frames.titleField);
    folderButton->setGeometry(frames.folderButton);
    dateButton->setGeometry(frames.dateButton);
    progressBackdrop->setGeometry(frames.progressBackdrop);
    indicator->setGeometry(frames.indicator);
    settings->setGeometry(frames.settings);
    attach->setGeometry(frames.attach);
    share->setGeometry(frames.share);
    lock->setGeometry(frames.lock);
    prev->setGeometry(frames.previous);
    next->setGeometry(frames.next);
    // The tool bar shows while the keyboard is down.
    for (DrawnButton* b : {settings, attach, share, lock, prev, next})
        b->setVisible(!state.isScreenKeyboard);

    keyBar->setVisible(keyBarAttached);
    // Raised so that it lies above its sibling widgets in the editor.
    if (keyBarAttached) {
        keyBar->setGeometry(frames.keyBar);
        keyBar->raise();
    }
    bodyParent->setGeometry(frames.bodyParent);
    body->widget()->setGeometry(frames.body);
    body->setContentInsets(frames.bodyInsets);
    if (infoPanel) {
        QWidget* w = infoPanel->widget();
        // Above the first line, inside the top inset, scrolling with the text.
        w->setParent(body->widget());
        // The frame is counted from the first text line, so the top inset is added to get the body
        // widget's coordinates: with an inset of 80, a y of -80 becomes 0.
        w->setGeometry(frames.infoPanel.translated(0, frames.bodyInsets.top()));
        // Changing the parent hides a widget in Qt, so visibility is set after it. With no top
        // inset there is no room above the text and the panel stays hidden.
        w->setVisible(frames.bodyInsets.top() > 0);
    }
    // Comes last, once the new frames and the body's geometry are in place.
    tags->resetTagEditorPos();
}

// The state learns the orientation first and the editor is resized next, because the layout reads
// both state.isVertical and q.height(). Of the returned effects just the layout is acted on here;
// rotateScreenAfter puts its own through applyEffects.
void TextEditorPrivate::rotateScreen(bool portrait)
{
    const EditingState::Effects e = state.rotate(portrait);
    q.resize(EditorLayout::kEditorWidth, portrait ? EditorLayout::kPortraitHeight : EditorLayout::kLandscapeHeight);
    if (e.layout)
        resizeScrollView();
}

void TextEditorPrivate::rotateScreenAfter() { applyEffects(state.rotateAfter()); }

// ---- Look ---------------------------------------------------------------------

void TextEditorPrivate::applyLook()
{
    if (!memoData())
        return;
    Data_Note& note = *session.memoData();
    // The normalized paper index is written back into the note first, so the image, the colors,
    // the title and the rules below all use the same value.
    note.setBgidx(ToolbarRules::normalizedPaper(note.bgidx()));
    // The picture is made at one fixed size; the label scales its contents to the page frame.
    background->setPixmap(QPixmap::fromImage(ToolbarLook::paperImage(note.bgidx(), QSize(768, 1004))));
    const EditorTheme::Colors c = EditorTheme::colorsForBackground(note.bgidx());
    dateButton->setTitleColor(c.buttonTitle, DrawnButton::Normal);
    folderButton->setTitleColor(c.buttonTitle, DrawnButton::Normal);
    // A shown backdrop means the title is painted in its editing look. isHidden() is asked instead
    // of isVisible(), because isVisible() is also false while a parent is hidden.
    TitleFieldLook::paint(titleField, note.bgidx(), !titleBackdrop->isHidden());
    const QFont font = ToolbarLook::noteFont(note.fontidx(), note.fontsize());
    // Kept for the layout, which takes the new height into account at the next resizeScrollView.
    fontHeight = QFontMetrics(font).height();
    body->setNoteFont(font, c.body);
    body->setPaperRules(ToolbarLook::paperRuleColor(note.bgidx()));
    toolbar->applyToolbarLook();
    refreshFolderAndDate();
}

void TextEditorPrivate::refreshFolderAndDate()
{
    if (!memoData())
        return;
    const Data_Note& note = *memoData();
    // The editor's folder is the shown note's, read again at every load: +
    // files the next note there, not in a folder an earlier note moved to.
    session.setFolderIdx(note.folderidx());
    // Read after setFolderIdx, so that it is the folder of the note now shown.
    const DBAccess::FolderRef& folder = session.folderData();
    // The folder's own title is used if the folder was found, matches the note and has an index
    // above 0. A note with folder index 0 gets an empty title and so the replacement text below.
    QString title = folder && folder->idx() == note.folderidx() && note.folderidx() > 0 ? folder->title() : QString();
    // A title equal to the 05_02 string is treated like an empty one. The replacement is the 05_06
    // string, followed by a space and the 05_07 string when that one is not empty.
    if (title == LocalizedString(QStringLiteral("05_02")) || title.isEmpty()) {
        title = LocalizedString(QStringLiteral("05_06"));
        const QString more = LocalizedString(QStringLiteral("05_07"));
        if (!more.isEmpty())
            title += QLatin1Char(' ') + more;
    }
    folderButton->setText(title);
    // Without gFunction the date is formatted here from whole seconds since the epoch, in local
    // time. A note with no creation date then counts as 0 seconds.
    dateButton->setText(gFunction ? gFunction->getDateStr(note.createdate(), false, 1)
                                   : QDateTime::fromSecsSinceEpoch(qint64(note.createdate().value_or(0)))
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// Shared by title and body editing. With no note loaded, the title is painted for paper 0.
void TextEditorPrivate::showEditingLook(bool editing)
{
    titleBackdrop->setVisible(editing);
    TitleFieldLook::paint(titleField, memoData() ? memoData()->bgidx() : 0, editing);
    done->setVisible(editing);
    add->setVisible(!editing);
}

// Calls are not counted: one call with false hides the indicator, however many calls with true
// came before.
void TextEditorPrivate::showIndi(bool on)
{
    progressBackdrop->setVisible(on);
    if (on) {
        indicator->show();
        indicator->startAnimating();
    } else {
        indicator->stopAnimating();
        indicator->hide();
    }
}

// ---- NoteEditFields -------------------------------------------------------------

NoteContent::Body TextEditorPrivate::bodyContent() const { return body->content(); }
// The content goes in first, then the checkbox mode, then the attachments are told, so they find
// the body already replaced. The checkbox mode is just switched on here: a note without the flag
// leaves the mode as setContent left it.
void TextEditorPrivate::setBodyContent(const NoteContent::Body& content)
{
    body->setContent(content);
    if (memoData() && (memoData()->html() & NoteContent::kHtmlCheckboxes))
        body->setCheckboxNote(true);
    attachments->bodyReplaced(content);
}
bool TextEditorPrivate::bodyHasText() const { return body->hasText(); }
// Modified means that the body has something to undo. The answer follows the undo history, not a
// comparison with the stored text.
bool TextEditorPrivate::bodyIsModified() const { return body->canUndo(); }
QString TextEditorPrivate::titleFieldText() const { return TitleFieldLook::read(titleField); }
void TextEditorPrivate::setTitleFieldText(const QString& text) { TitleFieldLook::show(titleField, text); }
bool TextEditorPrivate::hasText() const { return body->hasText(); }

// ---- Editing state and keyboard ---------------------------------------------------

bool TextEditorPrivate::filterEvent(QObject* watched, QEvent* event)
{
    // Body events are watched, not taken: returning false lets the text edit handle them as usual.
    if (body && (watched == body->textEdit() || watched == body->textEdit()->viewport())) {
        // Touches and keys passing through the editor fade the new note's kind button.
        const QEvent::Type t = event->type();
        if (t == QEvent::KeyPress || t == QEvent::MouseButtonPress)
            toolbar->bodyTouched();
        // A wheel delta above 0 passes 0, anything else passes 1: 120 gives 0, -120 gives 1, and a
        // purely sideways turn with y 0 also gives 1.
        if (t == QEvent::Wheel)
            tags->snapTagRow(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? 0 : 1);
        return false;
    }
    if (watched == titleField) {
        // take() turns the raw events into a change, so the code below runs when title editing
        // begins or ends and other events pass straight through.
        const FocusEditing::Change change = titleEditing.take(event);
        if (change == FocusEditing::Change::Begins) {
            // The lock is asked first. On a locked note it shows its message and the editing state
            // is not asked at all.
            if (refuseWhenLocked() || !state.fieldShouldBegin(EditingState::TitleControl, false)) {
                titleField->clearFocus();
                // Takes the event, so the title field does not act on an edit that was refused.
                return true;
            }
            titleBegan();
        } else if (change == FocusEditing::Change::Ends) {
            titleEnded();
        }
    }
    return false;
}

// Runs after filterEvent has cleared the lock and the editing state. It marks the title as the
// current control, which the next layout reads.
void TextEditorPrivate::titleBegan()
{
    session.isSetTitle = true;
    state.currentEditingControl = EditingState::TitleControl;
    titleField->setClearButtonEnabled(true);
    showEditingLook(true);
    // Notes which note the editing began in. With no note loaded the earlier value stays.
    if (memoData())
        editingNoteIdx = memoData()->idx();
}

void TextEditorPrivate::titleEnded()
{
    // The state is told which control ended, as titleEnded and bodyEnded both report to it.
    state.controlDidEnd(EditingState::TitleControl);
    titleField->setClearButtonEnabled(false);
    showEditingLook(false);
}

void TextEditorPrivate::bodyBegan()
{
    // Editing has already begun when this signal arrives, so a refusal has to give the focus back.
    // The return keeps the key bar and the editing look from appearing.
    if (refuseWhenLocked() || !state.bodyShouldBegin(false)) {
        body->giveUpFocus();
        return;
    }
    // The bar is attached unless the setting hides it. This comes before resizeScrollView, which
    // reserves the bar's height from this flag.
    keyBarAttached = !gSettings.OPT_HIDEUNDOREDO;
    showEditingLook(true);
    keys->refreshUndoKeys();
    resizeScrollView();
    if (memoData())
        editingNoteIdx = memoData()->idx();
}

void TextEditorPrivate::bodyEnded()
{
    state.controlDidEnd(EditingState::BodyControl);
    // Cleared before the layout, so that the bar is hidden and its height is no longer reserved.
    keyBarAttached = false;
    showEditingLook(false);
    resizeScrollView();
}

// The order matters: the layout comes first, because where the caret must scroll to depends on the
// new body frame. The host is told next, and closing the editor comes last, after the other
// effects are done.
void TextEditorPrivate::applyEffects(const EditingState::Effects& e)
{
    if (e.layout)
        resizeScrollView();
    if (e.scrollToCursor)
        body->scrollCursorIntoView();
    if (e.code)
        post(*e.code, 0);
    if (e.closeEditor)
        flows->OnUserClose();
}

void TextEditorPrivate::keyboardWillShow(int height) { applyEffects(state.keyboardWillShow(height, popoverVisible)); }
void TextEditorPrivate::keyboardDidShow()
{
    applyEffects(state.keyboardDidShow());
    // The kind button's fade is told after a further delay. The timer has this object as its
    // context, so it does not fire once the panel is gone.
    QTimer::singleShot(ToolbarRules::KindButtonFade::kPermissionDelayMs, this,
                       [this] { toolbar->kindFade().keyboardShownAndWaited(); });
}
void TextEditorPrivate::keyboardWillHide() { applyEffects(state.keyboardWillHide()); }

// Ends editing by taking the focus away instead of changing the state here. For the title, the
// focus-out event comes back through filterEvent and runs titleEnded.
void TextEditorPrivate::closeKeyboard()
{
    if (titleField->hasFocus())
        titleField->clearFocus();
    // The tag line ends its editing too: a tag typed and added with Return
    // leaves the line focused and empty, which nothing else would end.
    if (QLineEdit* tagLine = tags->tagField()->lineEdit(); tagLine->hasFocus())
        tagLine->clearFocus();
    body->giveUpFocus();
}

// Just asks for the focus. filterEvent sees the editing begin and can still refuse it, for example
// on a locked note.
void TextEditorPrivate::editTitle() { titleField->setFocus(Qt::OtherFocusReason); }

// Puts the focus in the body; bodyBegan then decides whether editing may go on.
void TextEditorPrivate::showKeyboard() { body->takeFocus(); }

void TextEditorPrivate::mouseReleased(QMouseEvent* event)
{
    // Asked before the position is looked at, so a release anywhere on a locked note shows the
    // lock message.
    if (refuseWhenLocked())
        return;
    // The left edge strip is 10 wide, with 10 itself outside: x 9.5 posts the code, x 10 does not.
    if (event->position().x() < 10) {
        post(EditorCode::EdgeTouch, 0);
    }
}

// With no note loaded this is false. Any edit lock value other than 0 counts as locked, and no
// message is shown, so it suits a plain query.
bool TextEditorPrivate::noteLocked() const { return memoData() && memoData()->editlock() != 0; }

// True means refused: the user has been told and the caller must stop.
bool TextEditorPrivate::refuseWhenLocked()
{
    if (!noteLocked())
        return false;
    showPopupMessage(LocalizedString(QStringLiteral("31_04")), &q);
    return true;
}

// Adds the info panel's open options to the questions that asksAboutTheNote looks for.
bool TextEditorPrivate::isAsking() const
{
    return asksAboutTheNote() || (infoPanel && infoPanel->optionsShown());
}

bool TextEditorPrivate::asksAboutTheNote() const
{
    // An open popover counts by the flag or by the popover itself. popover is a QPointer, so it
    // reads as null once the popover has been destroyed.
    if (popoverVisible || (popover && popover->isOpen()) || isShowActionSheet || attachments->pictureMenu())
        return true;
    if (flows->isDeleting())
        return true;
    // The tag list may not exist yet, and an existing one counts while it is visible.
    if (TagListPanel* list = tags->tagListView(); list && list->isVisible())
        return true;
    return questionOpenOver(&q);
}

// Without a host the answer is 0, which a caller cannot tell from a host that answers 0.
int TextEditorPrivate::post(int code, int info) { return host ? host->responseTextEditor(code, info) : 0; }
void TextEditorPrivate::noteAnswered(quint64 note)
{
    if (host)
        host->noteAnswered(note);
}

// ---- Menus --------------------------------------------------------------------------------

void TextEditorPrivate::Response_PopupMenuCtrl(int menuType, int row)
{
    // The popover is dismissed before the answer is acted on, whichever controller gets it.
    if (popover)
        popover->dismiss();
    // Menu types 11, 17 and 18 belong to the toolbar controller; every other type goes to the
    // attachment controller. A new kind menu has to be added here.
    if (menuType == 11 || menuType == 17 || menuType == 18) {
        toolbar->kindMenuAnswer(menuType, row);
        return;
    }
    attachments->attachMenuAnswer(menuType, row);
}

// ---- The controllers' calls into the panel and each other ------------------------------------

bool TextEditorPrivate::storeChangedTags() { return tags->storeChangedTags(); }
// These forwards let one controller reach another through its Panel. They follow pointers that
// makeControllers fills one at a time, so a controller must not use them from its constructor:
// while flows is being made, the other four are still null.
void TextEditorPrivate::loadTagList() { tags->loadTagList(); }
void TextEditorPrivate::initTagList() { tags->initTagList(); }
void TextEditorPrivate::resetInset() { tags->resetInset(); }
void TextEditorPrivate::lockTagRow(bool locked) { tags->setLocked(locked); }
void TextEditorPrivate::tintTagRow(const QColor& text, const QColor& icons) { tags->applyLook(text, icons); }
// The same height that resizeScrollView feeds into the layout, so the two agree.
int TextEditorPrivate::tagRowHeight() const { return tags->shownHeight(); }
void TextEditorPrivate::fadeKindButton(bool in) { toolbar->fadeKindButton(in); }
bool TextEditorPrivate::kindButtonShown() { return toolbar->kindFade().isShown(); }
// buildControls connects the scroll bar to the tag controller; this is the way on from there to
// the toolbar.
void TextEditorPrivate::bodyScrolled() { toolbar->bodyScrolled(); }
void TextEditorPrivate::showInfoSettings() { toolbar->OnEditSetting(); }
void TextEditorPrivate::infoAnswered(int code) { toolbar->Response_TempleteInfo(code); }
void TextEditorPrivate::takePhoto() { attachments->OnTakePhoto(); }
void TextEditorPrivate::settleAttachments(const NoteContent::Body& keep) { attachments->settle(keep); }
void TextEditorPrivate::attachmentsGone() { attachments->noteGone(); }
// Takes the same path as Response_PopupMenuCtrl, so the popover is dismissed here as well.
void TextEditorPrivate::popupMenuAnswered(int menuType, int row) { Response_PopupMenuCtrl(menuType, row); }
// Passes false, so that editing goes on after the save; doneEditing passes true to end it.
void TextEditorPrivate::saveWithoutEnding() { flows->doneEdit(false); }
void TextEditorPrivate::doneEditing() { flows->doneEdit(true); }
void TextEditorPrivate::attachFromKeyBar() { attachments->OnAttachFromKeyboard(); }
void TextEditorPrivate::removeAllUndo() { keys->removeAllUndo(); }
// The form with a follow-up: then is moved on to the flow controller, which decides when it runs.
void TextEditorPrivate::doneEdit(bool end, std::function<void()> then) { flows->doneEdit(end, std::move(then)); }
void TextEditorPrivate::newNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit,
                                int kind)
{
    flows->newNote(folderIdx, addFromNote, createDate, beginEdit, kind);
}
void TextEditorPrivate::deleteNote() { flows->OnDelete(); }
void TextEditorPrivate::showTemplete() { flows->showTemplete(); }
std::optional<double> TextEditorPrivate::initDate() const { return flows->initDate(); }
