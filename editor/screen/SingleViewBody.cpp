/*
 * Keeps the note body in one text view and turns key presses, taps, pastes and drops into document
 * changes or signals to the editor. The view offers these events to the body first and falls back
 * on its ordinary handling where the body declines. Typed, pasted and inserted content ends in
 * afterChange, which restores the view's breaks and the trailing newline and records the caret.
 * Two position counts run side by side: document positions include the view's own breaks, text
 * positions leave them out, and doc_ converts between them. setContent swaps in a whole new
 * document, so doc_ must be rebound each time.
 */
#include "editor/screen/SingleViewBody.h"

#include "platform/ui/KeyboardModel.h"

#include "editor/body/BodyObjects.h"
#include "editor/body/TapRules.h"
#include "editor/screen/EditorLayout.h"
#include "editor/textview/UITextViewEX.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>

// The program's text view, with the body's own paste, drop and key rules on top.
class BodyTextView : public UITextViewEX {
public:
    // The body pointer is only stored here: the view is made in the body's initialiser list,
    // before the body's later members exist.
    BodyTextView(SingleViewBody* body, QWidget* parent)
        : UITextViewEX(parent)
        , body_(body)
    {
    }
    // Insets as viewport margins: the document's own margins would enter its undo history.
    void setInsets(const QMargins& m) { setViewportMargins(m); }
    using QTextEdit::insertFromMimeData;
    void setRuleColor(const QColor& c)
    {
        rule_ = c;
        // QTextEdit paints its text on the viewport, so the viewport is what has to be repainted.
        viewport()->update();
    }
    QColor ruleColor() const { return rule_; }

protected:
    // The paper's rules lie under the text, one under each line of the note's
    // font, and scroll with it.
    void paintEvent(QPaintEvent* e) override
    {
        // A fully transparent colour, the starting value, means no rules. The painter lives only
        // inside this block: it has to be finished before the base class paints on the same
        // viewport.
        if (rule_.alpha() > 0) {
            QPainter p(viewport());
            const double step = QFontMetricsF(document()->defaultFont()).height();
            // The loop below advances by this step, so a zero or tiny line height must not reach
            // it.
            if (step >= 4) {
                const double top = document()->documentMargin() - verticalScrollBar()->value();
                p.setPen(QPen(rule_, 1));
                // Starts at the first rule near the exposed area instead of at the top of a long
                // note. With margin 10, scroll 100 and step 20, top is -90; an exposed area from y
                // 0 gives first = 4, and the first rule lies at -90 + 5 * 20 = 10.
                const int first = std::max(0, int(std::floor((e->rect().top() - top) / step)));
                for (double y = top + (first + 1) * step; y < e->rect().bottom() + step; y += step) {
                    // The half pixel puts the one pixel wide pen on the centre of a pixel row.
                    const double line = std::floor(y) + 0.5;
                    p.drawLine(QPointF(0, line), QPointF(viewport()->width(), line));
                }
            }
        }
        UITextViewEX::paintEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // The ordinary handling is passed as a function, because the body has work to do both
        // before and after it and may leave it out altogether.
        body_->viewKeyPress(e, [this, e] { QTextEdit::keyPressEvent(e); });
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (body_->viewMousePress(e))
            return;   // a checkbox, picture or map: the tap is theirs, reading goes on
        // The body takes click focus itself, only off those objects (it has no
        // click focus policy, so a press never starts editing before this runs).
        if (e->button() == Qt::LeftButton && !hasFocus())
            setFocus(Qt::MouseFocusReason);
        QTextEdit::mousePressEvent(e);
    }
    QMimeData* createMimeDataFromSelection() const override { return body_->viewSelectionData(); }
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        // Either yes is enough: the view itself accepts no rich text, so image data and image
        // files are let in by the body's answer.
        return body_->viewCanInsert(source) || UITextViewEX::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        // Pictures the body takes are announced by a signal and change nothing here, so
        // afterChange runs only after the view's own insertion.
        if (!body_->viewInsert(source)) {
            UITextViewEX::insertFromMimeData(source);
            body_->afterChange();
        }
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        // Text composed with an input method does not come through viewKeyPress, so its changes
        // are followed up here. Only a committed string counts; while text is still being composed
        // the commit string is empty.
        QTextEdit::inputMethodEvent(e);
        if (!e->commitString().isEmpty())
            body_->afterChange();
    }

private:
    SingleViewBody* body_;
    QColor rule_ = Qt::transparent;
};

namespace {

// A file counts as an image when the image reader recognises a format it supports. A missing or
// unreadable file gives an empty format and so false; remote URLs are not tried.
bool isImageFile(const QUrl& url)
{
    return url.isLocalFile() && !QImageReader::imageFormat(url.toLocalFile()).isEmpty();
}

} // namespace

// The view becomes a child of the given parent widget, not of this object, while objects_ belongs
// to the body. doc_ is built from objects_ and relies on being declared after it.
SingleViewBody::SingleViewBody(QWidget* parent)
    : EditorBody(parent)
    , edit_(new BodyTextView(this, parent))
    , objects_(new BodyObjects(this))
    , doc_(nullptr, objects_)
{
    edit_->setAcceptRichText(false);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setAutoFillBackground(false);
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // No click focus: a press on a checkbox toggles it without starting to
    // edit; mousePressEvent gives the focus to every other press. The key bar,
    // whose focus proxy is the body, keeps it while the body is being edited.
    edit_->setFocusPolicy(Qt::TabFocus);
    // The focus events caught by this filter are what starts and ends editing, in eventFilter.
    edit_->installEventFilter(this);
    connect(edit_, &QTextEdit::cursorPositionChanged, this, &SingleViewBody::fixTypingFormat);
    // An empty body takes the same path as a real one, so the view holds a prepared document, with
    // margin, objects and change signal, from the start.
    setContent(NoteContent::Body{});
}

SingleViewBody::~SingleViewBody() = default;

QWidget* SingleViewBody::widget() { return edit_; }
QTextEdit* SingleViewBody::textEdit() const { return edit_; }

// The width left for text between the two insets. A viewport of 100 or less is not used as a
// measure; the editor's fixed width less 16 stands in for it.
int SingleViewBody::textWidth() const
{
    const int w = edit_->viewport()->width();
    return (w > 100 ? w : EditorLayout::kEditorWidth - 16) - 2 * EditorLayout::kTextInset;
}

void SingleViewBody::setContent(const NoteContent::Body& body)
{
    // Filled apart from the view and then handed to it: the view lays the
    // text out once instead of after every picture.
    auto* doc = new QTextDocument(edit_);
    doc->setDocumentMargin(EditorLayout::kTextInset);
    // A new document starts with the default font, so the one setNoteFont put on the old document
    // is carried over.
    doc->setDefaultFont(edit_->document()->defaultFont());
    objects_->install(doc);
    objects_->setTextWidth(textWidth());
    mapInfo_ = body.mapInfo;
    BodyDocument::fill(doc, *objects_, body);
    doc_ = BodyDocument(doc, objects_);   // before the view moves its caret into it
    edit_->setDocument(doc);   // deletes the previous document, a child of the view
    // Connected after the fill, so loading a note emits no textChanged. The connection ends with
    // the document, and each new document gets its own.
    connect(doc, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed || added)
            emit textChanged();
    });
    // The flag is worked out afresh from the attachments on each load; setCheckboxNote can
    // override it afterwards, but a later setContent sets it again.
    checkboxNote_ = std::any_of(body.attachments.cbegin(), body.attachments.cend(),
                                [](const NoteContent::Attachment& a) { return a.isCheckbox(); });
    edit_->moveCursor(QTextCursor::Start);
    latestCursor_ = 0;
    emit undoStateChanged();
}

// The map value is not kept in the text document, so it is handed in from mapInfo_ each time the
// body is read out.
NoteContent::Body SingleViewBody::content() const { return doc_.content(mapInfo_); }

bool SingleViewBody::hasText() const { return doc_.length() > 0; }
bool SingleViewBody::canUndo() const { return edit_->document()->isUndoAvailable(); }
bool SingleViewBody::canRedo() const { return edit_->document()->isRedoAvailable(); }

void SingleViewBody::clearUndoHistory()
{
    edit_->document()->clearUndoRedoStacks();
    emit undoStateChanged();
}

void SingleViewBody::setReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

void SingleViewBody::setNoteFont(const QFont& font, const QColor& color)
{
    edit_->document()->setDefaultFont(font);
    edit_->setFont(font);
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, color);
    edit_->setPalette(pal);
    // pixelSize() is -1 for a font set in points; the point size is used then. The metrics must be
    // set before the checkboxes are refreshed, since that refresh is what brings existing ones to
    // the new size.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    objects_->setFontMetrics(QFontMetricsF(font).height(), size);
    doc_.refreshCheckAttachSize();
}

void SingleViewBody::setContentInsets(const QMargins& insets) { edit_->setInsets(insets); }

void SingleViewBody::setPaperRules(const QColor& color) { edit_->setRuleColor(color); }

QColor SingleViewBody::paperRules() const { return edit_->ruleColor(); }

void SingleViewBody::takeFocus() { edit_->setFocus(Qt::OtherFocusReason); }

void SingleViewBody::giveUpFocus()
{
    if (edit_->hasFocus())
        edit_->clearFocus();
}

bool SingleViewBody::hasFocus() const { return edit_->hasFocus(); }
void SingleViewBody::scrollCursorIntoView() { edit_->ensureCursorVisible(); }
void SingleViewBody::scrollToTop() { edit_->verticalScrollBar()->setValue(0); }

// With one view break before the caret, document position 12 is text position 11. Callers outside
// work with the second number.
int SingleViewBody::cursorPosition() const { return doc_.toTextPosition(edit_->textCursor().position()); }

void SingleViewBody::setCursorPosition(int pos) { setDocumentCursor(doc_.toDocumentPosition(pos)); }

// Takes a document position and drops any selection. Clamping matters because QTextCursor ignores
// a position outside the document: 50 in a text of length 30 becomes 30 instead of leaving the
// caret where it was.
void SingleViewBody::setDocumentCursor(int pos)
{
    QTextCursor c = edit_->textCursor();
    c.setPosition(std::clamp(pos, 0, doc_.length()));
    edit_->setTextCursor(c);
}

// ---- Typing -----------------------------------------------------------------------

QTextCharFormat SingleViewBody::typingFormat() const { return QTextCharFormat(); }

// Runs after each caret move and before each key press in an editable body. It keeps the caret off
// the place between a view break and its picture, and keeps an object's format from being used for
// typed text.
void SingleViewBody::fixTypingFormat()
{
    QTextCursor c = edit_->textCursor();
    // Between the view's break and its picture is no place of the text: the
    // caret goes on past the picture, or back to the end of the line above
    // when it came from behind the picture.
    const int pos = c.position();
    if (!c.hasSelection() && BodyDocument(edit_->document(), objects_).isViewBreakAt(pos - 1)) {
        // With the break at 5 and the picture at 6, position 6 is the forbidden place. Coming from
        // 7 the caret goes to 5; coming from 5 or earlier it goes to 7.
        c.setPosition(lastCursor_ > pos ? pos - 1 : pos + 1);
        lastCursor_ = c.position();
        // Setting the cursor emits cursorPositionChanged, which is connected to this method; the
        // block stops it from calling itself.
        const QSignalBlocker block(edit_);
        edit_->setTextCursor(c);
    }
    lastCursor_ = c.position();
    // Text typed next to an object is text, never another object.
    if (c.charFormat().objectType() != QTextFormat::NoObject) {
        c.setCharFormat(typingFormat());
        const QSignalBlocker block(edit_);
        edit_->setTextCursor(c);
    }
}

// Follow-up to a change of the text. The breaks are placed first and the cursor read after that,
// so anchor and position already count them.
void SingleViewBody::afterChange()
{
    doc_.placeViewBreaks();
    QTextCursor view = edit_->textCursor();
    const int anchor = view.anchor();
    const int pos = view.position();
    doc_.ensureTrailingNewline();
    // A cursor at the very end is pushed along by a newline inserted there. Setting anchor and
    // position again from the saved numbers keeps the caret in front of it and keeps the direction
    // of the selection.
    view.setPosition(anchor);
    view.setPosition(pos, QTextCursor::KeepAnchor);
    edit_->setTextCursor(view);
    latestCursor_ = doc_.toTextPosition(pos);
    emit undoStateChanged();
}

// Order matters: undo and redo come first, then a read-only body leaves everything to the view,
// and only then do the Return, Backspace and Delete rules apply. Whatever they do not take goes to
// base.
void SingleViewBody::viewKeyPress(QKeyEvent* e, const std::function<void()>& base)
{
    if (e == QKeySequence::Undo) {
        undo();
        return;
    }
    if (e == QKeySequence::Redo) {
        redo();
        return;
    }
    if (edit_->isReadOnly()) {
        base();
        return;
    }
    fixTypingFormat();
    // Keys on the number pad carry a modifier of their own; without it, Enter there counts as a
    // plain Return. Shift+Return still goes to the view.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        QTextCursor c = edit_->textCursor();
        // handleReturn works on a copy of the cursor and says whether it took the key, so the
        // moved copy has to be given back to the view.
        if (doc_.handleReturn(c, checkboxNote_)) {
            edit_->setTextCursor(c);
            edit_->ensureCursorVisible();
            afterChange();
            return;
        }
    }
    if (e->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
        // The card is not removed here. The signal carries its index, and the text stays as it is
        // unless deletePicture is called.
        const int picture = doc_.pictureBeforeCursor(edit_->textCursor());
        if (picture >= 0) {
            emit pictureDeleteAsked(picture);
            return;
        }
    }
    if (e == QKeySequence::Delete) {
        // The view's break is no character of the text: the key takes what
        // follows it (the picture), as it does where there is no break.
        const QTextCursor at = edit_->textCursor();
        if (!at.hasSelection() && doc_.isViewBreakAt(at.position())) {
            QTextCursor c(edit_->document());
            // With the break at 5 and the picture at 6, the cursor goes to 6 and deleteChar takes
            // the picture.
            c.setPosition(at.position() + 1);
            c.beginEditBlock();   // a block, so that the break's removal joins it in one undo step
            c.deleteChar();
            c.endEditBlock();
            afterChange();
            return;
        }
    }
    // The revision tells an edit from a mere caret move: arrow keys leave it alone, and then only
    // the recorded caret needs refreshing.
    const int revision = edit_->document()->revision();
    base();
    if (edit_->document()->revision() != revision)
        afterChange();
    else
        latestCursor_ = cursorPosition();
}

// ---- Taps ---------------------------------------------------------------------------

bool SingleViewBody::viewMousePress(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !hasText())
        return false;
    QTextDocument* doc = edit_->document();
    const QPointF scroll(edit_->horizontalScrollBar()->value(), edit_->verticalScrollBar()->value());
    // Presses arrive in viewport coordinates and the layout works in document ones. With the view
    // scrolled by 50, a press at y 100 is at y 150 in the document.
    const QPointF inDoc = e->position() + scroll;
    const double inset = EditorLayout::kTextInset;
    QPointF p = inDoc - QPointF(inset, inset);
    if (p.y() <= 0 || p.y() > doc->size().height() - 2 * inset)
        return false;
    // Moved only after the bounds check, which uses the true point. The probe thus lies 8 above
    // the press: 142 for a press at document y 150.
    p.ry() -= 8;
    const QPointF probe = p + QPointF(inset, inset);
    const int hit = doc->documentLayout()->hitTest(probe, Qt::FuzzyHit);
    // The object under the tap: the character on either side of the hit position.
    int objectPos = -1;
    QRectF objectRect, lineRect;
    double best = 1e9;
    // The hit is a place between characters, so the object may be the one before or the one after
    // it.
    for (int cand : {hit - 1, hit}) {
        const QTextCharFormat f = doc_.objectAt(cand);
        if (f.objectType() == QTextFormat::NoObject)
            continue;
        const QTextBlock b = doc->findBlock(cand);
        const QTextLine line = b.layout()->lineForTextPosition(cand - b.position());
        if (!line.isValid())
            continue;
        const QPointF origin = doc->documentLayout()->blockBoundingRect(b).topLeft();
        const QRectF lr = line.rect().translated(origin);
        // A fuzzy hit can land on a line the probe is not on; objects of such a line are left out.
        if (probe.y() < lr.top() || probe.y() > lr.bottom())
            continue;
        const double x0 = line.cursorToX(cand - b.position()) + origin.x();
        const double x1 = line.cursorToX(cand - b.position() + 1) + origin.x();
        // Zero inside the object, else the gap to its nearer edge. For an object from x 20 to 44,
        // a probe at 30 gives 0 and one at 50 gives 6. On equal distances the earlier character
        // wins.
        const double dist = probe.x() < x0 ? x0 - probe.x() : probe.x() > x1 ? probe.x() - x1 : 0;
        if (dist < best) {
            best = dist;
            objectPos = cand;
            objectRect = QRectF(x0, lr.y(), x1 - x0, lr.height());
            lineRect = lr;
        }
    }
    if (objectPos < 0)
        return false;
    const QTextCharFormat f = doc_.objectAt(objectPos);
    TapRules::Tap tap;
    // Point, object and line are given to the rules in one frame, with the inset taken off all
    // three.
    tap.point = p;
    tap.checkbox = BodyObjects::isCheckbox(f);
    tap.object = objectRect.translated(-inset, -inset);
    tap.line = lineRect.translated(-inset, -inset);
    tap.viewWidth = edit_->width();
    const TapRules::Action action = TapRules::classify(tap);
    // The number of pictures before this one is its zero-based index. Checkboxes are not pictures
    // and get -1.
    const int index = tap.checkbox ? -1 : doc_.pictureCountBefore(objectPos);
    const QRectF lineInView = lineRect.translated(-scroll);
    switch (action) {
    case TapRules::Action::Text:
        return false;
    case TapRules::Action::ToggleCheckbox:
        // In a read-only body the box stays as it is and the press goes on to the view.
        if (edit_->isReadOnly())
            return false;
        doc_.toggleCheckbox(objectPos);
        emit checkboxToggled();
        emit undoStateChanged();
        return true;
    case TapRules::Action::OpenMenu:
        emit pictureMenuRequested(index, BodyObjects::kind(f), lineInView);
        return true;
    case TapRules::Action::OpenPicture:
        emit pictureOpenRequested(index, BodyObjects::kind(f));
        return true;
    case TapRules::Action::Swallow:
        return true;
    }
    return false;
}

// ---- Paste and drop ------------------------------------------------------------------

bool SingleViewBody::viewCanInsert(const QMimeData* data) const
{
    if (!data)
        return false;
    if (data->hasImage())
        return true;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), isImageFile);
}

// Returns true when the data has been dealt with. False lets the view insert it in its ordinary
// way, as for plain text or links to files that are not images.
bool SingleViewBody::viewInsert(const QMimeData* data)
{
    if (!data || edit_->isReadOnly())
        return false;
    // Image data goes before URLs, so a source that offers both gives one picture. An image that
    // turns out null emits nothing but still counts as handled.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            emit imagePasted(image);
        return true;
    }
    bool any = false;
    for (const QUrl& url : data->urls()) {
        if (!isImageFile(url))
            continue;
        QImageReader reader(url.toLocalFile());
        // Applies the orientation stored in the file, so a photo taken sideways comes in upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            emit imagePasted(image);
            any = true;
        }
    }
    // Of three files with two readable images, two signals go out and the result is true; the
    // third file is skipped.
    return any;
}

// ---- Copy and drag ------------------------------------------------------------------------

QMimeData* SingleViewBody::viewSelectionData() const
{
    // As the view gives a selection, from the selection less the view's breaks.
    const QTextDocumentFragment fragment = doc_.selectedFragment(edit_->textCursor());
    auto* data = new QMimeData;
    // An empty selection still gives an object, only without any formats in it.
    if (fragment.isEmpty())
        return data;
    data->setData(QStringLiteral("text/html"), fragment.toHtml().toUtf8());
    QBuffer odf;
    QTextDocumentWriter writer(&odf, "ODF");
    if (writer.write(fragment))
        data->setData(QStringLiteral("application/vnd.oasis.opendocument.text"), odf.data());
    // The plain text comes from the same fragment as the other two formats, so all of them agree
    // on what was selected.
    data->setText(BodyDocument::plainText(fragment));
    return data;
}

// ---- Pictures and checkboxes ------------------------------------------------------------

void SingleViewBody::insertPicture(int pos, int kind, const QString& value)
{
    QString fileName = value;
    if (kind == NoteContent::KindMap) {
        // The whole map value is kept beside the document and only the file name derived from it
        // goes into the card. There is one such value, so another map replaces it.
        mapInfo_ = value;
        fileName = NoteContent::mapFileName(value);
    }
    objects_->setTextWidth(textWidth());
    QTextCursor c = edit_->textCursor();
    doc_.insertPicture(c, doc_.toDocumentPosition(pos), kind, fileName, typingFormat());
    edit_->setTextCursor(c);
    afterChange();
}

void SingleViewBody::insertCheckboxAtCursor()
{
    checkboxNote_ = true;
    QTextCursor c = edit_->textCursor();
    c.beginEditBlock();
    // Collapses a selection to its start without deleting it: with 3 to 8 selected, the box is
    // inserted from position 3.
    if (c.hasSelection())
        c.setPosition(c.selectionStart());
    doc_.insertCheckbox(c);
    c.endEditBlock();
    edit_->setTextCursor(c);
    afterChange();
}

bool SingleViewBody::deletePicture(int index)
{
    // False means nothing was deleted, so the follow-up work and its signal are left out.
    if (!doc_.deletePicture(index))
        return false;
    afterChange();
    return true;
}

void SingleViewBody::reloadPicture(int index) { doc_.reloadPicture(index); }

// ---- Key bar ----------------------------------------------------------------------------

void SingleViewBody::undo()
{
    edit_->undo();
    latestCursor_ = cursorPosition();
    emit undoStateChanged();
}

void SingleViewBody::redo()
{
    edit_->redo();
    latestCursor_ = cursorPosition();
    emit undoStateChanged();
}

// The paste runs through the view's insertFromMimeData, so the text gets the same treatment as a
// user's paste, afterChange included.
void SingleViewBody::insertThroughClipboard(const QString& text)
{
    QClipboard* board = QGuiApplication::clipboard();
    // Keep a copy of what the clipboard holds now.
    auto kept = std::make_unique<QMimeData>();
    bool hadContent = false;
    if (const QMimeData* now = board->mimeData()) {
        for (const QString& format : now->formats()) {
            // This format is Qt's own carrier for an image; the image is copied as image data
            // below instead.
            if (format == QLatin1String("application/x-qt-image"))
                continue;
            kept->setData(format, now->data(format));
            hadContent = true;
        }
        if (now->hasImage()) {
            kept->setImageData(now->imageData());
            hadContent = true;
        }
    }
    board->setText(text);
    // Must come before the clipboard is restored, since paste reads what it holds at this moment.
    // The clipboard takes ownership of the kept copy, hence the release; if there was nothing to
    // keep, it is cleared.
    edit_->paste();
    if (hadContent)
        board->setMimeData(kept.release());
    else
        board->clear();
}

// Steps from the start of a selection, not from the caret: with 4 to 9 selected it goes to 3 and
// the selection is gone.
void SingleViewBody::cursorLeft()
{
    const int start = edit_->textCursor().selectionStart();
    if (start <= 0)
        return;
    setDocumentCursor(start - 1);
}

// Also counts from the start of the selection: 4 to 9 goes to 5. At the end of the text it does
// nothing.
void SingleViewBody::cursorRight()
{
    const int start = edit_->textCursor().selectionStart();
    if (start + 1 > doc_.length())
        return;
    setDocumentCursor(start + 1);
}

bool SingleViewBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        // The text view is the one object watched for editing. Apart from a refused begin, its
        // events go on to the base class, so the view still sees its focus changes.
        switch (editing_.take(event)) {
        case FocusEditing::Change::Begins:
            emit editingBegan();
            // A begin refused (a locked note) took the focus away again: the
            // view must not see the focus come in, or it blinks a caret it
            // has not got.
            if (!edit_->hasFocus())
                return true;
            break;
        case FocusEditing::Change::Ends: emit editingEnded(); break;
        case FocusEditing::Change::None: break;
        }
    }
    return EditorBody::eventFilter(watched, event);
}
