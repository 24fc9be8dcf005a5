#pragma once
// The tag row above the editor's body: loading, adding, writing and comparing
// the note's tags, the tag list panel, and showing or hiding the row as the
// body scrolls. The row's rules are TagRowRules and TagRules; this class
// applies them to the row's widgets.

#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditingState.h"
#include "editor/screen/EditorCompanions.h"
#include "editor/screen/EditorLayout.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QColor;
class QWidget;
class SingleViewBody;
class TagField;
class TagListPanel;

class EditorTagController : public QObject {
    Q_OBJECT
public:
    // What the tag row asks of the rest of the panel.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual void resizeScrollView() = 0;
        virtual void showEditingLook(bool editing) = 0;
        // The body scrolled (the kind button of a new note fades).
        virtual void bodyScrolled() = 0;
        // The edit lock's gate: true (the lock message shown) on a locked note.
        virtual bool refuseWhenLocked() = 0;
    };

    // The panel's parts the row reads; all outlive the controller.
    struct Parts {
        QWidget& view;   // the editor: parent of the tag list panel
        SingleViewBody& body;
        NoteEditSession& session;
        EditingState& state;
        const EditorLayout::Frames& frames;
        const std::unique_ptr<InfoPanel>& infoPanel;
        const int& fontHeight;
        const bool& isWhileClosing;
    };

    EditorTagController(Parts parts, Panel& panel);

    TagField* tagField() const { return tagField_; }
    TagListPanel* tagListView() const;
    int tagHeight() const { return tagHeight_; }
    bool tagRowShown() const { return tagRowShown_; }
    // The row's height in the layout: 0 while it is hidden.
    int shownHeight() const { return tagRowShown_ ? tagHeight_ : 0; }

    void addTag(const QString& text);
    void updateTag();
    bool isUpdateTag() const;
    // NoteEditFields::storeChangedTags: text left in the field counts as a tag.
    bool storeChangedTags();
    void OnTagList();
    void Response_TagListView(int code, const QString& name);

    // A new note's empty row, and a stored note's tags.
    void initTagList();
    void loadTagList();
    // A locked note's row takes no tag: its chips' crosses, its typing line
    // and its list button refuse until the note is unlocked.
    void setLocked(bool locked);
    // The row's colours for the note's paper.
    void applyLook(const QColor& text, const QColor& icons);
    void resetTagEditorPos();
    void resetInset();
    void bodyScrolled(int value);
    // A wheel turn at the top of the body: direction 0 up, 1 down.
    void snapTagRow(int direction);

private:
    void createTagDlg();
    void floatTagEditor(bool on);
    void tagListAnimation(bool show);
    const std::optional<Data_Note>& memoData() const { return session_.memoData(); }

    Panel& panel_;
    QWidget& view_;
    SingleViewBody* body_;
    NoteEditSession& session_;
    EditingState& state_;
    const EditorLayout::Frames& frames_;
    const std::unique_ptr<InfoPanel>& infoPanel_;
    const int& fontHeight_;
    const bool& isWhileClosing_;

    TagField* tagField_ = nullptr;
    QPointer<TagListPanel> tagListView_;
    int tagHeight_ = 38;
    bool tagRowShown_ = false;
    bool isLoadingTag_ = false;
    QString editorTags_;   // the note's tags string in the editor's named form
    double lastScrollY_ = 0;
    int scrollDirection_ = 255;
};
