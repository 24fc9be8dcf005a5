/*
 * Holds the rules and drawing helpers that the rows share. Small tests and name builders turn an
 * item's numbers into picture names, where an empty name means no picture. Pictures come from a
 * cache filled on first use, and the stretched backgrounds and drawn stars also go through
 * drawKept, which keeps the result as an image and copies it on later passes. Opacity is set on
 * the caller's painter, outside that image, so one image serves every alpha.
 */
#include "list/rows/RowCommon.h"

#include "toolkit/appearance/ImageCatalog.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace Rows {

namespace {
// Pictures converted once for drawing, with their point sizes and whether
// art exists (reading those opens the picture file each time); the catalog
// does not change while the application runs. The rows draw on the UI thread only.
struct Art {
    // Stays null until pixmapOf needs it, so asking for the size or hasArt alone converts nothing.
    QPixmap pixmap;
    QSize points;
    bool hasArt = false;
    bool loaded = false;
};

// Adds the name on first use. Adding another name may move the entries, so a returned reference
// has to be used before the next new name is looked up.
Art& artOf(const QString& name)
{
    static QHash<QString, Art> cache;
    Art& a = cache[name];
    if (!a.loaded) {
        a.points = ImageCatalog::pointSize(name);
        a.hasArt = ImageCatalog::hasArt(name);
        a.loaded = true;
    }
    return a;
}

const QPixmap& pixmapOf(const QString& name)
{
    Art& a = artOf(name);
    if (a.pixmap.isNull())
        a.pixmap = QPixmap::fromImage(ImageCatalog::image(name));
    return a.pixmap;
}

QSize pointSizeOf(const QString& name) { return artOf(name).points; }
bool hasArtFor(const QString& name) { return artOf(name).hasArt; }
} // namespace

double dueSeconds(const Data_Note& n) { return n.duedate().value_or(0.0); }

bool isUndated(const Data_Note& n)
{
    const double x = dueSeconds(n);
    return n.nodate() == 1 || x == 0 || x == kSomeday;
}

bool isDueKind(int kind) { return kind == Todo || kind == Reminder || kind == Anniversary || kind == Event; }

bool hasPictures(const Data_Note& n) { return n.notetype() != Reminder && (n.html() & (0x1 | 0x10 | 0x100)) != 0; }

QString ddayText(int c)
{
    // The space goes at 1000: 2 gives "- 2", 1000 gives "-1000" and -1 gives "+ 1".
    if (c >= 2)
        return c >= 1000 ? QStringLiteral("-%1").arg(c) : QStringLiteral("- %1").arg(c);
    if (c <= -1)
        return c <= -1000 ? QStringLiteral("+%1").arg(-c) : QStringLiteral("+ %1").arg(-c);
    return {};
}

QString statusIconName(int status)
{
    switch (status) {
    case 5: return QStringLiteral("check_alarm_progress.png");
    case -5: return QStringLiteral("check_alarm_waiting.png");
    case -15: return QStringLiteral("check_alarm_hold.png");
    case -20: return QStringLiteral("check_alarm_cancel.png");
    default: return {};
    }
}

QString priorityIconName(int priority)
{
    return priority >= 1 && priority <= 5 ? QStringLiteral("check_s_priority_%1.png").arg(priority) : QString();
}

double dimAlpha(const Data_Note& n, int dayCount)
{
    const int k = n.notetype();
    if ((k == Todo || k == Reminder) && (n.checked() == 1 || n.status() == -20))
        return 0.5;
    if (dayCount != 0)
        return 1.0;
    return k == Anniversary ? 0.5 : 1.0;
}

void drawImage(QPainter& p, const QString& name, QPointF at, double alpha)
{
    if (name.isEmpty())
        return;
    const QSize pts = pointSizeOf(name);
    p.save();
    p.setOpacity(p.opacity() * alpha);
    const QPixmap& px = pixmapOf(name);
    // The target is in points and the source in pixels, so a 48-pixel picture with a point size of
    // 24 is drawn 24 wide from all its pixels.
    p.drawPixmap(QRectF(at, QSizeF(pts)), px, QRectF(px.rect()));
    p.restore();
}

void drawCentered(QPainter& p, const QString& name, const QRectF& r, double alpha)
{
    if (name.isEmpty())
        return;
    const QSizeF sz(pointSizeOf(name));
    drawImage(p, name, QPointF(r.center().x() - sz.width() / 2, r.center().y() - sz.height() / 2), alpha);
}

void drawImageIn(QPainter& p, const QString& name, const QRectF& r, double alpha)
{
    if (name.isEmpty())
        return;
    p.save();
    p.setOpacity(p.opacity() * alpha);
    const QPixmap& px = pixmapOf(name);
    p.drawPixmap(r, px, QRectF(px.rect()));
    p.restore();
}

// The caps keep their size in points while the pieces between them stretch to fill r. A null
// picture or an empty point size returns early, which also keeps the divisions below from dividing
// by 0.
void drawStretched(QPainter& p, const QString& name, const QRectF& r, int top, int left, int bottom, int right,
                   double alpha)
{
    const QPixmap& img = pixmapOf(name);
    const QSize pts = pointSizeOf(name);
    if (img.isNull() || pts.isEmpty())
        return;
    // Cap insets are in points; the picture may carry more pixels per point.
    const double sx = double(img.width()) / pts.width();
    const double sy = double(img.height()) / pts.height();
    // QMargins takes left, top, right, bottom, unlike this method's parameters. A left cap of 15
    // points at 2 pixels per point takes 30 source pixels.
    const QMargins src(int(left * sx), int(top * sy), int(right * sx), int(bottom * sy));
    p.save();
    p.setOpacity(p.opacity() * alpha);
    // Every row of a height has the same background: stretched once, then copied.
    const QString key = QStringLiteral("nine|%1|%2,%3,%4,%5").arg(name).arg(top).arg(left).arg(bottom).arg(right);
    drawKept(p, r, key, [&](QPainter& q) {
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        // Nine pieces: corners at their size, edges and middle stretched.
        const double L = std::min<double>(left, r.width() / 2), R = std::min<double>(right, r.width() / 2);
        // Opposite caps stop at half the rect so that they meet instead of crossing: a top cap of
        // 10 in a rect 16 high becomes 8.
        const double T = std::min<double>(top, r.height() / 2), B = std::min<double>(bottom, r.height() / 2);
        const double xs[4] = {r.left(), r.left() + L, r.right() - R, r.right()};
        const double ys[4] = {r.top(), r.top() + T, r.bottom() - B, r.bottom()};
        const double sxs[4] = {0, double(src.left()), double(img.width() - src.right()), double(img.width())};
        const double sys[4] = {0, double(src.top()), double(img.height() - src.bottom()), double(img.height())};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const QRectF t(QPointF(xs[i], ys[j]), QPointF(xs[i + 1], ys[j + 1]));
                const QRectF so(QPointF(sxs[i], sys[j]), QPointF(sxs[i + 1], sys[j + 1]));
                // A cap of 0, as drawStrike passes for top and bottom, makes empty pieces, which
                // are skipped.
                if (t.width() > 0 && t.height() > 0 && so.width() > 0 && so.height() > 0)
                    q.drawPixmap(t, img, so);
            }
    });
    p.restore();
}

void drawMark(QPainter& p, const QString& name, QPointF at, double alpha)
{
    if (name.isEmpty())
        return;
    const QSizeF sz(pointSizeOf(name));
    // Scales down to fit 12 points, never up: 24 by 18 gives k 0.5 and so 12 by 9. An empty size
    // keeps 1 instead of dividing by 0.
    const double k = sz.isEmpty() ? 1.0 : std::min(1.0, 12.0 / std::max(sz.width(), sz.height()));
    drawImageIn(p, name, QRectF(at, sz * k), alpha);
}

void drawPriority(QPainter& p, int priority, QPointF at, double alpha)
{
    if (priority < 1 || priority > 5)
        return;
    if (hasArtFor(priorityIconName(priority))) {
        drawImage(p, priorityIconName(priority), at, alpha);
        return;
    }
    // Without the artwork: that many small stars.
    p.save();
    p.setOpacity(p.opacity() * alpha);
    // Star size and colour are fixed, so the digit is enough for the key. Three stars take 3 * 9 +
    // 2 = 29 points; the last is centred at 22.5 and ends at 27.
    drawKept(p, QRectF(at, QSizeF(priority * 9 + 2, 13)), QStringLiteral("stars") + QChar(u'0' + priority), [&](QPainter& q) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(QColor(240, 160, 30));
        for (int i = 0; i < priority; ++i) {
            QPolygonF star;
            const QPointF c = at + QPointF(4.5 + i * 9, 6);
            // Ten points 36 degrees apart, the first straight up, alternate between the outer and
            // inner radius and give five tips.
            for (int k = 0; k < 10; ++k) {
                const double r = k % 2 == 0 ? 4.5 : 1.9;
                const double a = -M_PI / 2 + k * M_PI / 5;
                star << c + QPointF(r * std::cos(a), r * std::sin(a));
            }
            q.drawPolygon(star);
        }
    });
    p.restore();
}

void drawStrike(QPainter& p, const QRectF& r, double titleLeft, double titleWidth)
{
    if (hasArtFor(QStringLiteral("complete_line.png"))) {
        drawStretched(p, QStringLiteral("complete_line.png"), r, 0, 15, 0, 24);
        return;
    }
    // Without the artwork: a pen stroke through the middle of the title,
    // from its first to its last letter (within the rect, which may be cut).
    const double left = std::max(r.left(), titleLeft);
    const double right = std::min(r.right(), titleLeft + titleWidth);
    if (right <= left)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 120, 120, 200), 1.5, Qt::SolidLine, Qt::FlatCap));
    const double y = r.center().y();
    p.drawLine(QPointF(left, y), QPointF(right, y));
    p.restore();
}

void drawDot(QPainter& p, const QRectF& r, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    // Half a point in on each side keeps the 1-point outline inside r.
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void drawFlash(QPainter& p, const QRectF& r, double alpha)
{
    if (alpha <= 0)
        return;
    drawStretched(p, QStringLiteral("list_cell_flash.png"), r, 10, 10, 10, 10, alpha);
}

QColor withAlpha(QColor c, double a)
{
    // Scales the alpha the colour already has: 0.5 on a colour at 0.5 gives 0.25.
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

namespace {
// Compared exactly, so the same drawing at another size or sub-pixel offset gets its own image.
// qHash has to use no field that the comparison leaves out.
struct KeptKey {
    QString name;
    QFont font;
    double fx = 0, fy = 0, w = 0, h = 0;
    bool operator==(const KeptKey& o) const
    {
        return fx == o.fx && fy == o.fy && w == o.w && h == o.h && name == o.name && font == o.font;
    }
};
size_t qHash(const KeptKey& k, size_t seed = 0) { return qHashMulti(seed, k.name, k.font, k.fx, k.fy, k.w, k.h); }
} // namespace

// paint gets either p itself or a new painter with default settings, so it must set its own hints,
// pen and brush. Direct drawing leaves those settings on p, which is why the callers here save and
// restore around the call.
void drawKept(QPainter& p, const QRectF& area, const QString& key, const std::function<void(QPainter&)>& paint,
              const QFont& font)
{
    const QCoreApplication* app = QCoreApplication::instance();
    const QTransform t = p.deviceTransform();
    if (!app || QThread::currentThread() != app->thread() || t.type() > QTransform::TxTranslate || area.isEmpty()) {
        paint(p);
        return;
    }
    // The picture starts on a whole device pixel; the drawing keeps its fraction.
    const QPointF origin = t.map(area.topLeft());
    const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
    // With area's left at 4.5 and a shift of 5.75, origin is 10.25, whole 10 and frac 0.25. The
    // image is drawn at 10 - 5.75 = 4.25, and the 0.25 inside it puts the content back at 4.5.
    const QPointF frac = origin - whole;
    KeptKey k{key, font, frac.x(), frac.y(), area.width(), area.height()};
    // Keys hold fonts: emptied before the application goes.
    static QHash<KeptKey, QImage>* keptAll = [] {
        // The table itself is never deleted, so no static destructor releases fonts after the
        // application has gone.
        qAddPostRoutine([] { keptAll->clear(); });
        return new QHash<KeptKey, QImage>;
    }();
    QHash<KeptKey, QImage>& kept = *keptAll;
    auto it = kept.constFind(k);
    if (it == kept.constEnd()) {
        // The spare pixel leaves room for soft edges: width 29 at frac 0.25 gives ceil(29.25) + 1
        // = 31. Drawing beyond the image is cut off.
        QImage img(int(std::ceil(area.width() + frac.x())) + 1, int(std::ceil(area.height() + frac.y())) + 1,
                   QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The block ends this painter before img is copied into the table.
            QPainter ip(&img);
            ip.translate(frac - area.topLeft());
            paint(ip);
        }
        // At 256 images the whole table is emptied; the insert below then supplies a valid
        // iterator.
        if (kept.size() >= 256)
            kept.clear();
        it = kept.insert(std::move(k), img);
    }
    // Where the whole device pixel lies in painter coordinates (a translation only).
    p.drawImage(whole - QPointF(t.dx(), t.dy()), *it);
}

} // namespace Rows
