/*
 * Turns a note's text and attachments into a QTextDocument and back. setContent puts an image in
 * place of the character at an attachment's position, and the image's name is the link to its
 * data: two fixed names stand for the checkbox states, numbered names lead to entries in
 * pictures_. content walks the document and rebuilds the attachments from those names, so
 * positions follow the user's edits without being tracked. Focus changes and edits of the view go
 * out as signals.
 */
#include "editor/screen/PlainTextBody.h"

#include "editor/screen/EditorLayout.h"
#include "platform/core/DataHome.h"
#include "store/NoteAttachColumns.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>

using NoteContent::Attachment;

// Insets as viewport margins: the document's own margins would enter its undo history.
class BodyTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    // setViewportMargins is protected in QAbstractScrollArea, so only a subclass can pass it on.
    void setInsets(const QMargins& m) { setViewportMargins(m); }
};

namespace {

const QString kCheckOn = QStringLiteral("vq-check:on");
const QString kCheckOff = QStringLiteral("vq-check:off");
const QString kPicturePrefix = QStringLiteral("vq-pic:");

QImage checkImage(bool on)
{
    return ImageCatalog::image(on ? QStringLiteral("check_sub_done_ios7.png")
                                  : QStringLiteral("check_sub_normal_ios7.png"));
}

// The picture as decoded; the text layout draws it at the card size
// (scaling pixels here would cost more than the decoding itself).
QImage decodedPicture(const QString& path)
{
    return path.isEmpty() ? QImage() : QImage(path);
}

// Shrinks but never enlarges: at width 400 an 800 x 600 picture becomes 400 x 300 and a 200 x 100
// one stays as it is. A picture that could not be decoded gets a strip of full width, 20 high.
QSizeF cardSize(const QImage& img, int width)
{
    if (img.isNull() || img.width() <= 0)
        return QSizeF(width, 20);
    if (img.width() <= width)
        return QSizeF(img.size());
    return QSizeF(width, double(img.height()) * width / img.width());
}

} // namespace

PlainTextBody::PlainTextBody(QWidget* parent)
    : EditorBody(parent)
{
    // The view is a child of parent, not of this object, so the destructor leaves it alone.
    edit_ = new BodyTextEdit(parent);
    edit_->setAcceptRichText(false);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setAutoFillBackground(false);
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    edit_->installEventFilter(this);
    // Gives the view a document with the right margin and a connected change signal before the
    // first note arrives.
    setContent(NoteContent::Body{});
}

PlainTextBody::~PlainTextBody() = default;

QWidget* PlainTextBody::widget() { return edit_; }

QString PlainTextBody::attachmentPath(int kind, const QString& fileName)
{
    // A refused name gives an empty path and so an empty card. The name itself is still kept in
    // pictures_, so content returns the attachment unchanged.
    if (!NoteAttachColumns::isPlainFileName(fileName))
        return QString();
    const char* folder = kind == NoteContent::KindDrawing ? "draw" : kind == NoteContent::KindMap ? "map" : "image";
    return DataHome::quiloFolder() + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') + fileName;
}

QString PlainTextBody::pictureResource(QTextDocument* doc, const Attachment& a, QSizeF* size)
{
    // The counter goes on when setContent clears pictures_, so a name from the previous note does
    // not come to mean a picture of the next.
    const QString name = kPicturePrefix + QString::number(nextPicture_++);
    pictures_.insert(name, Picture{a.fileName, a.column});
    const int kind = a.kind() != NoteContent::KindNone ? a.kind() : NoteContent::KindPhoto;
    QImage img = decodedPicture(attachmentPath(kind, a.fileName));
    *size = cardSize(img, cardWidth_);
    // The size was taken from the null image above; measured after this replacement, the card
    // would be 1 x 1.
    if (img.isNull()) {
        img = QImage(1, 1, QImage::Format_RGB32);   // an empty card keeps the picture's place
        img.fill(Qt::white);
    }
    doc->addResource(QTextDocument::ImageResource, QUrl(name), img);
    return name;
}

void PlainTextBody::setContent(const NoteContent::Body& body)
{
    // Filled apart from the view and then handed to it: the view lays the
    // text out once instead of after every picture.
    auto* doc = new QTextDocument(edit_);
    // Undo is off while the document is filled; otherwise the user's first undo steps would take
    // the pictures out again.
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(EditorLayout::kTextInset);
    // setNoteFont sets the font on the current document, which is about to be replaced, so it has
    // to be carried over.
    doc->setDefaultFont(edit_->document()->defaultFont());
    pictures_.clear();
    mapInfo_ = body.mapInfo;
    doc->setPlainText(body.text);
    doc->addResource(QTextDocument::ImageResource, QUrl(kCheckOn), checkImage(true));
    doc->addResource(QTextDocument::ImageResource, QUrl(kCheckOff), checkImage(false));
    const int checkHeight = qRound(1.6 * fontHeight_);
    QTextCursor c(doc);
    for (auto it = body.attachments.crbegin(); it != body.attachments.crend(); ++it) {
        // A position outside the text has no character to replace, so that attachment is left out.
        if (it->pos < 0 || it->pos >= body.text.size())
            continue;
        QTextImageFormat f;
        if (it->isCheckbox()) {
            f.setName(it->type == Attachment::Type::Checked ? kCheckOn : kCheckOff);
            f.setHeight(checkHeight);
            f.setWidth(checkHeight);
        } else {
            QSizeF size;
            f.setName(pictureResource(doc, *it, &size));
            f.setWidth(size.width());
            f.setHeight(size.height());
        }
        c.setPosition(it->pos);
        // Selects the one character so that insertImage replaces it. Text of three characters with
        // a picture at 1 still has three, and the other positions stay valid.
        c.setPosition(it->pos + 1, QTextCursor::KeepAnchor);
        c.insertImage(f);
    }
    doc->setUndoRedoEnabled(true);
    edit_->setDocument(doc);   // deletes the previous document, a child of the view
    // Connected after the filling, so that loading a note does not count as an edit. The
    // connection dies with its document and is made anew for each one.
    connect(doc, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed || added)
            emit textChanged();
    });
    edit_->moveCursor(QTextCursor::Start);
}

NoteContent::Body PlainTextBody::content() const
{
    NoteContent::Body body;
    const QTextDocument* doc = edit_->document();
    // The raw text keeps non-breaking spaces, which toPlainText would turn into plain ones. Both
    // separators are replaced one for one, so offsets in the text still match the fragment
    // positions below.
    QString text = doc->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    body.text = text;
    bool hasMap = false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat())
                continue;
            const QString name = frag.charFormat().toImageFormat().name();
            // Neighbouring characters of equal format share one fragment: two ticked boxes side by
            // side at 5 form a fragment of length 2 and give attachments at 5 and 6.
            for (int i = 0; i < frag.length(); ++i) {
                Attachment a;
                a.pos = frag.position() + i;
                if (name == kCheckOn || name == kCheckOff) {
                    a.type = name == kCheckOn ? Attachment::Type::Checked : Attachment::Type::Unchecked;
                } else {
                    const auto p = pictures_.constFind(name);
                    if (p == pictures_.constEnd())
                        continue;
                    a.fileName = p->fileName;
                    a.column = p->column;
                    hasMap = hasMap || a.kind() == NoteContent::KindMap;
                }
                body.attachments << a;
            }
        }
    }
    // The map data goes out only while a map picture is in the text. mapInfo_ itself is kept, so
    // undoing the map's deletion brings its data back too.
    if (hasMap)
        body.mapInfo = mapInfo_;
    return body;
}

// An empty document still counts its final paragraph separator, hence 1. A lone picture or
// checkbox is a character as well and counts as text.
bool PlainTextBody::hasText() const { return edit_->document()->characterCount() > 1; }

bool PlainTextBody::canUndo() const { return edit_->document()->isUndoAvailable(); }

void PlainTextBody::clearUndoHistory() { edit_->document()->clearUndoRedoStacks(); }

void PlainTextBody::setReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

void PlainTextBody::setNoteFont(const QFont& font, const QColor& color)
{
    edit_->document()->setDefaultFont(font);
    edit_->setFont(font);
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, color);
    edit_->setPalette(pal);
    // Read by the next setContent for the checkbox size, 1.6 times the height (20 gives 32); boxes
    // already in the text keep theirs.
    fontHeight_ = QFontMetrics(font).height();
}

void PlainTextBody::setContentInsets(const QMargins& insets)
{
    static_cast<BodyTextEdit*>(edit_)->setInsets(insets);
}

void PlainTextBody::takeFocus() { edit_->setFocus(Qt::OtherFocusReason); }

void PlainTextBody::giveUpFocus()
{
    if (edit_->hasFocus())
        edit_->clearFocus();
}

bool PlainTextBody::hasFocus() const { return edit_->hasFocus(); }

void PlainTextBody::scrollCursorIntoView() { edit_->ensureCursorVisible(); }

// The policy only hides the scroll bar; its value still moves the view.
void PlainTextBody::scrollToTop() { edit_->verticalScrollBar()->setValue(0); }

bool PlainTextBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn)
            emit editingBegan();
        else if (event->type() == QEvent::FocusOut)
            emit editingEnded();
    }
    // The focus events are only observed and passed on, since the view needs them for its cursor.
    return EditorBody::eventFilter(watched, event);
}
