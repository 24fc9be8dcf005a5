/*
 * Measures and paints the two inline objects of the note text. A format made here carries an id
 * into cards_, and the layout calls back with that format: intrinsicSize answers from the measured
 * card, drawObject decodes the picture at its first paint. pictureFormat measures at once with the
 * current text width, so install and setTextWidth belong before it; install empties cards_, and
 * ids given out earlier then find nothing.
 */
#include "editor/body/BodyObjects.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/content/NoteContent.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QAbstractTextDocumentLayout>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>

// ---- Picture cards ------------------------------------------------------------

QSizeF PictureCard::pictureSize(int kind, const QSize& picture, int cardWidth)
{
    // An unknown size gives an invalid QSizeF, whose isEmpty() sends measure and render to the
    // empty card.
    if (picture.width() <= 0 || picture.height() <= 0)
        return QSizeF();
    // With cardWidth 720, a photo of 1440 x 900 becomes 720 x 450; a map of 360 x 180 is enlarged
    // to 720 x 360, while a photo of that size stays as it is.
    if (picture.width() > cardWidth || kind == NoteContent::KindMap)
        return QSizeF(cardWidth, double(picture.height()) * cardWidth / picture.width());
    return QSizeF(picture);
}

namespace {

// The reader's view of a card's picture: its full and drawn sizes.
struct Measured {
    QSize full;
    QSizeF drawn;
};

Measured measureWith(QImageReader& reader, int kind, const QString& file, int d)
{
    reader.setAutoTransform(true);
    Measured m;
    m.full = file.isEmpty() ? QSize() : reader.size();
    m.drawn = PictureCard::pictureSize(kind, m.full, d);
    return m;
}

// The image is not null, so isRendered() holds and renderedCard does not try the file again until
// rerender replaces the card.
PictureCard emptyCard(int d, int textWidth)
{
    // Unreadable: an empty card of the same width keeps the picture's place
    // (a map too, where the size rule would divide by a zero width).
    PictureCard card;
    card.empty = true;
    card.textWidth = textWidth;
    card.bounds = QSizeF(d, 20);
    card.image = QImage(d + 8, 28, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be filled even when nothing is drawn on
    // it.
    card.image.fill(Qt::transparent);
    return card;
}

} // namespace

// Leaves image null, which marks the card as still to be rendered. For textWidth 728 and a photo
// of 1440 x 900, d is 720 and bounds are 720 x 470.
PictureCard PictureCard::measure(int kind, const QString& file, int textWidth)
{
    // A view narrower than the insets still gets a card width of at least 1.
    const int d = std::max(1, textWidth - 8);
    QImageReader reader(file);
    const Measured m = measureWith(reader, kind, file, d);
    if (m.drawn.isEmpty())
        return emptyCard(d, textWidth);
    PictureCard card;
    card.textWidth = textWidth;
    card.bounds = QSizeF(d, m.drawn.height() + 20);
    return card;
}

PictureCard PictureCard::render(int kind, const QString& file, int textWidth)
{
    const int d = std::max(1, textWidth - 8);
    QImageReader reader(file);
    const Measured m = measureWith(reader, kind, file, d);
    const QSize full = m.full;
    const QSizeF drawn = m.drawn;
    if (drawn.isEmpty())
        return emptyCard(d, textWidth);
    PictureCard card;
    card.textWidth = textWidth;
    // A picture far larger than its card is decoded at the drawn size; one
    // near it is decoded whole and drawn filtered, cheaper than the reader's
    // exact resampling.
    if (drawn.width() * 2 < full.width())
        reader.setScaledSize(drawn.toSize());
    // If the header was readable but the decoding fails, this is null; drawImage then paints
    // nothing and the white card remains.
    const QImage picture = reader.read();
    const double e = drawn.height();
    card.bounds = QSizeF(d, e + 20);
    // Height is 16 above the white area, e for it and 12 below; ceil keeps a fractional last row
    // from being cut off.
    card.image = QImage(QSize(d + 8, int(std::ceil(e)) + 28), QImage::Format_ARGB32_Premultiplied);
    card.image.fill(Qt::transparent);
    QPainter p(&card.image);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow (offset 0.5, blur 4, black at 0.3) as fading outlines.
    const QRectF white(4, 16, d, e);
    // From the widest outline to the narrowest, with alpha 7, 15, 22 and 30; they overlap, so the
    // shadow darkens towards the card.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.3 * 255 / 4.0 * (5 - i) / 2.5)));
        p.drawRoundedRect(white.translated(0.5, 0.5).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), i / 2.0, i / 2.0);
    }
    // Covers the inner part of the shadow, leaving only its rim; it must come after the outlines
    // and before the picture.
    p.fillRect(white, Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centres a picture narrower than the card: with d 720 and a width of 200, x is 264.
    p.drawImage(QRectF(d / 2.0 - drawn.width() / 2.0 + 4, 16, drawn.width(), drawn.height()), picture);
    const double markY = kind == NoteContent::KindMap ? e - 14 : e - 17;
    p.drawImage(QRectF(d - 28, markY, 21, 21), ImageCatalog::image(QStringLiteral("img_export.png")));
    return card;
}

// With line height 19 and point size 16, height is 30.4 and lowering is 14.4 / 1.6 = 9. A ratio of
// 0 or less gives a square.
CheckboxGeometry CheckboxGeometry::of(double lineHeight, double pointSize, double ratio)
{
    CheckboxGeometry g;
    g.height = 1.6 * lineHeight;
    g.width = g.height * (ratio > 0 ? ratio : 1.0);
    g.lowering = (g.height - pointSize) / 1.6;
    return g;
}

// ---- The handler ----------------------------------------------------------------

BodyObjects::BodyObjects(QObject* parent)
    : QObject(parent)
    , checkOn_(ImageCatalog::image(QStringLiteral("check_sub_done_ios7.png")))
    , checkOff_(ImageCatalog::image(QStringLiteral("check_sub_normal_ios7.png")))
{
}

void BodyObjects::install(QTextDocument* doc)
{
    // nextCard_ is not reset, so an id from the earlier document can't meet a card of the new one.
    cards_.clear();
    doc->documentLayout()->registerHandler(CheckboxType, this);
    doc->documentLayout()->registerHandler(PictureType, this);
}

// Only stores the values: the next paint uses them at once, but the place in the line changes only
// when the layout asks intrinsicSize again.
void BodyObjects::setFontMetrics(double lineHeight, double pointSize)
{
    lineHeight_ = lineHeight;
    pointSize_ = pointSize;
}

CheckboxGeometry BodyObjects::checkboxGeometry() const
{
    // The unchecked picture sets the ratio for both states, so toggling never changes the width.
    const double ratio = checkOff_.height() > 0 ? double(checkOff_.width()) / checkOff_.height() : 1.0;
    return CheckboxGeometry::of(lineHeight_, pointSize_, ratio);
}

QTextCharFormat BodyObjects::checkboxFormat(bool checked) const
{
    QTextCharFormat f;
    f.setObjectType(CheckboxType);
    f.setProperty(CheckedProperty, checked);
    return f;
}

// Copies of the format share one card through its id. Entries leave cards_ only in install, so a
// format brought back by undo still finds its card.
QTextCharFormat BodyObjects::pictureFormat(int kind, const QString& fileName, int column)
{
    QTextCharFormat f;
    f.setObjectType(PictureType);
    f.setProperty(FileNameProperty, fileName);
    f.setProperty(KindProperty, kind);
    f.setProperty(ColumnProperty, column);
    const int id = nextCard_++;
    f.setProperty(CardProperty, id);
    cards_.insert(id, PictureCard::measure(kind, AttachmentFiles::path(kind, fileName), textWidth_));
    return f;
}

// The new card has the current text width and, if readable, no image, so the next paint decodes
// the file again. The layout is not told of a changed size here.
void BodyObjects::rerender(const QTextFormat& format)
{
    const int id = format.intProperty(CardProperty);
    cards_.insert(id, PictureCard::measure(kind(format), AttachmentFiles::path(kind(format), fileName(format)),
                                           textWidth_));
}

// The pointer goes into the hash: use it before the next insert or clear. Ids are given out from
// 1, while a format without one reads as 0.
const PictureCard* BodyObjects::card(const QTextFormat& f) const
{
    const auto it = cards_.constFind(f.intProperty(CardProperty));
    return it == cards_.constEnd() ? nullptr : &*it;
}

const PictureCard* BodyObjects::renderedCard(const QTextFormat& f)
{
    const auto it = cards_.find(f.intProperty(CardProperty));
    if (it == cards_.end())
        return nullptr;
    if (!it->isRendered()) {
        // The layout placed the card at its measured size; that place stays
        // even if the file changed meanwhile (a reload measures again).
        const QSizeF bounds = it->bounds;
        *it = PictureCard::render(kind(f), AttachmentFiles::path(kind(f), fileName(f)), it->textWidth);
        it->bounds = bounds;
    }
    return &*it;
}

QSizeF BodyObjects::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    if (isCheckbox(format)) {
        // The layout puts an object's bottom on the baseline: it takes the
        // part above the baseline, the lowered part is drawn below it.
        const CheckboxGeometry g = checkboxGeometry();
        // With the defaults 19 and 16 this is 30.4 - 9 = 21.4.
        return QSizeF(g.width, g.height - g.lowering);
    }
    if (const PictureCard* c = card(format))
        return c->bounds;
    // A format whose card is gone takes the place of an empty card.
    return QSizeF(std::max(1, textWidth_ - 8), 20);
}

void BodyObjects::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (isCheckbox(format)) {
        const CheckboxGeometry g = checkboxGeometry();
        // Drawn at the full height, not the rect's: the rect ends at the baseline and the picture
        // runs on below it by the lowering.
        painter->drawImage(QRectF(rect.x(), rect.y(), g.width, g.height), isChecked(format) ? checkOn_ : checkOff_);
    } else if (const PictureCard* c = renderedCard(format)) {
        // The card image is 8 wider and 8 taller than its place.
        painter->drawImage(rect, c->image);
    }
    painter->restore();
}
