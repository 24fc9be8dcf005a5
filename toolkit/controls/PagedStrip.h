#pragma once
// A horizontal strip of pictures paged by a fixed page width: one picture per
// page, drawn at the same place in each page. The user drags it (it comes to
// rest on the nearest page, or the next one in the drag's direction after a
// quarter page) or turns the mouse wheel over it (one page a notch); each time
// it comes to rest by the user's hand, didEndDecelerating() is emitted, also
// when the page did not change. setContentOffset() moves it without a signal.

#include <QImage>
#include <QList>
#include <QWidget>

class PagedStrip : public QWidget {
    Q_OBJECT
public:
    PagedStrip(int pageWidth, QWidget* parent = nullptr);

    // One page per picture; each drawn at pictureRect within its page.
    void setPages(const QList<QImage>& pictures, const QRect& pictureRect);
    int pageCount() const { return int(pictures_.size()); }
    int pageWidth() const { return pageWidth_; }
    int contentWidth() const { return pageWidth_ * pageCount(); }

    // Clamped to the pages; no signal.
    void setContentOffset(int x);
    int contentOffset() const { return offset_; }

signals:
    void didEndDecelerating();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int clamp(int x) const;
    void settle(int page);

    int pageWidth_;
    QList<QImage> pictures_;
    QRect pictureRect_;
    int offset_ = 0;
    int pressX_ = 0;
    int pressOffset_ = 0;
    bool dragging_ = false;
    int wheelAccum_ = 0;
};
