/*
 * Paints interface pictures in code, choosing the drawing by the picture's base name. drawn asks
 * GlyphArt first, then compares the exact folder and sheet names, and leaves the rest to
 * drawStandIn, which sorts names into kinds by prefix or substring. Those kinds overlap, so the
 * order of the tests decides the result, and hasDrawnKind, drawStandIn and drawnSize have to be
 * changed together. knownSize gives fixed sizes for exact names and numbered folders, while
 * drawnSize derives a size from the kind. The tables here are constant, so one call leaves nothing
 * behind for the next.
 */
#include "toolkit/appearance/CatalogArt.h"

#include "toolkit/appearance/GlyphArt.h"
#include "toolkit/appearance/IconSet.h"
#include "toolkit/appearance/PaperTones.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace {

// Shared by the shape sheet icons, the key labels and the cloud outlines, so a change here shows
// in all three.
const QColor kInk(90, 90, 90);

struct Size {
    const char* base;
    int w;
    int h;
};

// Compared by the whole base name in knownSize. An entry here also makes draws answer true for
// that name.
const Size kKnownSizes[] = {
    {"folder_basic", 430, 54},      {"folder_effect", 430, 54},
    {"main_folder_basic", 304, 79}, {"main_folder_effect", 304, 79},
    {"folder_allnote", 430, 54},    {"folder_today", 430, 54},
    {"main_folder_bg", 304, 65},    {"popup_msg", 200, 60},
    {"popup_msg2", 60, 60},         {"drawing_shape_select", 724, 211},
    {"pass_icon", 61, 52},          {"pass_icon_on", 61, 52},
    {"icon_setting_passcode", 60, 60}, {"setting_bg", 480, 64},
    {"btn_long", 60, 40},           {"keypad_bg", 334, 466},
};

// Digits are required right after "folder": "folder21" gives top true and theme 21,
// "main_folder21" gives top false and theme 21, and "folder_basic" does not match. The two outputs
// are written only on a match, so callers set them first. A number too large for int becomes theme
// 0.
bool isFolderPicture(const QString& base, bool* top, int* theme)
{
    static const QRegularExpression re(QStringLiteral("^(main_)?folder(\\d+)$"));
    const auto m = re.match(base);
    if (!m.hasMatch())
        return false;
    *top = m.captured(1).isEmpty();
    *theme = m.captured(2).toInt();
    return true;
}

// The folder outline: a body with a tab on its upper left.
QPainterPath folderPath(const QSizeF& s)
{
    // At 430 by 54 the tab is round(8.64) = 9 high. Its rectangle runs 2 * r = 12 further down,
    // into the body, so that its rounded lower corners are hidden there.
    const double tabH = std::round(s.height() * 0.16);
    const double r = 6;
    QPainterPath tab;
    tab.addRoundedRect(QRectF(s.width() * 0.03, 0, s.width() * 0.28, tabH + 2 * r), 5, 5);
    QPainterPath body;
    body.addRoundedRect(QRectF(0, tabH, s.width(), s.height() - tabH), r, r);
    // Tab and body become one outline because drawFolderEffect strokes this path; two separate
    // shapes would show a seam where they overlap.
    return tab.united(body).simplified();
}

void drawFolderShape(QPainter& p, const QSize& size)
{
    p.fillPath(folderPath(size), Qt::white);
}

// Gloss for the overlay blend: light at the top, neutral below, kept inside the shape.
void drawFolderEffect(QPainter& p, const QSize& size)
{
    const QPainterPath shape = folderPath(size);
    // The gradient is filled as a plain rectangle, and only this clip keeps it off the corners and
    // the space beside the tab. The clip is dropped before the outline is stroked, since it would
    // cut away the part of the line that lies outside the shape.
    p.setClipPath(shape);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0.0, QColor(255, 255, 255, 150));
    g.setColorAt(0.45, QColor(255, 255, 255, 40));
    g.setColorAt(0.55, QColor(128, 128, 128, 0));
    g.setColorAt(1.0, QColor(0, 0, 0, 70));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawPath(shape.translated(0, 0.5));
}

// The header pictures of the all-notes and Today folders: a plain colour with the gloss.
void drawSpecialFolder(QPainter& p, const QSize& size, const QColor& color)
{
    p.fillPath(folderPath(size), color);
    // Overlay mixes with what is already painted, so the colour has to be filled first. The mode
    // stays on for both the gradient and the outline in drawFolderEffect, and is put back
    // afterwards for later drawing.
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    drawFolderEffect(p, size);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QColor pictureBase(int theme)
{
    static const QColor bases[] = {QColor(193, 124, 45), QColor(66, 84, 130), QColor(237, 138, 171),
                                   QColor(96, 150, 60),  QColor(146, 0, 0),   QColor(0, 56, 101),
                                   QColor(255, 0, 100),  QColor(0, 170, 210)};
    // In C++ the remainder of a negative number is negative, so 8 is added before the second
    // remainder to keep the index within 0 to 7. Theme 19 gives 0, theme 27 gives 0 again, and
    // theme 18 gives -1, then 7, the last colour.
    return bases[((theme - 19) % 8 + 8) % 8];
}

// Picture themes: the folder shape filled with a pattern over a base colour.
void drawFolderPicture(QPainter& p, const QSize& size, int theme)
{
    const QPainterPath shape = folderPath(size);
    const QColor base = pictureBase(theme);
    p.fillPath(shape, base);
    p.setClipPath(shape);
    const QColor light = base.lighter(135);
    const int w = size.width();
    const int h = size.height();
    // The pattern repeats every four themes and the colour every eight. Themes 19 and 23 are both
    // striped but differ in colour, and theme 27 looks like 19 again.
    switch (((theme - 19) % 4 + 4) % 4) {
    case 0:  // stripes
        p.setPen(QPen(light, 4));
        // Each stripe leans right by the full height, from (x, h) up to (x + h, 0). Starting at
        // -h, where the stripe ends in the top left corner, covers the left edge too; starting at
        // 0 would leave a bare triangle there.
        for (int x = -h; x < w; x += 14)
            p.drawLine(x, h, x + h, 0);
        break;
    case 1:  // dots
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        // Every other row is shifted by half the spacing: the row at y = 6 starts at x = 6, the
        // row at y = 18 starts at x = 12.
        for (int y = 6; y < h; y += 12)
            for (int x = ((y / 12) % 2) * 6 + 6; x < w; x += 12)
                p.drawEllipse(QPointF(x, y), 2.5, 2.5);
        break;
    case 2:  // checks
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        // Squares of 10 are set 20 apart, and odd rows start 10 further right, which makes the
        // chequered pattern.
        for (int y = 0; y < h; y += 10)
            for (int x = ((y / 10) % 2) * 10; x < w; x += 20)
                p.drawRect(x, y, 10, 10);
        break;
    default:  // grid
        p.setPen(QPen(light, 1));
        for (int x = 0; x < w; x += 10)
            p.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += 10)
            p.drawLine(0, y, w, y);
        break;
    }
    p.setClipping(false);
}

void drawShapeSheet(QPainter& p, const QSize& size)
{
    p.setPen(QPen(QColor(210, 210, 210), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 8, 8);
    // Each cell shows the page shape its button places, in the same order.
    for (int i = 0; i < 14; ++i) {
        // Seven columns and two rows of 100 by 100 cells, starting at (10, 5). Cell 8 is column 1
        // of row 1, at (110, 105). These positions are fixed and do not follow the size passed in;
        // the last cell ends at (710, 205), which fits the 724 by 211 of kKnownSizes.
        const QRect cell(10 + (i % 7) * 100, (i / 7) * 100 + 5, 100, 100);
        const QRect icon = cell.adjusted(20, 20, -20, -20);
        p.drawImage(icon, GlyphArt::pageShapeIcon(i, icon.size(), kInk, 2.0));
    }
}

// --- drawn kinds ---

bool has(const QString& s, const char* part)
{
    return s.contains(QLatin1String(part));
}

// The loosest of the kind tests: "bg" or "cell" anywhere in the name is enough. It also accepts
// names with "shadow" and the numbered note papers, so drawStandIn asks for those kinds before
// this one.
bool isBackground(const QString& b)
{
    return has(b, "bg") || b.startsWith(QLatin1String("Default")) || has(b, "shadow") || has(b, "footer")
           || has(b, "cell") || has(b, "inputbox") || b.startsWith(QLatin1String("memo"))
           || b.startsWith(QLatin1String("btn_")) || b.startsWith(QLatin1String("bar_btn"))
           || b.startsWith(QLatin1String("bar_input"));
}

// Matches "line" anywhere in the name. As drawStandIn asks this first, a name holding both "cell"
// and "line" is drawn as a line and not as a plate.
bool isLine(const QString& b)
{
    return has(b, "line") || b.startsWith(QLatin1String("divider"));
}

// Also true for the "check_priority_" names, so code that treats stars differently must ask
// priorityLevel first.
bool isCheck(const QString& b)
{
    return b.startsWith(QLatin1String("check_")) || has(b, "_check_") || b.startsWith(QLatin1String("todo_status"));
}

bool isOnState(const QString& b)
{
    return has(b, "done") || has(b, "_on") || has(b, "complete") || b.endsWith(QLatin1String("select"))
           || has(b, "_set") || has(b, "progress");
}

// Expects a name that starts with "key_" and cuts those four characters off. "key_dash" shows "-";
// a key that is not in the table shows its first two letters, so "key_shift" shows "sh".
QString keyLabel(const QString& b)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("dot"), QStringLiteral(".")},    {QStringLiteral("dash"), QStringLiteral("-")},
        {QStringLiteral("tab"), QStringLiteral("\u21e5")}, {QStringLiteral("back"), QStringLiteral("\u232b")},
        {QStringLiteral("check"), QStringLiteral("\u2611")}, {QStringLiteral("undo"), QStringLiteral("\u21b6")},
        {QStringLiteral("redo"), QStringLiteral("\u21b7")}, {QStringLiteral("cursor_l"), QStringLiteral("\u25c0")},
        {QStringLiteral("cursor_r"), QStringLiteral("\u25b6")}, {QStringLiteral("close"), QStringLiteral("\u2304")},
        {QStringLiteral("close_single"), QStringLiteral("\u2304")}, {QStringLiteral("attach"), QStringLiteral("+")},
    };
    const QString rest = b.mid(4);
    return labels.value(rest, rest.left(2));
}

void drawCheck(QPainter& p, const QRectF& r, bool on)
{
    const QRectF box = r.adjusted(3, 3, -3, -3);
    p.setPen(QPen(on ? QColor(255, 170, 0) : QColor(170, 170, 170), 2));
    p.setBrush(on ? QColor(255, 170, 0) : QColor(Qt::white));
    p.drawEllipse(box);
    if (on) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        // The tick is placed by fractions of the box, so it scales with the picture. At 30 by 30
        // the box runs from 3 to 27, and the tick goes from (9, 15) down to (13.8, 20.28) and up
        // to (21.72, 10.2).
        tick.moveTo(box.left() + box.width() * 0.25, box.center().y());
        tick.lineTo(box.left() + box.width() * 0.45, box.bottom() - box.height() * 0.28);
        tick.lineTo(box.right() - box.width() * 0.22, box.top() + box.height() * 0.3);
        p.drawPath(tick);
    }
}

// A note paper's tile ("note_cell<n>"): the paper's colour, so that the
// title and text colours chosen for that paper read on it.
int cellPaper(const QString& b)
{
    if (!b.startsWith(QLatin1String("note_cell")))
        return -1;
    bool ok = false;
    const int n = b.mid(9).toInt(&ok);
    // -1 means no paper. A name with something other than a number after "note_cell" ends here
    // too, and drawStandIn then draws it as an ordinary plate because it contains "cell".
    return ok && n >= 0 ? n : -1;
}

void drawCellPaper(QPainter& p, const QRectF& r, int paper)
{
    const QColor tone = PaperTones::tone(paper);
    // A dark paper gets an edge lighter than itself; the fixed pale grey edge is for papers of
    // lightness 128 and above.
    p.setPen(QPen(tone.lightness() < 128 ? tone.lighter(160) : QColor(215, 215, 215), 1));
    p.setBrush(tone);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// The editor's priority button: five star places, the first n filled.
int priorityLevel(const QString& b)
{
    if (!b.startsWith(QLatin1String("check_priority_")))
        return -1;
    bool ok = false;
    const int n = b.mid(15).toInt(&ok);
    // Unlike cellPaper, an unreadable number gives 0 and not -1, so the name still counts as a
    // priority and shows five empty stars. Numbers are held to 0 to 5: "check_priority_9" fills
    // all five.
    return ok ? qBound(0, n, 5) : 0;
}

void drawPriorityStars(QPainter& p, const QRectF& r, int level)
{
    const double step = r.width() / 5.0;
    // The smaller of the place's width and the height sets the star, so neighbours cannot overlap.
    // At 76 by 29 each place is 15.2 wide and the outer radius is about 6.4.
    const double outer = std::min(step, r.height()) * 0.42;
    for (int i = 0; i < 5; ++i) {
        const QPointF c(r.left() + step * (i + 0.5), r.center().y());
        QPolygonF star;
        // Ten corners, 36 degrees apart, take the outer and the inner radius in turn. The first is
        // at -90 degrees, which points up because y grows downwards.
        for (int k = 0; k < 10; ++k) {
            const double radius = k % 2 == 0 ? outer : outer * 0.42;
            const double a = -M_PI / 2 + k * M_PI / 5;
            star << c + QPointF(radius * std::cos(a), radius * std::sin(a));
        }
        const bool on = i < level;
        p.setPen(QPen(on ? QColor(225, 140, 20) : QColor(150, 150, 150), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(on ? QColor(240, 160, 30) : QColor(Qt::transparent));
        p.drawPolygon(star);
    }
}

// Each mood has its own face from the icon set's emotes.
const char* moodFace(const QString& mood)
{
    static const struct {
        const char* mood;
        const char* face;
    } faces[] = {
        {"angry", "face-angry"},       {"boring", "face-yawn"},     {"calm", "face-smile"},
        {"confused", "face-confused"}, {"excited", "face-laughing"}, {"gloomy", "face-worried"},
        {"happy", "face-smile-big"},   {"sad", "face-sad"},         {"stressed", "face-sick"},
        {"surprised", "face-surprise"},
    };
    for (const auto& f : faces) {
        if (mood == QLatin1String(f.mood))
            return f.face;
    }
    // hasDrawnKind relies on this null: a "diary_f_" name with an unlisted mood does not count as
    // a drawn face, and drawFace paints nothing for it.
    return nullptr;
}

void drawFace(QPainter& p, const QRectF& r, const QString& mood)
{
    const char* face = moodFace(mood);
    if (!face)
        return;
    const QImage img = IconSet::render(QString::fromLatin1(face), r.size().toSize(), QColor(), 1);
    p.drawImage(r.topLeft(), img);
}

// Anything but "sunny" gets the cloud, and the kind then adds rain, snow, a bolt or two bars below
// it. An unlisted kind is therefore a bare cloud, not an empty picture.
void drawWeather(QPainter& p, const QRectF& r, const QString& kind)
{
    const QRectF f = r.adjusted(2, 2, -2, -2);
    if (kind == QLatin1String("sunny")) {
        p.setPen(QPen(QColor(240, 160, 0), 1.5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            const QPointF c = f.center();
            // The rays start at 0.32 of the width and the disc ends at 0.24, which leaves a gap
            // between them. In a 40 by 40 picture the width is 36, so the disc's radius is 8.64
            // and the rays run from 11.52 to 17.28.
            const double r0 = f.width() * 0.32, r1 = f.width() * 0.48;
            p.drawLine(QPointF(c.x() + r0 * std::cos(a), c.y() + r0 * std::sin(a)),
                       QPointF(c.x() + r1 * std::cos(a), c.y() + r1 * std::sin(a)));
        }
        p.setBrush(QColor(255, 190, 0));
        p.drawEllipse(f.center(), f.width() * 0.24, f.width() * 0.24);
        return;
    }
    QPainterPath cloud;
    cloud.addEllipse(QRectF(f.left(), f.top() + f.height() * 0.3, f.width() * 0.5, f.height() * 0.35));
    cloud.addEllipse(QRectF(f.left() + f.width() * 0.25, f.top() + f.height() * 0.15, f.width() * 0.5, f.height() * 0.45));
    cloud.addEllipse(QRectF(f.left() + f.width() * 0.5, f.top() + f.height() * 0.3, f.width() * 0.5, f.height() * 0.35));
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(220, 225, 232));
    // Merged into one outline first, so that the pen does not draw the edges of the three ellipses
    // inside the cloud.
    p.drawPath(cloud.simplified());
    p.setPen(QPen(QColor(60, 120, 220), 1.5, Qt::SolidLine, Qt::RoundCap));
    // The cloud's lowest edge is at 0.65 of the height, so drops, flakes and bars start clear of
    // it.
    const double y = f.top() + f.height() * 0.75;
    for (int i = 0; i < 3; ++i) {
        const double x = f.left() + f.width() * (0.3 + 0.2 * i);
        if (kind == QLatin1String("rainy") || kind == QLatin1String("showers"))
            p.drawLine(QPointF(x, y), QPointF(x - 2, y + f.height() * 0.15));
        else if (kind == QLatin1String("snowy"))
            p.drawEllipse(QPointF(x, y + 3), 1.5, 1.5);
    }
    if (kind == QLatin1String("thunder")) {
        p.setPen(QPen(QColor(240, 160, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(f.center().x(), y - 2), QPointF(f.center().x() - 3, y + 4),
                                  QPointF(f.center().x() + 2, y + 4), QPointF(f.center().x() - 1, y + 10)}));
    } else if (kind == QLatin1String("windy") || kind == QLatin1String("foggy")) {
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(f.left() + 3, y + 2), QPointF(f.right() - 3, y + 2));
        p.drawLine(QPointF(f.left() + 6, y + 6), QPointF(f.right() - 6, y + 6));
    }
}

// True when a name's kind (key cap, check box, face, line, plate ...) has a
// drawing below.
bool hasDrawnKind(const QString& b)
{
    // Has to accept whatever drawStandIn can paint, or drawn logs a missing picture for something
    // it does draw. Numbered papers and priority stars have no test of their own here: "cell" in
    // isBackground and "check_" in isCheck cover them.
    return isLine(b) || (b.startsWith(QLatin1String("key_")) && !isBackground(b)) || isCheck(b)
           || b.startsWith(QLatin1String("reminder_check")) || b.startsWith(QLatin1String("recent_check"))
           || (b.startsWith(QLatin1String("diary_f_")) && moodFace(b.mid(8).section(QLatin1Char('_'), 0, 0)))
           || b.startsWith(QLatin1String("diary_w_")) || b.startsWith(QLatin1String("popup_msg")) || has(b, "shadow")
           || isBackground(b);
}

// The first matching branch wins, so the narrow kinds must stay above the broad ones: papers and
// shadows before isBackground, priorities before isCheck. Moved below, "note_cell2" would lose its
// paper colour and "check_priority_3" would become a single check circle. A name that matches no
// branch leaves the picture transparent.
void drawStandIn(QPainter& p, const QString& b, const QSize& size)
{
    const QRectF r(QPointF(0, 0), QSizeF(size));
    if (isLine(b)) {
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.drawLine(QPointF(0, r.center().y()), QPointF(r.right(), r.center().y()));
    } else if (b.startsWith(QLatin1String("key_")) && !isBackground(b)) {
        p.setPen(QPen(QColor(160, 160, 165), 1));
        p.setBrush(QColor(250, 250, 252));
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -2.5), 6, 6);
        QFont f(QStringLiteral("DejaVu Sans"));
        // A third of the key's height, 18 for a key 56 high, but at least 8 so that labels on
        // small keys stay legible.
        f.setPixelSize(qMax(8, size.height() / 3));
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(r, Qt::AlignCenter, keyLabel(b));
    } else if (cellPaper(b) >= 0) {
        drawCellPaper(p, r, cellPaper(b));
    } else if (priorityLevel(b) >= 0) {
        drawPriorityStars(p, r, priorityLevel(b));
    } else if (isCheck(b) || b.startsWith(QLatin1String("reminder_check")) || b.startsWith(QLatin1String("recent_check"))) {
        drawCheck(p, r, isOnState(b));
    } else if (b.startsWith(QLatin1String("diary_f_"))) {
        drawFace(p, r, b.mid(8).section(QLatin1Char('_'), 0, 0));
    } else if (b.startsWith(QLatin1String("diary_w_"))) {
        drawWeather(p, r, b.mid(8).section(QLatin1Char('_'), 0, 0));
    } else if (b.startsWith(QLatin1String("popup_msg"))) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 190));
        p.drawRoundedRect(r, 10, 10);
    } else if (has(b, "shadow")) {
        QLinearGradient g(0, 0, 0, size.height());
        g.setColorAt(0, QColor(0, 0, 0, 60));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(r, g);
    } else if (isBackground(b)) {
        p.setPen(QPen(QColor(215, 215, 215), 1));
        p.setBrush(QColor(248, 248, 248));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

} // namespace

namespace CatalogArt {

bool draws(const QString& base)
{
    bool top = false;
    int theme = 0;
    // A known size is enough to count as drawn, with no look at the drawing itself, and drawn then
    // logs nothing. Give a new entry in kKnownSizes a drawing as well.
    if (!knownSize(base).isEmpty() || isFolderPicture(base, &top, &theme) || GlyphArt::draws(base))
        return true;
    return hasDrawnKind(base);
}

QSize knownSize(const QString& base)
{
    for (const Size& s : kKnownSizes) {
        if (base == QLatin1String(s.base))
            return QSize(s.w, s.h);
    }
    bool top = false;
    int theme = 0;
    if (isFolderPicture(base, &top, &theme))
        return top ? QSize(430, 54) : QSize(304, 79);
    return {};
}

// Answers by kind alone and does not look at kKnownSizes, so ask knownSize first where an exact
// size matters. The result is not empty: names of no known kind get 30 by 30.
QSize drawnSize(const QString& b)
{
    const QSize glyph = GlyphArt::size(b);
    if (!glyph.isEmpty())
        return glyph;
    // Key names that isBackground accepts, such as one with "bg" in it, are left for the plate
    // size further down, as in drawStandIn.
    if (b.startsWith(QLatin1String("key_")) && !isBackground(b))
        return {60, 56};
    if (b.startsWith(QLatin1String("diary_")))
        return b.endsWith(QLatin1String("_s")) ? QSize(20, 20) : QSize(40, 40);
    if (b.startsWith(QLatin1String("settings_icon")) || b.startsWith(QLatin1String("setting_")))
        return {29, 29};
    if (b.startsWith(QLatin1String("type_m_")))
        return {44, 44};
    if (isLine(b))
        return {100, 2};
    if (isBackground(b) || has(b, "shadow"))
        return {100, 100};
    // Asked before isCheck, which would also accept the name and give the five stars a square of
    // 30 by 30.
    if (priorityLevel(b) >= 0)
        return {76, 29};
    if (isCheck(b) || b.startsWith(QLatin1String("reminder_check")) || b.startsWith(QLatin1String("recent_check")))
        return {30, 30};
    return {30, 30};
}

QImage drawn(const QString& base, const QSize& size)
{
    // QSize counts as empty when either side is zero or less, so 0 by 40 also becomes 30 by 30.
    // Without this the image would be null and could not be painted on.
    const QSize s = size.isEmpty() ? QSize(30, 30) : size;
    if (GlyphArt::draws(base)) {
        // A null glyph is not an error: the name goes on to the drawings below.
        const QImage glyph = GlyphArt::draw(base, s);
        if (!glyph.isNull())
            return glyph;
    }
    // Only logs. The caller still gets a transparent image of the requested size.
    if (!draws(base))
        qWarning("No picture for \"%s\"", qPrintable(base));
    QImage out(s, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and most drawings leave parts uncovered, so it has to
    // be cleared first.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    bool top = false;
    int theme = 0;
    if (base == QLatin1String("folder_basic") || base == QLatin1String("main_folder_basic"))
        drawFolderShape(p, s);
    else if (base == QLatin1String("folder_effect") || base == QLatin1String("main_folder_effect"))
        drawFolderEffect(p, s);
    else if (isFolderPicture(base, &top, &theme))
        drawFolderPicture(p, s, theme);
    else if (base == QLatin1String("folder_allnote") || base == QLatin1String("folder_today"))
        drawSpecialFolder(p, s, base == QLatin1String("folder_today") ? QColor(218, 55, 55) : QColor(214, 179, 107));
    else if (base == QLatin1String("drawing_shape_select"))
        drawShapeSheet(p, s);
    else
        drawStandIn(p, base, s);
    // Painting ends before the image is handed back, so that no painter is still active on it.
    p.end();
    return out;
}

} // namespace CatalogArt
