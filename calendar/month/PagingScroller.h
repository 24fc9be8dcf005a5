#pragma once
// A horizontally paging scroller: a row of equally wide pages on a content
// widget that moves under the viewport. A drag follows the pointer (the
// pages below still get their own presses; the scroller watches them through
// an event filter) and snaps to a page on release; programmatic moves jump or
// animate. No bouncing: the offset stays within the first and last page.
// A wheel turn, vertical or sideways, moves one page; an enclosing paging
// view leaves the drags that start here to this one.

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

class PagingScroller : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 300;
    static constexpr int kDragThreshold = 10;

    PagingScroller(int pageCount, QWidget* parent = nullptr);

    // Pages are children of the content at (page x width, 0, width, height).
    QWidget* content() const { return content_; }
    int pageCount() const { return pageCount_; }
    double pageWidth() const { return width(); }
    double contentOffset() const { return offset_; }
    void setContentOffset(double x);
    // Animated: the offset moves over kAnimationMs and didEndScrolling follows;
    // not animated: the offset is set at once (didScroll, no didEndScrolling).
    void scrollToPage(int page, bool animated);
    bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }
    // Ends a running animation at its end value (tests, the layout pass).
    void finishAnimation();
    bool isDragging() const { return dragging_; }
    QRect pageFrame(int page) const { return QRect(page * width(), 0, width(), height()); }

    // Drag entry points (the mouse handling and tests): x in this widget's coordinates.
    void beginDrag(double x);
    void dragTo(double x);
    void endDrag(double x);

signals:
    void didScroll();
    // A scroll animation or the deceleration after a drag came to rest.
    void didEndScrolling();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double maxOffset() const;
    void handlePointer(QEvent::Type type, const QPointF& globalPos);

    QWidget* content_;
    int pageCount_;
    double offset_ = 0;
    QVariantAnimation animation_;
    bool pressed_ = false;
    bool dragging_ = false;
    double pressX_ = 0;
    double pressOffset_ = 0;
    double lastX_ = 0;
    qint64 lastMs_ = 0;
    double velocity_ = 0;   // points per millisecond
};
