#pragma once
// A plain text body: one text editor with pictures and checkboxes as inline
// images. Pictures are decoded from the attachment folders at the card width;
// a missing or unreadable file gives an empty card that keeps its place and
// name.

#include "editor/screen/EditorBody.h"

#include <QHash>
#include <QSizeF>

class QTextDocument;
class QTextEdit;

class PlainTextBody : public EditorBody {
    Q_OBJECT
public:
    explicit PlainTextBody(QWidget* parent);
    ~PlainTextBody() override;

    QWidget* widget() override;
    NoteContent::Body content() const override;
    void setContent(const NoteContent::Body& body) override;
    bool hasText() const override;
    bool canUndo() const override;
    void clearUndoHistory() override;
    void setReadOnly(bool readOnly) override;
    void setNoteFont(const QFont& font, const QColor& color) override;
    void setContentInsets(const QMargins& insets) override;
    void takeFocus() override;
    void giveUpFocus() override;
    bool hasFocus() const override;
    void scrollCursorIntoView() override;
    void scrollToTop() override;

    QTextEdit* textEdit() const { return edit_; }
    // Width of a picture card (the text width less 8).
    void setCardWidth(int width) { cardWidth_ = width; }

    // The path of an attachment file of a kind (1 photo, 2 map, 3 drawing);
    // empty for a name that is not a plain file name.
    static QString attachmentPath(int kind, const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Picture {
        QString fileName;
        int column = 0;
    };
    QString pictureResource(QTextDocument* doc, const NoteContent::Attachment& a, QSizeF* size);

    QTextEdit* edit_ = nullptr;
    QHash<QString, Picture> pictures_;   // resource name -> picture
    QString mapInfo_;
    int cardWidth_ = 720;
    int nextPicture_ = 0;
    int fontHeight_ = 19;
};
