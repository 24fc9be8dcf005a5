#pragma once
// The note body's document and its editing rules, apart from the view: the
// content in and out as NoteContent::Body, checkboxes (toggle, insert, the
// glyph conversion), pictures (insert with the line breaks after them, find,
// delete), and what Return, Backspace and every change do around them.
// Positions are UTF-16 offsets into the text; every object is one position.

#include "editor/content/NoteContent.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextDocumentFragment>

class BodyObjects;
class QTextCursor;
class QTextDocument;

class BodyDocument {
public:
    // doc and objects: not owned; objects must be installed on doc.
    BodyDocument(QTextDocument* doc, BodyObjects* objects);
    QTextDocument* document() const { return doc_; }

    // Fills an empty document with the body (no undo history).
    static void fill(QTextDocument* doc, BodyObjects& objects, const NoteContent::Body& body);
    NoteContent::Body content(const QString& mapInfo) const;
    // The text, objects as U+FFFC.
    QString text() const;
    int length() const;   // without the document's closing paragraph

    // The object at a position: its format, or an invalid format.
    QTextCharFormat objectAt(int pos) const;
    bool isCheckboxAt(int pos) const;
    bool isPictureAt(int pos) const;

    // ---- Checkboxes ----
    void toggleCheckbox(int pos);
    // Inserts an unchecked checkbox at the cursor; the cursor ends behind it.
    void insertCheckbox(QTextCursor& cursor);
    // Every "◻" / "☑" of the text becomes a checkbox (one edit).
    void changeCheckCharacterToImage();
    // The text with checkboxes as glyphs, pictures as U+FFFC.
    QString changeCheckImageToCharacter() const;
    // Relays every checkbox out after a font change.
    void refreshCheckAttachSize();

    // ---- Pictures (index = place among the pictures, text order) ----
    QStringList pictureFileNames() const;
    int pictureCount() const;
    int pictureCountBefore(int pos) const;
    int picturePos(int index) const;   // -1 when none
    // Inserts a picture card at pos, then "\n\n" in the given format; the
    // cursor ends between the two line breaks. One edit (one undo step).
    void insertPicture(QTextCursor& cursor, int pos, int kind, const QString& fileName,
                       const QTextCharFormat& textFormat);
    // Removes the index-th picture; false when there is none.
    bool deletePicture(int index);
    // Renders the index-th picture's card again (its file changed).
    void reloadPicture(int index);

    // ---- The view's line breaks ----
    // A picture placed after text on its line is shown below that text: the
    // layout would otherwise give the text's line the card's height. A line
    // separator marked as the view's own goes before such a picture; it is
    // never part of the text or its positions (text(), content()).
    // Adds the missing ones and removes those no longer needed; joined to
    // the last edit when there is one to join.
    void placeViewBreaks();
    static bool isViewBreak(const QTextFormat& f);
    bool isViewBreakAt(int pos) const;
    // Between the document's positions and the text's. A text position right
    // before a picture is the place before the view's break (the text's line end).
    int toTextPosition(int docPos) const;
    int toDocumentPosition(int textPos) const;
    // The cursor's selection less the view's breaks: what a copy or a drag takes.
    QTextDocumentFragment selectedFragment(const QTextCursor& selection) const;
    // A copied fragment as plain text: checkboxes as their glyphs, pictures
    // left out (they travel in the copy's rich forms).
    static QString plainText(const QTextDocumentFragment& fragment);

    // ---- Typing rules ----
    // Return at the cursor. True when the rule handled it (the caller does
    // nothing more): right after a checkbox the checkbox is deleted and no
    // line break goes in; on a line holding a checkbox a line break and a new
    // unchecked checkbox go in. False: an ordinary line break.
    bool handleReturn(QTextCursor& cursor, bool checkboxNote);
    // Backspace with no selection right after a picture: the picture's index
    // (it must not be deleted without asking), else -1.
    int pictureBeforeCursor(const QTextCursor& cursor) const;
    // After every change: the text ends with a line break (joined to the
    // last edit, so one undo takes both away).
    void ensureTrailingNewline();

private:
    // The document's positions of the view's breaks, ascending.
    QList<int> viewBreaks() const;
    // One character per position: every separator as '\n', objects as U+FFFC.
    QString documentText() const;

    QTextDocument* doc_;
    BodyObjects* objects_;
};
