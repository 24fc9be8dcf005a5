#pragma once
// The note body in one text view: text with checkboxes and picture cards as
// text objects (one object character each). Taps on a checkbox toggle it;
// taps on a card open the picture or, in its corner, the picture menu;
// Return and Backspace follow the checkbox and picture rules of
// BodyDocument; pasted or dropped pictures go to the editor, which stores
// them and inserts them again as cards.

#include "editor/body/BodyDocument.h"
#include "editor/screen/EditorBody.h"
#include "platform/ui/KeyboardModel.h"

#include <QImage>
#include <QRectF>

#include <functional>

class BodyObjects;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class BodyTextView;
class QTextEdit;

class SingleViewBody : public EditorBody {
    Q_OBJECT
public:
    explicit SingleViewBody(QWidget* parent);
    ~SingleViewBody() override;

    // EditorBody
    QWidget* widget() override;
    NoteContent::Body content() const override;
    void setContent(const NoteContent::Body& body) override;
    bool hasText() const override;
    bool canUndo() const override;
    void clearUndoHistory() override;
    void setReadOnly(bool readOnly) override;
    void setNoteFont(const QFont& font, const QColor& color) override;
    void setContentInsets(const QMargins& insets) override;
    void setPaperRules(const QColor& color) override;
    QColor paperRules() const;
    void takeFocus() override;
    void giveUpFocus() override;
    bool hasFocus() const override;
    void scrollCursorIntoView() override;
    void scrollToTop() override;

    QTextEdit* textEdit() const;
    BodyDocument& document() { return doc_; }
    const BodyDocument& document() const { return doc_; }
    BodyObjects& objects() { return *objects_; }

    // The note holds checkboxes (its checkbox bit): Return continues box lines.
    void setCheckboxNote(bool on) { checkboxNote_ = on; }
    bool checkboxNote() const { return checkboxNote_; }

    // Positions of the text (as stored), apart from the view's own line breaks.
    int cursorPosition() const;
    void setCursorPosition(int pos);
    // The cursor after the last change (where new pictures go when the body has no focus).
    int latestCursorLocation() const { return latestCursor_; }

    // ---- Pictures and checkboxes ----
    // Inserts a picture at pos (kind 1 photo, 2 map, 3 drawing) with "\n\n"
    // after it; for the map, value is the map value, else the file name.
    void insertPicture(int pos, int kind, const QString& value);
    void insertCheckboxAtCursor();
    bool deletePicture(int index);
    void reloadPicture(int index);
    QStringList pictureFileNames() const { return doc_.pictureFileNames(); }
    QString mapInfo() const { return mapInfo_; }
    void setMapInfo(const QString& value) { mapInfo_ = value; }

    // ---- Key bar ----
    void undo();
    void redo();
    bool canRedo() const;
    // Puts text in as a paste through the clipboard, then restores the clipboard.
    void insertThroughClipboard(const QString& text);
    void cursorLeft();
    void cursorRight();

    // The view calls these.
    void viewKeyPress(QKeyEvent* event, const std::function<void()>& base);
    bool viewMousePress(QMouseEvent* event);
    bool viewCanInsert(const QMimeData* data) const;
    bool viewInsert(const QMimeData* data);
    // What a copy or a drag of the view's selection carries (the view's breaks left out).
    QMimeData* viewSelectionData() const;
    void afterChange();

signals:
    void checkboxToggled();
    // index among the pictures; line: the card's line in the view's coordinates.
    void pictureMenuRequested(int index, int kind, const QRectF& line);
    void pictureOpenRequested(int index, int kind);
    void pictureDeleteAsked(int index);
    void imagePasted(const QImage& image);
    void undoStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fixTypingFormat();
    QTextCharFormat typingFormat() const;
    int textWidth() const;
    void setDocumentCursor(int pos);

    BodyTextView* edit_ = nullptr;
    FocusEditing editing_;
    BodyObjects* objects_ = nullptr;
    BodyDocument doc_;
    QString mapInfo_;
    bool checkboxNote_ = false;
    int latestCursor_ = 0;
    int lastCursor_ = 0;   // the caret's document position before its last move
};
