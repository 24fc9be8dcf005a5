/*
 * Produces the app's small pictures in code, at whatever size is asked for, from a picture's base
 * name. A name belongs to one of four groups: a folder icon number, a tinted glyph of the icon
 * set, a page outline, or a plate painted here. The draws, size and draw functions test the same
 * groups, so a name that one of them knows is known to the others. The tables are constant and
 * each call paints into a fresh transparent image, so nothing is cached or shared between calls.
 * Unknown names give false, an invalid size or a null image.
 */
#include "toolkit/appearance/GlyphArt.h"

#include "toolkit/appearance/IconSet.h"

#include <QPainter>
#include <QPainterPath>

#include <cstring>

namespace {

// The first three have packed twins among the Rgb constants below (0xff5a5a5a is 90, 90, 90), and
// so has white. Change both forms together, or glyphs and painted plates will no longer match.
const QColor kInk(90, 90, 90);         // the app's line art
const QColor kTint(255, 170, 0);       // the orange tint
const QColor kRed(218, 55, 55);
const QColor kWhite(255, 255, 255);

// Folder icons, by icon index 1..89: white glyphs that read on every folder
// colour and, with their shadow, on the grey icon grid.
const char* const kFolderIcons[GlyphArt::kFolderIconCount] = {
    "view-pim-notes", "view-pim-tasks", "view-calendar", "bookmarks", "favorite", "tag", "flag",
    "user-home", "im-user", "user-group-new", "camera-photo", "document-edit", "draw-freehand",
    "draw-brush", "mail-message", "globe", "clock", "chronometer", "media-playback-start",
    "media-album-cover", "audio-headphones", "music-note-16th", "view-media-lyrics", "car", "compass",
    "map-flat", "love", "games-highscores", "games-achievements", "mail-mark-important", "office-chart-pie",
    "office-chart-bar", "wallet-open", "lock", "password-show-on", "phone", "call-start", "mail-send",
    "notifications", "cloud-upload", "smiley", "tools-wizard", "run-build", "configure",
    "view-media-genre", "photo", "draw-star", "rating", "food", "animal", "address-book-new", "computer",
    "speedometer", "tablet", "network-wireless", "media-optical", "view-pim-contacts",
    "view-pim-journal", "view-pim-news", "view-bank", "view-financial-list", "mail-attachment",
    "edit-cut", "edit-copy", "document-print", "document-save", "document-open", "insert-link",
    "zoom-in", "system-search", "draw-eraser", "checkmark", "cloud-download", "package", "home",
    "anchor", "video-television", "camera-video", "microphone", "speaker", "printer", "pin", "network-wired",
    "brightness-high", "crosshairs", "format-text-bold", "gps", "color-picker", "dialog-messages",
};

// Glyphs of the icon set under the catalog's names.
struct Glyph {
    // Name the picture is asked for by; compared exactly, including case.
    const char* base;
    // Name handed to IconSet. Several rows share one icon and differ in tint alone.
    const char* icon;
    QRgb tint;
    // Natural size, reported by size() and used by draw() as the reference for scaling.
    int w;
    int h;
    // Margin around the icon at the natural size; draw() scales it along with the picture.
    int inset;
};

// Packed ARGB values rather than QColor objects, so that the glyph table can hold them as plain
// constants.
constexpr QRgb kInkRgb = 0xff5a5a5a;
constexpr QRgb kTintRgb = 0xffffaa00;
constexpr QRgb kRedRgb = 0xffda3737;
constexpr QRgb kWhiteRgb = 0xffffffff;
constexpr QRgb kPaleRgb = 0xffc8c8c8;

// Searched from the top, so a repeated name would hide the later row. A name ending in "_play"
// also gets the pause badge in draw().
const Glyph kGlyphs[] = {
    // kinds of items in rows, menus and pickers
    {"list", "view-pim-notes", kInkRgb, 30, 30, 4},
    {"list_todo_notetype", "view-task", kInkRgb, 30, 30, 4},
    {"list_event_notetype", "view-calendar-day", kInkRgb, 30, 30, 4},
    {"list_reminder_notetype", "notifications", kInkRgb, 30, 30, 4},
    // the passcode row of the settings hub
    {"icon_setting_passcode", "lock", kInkRgb, 60, 60, 6},
    // the sync button: idle, running, done, failed, and the start glyph
    {"icon_sync_evernote", "view-refresh", kInkRgb, 30, 30, 4},
    {"icon_sync_evernote_ani", "view-refresh", kTintRgb, 30, 30, 4},
    {"icon_sync_evernote_on", "view-refresh", kTintRgb, 30, 30, 4},
    {"icon_sync_evernote_error", "dialog-warning", kRedRgb, 30, 30, 4},
    // automatic sync off: the service's glyph with a pause badge (pausedSync)
    {"icon_sync_evernote_play", "view-refresh", kInkRgb, 30, 30, 4},
    {"icon_sync_google", "cloud-upload", kInkRgb, 30, 30, 4},
    {"icon_sync_google_on", "cloud-upload", kTintRgb, 30, 30, 4},
    {"icon_sync_google_error", "dialog-warning", kRedRgb, 30, 30, 4},
    {"icon_sync_google_play", "cloud-upload", kInkRgb, 30, 30, 4},
    // drawing tools
    {"img_drawing", "draw-freehand", kInkRgb, 30, 30, 4},
    {"drawing_drag", "transform-move", kInkRgb, 30, 30, 4},
    {"drawing_pattern", "color-fill", kInkRgb, 30, 30, 4},
    {"drawing_shape", "draw-rectangle", kInkRgb, 30, 30, 4},
    {"drawing_thickness", "draw-line", kInkRgb, 30, 30, 4},
    {"drawing_thickness_on", "draw-line", kTintRgb, 30, 30, 4},
    // the folder panel's arrow and the to-do drag hint
    {"m_icon_arrow", "go-next", kWhiteRgb, 14, 14, 0},
    {"todo_drag_arrow", "go-down", kWhiteRgb, 31, 31, 3},
    // the empty Today list
    {"today_bear", "view-calendar-day", kPaleRgb, 120, 120, 10},
};

// The pointer leads into the constant table, so it stays valid and must not be freed; null means
// the name is not a glyph.
const Glyph* glyph(const QString& base)
{
    for (const Glyph& g : kGlyphs) {
        if (base == QLatin1String(g.base))
            return &g;
    }
    return nullptr;
}

// Returns the icon number, or 0 for a name that is not one, so the result can be tested like a
// bool.
int folderIcon(const QString& base)
{
    bool ok = false;
    const int n = base.toInt(&ok);
    // Comparing with the number written back accepts the plain spelling alone: "7" gives 7, while
    // "07" and "+7" parse as 7 but are refused.
    return ok && n >= 1 && n <= GlyphArt::kFolderIconCount && base == QString::number(n) ? n : 0;
}

// Plates and marks drawn here, with their sizes.
struct Drawing {
    const char* base;
    int w;
    int h;
};

// A name added here also needs a branch in paintDrawing. Without one, draws() would report it as
// known and draw() would return a fully transparent image.
const Drawing kDrawings[] = {
    {"list_todo_normal", 30, 30},   {"list_todo_done", 30, 30},   {"list_reminder_normal", 30, 30},
    {"list_reminder_done", 30, 30}, {"pass_icon", 61, 52},        {"pass_icon_on", 61, 52},
    {"title_edit", 300, 40},        {"bar_notetype_btn", 40, 30}, {"keypad_btn_on", 60, 56},
    {"popup_select2", 45, 45},      {"popup_sync", 280, 200},     {"popup_theme_top", 320, 74},
    {"todo_drag_info", 214, 134},   {"main_folder_click", 304, 79}, {"main_folder_drag", 304, 79},
    {"drawing_menu_on_up", 40, 40}, {"type_aniv_num_black", 20, 200}, {"type_aniv_num_red", 20, 200},
    {"font_sample_gothic", 200, 30}, {"font_sample_pen", 200, 30},
    {"list_allnotes_btn_left", 140, 40}, {"list_allnotes_btn_left_on", 140, 40},
    {"list_allnotes_btn_right", 140, 40}, {"list_allnotes_btn_right_on", 140, 40},
    {"Pin", 32, 39},                {"bg_list_middle", 64, 64},
};

// The page shapes a drawing can start from, in their order (600 x 600).
const char* const kPageShapes[] = {"r1", "r2", "r3", "c1", "c2", "c3", "c4",
                                   "l1", "l2", "g1", "g2", "g3", "b1", "b2"};

// Gives the position in kPageShapes, which is also the case number in paintPageShape, so
// reordering one means reordering the other. As 0 is a valid shape, -1 stands for no match.
int pageShape(const QString& base)
{
    if (!base.startsWith(QLatin1String("drawing_shape_")))
        return -1;
    // The prefix is 14 characters long: "drawing_shape_c1" leaves "c1", which is index 3, the
    // full-page ellipse. The plain "drawing_shape" lacks the last underscore and stays a glyph.
    const QString key = base.mid(14);
    for (int i = 0; i < 14; ++i) {
        if (key == QLatin1String(kPageShapes[i]))
            return i;
    }
    return -1;
}

// Thin grey outlines on a 600-point page, scaled to size (pen: its width
// and colour on the page).
void paintPageShape(QPainter& p, int idx, const QSize& size, const QPen& pen = QPen(QColor(150, 150, 150), 3))
{
    // All later coordinates, pen width included, are in page units: at 30 x 30 the factor is 0.05,
    // so a pen of 3 comes out 0.15 pixels wide. The two axes scale separately, so a size that is
    // not square stretches the shape. The painter is left scaled, which is why callers hand over
    // one made for this picture.
    p.scale(size.width() / 600.0, size.height() / 600.0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF box(20, 20, 560, 560);
    switch (idx) {
    case 0: p.drawRect(box); break;
    case 1: p.drawRoundedRect(box, 40, 40); break;
    case 2: p.drawRect(QRectF(20, 150, 560, 300)); break;
    case 3: p.drawEllipse(box); break;
    case 4: p.drawEllipse(QRectF(20, 150, 560, 300)); break;
    case 5: p.drawEllipse(QRectF(150, 20, 300, 560)); break;
    // A ring: taking 140 off each side of the 560 box leaves an inner circle 280 across.
    case 6: p.drawEllipse(box); p.drawEllipse(box.adjusted(140, 140, -140, -140)); break;
    // Nine ruled lines, from 60 to 540; the next case is the denser ruling, with fourteen lines
    // from 40 to 560.
    case 7: for (int y = 60; y < 600; y += 60) p.drawLine(20, y, 580, y); break;
    case 8: for (int y = 40; y < 600; y += 40) p.drawLine(20, y, 580, y); break;
    case 9: case 10: case 11: {
        const int step = idx == 9 ? 100 : idx == 10 ? 60 : 30;
        for (int v = 20; v <= 580; v += step) { p.drawLine(v, 20, v, 580); p.drawLine(20, v, 580, v); }
        break;
    }
    // Two columns of 270 with a gap of 20: the first ends at 290 and the second starts at 310.
    case 12: p.drawRect(QRectF(20, 20, 270, 560)); p.drawRect(QRectF(310, 20, 270, 560)); break;
    default:
        // Index 13, four boxes. A step of 290 for boxes of 270 leaves the same gap of 20, and the
        // last box ends at 580, level with the other shapes.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRect(QRectF(20 + c * 290, 20 + r * 290, 270, 270));
    }
}

// Null when the name has no entry. Callers use the entry for its size or as proof that
// paintDrawing knows the name.
const Drawing* drawing(const QString& base)
{
    for (const Drawing& d : kDrawings) {
        if (base == QLatin1String(d.base))
            return &d;
    }
    return nullptr;
}

QImage blank(const QSize& size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so leaving out this fill would let stray memory show
    // around the drawing.
    out.fill(Qt::transparent);
    return out;
}

// Expects n in 1 to kFolderIconCount, as folderIcon returns it; there is no range check before the
// table is read at n - 1.
QImage folderIconImage(int n, const QSize& size)
{
    // An eighth of the shorter side, so 50 x 50 gives 6. The minimum of 2 is more than the largest
    // shadow offset of 1.4, which leaves the shadow room at small sizes.
    const int inset = qMax(2, qMin(size.width(), size.height()) / 8);
    const QImage glyph = IconSet::render(QString::fromLatin1(kFolderIcons[n - 1]), size, kWhite, inset);
    if (glyph.isNull())
        return {};
    // The same icon at the same size and inset, in faint black. The five shifted copies overlap
    // and add up to the rim, and the white glyph must be drawn after them to stay on top.
    const QImage shadow = IconSet::render(QString::fromLatin1(kFolderIcons[n - 1]), size, QColor(0, 0, 0, 60), inset);
    QImage out = blank(size);
    QPainter p(&out);
    // A soft dark rim and a drop shadow: white reads on every folder colour
    // and on the light grey of the icon grid.
    for (const QPointF d : {QPointF(-0.8, 0), QPointF(0.8, 0), QPointF(0, -0.8), QPointF(0, 0.8), QPointF(0.8, 1.4)})
        p.drawImage(d, shadow);
    p.drawImage(QPointF(0, 0), glyph);
    return out;
}

// Outline of a folder with its tab at the upper left, sized to s and starting at the origin.
QPainterPath folderOutline(const QSizeF& s)
{
    // The tab's height is rounded to whole pixels so the body's top edge falls on a pixel
    // boundary: a height of 79 gives 12.64, hence 13.
    const double tabH = std::round(s.height() * 0.16);
    QPainterPath tab;
    // The tab reaches 12 below the body's top edge, so its lower rounded corners vanish inside the
    // body.
    tab.addRoundedRect(QRectF(s.width() * 0.03, 0, s.width() * 0.28, tabH + 12), 5, 5);
    QPainterPath body;
    body.addRoundedRect(QRectF(0, tabH, s.width(), s.height() - tabH), 6, 6);
    // Joined into one outline, so a stroke shows no line between tab and body and a translucent
    // fill does not darken where they overlap.
    return tab.united(body).simplified();
}

void tick(QPainter& p, const QRectF& box, const QColor& color)
{
    // The stroke grows with the box but stays at least 1.5 wide: a box of 18 gives 2.16. The
    // painter keeps this pen and an empty brush afterwards.
    p.setPen(QPen(color, qMax(1.5, box.width() * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath t;
    // The points are shares of the box: start at 25% across and half-way down, dip to 44% across
    // and 73% down, then rise to 78% across and 30% down.
    t.moveTo(box.left() + box.width() * 0.25, box.center().y());
    t.lineTo(box.left() + box.width() * 0.44, box.bottom() - box.height() * 0.27);
    t.lineTo(box.right() - box.width() * 0.22, box.top() + box.height() * 0.3);
    p.drawPath(t);
}

// A segment half of the all-notes/Today switch: rounded on its outer side.
void segmentHalf(QPainter& p, const QSizeF& s, bool left, bool on)
{
    // The half-pixel offset puts the 1-wide pen on pixel centres, which keeps the border sharp. A
    // 140 x 40 picture gives a rectangle of 139 x 31 starting at 0.5, 4.5.
    const QRectF r(0.5, 4.5, s.width() - 1, s.height() - 9);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    path.addRect(left ? QRectF(r.right() - 10, r.top(), 10, r.height()) : QRectF(r.left(), r.top(), 10, r.height()));
    p.setPen(QPen(QColor(150, 110, 60), 1));
    p.setBrush(on ? QColor(150, 110, 60) : QColor(255, 255, 255, 200));
    p.drawPath(path.simplified());
}

// Paints the picture named b over the whole of size. Positions mostly follow size, while pen
// widths and corner radii are mostly fixed pixels, so a plate drawn larger keeps thin borders and
// small corners. The painter's pen and brush are changed freely, so it should be one made for this
// picture.
void paintDrawing(QPainter& p, const QString& b, const QSize& size)
{
    const QRectF r(QPointF(0, 0), QSizeF(size));
    // The largest centred square, which keeps the check marks undistorted in a wide or tall
    // picture: 60 x 30 gives a square of 30 that starts 15 from the left.
    const QRectF sq = QRectF(0, 0, qMin(r.width(), r.height()), qMin(r.width(), r.height())).translated(
        (r.width() - qMin(r.width(), r.height())) / 2, (r.height() - qMin(r.width(), r.height())) / 2);
    if (b == QLatin1String("list_todo_normal") || b == QLatin1String("list_todo_done")) {
        // A fifth is cut from each side: a 30 x 30 picture leaves an 18 x 18 box from 6 to 24.
        const QRectF box = sq.adjusted(sq.width() * 0.2, sq.height() * 0.2, -sq.width() * 0.2, -sq.height() * 0.2);
        // The suffix picks the state, so one branch serves both names; the tick goes on last, over
        // the filled box.
        const bool done = b.endsWith(QLatin1String("done"));
        p.setPen(QPen(done ? kTint : kInk, 1.6));
        p.setBrush(done ? kTint : QColor(Qt::transparent));
        p.drawRoundedRect(box, 3, 3);
        if (done)
            tick(p, box, kWhite);
    } else if (b == QLatin1String("list_reminder_normal") || b == QLatin1String("list_reminder_done")) {
        const QRectF box = sq.adjusted(sq.width() * 0.2, sq.height() * 0.2, -sq.width() * 0.2, -sq.height() * 0.2);
        const bool done = b.endsWith(QLatin1String("done"));
        p.setPen(QPen(done ? kTint : kInk, 1.6));
        p.setBrush(done ? kTint : QColor(Qt::transparent));
        p.drawEllipse(box);
        if (done)
            tick(p, box, kWhite);
    } else if (b == QLatin1String("pass_icon")) {
        p.setPen(QPen(QColor(170, 170, 170), 1.5));
        p.setBrush(kWhite);
        p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 8, 8);
    } else if (b == QLatin1String("pass_icon_on")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(63, 63, 63));
        // The dot has a fixed radius of 8 pixels and does not grow with the picture.
        p.drawEllipse(r.center(), 8, 8);
    } else if (b == QLatin1String("title_edit")) {
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.setBrush(kWhite);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    } else if (b == QLatin1String("bar_notetype_btn") || b == QLatin1String("keypad_btn_on")
               || b == QLatin1String("drawing_menu_on_up")) {
        // A plain plate; its users tint it or lay it under a glyph.
        p.setPen(Qt::NoPen);
        p.setBrush(b == QLatin1String("keypad_btn_on") ? QColor(210, 210, 215) : QColor(255, 255, 255, 230));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    } else if (b == QLatin1String("popup_select2")) {
        p.setPen(QPen(kTint, 3));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen width of 3, so the outer half of the stroke is not cut off at the
        // picture's edge.
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    } else if (b == QLatin1String("popup_sync") || b == QLatin1String("todo_drag_info")) {
        p.setPen(Qt::NoPen);
        // The sync popup is opaque, while the drag hint is translucent black and lets the list
        // show through.
        p.setBrush(b == QLatin1String("popup_sync") ? QColor(248, 248, 248) : QColor(0, 0, 0, 190));
        p.drawRoundedRect(r, 12, 12);
    } else if (b == QLatin1String("popup_theme_top")) {
        QLinearGradient g(0, 0, 0, r.height());
        g.setColorAt(0, QColor(250, 250, 250));
        g.setColorAt(1, QColor(232, 232, 232));
        p.fillRect(r, g);
        p.setPen(QColor(200, 200, 200));
        // Half a pixel above the bottom edge, so the 1-wide separator fills exactly the last row.
        p.drawLine(QPointF(0, r.height() - 0.5), QPointF(r.width(), r.height() - 0.5));
    } else if (b == QLatin1String("main_folder_click")) {
        p.fillPath(folderOutline(r.size()), QColor(0, 0, 0, 70));
    } else if (b == QLatin1String("main_folder_drag")) {
        p.setPen(QPen(kTint, 3));
        p.setBrush(QColor(255, 170, 0, 60));
        // The outline is made 6 smaller in each direction and shifted by 1.5, half the pen width,
        // so the stroke is not cut at the top and left: 304 x 79 gives an outline of 298 x 73.
        p.drawPath(folderOutline(r.size().shrunkBy(QMarginsF(3, 3, 3, 3))).translated(1.5, 1.5));
    } else if (b.startsWith(QLatin1String("type_aniv_num_"))) {
        // The large anniversary figure's ink: a soft top-to-bottom shade.
        const bool red = b.endsWith(QLatin1String("red"));
        QLinearGradient g(0, 0, 0, r.height());
        g.setColorAt(0, red ? kRed.lighter(115) : QColor(70, 70, 70));
        g.setColorAt(1, red ? kRed.darker(115) : QColor(20, 20, 20));
        p.fillRect(r, g);
    } else if (b.startsWith(QLatin1String("font_sample_"))) {
        const bool pen = b.endsWith(QLatin1String("pen"));
        QFont f(pen ? QStringLiteral("Nanum Pen Script") : QStringLiteral("NanumGothic"));
        // Text takes 60% of the height but never less than 8 pixels; a height of 30 gives 18.
        f.setPixelSize(qMax(8, int(r.height() * 0.6)));
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(r.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   pen ? QStringLiteral("Nanum Pen") : QStringLiteral("Nanum Gothic"));
    } else if (b == QLatin1String("bg_list_middle")) {
        // The list body's pattern tile: plain, so tiling draws no grid of its own.
        p.fillRect(r, QColor(247, 246, 243));
    } else if (b == QLatin1String("Pin")) {
        // A map pin: a red drop with a white centre, its tip at the bottom middle.
        const double w = r.width();
        QPainterPath drop;
        // The path begins and ends at the tip: up the left side, clockwise over the top half of
        // the round head, then down the right side. At 32 x 39 the tip is at 16, 38 and the head
        // is a circle of radius 14 around 16, 16. The head follows the width alone, so the picture
        // has to be taller than it is wide.
        drop.moveTo(w / 2, r.height() - 1);
        drop.cubicTo(w * 0.3, r.height() * 0.62, 2, r.height() * 0.5, 2, w / 2 - 1);
        drop.arcTo(QRectF(2, 2, w - 4, w - 4), 180, -180);
        drop.cubicTo(w - 2, r.height() * 0.5, w * 0.7, r.height() * 0.62, w / 2, r.height() - 1);
        p.setPen(QPen(kRed.darker(130), 1));
        p.setBrush(kRed);
        p.drawPath(drop);
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(w / 2, w / 2), w * 0.17, w * 0.17);
    } else if (b.startsWith(QLatin1String("list_allnotes_btn_"))) {
        // Side and state are read from the name: "list_allnotes_btn_left_on" is the left half,
        // switched on.
        segmentHalf(p, r.size(), b.contains(QLatin1String("left")), b.endsWith(QLatin1String("_on")));
    }
}

} // namespace

namespace {

// The sync button while automatic sync is off: a pause badge (two bars in
// a white disc) on the service's glyph, so it reads as a state, not as a
// bare start button.
void pausedSync(QImage& image)
{
    // Paints on top of the image passed in, which must not be null; draw() checks that before
    // calling.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = qMin(image.width(), image.height()) * 0.5;
    // The badge takes half the shorter side and sits in the lower right corner: on 30 x 30 it is
    // 15 across, from 14.5 to 29.5. The half pixel left over gives the border some room.
    const QRectF disc(image.width() - d - 0.5, image.height() - d - 0.5, d, d);
    p.setPen(QPen(kInk, qMax(1.0, d / 10)));
    p.setBrush(kWhite);
    p.drawEllipse(disc);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const double barW = d * 0.16, barH = d * 0.46;
    const QPointF c = disc.center();
    // The bars start at 1.5 and 0.5 bar widths on either side of the centre, so the gap between
    // them is one bar width: 2.4 for a badge of 15.
    p.drawRect(QRectF(c.x() - barW * 1.5, c.y() - barH / 2, barW, barH));
    p.drawRect(QRectF(c.x() + barW * 0.5, c.y() - barH / 2, barW, barH));
}

} // namespace

namespace GlyphArt {

bool draws(const QString& base)
{
    // The first three tests give zero or null for no match, but pageShape gives -1 and uses 0 for
    // its first shape, so it needs the explicit comparison.
    return folderIcon(base) || glyph(base) || drawing(base) || pageShape(base) >= 0;
}

// The natural size of a picture, for callers that have no size of their own in mind. It need not
// be passed back: draw() accepts other sizes and other proportions.
QSize size(const QString& base)
{
    if (folderIcon(base))
        return {50, 50};
    if (const Glyph* g = glyph(base))
        return {g->w, g->h};
    if (const Drawing* d = drawing(base))
        return {d->w, d->h};
    if (pageShape(base) >= 0)
        return {600, 600};
    return {};
}

QImage draw(const QString& base, const QSize& size)
{
    // Also covers a size with just one side at zero or below; such an image would be null and a
    // painter could not start on it.
    if (size.isEmpty())
        return {};
    if (const int n = folderIcon(base))
        return folderIconImage(n, size);
    if (const Glyph* g = glyph(base)) {
        // The smaller ratio is used so the margin fits the tighter side: a 30 x 30 glyph with
        // inset 4 drawn at 60 x 45 scales by 1.5 and gets an inset of 6.
        const double scale = qMin(size.width() / double(g->w), size.height() / double(g->h));
        QImage out = IconSet::render(QString::fromLatin1(g->icon), size, QColor::fromRgba(g->tint), int(g->inset * scale));
        // Only the two paused sync names end this way. The null check matters because the badge
        // needs an image to paint on.
        if (base.endsWith(QLatin1String("_play")) && !out.isNull())
            pausedSync(out);
        return out;
    }
    if (const int shape = pageShape(base); shape >= 0) {
        QImage out = blank(size);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        paintPageShape(p, shape, size);
        return out;
    }
    if (drawing(base)) {
        QImage out = blank(size);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintDrawing(p, base, size);
        return out;
    }
    return {};
}

// A page outline by index instead of by name, with the caller's ink and pen width, such as for
// buttons that offer the shapes. An index out of range or an empty size gives a null image.
QImage pageShapeIcon(int idx, const QSize& size, const QColor& ink, double penWidth)
{
    // The bound of 14 is the length of kPageShapes and must grow with it, as must the loop in
    // pageShape.
    if (idx < 0 || idx >= 14 || size.isEmpty())
        return {};
    QImage out = blank(size);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // penWidth is meant in pixels of the result, so it is enlarged here by the factor that
    // paintPageShape shrinks by: 2 at a width of 30 becomes 40 page units, which the scale of 0.05
    // turns back into 2.
    paintPageShape(p, idx, size, QPen(ink, penWidth * 600.0 / size.width()));
    return out;
}

} // namespace GlyphArt
