/*
 * Lays out and paints a row of up to three tiles, as note tiles or as photo cards. paint moves the
 * painter to the row's corner and hands each note to paintTile or paintPhoto, which move on to the
 * tile's corner, so the rects inside them are in tile coordinates. Both begin with the shadowed
 * paper or card and end with the highlight and then the selection mark. tileAt maps touches back
 * to tiles with column limits of its own, which have to follow any change in tileOrigin.
 */
#include "list/rows/TileRow.h"

#include "list/rows/RowText.h"
#include "toolkit/Function.h"

#include <QPainter>

using namespace Rows;

namespace TileRow {

// Columns are 136 apart, at 16, 152 and 288; the third photo card sits 2 further left. Any
// position other than 0 or 1 yields the third column, so callers must rule out -1 first.
QPointF tileOrigin(int position, bool photo)
{
    switch (position) {
    case 0: return {16, 10};
    case 1: return {152, 10};
    default: return {photo ? 286.0 : 288.0, 10};
    }
}

int tileAt(QPointF p)
{
    // The limits leave no gaps between columns: x = 10, in the left margin, is tile 0, 151 is
    // still tile 0 and 152 is tile 1. From 424 on there is none.
    if (p.y() >= 154 || p.x() < 0)
        return -1;
    if (p.x() < 152)
        return 0;
    if (p.x() < 288)
        return 1;
    if (p.x() < 424)
        return 2;
    return -1;
}

QRectF anchorRect(int position, bool photo)
{
    // The result is a 1 x 1 rect at the tile's centre, moved 30 right and 26 down for note tiles.
    QPointF c = tileOrigin(position, photo) + QPointF(kTileW / 2, kTileH / 2);
    if (!photo)
        c += QPointF(30, 26);
    return {c, QSizeF(1, 1)};
}

QRectF doneButton(const Data_Note& n)
{
    // The rect is in tile coordinates; its negative y lets the button stand out over the tile's
    // top edge. Other types get a null rect, which paintTile takes as no button.
    if (n.notetype() == Todo)
        return {94, -6, 40, 40};
    if (n.notetype() == Reminder)
        return {73, -5, 32, 31};
    return {};
}

// bgidx also picks the paper in paintTile, so a new paper needs a case here and in titleColor;
// without one the default colour applies.
QColor textColor(int bgidx)
{
    switch (bgidx) {
    case 1: return {105, 105, 105};
    case 2: case 3: return {113, 113, 113};
    case 4: return {80, 90, 110};
    case 5: return {129, 107, 102};
    case 6: case 8: return {110, 96, 88};
    case 7: return {200, 200, 200};
    case 9: return {170, 170, 170};
    case 10: return {190, 190, 190};
    case 11: return {230, 230, 230};
    case 12: return {86, 87, 79};
    case 13: return {110, 110, 110};
    case 14: return {113, 106, 70};
    case 15: return {207, 226, 240};
    case 16: return {92, 99, 101};
    case 17: return {115, 114, 109};
    default: return {120, 106, 98};
    }
}

QColor titleColor(int bgidx)
{
    switch (bgidx) {
    case 1: return {85, 85, 85};
    case 2: case 3: return {93, 93, 93};
    case 4: return {80, 80, 80};
    case 5: return {109, 87, 82};
    case 6: case 8: return {100, 86, 78};
    case 7: return {220, 220, 220};
    case 9: return {200, 200, 200};
    case 10: return {205, 205, 205};
    case 11: return {245, 245, 245};
    case 12: return {86, 87, 79};
    case 13: return {90, 90, 90};
    case 14: return {100, 90, 60};
    case 15: return {255, 255, 255};
    case 16: return {98, 107, 109};
    case 17: return {115, 114, 109};
    default: return {100, 86, 88};
    }
}

namespace {

bool isTitled(const Data_Note& n) { return n.notetype() == Event || n.notetype() == Reminder || n.settitle() != 0; }

void shadowedNow(QPainter& p, const QRectF& r, double dy, const std::function<void(QPainter&)>& draw)
{
    // A soft black shadow at 0.2 below the shape: the shape drawn dark, offset, then the shape.
    p.save();
    // Multiplied into the current opacity, so the shadow of a faded shape fades too: at 0.5 it is
    // drawn at 0.1.
    p.setOpacity(0.2 * p.opacity());
    p.translate(0, dy);
    p.fillRect(r.adjusted(-0.5, 0, 0.5, 0.5), Qt::black);
    p.restore();
    draw(p);
}

// key: names what `draw` draws (the shape and its shadow are then kept as one
// picture); only at full opacity, where the two compose the same either way.
void shadowed(QPainter& p, const QRectF& r, double dy, const std::function<void(QPainter&)>& draw,
              const QString& key = {})
{
    if (key.isEmpty() || p.opacity() != 1.0) {
        shadowedNow(p, r, dy, draw);
        return;
    }
    // The kept area must hold the shadow as well: for dy 1 the shadow reaches 1.5 below r and the
    // area 2.
    drawKept(p, r.adjusted(-1, -1, 1, dy + 1), key + QLatin1Char('|') + QString::number(dy),
             [&](QPainter& q) { shadowedNow(q, r, dy, draw); });
}

// How far a photo tile's text moves down in edit mode, clear of the mark.
constexpr double kPhotoEditTextDrop = 14;

void selectMark(QPainter& p, const Data_Note& n, const TileLook& look)
{
    if (look.editing)
        drawCentered(p, n.isSelected() ? QStringLiteral("check_select.png") : QStringLiteral("check_select_none.png"),
                     QRectF(-4, -4, 27, 27));
}

} // namespace

void paintTile(QPainter& p, QPointF at, const Data_Note& n, const TileLook& look)
{
    const Function& f = *gFunction;
    const int k = n.notetype();
    p.save();
    p.translate(at);
    const QString paper = (k == Event || k == Reminder) ? QStringLiteral("note_cell_event.png")
                                                        : QStringLiteral("note_cell%1.png").arg(n.bgidx());
    const QRectF paperRect(3, 3, kTileW - 6, kTileH - 6);
    shadowed(p, paperRect, 1, [&](QPainter& q) { drawImageIn(q, paper, paperRect); }, QStringLiteral("paper|") + paper);

    const bool titled = isTitled(n);
    const bool pics = hasPictures(n);
    const bool done = (k == Todo || k == Reminder) && n.checked() == 1;
    const double a = done ? 0.6 : 1.0;
    // With pictures, a summary equal to the title is left out, which gives the picture more room.
    QString text = (n.title() == n.summary() && pics) ? QString() : n.summary();
    // A summary that opens with two newlines counts as empty. This has to be tested before the
    // loop strips newlines: two newlines and "abc" show nothing, while one newline and "abc" show
    // "abc".
    if (!text.isEmpty() && n.summary().size() > 1 && n.summary().startsWith(QStringLiteral("\n\n")))
        text.clear();
    while (text.startsWith(QLatin1Char('\n')) && !text.isEmpty())
        text.remove(0, 1);
    // Thumbnail.
    if (pics && !n.thumbImage().isNull()) {
        // Without text the picture grows: 86 instead of 72 square under a title, 92 instead of 59
        // without one.
        QRectF tr;
        if (titled)
            tr = text.isEmpty() ? QRectF(14, 35, 86, 86) : QRectF(14, 52, 72, 72);
        else
            tr = text.isEmpty() ? QRectF(11, 25, 92, 92) : QRectF(14, 58, 59, 59);
        shadowed(
            p, tr, 0.5,
            [&](QPainter& q) {
                q.save();
                q.setRenderHint(QPainter::SmoothPixmapTransform);
                q.drawImage(tr, n.thumbImage());
                q.restore();
            },
            QStringLiteral("thumb|") + QString::number(n.thumbImage().cacheKey()));
    }
    // Title and text.
    p.save();
    p.setOpacity(a);
    if (titled) {
        // Titles of types other than Note stop at x = 105 instead of 117, short of the event dot
        // that starts at 108.
        const QRectF titleRect = k == Note ? QRectF(13, 11, 104, 20) : QRectF(13, 11, 92, 20);
        RowText::draw(p, n.title(), titleRect, FunctionAppearance::defaultBoldFontWithSize(12), titleColor(n.bgidx()),
                      Qt::AlignLeft, RowText::Wrap::None);
    }
    if (!text.isEmpty()) {
        // The choice depends on pics, not on a loaded thumbnail, so the text keeps its place when
        // the picture arrives later.
        QRectF tr;
        if (pics)
            tr = titled ? QRectF(15, 32, 100, 20) : QRectF(15, 22, 100, 34);
        else
            tr = titled ? QRectF(15, 32, 100, 95) : QRectF(15, 22, 100, 108);
        const QFont font = f.getFontWithIdx(n.fontidx(), n.fontidx() == 13 ? 14 : 11);
        RowText::draw(p, text, tr, font, textColor(n.bgidx()), Qt::AlignLeft, RowText::Wrap::Char);
    }
    p.restore();
    // Marks.
    drawPriority(p, n.priority(), QPointF(70, 133));
    if (n.html() & 0x10)
        drawMark(p, QStringLiteral("icon_s_map.png"), QPointF(10, 132));
    if (k == Anniversary)
        drawImage(p, QStringLiteral("list_aniv.png"), QPointF(104, 2));
    if (k == Diary)
        drawImage(p, QStringLiteral("list_diary.png"), QPointF(102, 3));
    if (k == Event)
        drawDot(p, QRectF(108, 6, 14, 14), n.getBGColor());
    const QRectF button = doneButton(n);
    if (!button.isNull()) {
        const QString img = k == Todo ? (done ? QStringLiteral("list_todo_done.png") : QStringLiteral("list_todo_normal.png"))
                                      : (done ? QStringLiteral("list_reminder_done.png")
                                              : QStringLiteral("list_reminder_normal.png"));
        drawCentered(p, img, button, look.editing ? 0.5 : 1.0);
    }
    // Black at 51 of 255, which is 0.2, darkens everything painted so far; the selection mark
    // comes after it and keeps its own colours.
    if (look.highlighted)
        p.fillRect(QRectF(0, 0, kTileW - 2, kTileH - 2), QColor(0, 0, 0, 51));
    selectMark(p, n, look);
    p.restore();
}

void paintPhoto(QPainter& p, QPointF at, const Data_Note& n, const TileLook& look)
{
    const Function& f = *gFunction;
    p.save();
    p.translate(at);
    const QRectF card(3, 3, kTileW - 8, kTileH - 8);
    shadowed(p, card, 1, [&](QPainter& q) { q.fillRect(card, Qt::white); }, QStringLiteral("card"));
    const bool thumb = !n.thumbImage().isNull();
    if (!thumb)
        p.fillRect(QRectF(3, 3, 122, 122), QColor(250, 250, 250));
    if (hasPictures(n)) {
        if (thumb) {
            p.fillRect(QRectF(3, 3, 122, 122), Qt::white);
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(3, 3, 122, 122), n.thumbImage());
            p.restore();
            p.fillRect(QRectF(3, 125, 122, 28), Qt::white);
        }
    } else {
        // In edit mode the selection mark holds the top-left corner: the
        // text starts below it instead of under it.
        const double top = look.editing ? 11 + kPhotoEditTextDrop : 11;
        // The mark's rect ends at 23, so in edit mode the text starts at 11 + 14 = 25. The height
        // 114 - top shrinks from 103 to 89, and the bottom stays at 114.
        if (!n.summary().isEmpty())
            RowText::draw(p, n.summary(), QRectF(11, top, 103, 114 - top),
                          f.getFontWithIdx(n.fontidx(), n.fontidx() == 13 ? 13 : 12), f.grayColor, Qt::AlignLeft,
                          RowText::Wrap::Char);
        p.fillRect(QRectF(3, 124, 122, 28), Qt::white);
    }
    p.save();
    // Without smoothing the thin line stays crisp; the surrounding save and restore bring the
    // painter's own setting back.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(224, 224, 224), 0.5));
    p.drawLine(QPointF(3, 125), QPointF(125, 125));
    p.restore();
    drawPriority(p, n.priority(), QPointF(72, 108));
    QRectF titleRect(11, 131, 106, 18);
    // The map mark is placed at 107, so the title is narrowed to end at 101 instead of 117.
    if (n.html() & 0x10) {
        drawMark(p, QStringLiteral("icon_s_map.png"), QPointF(107, 130));
        titleRect = QRectF(11, 131, 90, 18);
    }
    RowText::draw(p, n.title(), titleRect, FunctionAppearance::defaultBoldFontWithSize(12), f.darkGrayColor,
                  Qt::AlignLeft, RowText::Wrap::None);
    if (look.highlighted)
        p.fillRect(QRectF(0, 0, kTileW - 2, kTileH - 1), QColor(0, 0, 0, 51));
    selectMark(p, n, look);
    p.restore();
}

void paint(QPainter& p, const QRectF& rect, const std::array<const Data_Note*, 3>& items, bool photo, int highlighted,
           bool editing)
{
    p.save();
    p.translate(rect.topLeft());
    // A null item leaves its place blank and does not shift the others. A highlighted value
    // outside 0 to 2 marks no tile.
    for (int i = 0; i < 3; ++i) {
        if (!items[size_t(i)])
            continue;
        const TileLook look{highlighted == i, editing};
        if (photo)
            paintPhoto(p, tileOrigin(i, true), *items[size_t(i)], look);
        else
            paintTile(p, tileOrigin(i, false), *items[size_t(i)], look);
    }
    p.restore();
}

} // namespace TileRow
