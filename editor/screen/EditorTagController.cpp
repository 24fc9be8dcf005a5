// The tag row above the editor's body: loading, adding, writing and comparing
// tags, the tag list panel, and showing or hiding the row as the body scrolls.

#include "editor/screen/EditorTagController.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/screen/EditorTheme.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagSuggestions.h"
#include "editor/tags/TagListPanel.h"
#include "editor/tags/TagRowRules.h"
#include "editor/tags/TagRules.h"
#include "platform/core/Strings.h"
#include "platform/ui/ViewAnimation.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"

#include <QPointer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace {
// Handed to TagRules::write as its lookup from name to id. Without an open store each name gives
// 0.
int idOfTag(const QString& name) { return gDBAccess ? gDBAccess->getIdFromTag(name) : 0; }
}

EditorTagController::EditorTagController(Parts parts, Panel& panel)
    : panel_(panel)
    , view_(parts.view)
    , body_(&parts.body)
    , session_(parts.session)
    , state_(parts.state)
    , frames_(parts.frames)
    , infoPanel_(parts.infoPanel)
    , fontHeight_(parts.fontHeight)
    , isWhileClosing_(parts.isWhileClosing)
{
    // The field is made here, before any other method can run, which is why most of them use
    // tagField_ without a null check.
    createTagDlg();
}

void EditorTagController::createTagDlg()
{
    if (tagField_)
        return;
    tagField_ = new TagField(body_->widget());
    tagField_->setObjectName(QStringLiteral("tagField"));
    tagField_->setPlaceholder(LocalizedString(QStringLiteral("38_06")));
    // Suggestions while a tag is typed; owned by the field's line edit.
    new TagSuggestions(tagField_->lineEdit());
    tagField_->hide();
    tagHeight_ = TagRowRules::kMinHeight;
    connect(tagField_, &TagField::resized, this, [this](int h) {
        // Filling the field while a note loads can change its size. That must not lay out the
        // panel halfway through; loadTagList measures the height itself once the tokens are in.
        if (isLoadingTag_)
            return;
        tagHeight_ = TagRowRules::tagHeight(h);
        panel_.resizeScrollView();
    });
    connect(tagField_, &TagField::cellAdded, this, [this](int) {
        if (!isLoadingTag_)
            tagRowShown_ = true;
    });
    connect(tagField_, &TagField::editingBegan, this, [this] {
        // The lock is asked first, so on a locked note the editing state is not consulted at all.
        // A refusal gives the focus back before any editing state or look has changed.
        if (panel_.refuseWhenLocked() || !state_.fieldShouldBegin(EditingState::TagControl, false)) {
            tagField_->lineEdit()->clearFocus();
            return;
        }
        state_.currentEditingControl = EditingState::TagControl;
        panel_.showEditingLook(true);
        if (memoData())
            editingNoteIdx = memoData()->idx();
        floatTagEditor(true);
    });
    connect(tagField_, &TagField::editingEnded, this, [this] {
        state_.controlDidEnd(EditingState::TagControl);
        panel_.showEditingLook(false);
        floatTagEditor(false);
    });
    connect(tagField_, &TagField::listButtonTapped, this, &EditorTagController::OnTagList);
}

// Empties the row without laying out the panel, so the caller has to do that afterwards. The
// loading flag keeps the field's own signals from showing the row again or resizing the panel
// meanwhile.
void EditorTagController::initTagList()
{
    isLoadingTag_ = true;
    tagField_->setTokens({});
    tagField_->clearTyped();
    editorTags_.clear();
    tagHeight_ = TagRowRules::kMinHeight;
    tagRowShown_ = false;   // a new note has no tags: the row starts hidden
    isLoadingTag_ = false;
}

// Leaves tagRowShown_ as it was, since cellAdded is ignored during loading; resetInset decides
// later whether the row shows. Without a store the tags load as empty.
void EditorTagController::loadTagList()
{
    if (!memoData())
        return;
    isLoadingTag_ = true;
    const QString stored = gDBAccess ? gDBAccess->getTagStrByNoteIdx(memoData()->idx()) : QString();
    tagField_->setTokens(TagRules::namesOf(stored));
    tagField_->clearTyped();
    // The editor keeps the tags in their named form; a save gives the note
    // the store's numbered form, which is no base for comparing.
    editorTags_ = stored.isEmpty() ? QString() : stored;
    session_.memoData()->setTags(editorTags_);
    if (gDBAccess) {
        QStringList names;
        for (const auto& [name, count] : gDBAccess->getTagList(0))
            names << name;
        tagField_->setSuggestions(names);
    }
    // Measured at the field's present width while the loading flag is still up; resetTagEditorPos
    // fits the field again when it places the row.
    tagHeight_ = TagRowRules::tagHeight(tagField_->heightForWidth(tagField_->width()));
    isLoadingTag_ = false;
}

void EditorTagController::setLocked(bool locked) { tagField_->setEnabled(!locked); }

void EditorTagController::addTag(const QString& text)
{
    if (tagField_->addTag(text))
        tagRowShown_ = true;
    panel_.resizeScrollView();
}

TagListPanel* EditorTagController::tagListView() const { return tagListView_; }

void EditorTagController::applyLook(const QColor& text, const QColor& icons)
{
    tagField_->setTextColor(text);
    tagField_->setIconColor(icons);
    tagField_->setPlaceholder(LocalizedString(QStringLiteral("38_06")));
}

// Compares the chips now in the field with editorTags_, the base set by the last load or
// updateTag.
bool EditorTagController::isUpdateTag() const { return TagRules::isUpdateTag(tagField_->tokens(), editorTags_); }

// Writes the chips to the note and makes them the new base, so a later isUpdateTag measures from
// here.
void EditorTagController::updateTag()
{
    editorTags_ = TagRules::write(tagField_->tokens(), idOfTag);
    if (memoData())
        session_.memoData()->setTags(editorTags_);
}

// Returns true only when the tags differ from the base and have been written to the note. The
// typed text has to become a chip first, or the comparison would miss it.
bool EditorTagController::storeChangedTags()
{
    // Text left in the field counts as a tag.
    const QString typed = TagRules::cleanName(tagField_->typedText());
    if (!typed.isEmpty())
        tagField_->addTag(typed);
    if (tagListView_)
        tagListAnimation(false);
    if (!isUpdateTag()) {
        // The note may hold the numbered form after a save, so the editor's form is put back even
        // when no tag changed.
        if (memoData())
            session_.memoData()->setTags(editorTags_);
        return false;
    }
    updateTag();
    return true;
}

// ---- Placement ---------------------------------------------------------------------

void EditorTagController::resetTagEditorPos()
{
    if (!tagField_)
        return;
    const int width = frames_.body.width() - 2 * EditorLayout::kTextInset;
    // Being wanted is not enough: the text must leave room for the row. While the body is edited
    // with the keyboard up its insets are zero, so the row hides although tagRowShown_ stays true.
    const bool shown = tagRowShown_ && frames_.bodyInsets.top() >= tagHeight_;
    tagField_->setVisible(shown);
    if (!shown)
        return;
    // The first call gives the field its width, 768 - 2 * 20 = 728, which sizeToFit needs to wrap
    // the chips. The second keeps that width and takes the height found.
    tagField_->setGeometry(EditorLayout::kTextInset, 2, width, tagHeight_);
    tagField_->sizeToFit();
    tagField_->setGeometry(EditorLayout::kTextInset, 2, width, tagField_->height());
    tagField_->raise();
}

// Turning it off only clears the backdrop. The row stays shown until resetInset, snapTagRow or
// initTagList hides it.
void EditorTagController::floatTagEditor(bool on)
{
    if (on && memoData()) {
        QColor back = EditorTheme::colorsForBackground(memoData()->bgidx()).body;
        back.setAlphaF(0.2);
        tagField_->setBackdrop(back);
        tagRowShown_ = true;
    } else {
        tagField_->setBackdrop(Qt::transparent);
    }
    panel_.resizeScrollView();
}

void EditorTagController::resetInset()
{
    if (isWhileClosing_ || !memoData())
        return;
    if (state_.currentEditingControl == EditingState::BodyControl)
        return;
    body_->scrollToTop();
    const int P = infoPanel_ ? infoPanel_->getHeight() : 0;
    const std::optional<TagRowRules::Insets> insets =
        TagRowRules::resetInset(false, false, !tagField_->tokens().isEmpty(), P, fontHeight_);
    // The rule gives insets only when the row is to be hidden; no value means it stays in view.
    tagRowShown_ = !insets.has_value();
    panel_.resizeScrollView();
}

// ---- Scrolling ---------------------------------------------------------------------

void EditorTagController::bodyScrolled(int value)
{
    // The direction needs the previous position, so lastScrollY_ is replaced only afterwards.
    scrollDirection_ = TagRowRules::direction(lastScrollY_, value);
    lastScrollY_ = value;
    panel_.bodyScrolled();
}

// A wheel turn at the top of the body pulls the row in or pushes it out, as a
// drag let go does: the row is either fully shown or hidden.
void EditorTagController::snapTagRow(int direction)
{
    if (state_.currentEditingControl == EditingState::BodyControl || tagField_->isEditing())
        return;
    QScrollBar* bar = body_->textEdit()->verticalScrollBar();
    if (bar->value() != 0)
        return;
    const int P = infoPanel_ ? infoPanel_->getHeight() : 0;
    const int T = tagHeight_;
    // Offsets count upwards from the text's first line as negative numbers. With an info panel of
    // 100 and a row of 38, the row in full view is -138 and the row hidden is -100.
    const double y = tagRowShown_ ? -(P + T) : -P;
    const TagRowRules::Snap s = TagRowRules::snap(false, y, bar->maximum() > 0, P, T, fontHeight_, direction);
    bool shown = tagRowShown_;
    // Only the rule's end position is used, not its movement: a target of -138 in that example
    // shows the row and -100 hides it. Insets marked setInsetsFirst leave the row as it is.
    if (s.kind == TagRowRules::Snap::Kind::ScrollTo)
        shown = s.y <= -(P + T);
    else if (s.kind == TagRowRules::Snap::Kind::SetInsets && !s.setInsetsFirst)
        shown = s.insets.top >= P + T;
    if (shown != tagRowShown_) {
        tagRowShown_ = shown;
        panel_.resizeScrollView();
    }
}

// ---- Tag list panel ------------------------------------------------------------------

void EditorTagController::OnTagList()
{
    if (tagListView_) {
        tagListAnimation(false);
        return;
    }
    QStringList names;
    if (gDBAccess) {
        for (const auto& [name, count] : gDBAccess->getTagList(0))
            names << name;
    }
    auto* panel = new TagListPanel(names, &view_);
    panel->setObjectName(QStringLiteral("tagListView"));
    connect(panel, &TagListPanel::answered, this, &EditorTagController::Response_TagListView);
    tagListView_ = panel;
    tagListAnimation(true);
}

// Code 1 with a name that is not empty after cleaning adds the tag; whatever the answer, the panel
// closes.
void EditorTagController::Response_TagListView(int code, const QString& name)
{
    const QString clean = TagRules::cleanName(name);
    if (code == 1 && !clean.isEmpty())
        addTag(clean);
    tagListAnimation(false);
}

void EditorTagController::tagListAnimation(bool show)
{
    TagListPanel* panel = tagListView_;
    if (!panel)
        return;
    if (show) {
        panel->move(10, 140);
        panel->show();
        panel->raise();
    } else {
        // Cleared before the fade ends, so a second hide does nothing and a tap on the list button
        // meanwhile opens a new panel. The local pointer still reaches the one going away.
        tagListView_ = nullptr;
    }
    if (!gSettings.animateTransitions) {
        panel->setWindowOpacity(1);
        // The call can come from the panel's own answered signal, so it is deleted later and not
        // while it is still emitting.
        if (!show)
            panel->deleteLater();
        return;
    }
    // Through the views' alpha, which redraws the panel at each step and
    // drops the effect once shown: a bare effect drew the picture it took
    // during the fade at its old window place after a turn.
    if (show)
        ViewAnimation::setAlpha(panel, 0);
    // The editor owns the panel and may destroy it within the 300 ms; the guarded pointer is then
    // null and the end of the fade does nothing.
    QPointer<TagListPanel> gone(panel);
    ViewAnimation::animateAlpha(panel, show ? 1.0 : 0.0, 300,
                                show ? std::function<void()>() : [gone] { if (gone) gone->deleteLater(); },
                                show ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
}
