#pragma once
// The map widget: raster tiles in Web Mercator around a centre, with pins
// (alpha, optional callout) and the user-location marker. The centre is kept
// exactly as set or dragged to, so an unmoved map reports the position it was
// given. Moves may be animated (0.3 s). renderImage draws the same picture at
// a given scale without a screen.

#include "platform/map/MapGeometry.h"
#include "platform/map/TileLoader.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

struct MapPin {
    mapgeo::Coordinate coordinate;
    QString title;
    QString subtitle;
    double alpha = 1.0;
    bool calloutShown = false;  // the callout shows the title (and subtitle) above the pin
};

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // Shows region (centre and span in degrees); animated moves take 0.3 s
    // and end exactly on the region's centre.
    void setRegion(const mapgeo::Region& region, bool animated);
    // Moves the centre, keeping the zoom.
    void setCenter(const mapgeo::Coordinate& center, bool animated);
    // The region shown now (the span follows from the zoom and the view's size).
    mapgeo::Region region() const;
    mapgeo::Coordinate centerCoordinate() const { return center_; }
    double zoom() const { return zoom_; }
    bool isAnimating() const;

    void setMapType(MapType type);
    MapType mapType() const { return type_; }

    // Said over the map, on screen only, when none of its tiles could be
    // fetched (offline, or the source refuses): the text to say.
    void setTilesUnavailableText(const QString& text) { unavailableText_ = text; }
    // True when the map in view has no tile and its tiles failed.
    bool tilesUnavailable() const;

    void addPin(const MapPin& pin);
    void removeAllPins();
    const QList<MapPin>& pins() const { return pins_; }
    void setPinAlpha(double alpha);

    // The user-location marker: drawn while shown and known.
    void setShowsUserLocation(bool shows);
    bool showsUserLocation() const { return showsUser_; }
    void setUserLocation(const std::optional<mapgeo::Coordinate>& where);
    std::optional<mapgeo::Coordinate> userLocation() const { return user_; }

    // The picture of the map (tiles loaded so far, pins, marker) at size() x scale
    // pixels, device pixel ratio scale.
    QImage renderImage(double scale) const;
    TileLoader& tiles() { return *loader_; }

    // Screen point of a position in this view.
    QPointF pointFor(const mapgeo::Coordinate& c) const;

signals:
    void regionChanged();
    void userMoved();  // the user dragged or zoomed the map

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw(QPainter& p, const QSizeF& size) const;
    void drawPin(QPainter& p, const QPointF& at, const MapPin& pin) const;
    void apply(const mapgeo::Coordinate& center, double zoom);

    TileLoader* loader_;
    MapType type_ = MapType::Standard;
    QString unavailableText_;
    mapgeo::Coordinate center_;
    double zoom_ = 2;
    std::optional<mapgeo::Region> pendingRegion_;  // set before the view had a size
    QList<MapPin> pins_;
    bool showsUser_ = false;
    std::optional<mapgeo::Coordinate> user_;
    QVariantAnimation* anim_ = nullptr;
    QPointF dragStart_;
    mapgeo::Coordinate dragCenter_;
    bool dragging_ = false;
    bool dragMoved_ = false;
};
