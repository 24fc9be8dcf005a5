/*
 * Shows a tiled map with pins and a location marker, moved by calls, drags or the wheel. Every
 * move ends in apply, which stores the centre and zoom, repaints and emits regionChanged. draw
 * makes the picture for both the screen and renderImage, and asks the loader for each tile as it
 * goes, so a tile that is not there yet appears in a later paint, set off by tileArrived. A region
 * given before the widget has a size waits in pendingRegion_ for resizeEvent.
 */
#include "platform/map/MapView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using mapgeo::Coordinate;
using mapgeo::Region;

MapView::MapView(QWidget* parent) : QWidget(parent), loader_(new TileLoader(this))
{
    // The attribute promises Qt that each paint covers the whole widget; draw keeps the promise by
    // filling the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(loader_, &TileLoader::tileArrived, this, qOverload<>(&QWidget::update));
}

MapView::~MapView() = default;

// Holds the limits on position and zoom, so callers may pass raw results such as an unprojected
// point or zoom_ + 0.5. The signal goes out even when the values stay the same.
void MapView::apply(const Coordinate& center, double zoom)
{
    center_ = mapgeo::normalized(center);
    zoom_ = std::clamp(zoom, double(mapgeo::kMinZoom), double(mapgeo::kMaxZoom));
    update();
    emit regionChanged();
}

void MapView::setRegion(const Region& region, bool animated)
{
    if (width() <= 0 || height() <= 0) {
        // Without a size no zoom follows from the span. The region is stored before apply emits
        // regionChanged, so a listener calling region() already gets the new one.
        pendingRegion_ = region;
        apply(region.center, zoom_);
        return;
    }
    pendingRegion_.reset();
    const double targetZoom = mapgeo::zoomForRegion(region, size());
    if (anim_) {
        // stop() does not emit finished, so the cleanup in that handler will not run and is done
        // here. deleteLater matters when this call comes from a regionChanged listener run by the
        // same animation.
        anim_->stop();
        anim_->deleteLater();
        anim_ = nullptr;
    }
    if (!animated || !isVisible()) {
        apply(region.center, targetZoom);
        return;
    }
    const Coordinate from = center_;
    const double fromZoom = zoom_;
    const Coordinate to = region.center;
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(300);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    anim_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(anim_, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& v) {
        const double t = v.toDouble();
        // The last step is left to the finished handler, which applies the target itself rather
        // than an interpolated value.
        if (t >= 1.0)
            return;
        apply({from.latitude + (to.latitude - from.latitude) * t,
               from.longitude + (to.longitude - from.longitude) * t},
              fromZoom + (targetZoom - fromZoom) * t);
    });
    connect(anim_, &QVariantAnimation::finished, this, [=, this] {
        apply(to, targetZoom);
        anim_->deleteLater();
        anim_ = nullptr;
    });
    anim_->start();
}

void MapView::setCenter(const Coordinate& center, bool animated)
{
    // If a region is still waiting for a size, region() returns that one, so its span survives and
    // only its centre is replaced.
    Region r = region();
    r.center = center;
    setRegion(r, animated);
}

Region MapView::region() const
{
    if (pendingRegion_)
        return *pendingRegion_;
    return mapgeo::regionAt(center_, zoom_, size());
}

bool MapView::isAnimating() const { return anim_ != nullptr; }

void MapView::setMapType(MapType type)
{
    type_ = type;
    update();
}

void MapView::addPin(const MapPin& pin)
{
    pins_.append(pin);
    update();
}

void MapView::removeAllPins()
{
    pins_.clear();
    update();
}

void MapView::setPinAlpha(double alpha)
{
    // Changes the pins held now; one added later keeps the alpha it came with.
    for (MapPin& p : pins_)
        p.alpha = alpha;
    update();
}

void MapView::setShowsUserLocation(bool shows)
{
    showsUser_ = shows;
    update();
}

void MapView::setUserLocation(const std::optional<Coordinate>& where)
{
    user_ = where;
    update();
}

QPointF MapView::pointFor(const Coordinate& c) const
{
    const QPointF mid = mapgeo::project(center_, zoom_);
    return mapgeo::project(c, zoom_) - mid + QPointF(width() / 2.0, height() / 2.0);
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (pendingRegion_) {
        // Copied and cleared before apply, so that a regionChanged listener reads the region
        // computed from the new zoom. Later resizes keep centre and zoom and just show more or
        // less of the map.
        const Region r = *pendingRegion_;
        pendingRegion_.reset();
        apply(r.center, mapgeo::zoomForRegion(r, size()));
    }
}

void MapView::draw(QPainter& p, const QSizeF& size) const
{
    p.fillRect(QRectF(QPointF(0, 0), size), QColor(229, 227, 223));
    auto* loader = const_cast<TileLoader*>(loader_);
    // One layer is finished before the next begins, which puts the labels of a hybrid map on top
    // of its imagery.
    for (const QString& layer : tileTemplatesFor(type_)) {
        for (const mapgeo::TilePlacement& t : mapgeo::placeTiles(center_, zoom_, size)) {
            // The first request for a tile starts its download and returns a null image; the
            // background shows in that place meanwhile.
            const QImage img = loader->tile(layer, t.key);
            if (!img.isNull())
                p.drawImage(t.rect, img);
        }
    }
    const QPointF mid = mapgeo::project(center_, zoom_);
    // Added to a world pixel, this gives a point in the view, with the map's centre in the middle
    // of size.
    const QPointF origin = QPointF(size.width() / 2, size.height() / 2) - mid;
    if (showsUser_ && user_) {
        const QPointF at = mapgeo::project(*user_, zoom_) + origin;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Three discs on one point: a pale halo, a white disc of radius 9 and a blue one of 6.5,
        // which leaves a white ring 2.5 wide.
        p.setBrush(QColor(0, 122, 255, 50));
        p.drawEllipse(at, 20, 20);
        p.setBrush(Qt::white);
        p.drawEllipse(at, 9, 9);
        p.setBrush(QColor(0, 122, 255));
        p.drawEllipse(at, 6.5, 6.5);
    }
    for (const MapPin& pin : pins_)
        drawPin(p, mapgeo::project(pin.coordinate, zoom_) + origin, pin);
}

void MapView::drawPin(QPainter& p, const QPointF& at, const MapPin& pin) const
{
    // Keeps this pin's opacity, font and pens from carrying over to the next pin.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(pin.alpha);
    // A red pin: a needle from the point up to a round head.
    p.setPen(QPen(QColor(90, 90, 90), 2));
    // The needle ends 22 above the point, inside the head, which spans 21 to 35 above it.
    p.drawLine(at, at - QPointF(0, 22));
    QRadialGradient head(at - QPointF(3, 31), 10);
    head.setColorAt(0, QColor(255, 120, 120));
    head.setColorAt(1, QColor(200, 0, 0));
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(head);
    p.drawEllipse(at - QPointF(0, 28), 7, 7);
    if (pin.calloutShown && !pin.title.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(15);
        font.setBold(true);
        p.setFont(font);
        const QFontMetricsF fm(font);
        // Both texts are measured in the bold 15-pixel font, though the subtitle is drawn smaller.
        // The 24 is the 12-pixel margin on each side.
        const double w = std::max(fm.horizontalAdvance(pin.title), pin.subtitle.isEmpty() ? 0.0
                                  : fm.horizontalAdvance(pin.subtitle)) + 24;
        const double h = pin.subtitle.isEmpty() ? 32 : 50;
        // The box ends 44 above the point and its arrow reaches 8 lower, to 36, just clear of the
        // head's top at 35.
        const QRectF box(at.x() - w / 2, at.y() - 44 - h, w, h);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        QPolygonF arrow;
        arrow << QPointF(at.x() - 8, box.bottom()) << QPointF(at.x(), box.bottom() + 8)
              << QPointF(at.x() + 8, box.bottom());
        path.addPolygon(arrow);
        // Merges box and arrow into one outline; otherwise the border would also be stroked along
        // the arrow's base.
        path = path.simplified();
        // The callout does not take the pin's alpha, so its text stays readable over a faded pin.
        p.setOpacity(1.0);
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(QColor(255, 255, 255, 240));
        p.drawPath(path);
        p.setPen(Qt::black);
        // The title takes 6 to 26 from the top in both box heights, 32 and 50; a subtitle follows
        // from 26 to 44.
        p.drawText(box.adjusted(12, 6, -12, pin.subtitle.isEmpty() ? -6 : -24), Qt::AlignLeft | Qt::AlignVCenter, pin.title);
        if (!pin.subtitle.isEmpty()) {
            font.setBold(false);
            font.setPixelSize(12);
            p.setFont(font);
            p.drawText(box.adjusted(12, 26, -12, -6), Qt::AlignLeft | Qt::AlignVCenter, pin.subtitle);
        }
    }
    p.restore();
}

QImage MapView::renderImage(double scale) const
{
    QImage img(QSize(qRound(width() * scale), qRound(height() * scale)), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before the painter opens, draw keeps working in widget units: a 300 x 200
    // view at scale 2 fills 600 x 400 pixels.
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    draw(p, size());
    return img;
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    draw(p, size());
    if (unavailableText_.isEmpty() || !tilesUnavailable())
        return;
    QFont font = p.font();
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics fm(font);
    const QRect text = fm.boundingRect(QRect(0, 0, std::min(width() - 80, 420), 200),
                                       Qt::AlignCenter | Qt::TextWordWrap, unavailableText_);
    // Below the middle, clear of a pin at the centre.
    const QRect box = text.adjusted(-16, -12, 16, 12).translated(QPoint(width() / 2, height() * 7 / 10) - text.center());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(box, 8, 8);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, unavailableText_);
}

bool MapView::tilesUnavailable() const
{
    // Only the bottom layer is judged. One decoded tile in view makes the answer false, and so do
    // tiles that are all still loading; one failure with the rest pending makes it true. Asking
    // may itself start downloads, since it goes through tile().
    const QStringList layers = tileTemplatesFor(type_);
    if (layers.isEmpty())
        return true;
    auto* loader = const_cast<TileLoader*>(loader_);
    int failed = 0;
    for (const mapgeo::TilePlacement& t : mapgeo::placeTiles(center_, zoom_, size())) {
        if (!loader->tile(layers.first(), t.key).isNull())
            return false;
        failed += loader->failed(layers.first(), t.key) ? 1 : 0;
    }
    return failed > 0;
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    dragMoved_ = false;
    dragStart_ = event->position();
    dragCenter_ = center_;
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const QPointF delta = event->position() - dragStart_;
    // Less than 3 pixels of travel still counts as a tap. Once past that, the drag may return to
    // its start and remains a drag.
    if (!dragMoved_ && delta.manhattanLength() < 3)
        return;
    dragMoved_ = true;
    // Measured from the centre at the press, not from the last event, so rounding does not add up.
    // Moving the mouse right moves the centre left, hence the minus.
    const QPointF world = mapgeo::project(dragCenter_, zoom_) - delta;
    apply(mapgeo::unproject(world, zoom_), zoom_);
    emit userMoved();
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    dragging_ = false;
    if (dragMoved_)
        return;
    // A tap on a pin shows or hides its callout.
    for (MapPin& pin : pins_) {
        const QPointF at = pointFor(pin.coordinate);
        // The tap area is 20 wide and runs from 38 above the point to 2 below it, which takes in
        // needle and head.
        if (QRectF(at.x() - 10, at.y() - 38, 20, 40).contains(event->position())) {
            pin.calloutShown = !pin.calloutShown;
            update();
            return;
        }
    }
}

void MapView::wheelEvent(QWheelEvent* event)
{
    // angleDelta is 120 for one notch of a common wheel, so a notch is half a zoom level; a finer
    // device sending 30 moves an eighth.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    apply(center_, zoom_ + steps * 0.5);
    emit userMoved();
}
