#pragma once
// The note body inside the editor, behind one interface so that richer bodies
// can replace the plain one. A body shows and edits NoteContent::Body: the
// text with one U+FFFC per picture or checkbox, the attachments in text order.

#include "editor/content/NoteContent.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QObject>

class QWidget;

class EditorBody : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~EditorBody() override = default;

    // The widget, a child of the body's parent view; the editor sets its frame.
    virtual QWidget* widget() = 0;

    virtual NoteContent::Body content() const = 0;
    // Replaces the content; the undo history starts empty.
    virtual void setContent(const NoteContent::Body& body) = 0;
    virtual bool hasText() const = 0;
    // The text was edited since the content was set or the history cleared.
    virtual bool canUndo() const = 0;
    virtual void clearUndoHistory() = 0;

    virtual void setReadOnly(bool readOnly) = 0;
    virtual void setNoteFont(const QFont& font, const QColor& color) = 0;
    // The paper's rules, drawn under every line of text (transparent: none).
    virtual void setPaperRules(const QColor& color) { (void)color; }
    // Space kept free around the text (the info panel and tag row above it).
    virtual void setContentInsets(const QMargins& insets) = 0;

    virtual void takeFocus() = 0;
    virtual void giveUpFocus() = 0;
    virtual bool hasFocus() const = 0;
    virtual void scrollCursorIntoView() = 0;
    virtual void scrollToTop() = 0;

signals:
    // The body asks for the keyboard (it is about to edit).
    void editingBegan();
    // The body gave the keyboard up.
    void editingEnded();
    // The user changed the text.
    void textChanged();
};
