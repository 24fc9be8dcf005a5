#pragma once
// The picture under a canvas: a drawing being edited, a photo or map snapshot
// drawn over, or the pad's last content. Takes no touches.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class PaintedView : public QWidget {
public:
    // The dialog's underlay: the picture brought to pixel scale 2 in memory.
    PaintedView(QSize size, const QString& imagePath, bool overlayMode, std::optional<QColor> bgColor,
                QWidget* parent = nullptr);
    // The pad's underlay: the picture as it is, never in overlay mode.
    static PaintedView* fromQuickMemo(QSize size, const QString& imagePath, QColor bgColor, QWidget* parent);

    // Where the picture is shown, in points; all zero without a picture.
    QRect imageRect() const { return imageRect_; }
    const QImage& picture() const { return picture_; }
    void setZoom(qreal zoom);

    // Picture size in points centred when it fits, else fitted keeping its aspect.
    static QRect calcImageRect(QSize pictureSize, qreal scale, QSize view);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PaintedView(QWidget* parent);
    QImage picture_;
    QRect imageRect_;
    QSize base_;
    bool overlay_ = false;
    std::optional<QColor> bg_;
    qreal zoom_ = 1.0;
};
