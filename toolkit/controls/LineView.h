#pragma once
// A thin separator line. Colour styles: 1 light grey (208, 207, 210),
// 2 lighter grey (228, 227, 230), 3 black at 4 %, any other black.
// Horizontal: a line at the top, and a second at the bottom when the view is
// more than one point high. Vertical: a line along the left edge.
// A bare line lets the mouse through to what lies under it; a view that
// holds widgets (a bar with buttons) takes the mouse, since Qt would skip the
// children of a view that lets it through.

#include <QColor>
#include <QWidget>

class LineView : public QWidget {
    Q_OBJECT
public:
    LineView(const QRect& frame, int colorType, const QColor& bgColor, double lineWidth, bool isVertical,
             QWidget* parent = nullptr);

    static QColor colorForType(int colorType);

    QColor lineColor() const { return lineColor_; }
    double lineWidth() const { return lineWidth_; }
    bool isVertical() const { return isVertical_; }
    // The lines drawn at the current size (for tests and the gallery).
    QList<QLineF> lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QColor lineColor_;
    QColor bgColor_;
    double lineWidth_;
    bool isVertical_;
};
