// Construction, layout, look and the editing state of the editor panel.

#include "editor/screen/TextEditor.h"

#include "model/EditingNote.h"
#include "platform/core/NotificationCenter.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/EditorTheme.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TitleFieldLook.h"
#include "editor/screen/ToolbarLook.h"
#include "platform/core/Strings.h"
#include "platform/ui/KeyboardModel.h"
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
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

namespace {

DrawnButton* makeButton(QWidget* parent, const QString& picture, const QString& titleKey = {})
{
    auto* b = new DrawnButton(parent);
    if (!picture.isEmpty())
        b->setImage(ImageCatalog::image(picture), DrawnButton::Normal);
    if (!titleKey.isEmpty())
        b->setText(LocalizedString(titleKey));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TextEditor::TextEditor(EditorHost* host, QWidget* parent, EditorCompanions* companions)
    : QWidget(parent)
    , host_(host)
    , ownCompanions_(companions ? nullptr : std::make_unique<EditorCompanions>())
    , companions_(companions ? companions : ownCompanions_.get())
    , session_(*this)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(EditorLayout::kEditorWidth, EditorLayout::kPortraitHeight);
    hide();
    buildControls();
    // The editor itself, not its first text control, has the focus when its
    // window activates: editing begins only when asked. It takes no focus
    // on a click: a press on Done or "‹" must not end the editing before the
    // button acts (Done would hide under the pointer).
    setFocusPolicy(Qt::NoFocus);
    setFocus(Qt::OtherFocusReason);
    // A sync run that rewrote the open note says so; the editor answers.
    NotificationCenter::defaultCenter().addObserver(this, kNotiSyncRewroteNote, [this](const Notification& n) {
        syncRewroteNote(n.object.toInt());
    });
}

TextEditor::~TextEditor()
{
    infoPanel_.reset();
    body_.reset();
}

void TextEditor::buildControls()
{
    if (notePage_)
        return;
    auto* shadow = new QLabel(this);
    shadow->setObjectName(QStringLiteral("shadow"));

    notePage_ = new QWidget(this);
    notePage_->setObjectName(QStringLiteral("notePage"));
    background_ = new QLabel(notePage_);
    background_->setScaledContents(true);
    bodyParent_ = new QWidget(notePage_);
    bodyParent_->setGeometry(20, 64, 290, 346);
    body_ = std::make_unique<SingleViewBody>(bodyParent_);
    body_->setContentInsets(QMargins());
    connectBody();

    titleBackdrop_ = new QLabel(notePage_);
    titleBackdrop_->setScaledContents(true);
    titleBackdrop_->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("title_edit.png"))));
    titleBackdrop_->hide();
    titleField_ = new QLineEdit(notePage_);
    titleField_->setObjectName(QStringLiteral("titleField"));
    titleField_->setFrame(false);
    titleField_->setAlignment(Qt::AlignCenter);
    titleField_->setFont(FunctionAppearance::defaultBoldFontWithSize(20));
    titleField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    titleField_->setProperty("tag", 2);
    titleField_->installEventFilter(this);

    folderButton_ = makeButton(notePage_, {});
    folderButton_->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
    folderButton_->setContentLeftAligned(true);
    dateButton_ = makeButton(notePage_, {});
    dateButton_->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
    dateButton_->setTitleColor(QColor(242, 101, 34), DrawnButton::Highlighted);
    priorityButton_ = makeButton(notePage_, QStringLiteral("check_priority_0.png"));

    back_ = makeButton(this, QStringLiteral("topicon_back.png"));
    add_ = new UIButtonWithLongTap(this);
    add_->setImage(ImageCatalog::image(QStringLiteral("topicon_new.png")), DrawnButton::Normal);
    add_->setTag(112);
    add_->setFocusPolicy(Qt::NoFocus);
    done_ = makeButton(this, {}, QStringLiteral("31_08"));
    done_->setTitleFont(FunctionAppearance::defaultBoldFontWithSize(18));
    done_->setAdjustsFontSizeToFitWidth(true);
    done_->hide();
    prev_ = makeButton(this, QStringLiteral("icon_docleft.png"));
    next_ = makeButton(this, QStringLiteral("icon_docright.png"));
    share_ = makeButton(this, QStringLiteral("icon_doc_export.png"));
    settings_ = makeButton(this, QStringLiteral("icon_doc_info.png"));
    attach_ = makeButton(this, QStringLiteral("icon_doc_attach.png"));
    lock_ = makeButton(this, QStringLiteral("icon_doc_lockoff.png"));
    lock_->setImage(ImageCatalog::image(QStringLiteral("icon_doc_lockon.png")), DrawnButton::Selected);
    prev_->setEnabled(false);
    next_->setEnabled(false);
    share_->setEnabled(false);

    progressBackdrop_ = new QLabel(this);
    progressBackdrop_->setScaledContents(true);
    progressBackdrop_->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("popup_msg2.png"))));
    progressBackdrop_->hide();
    indicator_ = new ActivityIndicator(this);
    indicator_->setHidesWhenStopped(true);
    indicator_->setGeometry(150, 230, 30, 30);
    indicator_->hide();

    connect(back_, &QAbstractButton::clicked, this, &TextEditor::OnUserClose);
    connect(done_, &QAbstractButton::clicked, this, [this] { doneEdit(true); });
    connect(prev_, &QAbstractButton::clicked, this, &TextEditor::OnPrevNote);
    connect(next_, &QAbstractButton::clicked, this, &TextEditor::OnNextNote);
    connect(share_, &QAbstractButton::clicked, this, &TextEditor::OnShare);
    connect(lock_, &QAbstractButton::clicked, this, &TextEditor::OnEditLock);
    connect(attach_, &QAbstractButton::clicked, this, &TextEditor::OnAttach);

    keyBar_ = new KeyBar(this);
    keyBar_->hide();
    // A click on a key hands the focus to the body, which has it already:
    // the key acts and the caret stays (the editor itself takes click focus).
    keyBar_->setFocusPolicy(Qt::ClickFocus);
    keyBar_->setFocusProxy(body_->widget());
    connect(keyBar_, &KeyBar::keySent, this, &TextEditor::sendKey);
    connect(keyBar_, &KeyBar::checkboxPressed, this, &TextEditor::addAttachTodo);
    connect(add_, &QAbstractButton::clicked, this, [this] {
        const int kind = memoData() && session_.folderData() ? session_.folderData()->type() : 0;
        newNote(session_.folderData() ? session_.folderData()->idx() : 0, true, std::nullopt, true, kind);
    });
    buildToolbarExtras();
    resizeScrollView();
}

DrawnButton* TextEditor::button(const QString& role) const
{
    if (role == QLatin1String("back")) return back_;
    if (role == QLatin1String("add")) return add_;
    if (role == QLatin1String("done")) return done_;
    if (role == QLatin1String("prev")) return prev_;
    if (role == QLatin1String("next")) return next_;
    if (role == QLatin1String("share")) return share_;
    if (role == QLatin1String("settings")) return settings_;
    if (role == QLatin1String("attach")) return attach_;
    if (role == QLatin1String("lock")) return lock_;
    return nullptr;
}

// ---- Layout -------------------------------------------------------------------

void TextEditor::resizeScrollView()
{
    if (isWhileClosing_)
        return;
    EditorLayout::Input in;
    in.portrait = state_.isVertical;
    in.editorHeight = height();
    in.keyboardUp = state_.isScreenKeyboard;
    in.keyboardHeight = state_.keyboardCY;
    in.currentEditingControl = state_.currentEditingControl;
    in.infoPanelHeight = infoPanel_ ? infoPanel_->getHeight() : 0;
    in.tagHeight = tagRowShown_ ? tagHeight_ : 0;
    in.fontHeight = fontHeight_;
    in.keyBarHeight = keyBarAttached_ ? KeyBar::kHeight : 0;
    frames_ = EditorLayout::layout(in);

    if (QLabel* shadow = findChild<QLabel*>(QStringLiteral("shadow"), Qt::FindDirectChildrenOnly)) {
        shadow->setGeometry(rect());
        shadow->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("list_shadow.png")))
                              .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    notePage_->setGeometry(frames_.page);
    background_->setGeometry(0, 0, frames_.page.width(), frames_.page.height());
    priorityButton_->setGeometry(frames_.priority);
    back_->setGeometry(frames_.back);
    done_->setGeometry(frames_.done);
    add_->setGeometry(frames_.add);
    titleBackdrop_->setGeometry(frames_.titleBackdrop);
    titleField_->setGeometry(frames_.titleField);
    folderButton_->setGeometry(frames_.folderButton);
    dateButton_->setGeometry(frames_.dateButton);
    progressBackdrop_->setGeometry(frames_.progressBackdrop);
    indicator_->setGeometry(frames_.indicator);
    settings_->setGeometry(frames_.settings);
    attach_->setGeometry(frames_.attach);
    share_->setGeometry(frames_.share);
    lock_->setGeometry(frames_.lock);
    prev_->setGeometry(frames_.previous);
    next_->setGeometry(frames_.next);
    // The tool bar shows while the keyboard is down.
    for (DrawnButton* b : {settings_, attach_, share_, lock_, prev_, next_})
        b->setVisible(!state_.isScreenKeyboard);

    keyBar_->setVisible(keyBarAttached_);
    if (keyBarAttached_) {
        keyBar_->setGeometry(frames_.keyBar);
        keyBar_->raise();
    }
    bodyParent_->setGeometry(frames_.bodyParent);
    body_->widget()->setGeometry(frames_.body);
    body_->setContentInsets(frames_.bodyInsets);
    if (infoPanel_) {
        QWidget* w = infoPanel_->widget();
        // Above the first line, inside the top inset, scrolling with the text.
        w->setParent(body_->widget());
        w->setGeometry(frames_.infoPanel.translated(0, frames_.bodyInsets.top()));
        w->setVisible(frames_.bodyInsets.top() > 0);
    }
    resetTagEditorPos();
}

void TextEditor::rotateScreen(bool portrait)
{
    const EditingState::Effects e = state_.rotate(portrait);
    resize(EditorLayout::kEditorWidth, portrait ? EditorLayout::kPortraitHeight : EditorLayout::kLandscapeHeight);
    if (e.layout)
        resizeScrollView();
}

void TextEditor::rotateScreenAfter() { applyEffects(state_.rotateAfter()); }

// ---- Look ---------------------------------------------------------------------

void TextEditor::applyLook()
{
    if (!memoData())
        return;
    Data_Note& note = *session_.memoData();
    note.setBgidx(ToolbarRules::normalizedPaper(note.bgidx()));
    background_->setPixmap(QPixmap::fromImage(ToolbarLook::paperImage(note.bgidx(), QSize(768, 1004))));
    const EditorTheme::Colors c = EditorTheme::colorsForBackground(note.bgidx());
    dateButton_->setTitleColor(c.buttonTitle, DrawnButton::Normal);
    folderButton_->setTitleColor(c.buttonTitle, DrawnButton::Normal);
    TitleFieldLook::paint(titleField_, note.bgidx(), !titleBackdrop_->isHidden());
    const QFont font = ToolbarLook::noteFont(note.fontidx(), note.fontsize());
    fontHeight_ = QFontMetrics(font).height();
    body_->setNoteFont(font, c.body);
    body_->setPaperRules(ToolbarLook::paperRuleColor(note.bgidx()));
    applyToolbarLook();
    refreshFolderAndDate();
}

void TextEditor::refreshFolderAndDate()
{
    if (!memoData())
        return;
    const Data_Note& note = *memoData();
    QString title;
    if (gDBAccess) {
        if (const DBAccess::FolderRef f = gDBAccess->getFolderWithIdx(note.folderidx()))
            title = f->title();
    }
    if (title == LocalizedString(QStringLiteral("05_02")) || title.isEmpty()) {
        title = LocalizedString(QStringLiteral("05_06"));
        const QString more = LocalizedString(QStringLiteral("05_07"));
        if (!more.isEmpty())
            title += QLatin1Char(' ') + more;
    }
    folderButton_->setText(title);
    dateButton_->setText(gFunction ? gFunction->getDateStr(note.createdate(), false, 1)
                                   : QDateTime::fromSecsSinceEpoch(qint64(note.createdate().value_or(0)))
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void TextEditor::showEditingLook(bool editing)
{
    titleBackdrop_->setVisible(editing);
    TitleFieldLook::paint(titleField_, memoData() ? memoData()->bgidx() : 0, editing);
    done_->setVisible(editing);
    add_->setVisible(!editing);
}

void TextEditor::showIndi(bool on)
{
    progressBackdrop_->setVisible(on);
    if (on) {
        indicator_->show();
        indicator_->startAnimating();
    } else {
        indicator_->stopAnimating();
        indicator_->hide();
    }
}

// ---- NoteEditFields -------------------------------------------------------------

NoteContent::Body TextEditor::bodyContent() const { return body_->content(); }
void TextEditor::setBodyContent(const NoteContent::Body& body)
{
    body_->setContent(body);
    if (memoData() && (memoData()->html() & NoteContent::kHtmlCheckboxes))
        body_->setCheckboxNote(true);
    ledger_.reset(body);
    willDeleteObject_ = -1;
    latestCursorLocation_ = 0;
}
bool TextEditor::bodyHasText() const { return body_->hasText(); }
bool TextEditor::bodyIsModified() const { return body_->canUndo(); }
QString TextEditor::titleFieldText() const { return TitleFieldLook::read(titleField_); }
void TextEditor::setTitleFieldText(const QString& text) { TitleFieldLook::show(titleField_, text); }
bool TextEditor::hasText() const { return body_->hasText(); }

// ---- Editing state and keyboard ---------------------------------------------------

bool TextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (body_ && (watched == body_->textEdit() || watched == body_->textEdit()->viewport())) {
        // Touches and keys passing through the editor fade the new note's kind button.
        const QEvent::Type t = event->type();
        if ((t == QEvent::KeyPress || t == QEvent::MouseButtonPress) && kindFade_.passedThrough())
            fadeKindButton(false);
        if (t == QEvent::Wheel)
            snapTagRow(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? 0 : 1);
        return QWidget::eventFilter(watched, event);
    }
    if (watched == titleField_ && !KeyboardModel::isWindowSwitch(event)) {
        if (event->type() == QEvent::FocusIn) {
            const bool locked = memoData() && memoData()->editlock() != 0;
            if (!state_.fieldShouldBegin(EditingState::TitleControl, locked)) {
                showPopupMessage(LocalizedString(QStringLiteral("31_04")), this);
                titleField_->clearFocus();
                return true;
            }
            titleBegan();
        } else if (event->type() == QEvent::FocusOut) {
            titleEnded();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TextEditor::titleBegan()
{
    session_.isSetTitle = true;
    state_.currentEditingControl = EditingState::TitleControl;
    titleField_->setClearButtonEnabled(true);
    showEditingLook(true);
    if (memoData())
        editingNoteIdx = memoData()->idx();
}

void TextEditor::titleEnded()
{
    state_.controlDidEnd(EditingState::TitleControl);
    titleField_->setClearButtonEnabled(false);
    showEditingLook(false);
}

void TextEditor::bodyBegan()
{
    state_.bodyShouldBegin();
    keyBarAttached_ = !gSettings.OPT_HIDEUNDOREDO;
    showEditingLook(true);
    refreshUndoKeys();
    resizeScrollView();
    if (memoData())
        editingNoteIdx = memoData()->idx();
}

void TextEditor::bodyEnded()
{
    state_.controlDidEnd(EditingState::BodyControl);
    keyBarAttached_ = false;
    showEditingLook(false);
    resizeScrollView();
}

void TextEditor::applyEffects(const EditingState::Effects& e)
{
    if (e.layout)
        resizeScrollView();
    if (e.scrollToCursor)
        body_->scrollCursorIntoView();
    if (e.code)
        post(*e.code, 0);
    if (e.closeEditor)
        OnUserClose();
}

void TextEditor::keyboardWillShow(int height) { applyEffects(state_.keyboardWillShow(height, popoverVisible_)); }
void TextEditor::keyboardDidShow()
{
    applyEffects(state_.keyboardDidShow());
    QTimer::singleShot(ToolbarRules::KindButtonFade::kPermissionDelayMs, this,
                       [this] { kindFade_.keyboardShownAndWaited(); });
}
void TextEditor::keyboardWillHide() { applyEffects(state_.keyboardWillHide()); }

void TextEditor::closeKeyboard()
{
    if (titleField_->hasFocus())
        titleField_->clearFocus();
    body_->giveUpFocus();
}

void TextEditor::OnEditTitle() { titleField_->setFocus(Qt::OtherFocusReason); }

void TextEditor::showKeyboard() { body_->takeFocus(); }

void TextEditor::mouseReleaseEvent(QMouseEvent* event)
{
    const bool locked = memoData() && memoData()->editlock() != 0;
    if (locked) {
        showPopupMessage(LocalizedString(QStringLiteral("31_04")), this);
    } else if (event->position().x() < 10) {
        post(EditorCode::EdgeTouch, 0);
    }
    QWidget::mouseReleaseEvent(event);
}

int TextEditor::post(int code, int info) { return host_ ? host_->responseTextEditor(code, info) : 0; }
