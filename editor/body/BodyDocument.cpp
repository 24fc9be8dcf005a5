/*
 * Translates between a stored note body, which is text with object characters plus a list of
 * attachments by position, and the QTextDocument of the editor. fill() builds the document and
 * content() reads it back. The document also holds view breaks, line separators placed before
 * pictures that do not start a line; they are no part of the note, so document positions and text
 * positions differ and must be converted. Lookups walk the document rather than keep positions.
 * After pictures or the text around them change, placeViewBreaks() has to run, since
 * insertPicture() and deletePicture() leave the breaks alone.
 */
#include "editor/body/BodyDocument.h"

#include "editor/body/BodyObjects.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using NoteContent::Attachment;
using NoteContent::Body;

namespace {

const QChar kObject(QChar::ObjectReplacementCharacter);

// Calls f(position, format) for every object character, in text order, until f returns false.
template <typename F>
void forEachObject(const QTextDocument* doc, F f)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (!cf.isImageFormat() && cf.objectType() == QTextFormat::NoObject)
                continue;
            // Neighbouring objects with the same format share one fragment: two unticked boxes
            // side by side are one fragment of length 2, hence a call for each character.
            for (int i = 0; i < frag.length(); ++i)
                if (!f(frag.position() + i, cf))
                    return;
        }
    }
}

} // namespace

BodyDocument::BodyDocument(QTextDocument* doc, BodyObjects* objects)
    : doc_(doc)
    , objects_(objects)
{
}

void BodyDocument::fill(QTextDocument* doc, BodyObjects& objects, const Body& body)
{
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->setPlainText(body.text);
    QTextCursor c(doc);
    // One edit block: the layout hears of one change instead of one per object.
    c.beginEditBlock();
    for (auto it = body.attachments.crbegin(); it != body.attachments.crend(); ++it) {
        // An entry whose position is out of range or holds no object character is skipped. Each
        // replacement is one character for one, so the other positions stay right.
        if (it->pos < 0 || it->pos >= body.text.size() || body.text.at(it->pos) != kObject)
            continue;
        const QTextCharFormat f =
            it->isCheckbox() ? objects.checkboxFormat(it->type == Attachment::Type::Checked)
                             : objects.pictureFormat(it->kind() != NoteContent::KindNone ? it->kind()
                                                                                         : NoteContent::KindPhoto,
                                                     it->fileName, it->column);
        c.setPosition(it->pos);
        c.setPosition(it->pos + 1, QTextCursor::KeepAnchor);
        c.insertText(QString(kObject), f);
    }
    c.endEditBlock();
    // The breaks go in last, as attachment positions count without them. With undo still off, they
    // leave no step to take back.
    BodyDocument(doc, &objects).placeViewBreaks();
    doc->setUndoRedoEnabled(undo);
}

QString BodyDocument::documentText() const
{
    // The raw text has one character for each document position, and the replacements below keep
    // that, so an index here is a cursor position. toPlainText() would also turn non-breaking
    // spaces into plain ones.
    QString t = doc_->toRawText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return t;
}

namespace {

// The text less the characters at the given positions (ascending).
QString without(const QString& text, const QList<int>& positions)
{
    if (positions.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    int from = 0;
    // For "abcd" without 1 and 3: "a" is copied and from becomes 2, then "c" and from becomes 4,
    // leaving "ac".
    for (int p : positions) {
        out += QStringView(text).mid(from, p - from);
        from = p + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

QString BodyDocument::text() const { return without(documentText(), viewBreaks()); }

// characterCount() counts the closing paragraph separator too, so an empty document has length 0.
int BodyDocument::length() const { return doc_->characterCount() - 1; }

Body BodyDocument::content(const QString& mapInfo) const
{
    Body body;
    const QList<int> breaks = viewBreaks();
    body.text = without(documentText(), breaks);
    bool hasMap = false;
    std::size_t before = 0;   // view breaks before the object
    forEachObject(doc_, [&](int pos, const QTextCharFormat& f) {
        // Breaks and objects both come in ascending order, so one pass suffices. A break at 3 and
        // its picture at 4 give before = 1 and a stored position of 3.
        while (before < std::size_t(breaks.size()) && breaks.at(qsizetype(before)) < pos)
            ++before;
        Attachment a;
        a.pos = pos - int(before);
        if (BodyObjects::isCheckbox(f)) {
            a.type = BodyObjects::isChecked(f) ? Attachment::Type::Checked : Attachment::Type::Unchecked;
        } else if (BodyObjects::isPicture(f)) {
            a.fileName = BodyObjects::fileName(f);
            a.column = f.intProperty(BodyObjects::ColumnProperty);
            // insertPicture() passes no column; a picture without one takes its kind as the
            // column.
            if (a.column == NoteContent::KindNone)
                a.column = BodyObjects::kind(f);
            hasMap = hasMap || a.kind() == NoteContent::KindMap;
        } else {
            return true;
        }
        body.attachments << a;
        return true;
    });
    if (hasMap)
        body.mapInfo = mapInfo;
    return body;
}

QTextCharFormat BodyDocument::objectAt(int pos) const
{
    if (pos < 0 || pos >= length() || doc_->characterAt(pos) != kObject)
        return QTextCharFormat();
    QTextCursor c(doc_);
    // A cursor reports the format of the character before it, hence pos + 1.
    c.setPosition(pos + 1);
    return c.charFormat();
}

bool BodyDocument::isCheckboxAt(int pos) const { return BodyObjects::isCheckbox(objectAt(pos)); }
bool BodyDocument::isPictureAt(int pos) const { return BodyObjects::isPicture(objectAt(pos)); }

// ---- Checkboxes -----------------------------------------------------------------

void BodyDocument::toggleCheckbox(int pos)
{
    const QTextCharFormat f = objectAt(pos);
    if (!BodyObjects::isCheckbox(f))
        return;
    QTextCursor c(doc_);
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    c.insertText(QString(kObject), objects_->checkboxFormat(!BodyObjects::isChecked(f)));
}

void BodyDocument::insertCheckbox(QTextCursor& cursor)
{
    // Taken before the insert, yet it may still be an object's format when the cursor stands right
    // behind one, so the object properties are cleared below.
    const QTextCharFormat typing = cursor.charFormat();
    cursor.insertText(QString(kObject), objects_->checkboxFormat(false));
    // What is typed next is text again.
    QTextCharFormat plain = typing;
    plain.setObjectType(QTextFormat::NoObject);
    for (int p : {int(BodyObjects::CheckedProperty), int(BodyObjects::FileNameProperty),
                  int(BodyObjects::KindProperty), int(BodyObjects::ColumnProperty), int(BodyObjects::CardProperty)})
        plain.clearProperty(p);
    cursor.setCharFormat(plain);
}

void BodyDocument::changeCheckCharacterToImage()
{
    const QString t = documentText();
    QTextCursor c(doc_);
    c.beginEditBlock();
    for (const QChar glyph : {QChar(NoteContent::kUnchecked), QChar(NoteContent::kChecked)}) {
        const bool checked = glyph == QChar(NoteContent::kChecked);
        // t stays as it was, and one-for-one replacement keeps its indexes valid for both glyphs.
        // At i = 0 the search must end here: lastIndexOf() reads a start of -1 as the last
        // character and would begin again.
        for (int i = t.lastIndexOf(glyph); i >= 0; i = i > 0 ? t.lastIndexOf(glyph, i - 1) : -1) {
            c.setPosition(i);
            c.setPosition(i + 1, QTextCursor::KeepAnchor);
            c.insertText(QString(kObject), objects_->checkboxFormat(checked));
        }
    }
    c.endEditBlock();
}

QString BodyDocument::changeCheckImageToCharacter() const
{
    QString t = documentText();
    forEachObject(doc_, [&](int pos, const QTextCharFormat& f) {
        if (BodyObjects::isCheckbox(f))
            t[pos] = QChar(BodyObjects::isChecked(f) ? NoteContent::kChecked : NoteContent::kUnchecked);
        return true;
    });
    // The glyphs went in at document positions, so the breaks can be taken out only now.
    return without(t, viewBreaks());
}

void BodyDocument::refreshCheckAttachSize()
{
    forEachObject(doc_, [&](int pos, const QTextCharFormat& f) {
        if (BodyObjects::isCheckbox(f))
            doc_->markContentsDirty(pos, 1);
        return true;
    });
}

// ---- Pictures -------------------------------------------------------------------

QStringList BodyDocument::pictureFileNames() const
{
    QStringList names;
    forEachObject(doc_, [&](int, const QTextCharFormat& f) {
        if (BodyObjects::isPicture(f))
            names << BodyObjects::fileName(f);
        return true;
    });
    return names;
}

int BodyDocument::pictureCount() const { return int(pictureFileNames().size()); }

int BodyDocument::pictureCountBefore(int pos) const
{
    int n = 0;
    forEachObject(doc_, [&](int p, const QTextCharFormat& f) {
        if (p >= pos)
            return false;
        if (BodyObjects::isPicture(f))
            ++n;
        return true;
    });
    return n;
}

int BodyDocument::picturePos(int index) const
{
    int found = -1;
    int n = 0;
    if (index < 0)
        return -1;
    forEachObject(doc_, [&](int p, const QTextCharFormat& f) {
        // n counts pictures alone, as a checkbox ends the && before n++. An index past the last
        // picture leaves found at -1.
        if (BodyObjects::isPicture(f) && n++ == index) {
            found = p;
            return false;
        }
        return true;
    });
    return found;
}

void BodyDocument::insertPicture(QTextCursor& cursor, int pos, int kind, const QString& fileName,
                                 const QTextCharFormat& textFormat)
{
    pos = std::clamp(pos, 0, length());
    cursor.beginEditBlock();
    cursor.setPosition(pos);
    cursor.insertText(QString(kObject), objects_->pictureFormat(kind, fileName, NoteContent::KindNone));
    cursor.insertText(QStringLiteral("\n\n"), textFormat);
    cursor.endEditBlock();
    // With pos 5 the picture is at 5 and the line ends are at 6 and 7; the cursor at 7 stands on
    // the empty line between, and text that followed pos moves below it.
    cursor.setPosition(pos + 2);
    cursor.setCharFormat(textFormat);
}

bool BodyDocument::deletePicture(int index)
{
    const int pos = picturePos(index);
    if (pos < 0)
        return false;
    QTextCursor c(doc_);
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    return true;
}

void BodyDocument::reloadPicture(int index)
{
    const int pos = picturePos(index);
    if (pos < 0)
        return;
    objects_->rerender(objectAt(pos));
    doc_->markContentsDirty(pos, 1);
}

// ---- The view's line breaks ------------------------------------------------------

bool BodyDocument::isViewBreak(const QTextFormat& f) { return f.boolProperty(BodyObjects::ViewBreakProperty); }

bool BodyDocument::isViewBreakAt(int pos) const
{
    // A line separator of the note itself lacks the property and does not count.
    if (pos < 0 || pos >= length() || doc_->characterAt(pos) != QChar(QChar::LineSeparator))
        return false;
    QTextCursor c(doc_);
    c.setPosition(pos + 1);
    return isViewBreak(c.charFormat());
}

QList<int> BodyDocument::viewBreaks() const
{
    QList<int> out;
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!isViewBreak(frag.charFormat()))
                continue;
            for (int i = 0; i < frag.length(); ++i)
                out << frag.position() + i;
        }
    }
    return out;
}

void BodyDocument::placeViewBreaks()
{
    // The text before a picture decides: a picture that starts its line needs
    // no break, one after anything else does. Walked from the end so that the
    // positions still to visit stay where they were.
    const QString t = doc_->toRawText();
    // Looks at t, which still matches the document left of the last edit because the walk runs
    // backwards. A break already in place counts as a line start, so its picture gets no second
    // one.
    const auto lineStart = [&](int pos) {
        return pos == 0 || t.at(pos - 1) == QChar::ParagraphSeparator || t.at(pos - 1) == QChar::LineSeparator;
    };
    QTextCursor c(doc_);
    bool editing = false;
    // Opens an edit block at the first real change, so a run that changes nothing leaves the undo
    // history alone. Joining the previous step lets one undo take back an edit together with the
    // breaks it caused.
    const auto edit = [&] {
        if (editing)
            return;
        editing = true;
        if (doc_->isUndoRedoEnabled() && doc_->availableUndoSteps() > 0)
            c.joinPreviousEditBlock();
        else
            c.beginEditBlock();
    };
    for (int pos = int(t.size()) - 1; pos >= 0; --pos) {
        if (t.at(pos) == QChar::LineSeparator && isViewBreakAt(pos)) {
            // A break stays while a picture follows directly and something else stands before it
            // on the line. In "ab" plus a picture the break goes in at 2 and the picture moves to
            // 3; once "ab" is deleted, the next run removes the break.
            const bool needed = pos + 1 < t.size() && isPictureAt(pos + 1) && !lineStart(pos);
            if (!needed) {
                edit();
                c.setPosition(pos);
                c.setPosition(pos + 1, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }
        } else if (t.at(pos) == kObject && !lineStart(pos) && isPictureAt(pos)) {
            edit();
            QTextCharFormat f;
            f.setProperty(BodyObjects::ViewBreakProperty, true);
            c.setPosition(pos);
            c.insertText(QString(QChar(QChar::LineSeparator)), f);
        }
    }
    if (editing)
        c.endEditBlock();
}

int BodyDocument::toTextPosition(int docPos) const
{
    int before = 0;
    // With a break at 2, document positions 2 and 3 both become text position 2.
    for (int b : viewBreaks())
        before += b < docPos ? 1 : 0;
    return docPos - before;
}

int BodyDocument::toDocumentPosition(int textPos) const
{
    int pos = std::max(0, textPos);
    for (int b : viewBreaks()) {
        // pos grows with each break passed, so it can be compared with document positions: with
        // breaks at 2 and 5, text position 4 becomes 5 and stops before the second break.
        if (b >= pos)
            break;
        ++pos;
    }
    return std::min(pos, length());
}

QString BodyDocument::plainText(const QTextDocumentFragment& fragment)
{
    QTextDocument apart;
    QTextCursor(&apart).insertFragment(fragment);
    QString t = apart.toPlainText();   // one character per position
    QList<int> dropped;
    // Pictures are dropped and boxes become glyphs. View breaks would stay as line feeds;
    // selectedFragment() gives a fragment without them.
    forEachObject(&apart, [&](int pos, const QTextCharFormat& f) {
        if (BodyObjects::isCheckbox(f))
            t[pos] = QChar(BodyObjects::isChecked(f) ? NoteContent::kChecked : NoteContent::kUnchecked);
        else
            dropped << pos;
        return true;
    });
    return without(t, dropped);
}

QTextDocumentFragment BodyDocument::selectedFragment(const QTextCursor& selection) const
{
    QTextDocumentFragment whole(selection);
    const QList<int> breaks = viewBreaks();
    const bool spansBreak = std::any_of(breaks.cbegin(), breaks.cend(), [&](int b) {
        return b >= selection.selectionStart() && b < selection.selectionEnd();
    });
    if (!spansBreak)
        return whole;
    // Rebuilt apart and the breaks taken out there, from the end so that the
    // positions still to visit stay where they were.
    QTextDocument apart;
    QTextCursor c(&apart);
    c.insertFragment(whole);
    QList<int> inApart;
    for (QTextBlock b = apart.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (isViewBreak(it.fragment().charFormat()))
                for (int i = 0; i < it.fragment().length(); ++i)
                    inApart << it.fragment().position() + i;
    for (auto it = inApart.crbegin(); it != inApart.crend(); ++it) {
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.select(QTextCursor::Document);
    return QTextDocumentFragment(c);
}

// ---- Typing rules -----------------------------------------------------------------

bool BodyDocument::handleReturn(QTextCursor& cursor, bool checkboxNote)
{
    // false leaves Return to the caller; true means it has been handled here.
    if (!checkboxNote)
        return false;
    const int start = cursor.selectionStart();
    if (start > 0 && isCheckboxAt(start - 1)) {
        // Return right after a box takes the box away: an empty to-do line ends the list.
        cursor.clearSelection();
        cursor.setPosition(start);
        cursor.deletePreviousChar();
        return true;
    }
    cursor.beginEditBlock();
    cursor.insertBlock();
    const QTextBlock ended = cursor.block().previous();
    bool boxLine = false;
    // length() includes the block separator, hence - 1. What stayed on the ended line decides: a
    // box moved down by Return in mid-line brings no further one.
    for (int p = ended.position(); p < ended.position() + ended.length() - 1 && !boxLine; ++p)
        boxLine = isCheckboxAt(p);
    if (boxLine)
        insertCheckbox(cursor);
    cursor.endEditBlock();
    return true;
}

int BodyDocument::pictureBeforeCursor(const QTextCursor& cursor) const
{
    if (cursor.hasSelection() || cursor.position() == 0 || !isPictureAt(cursor.position() - 1))
        return -1;
    // The picture's own position is not counted, so the result is its index, fit for
    // deletePicture().
    return pictureCountBefore(cursor.position() - 1);
}

void BodyDocument::ensureTrailingNewline()
{
    // A last block of length 1 holds nothing but its separator, so the text already ends in a line
    // break. An empty document looks the same but still gets a line.
    if (doc_->lastBlock().length() <= 1 && length() > 0)
        return;
    QTextCursor c(doc_);
    c.movePosition(QTextCursor::End);
    const QTextCharFormat f = c.charFormat();
    c.joinPreviousEditBlock();
    // Behind a picture or box the object's format is left out, or text typed on the new line would
    // take it on.
    c.insertBlock(c.blockFormat(), f.objectType() == QTextFormat::NoObject ? f : QTextCharFormat());
    c.endEditBlock();
}
