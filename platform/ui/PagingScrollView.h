#pragma once
// A scroll view with the semantics the screens rely on:
// - the content offset is free when the program sets it: past the content
//   and negative offsets are kept and read back as set;
// - paging (settling on multiples of the view's width, cut to the content)
//   applies only when switched on, which the owner does while the user drags;
// - a drag past the edges bounces back (rubber band at half the finger's way);
// - animated and immediate moves; a delegate hears did-scroll, begin and end
//   of dragging, end of deceleration and end of a scrolling animation.
// The mouse (press and drag anywhere inside, also over child panels, except
// on views that page sideways by themselves) and a sideways wheel scroll it.
// Only the horizontal direction scrolls (directional lock).
//
// Children are placed in content coordinates with setSubviewFrame; the view
// moves them as the offset changes.

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

class PagingScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(PagingScrollView*) {}
    virtual void scrollViewWillBeginDragging(PagingScrollView*) {}
    virtual void scrollViewDidEndDragging(PagingScrollView*, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(PagingScrollView*) {}
    virtual void scrollViewDidEndScrollingAnimation(PagingScrollView*) {}
};

class PagingScrollView : public QWidget {
    Q_OBJECT
public:
    explicit PagingScrollView(QWidget* parent = nullptr);
    ~PagingScrollView() override;

    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }

    // Adds child (reparented) with its frame in content coordinates; later
    // additions lie on top.
    void addSubview(QWidget* child, const QRect& frame = {});
    void setSubviewFrame(QWidget* child, const QRect& frame);
    QRect subviewFrame(const QWidget* child) const;
    // The child's frame on screen (view coordinates).
    QRect visibleFrame(const QWidget* child) const;

    void setContentSize(const QSizeF& s) { contentSize_ = s; }
    QSizeF contentSize() const { return contentSize_; }

    QPointF contentOffset() const { return offset_; }
    // Immediate: did-scroll once. Animated (0.3 s): did-scroll on each step and
    // end-of-scrolling-animation at the end.
    void setContentOffset(const QPointF& offset, bool animated = false);
    // A move inside an animation block of the caller's: did-scroll on each step,
    // no end-of-scrolling-animation; done runs at the end.
    void animateContentOffset(const QPointF& offset, int ms, std::function<void()> done = {});

    void setPagingEnabled(bool on) { paging_ = on; }
    bool isPagingEnabled() const { return paging_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setBounces(bool on) { bounces_ = on; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // Largest offset that shows content (never below 0).
    double maxOffsetX() const;
    // Where a drag released at the current offset settles.
    double settleTarget(double velocityHint) const;

    // The user's drag, also what the mouse and the wheel call (tests drive it).
    void beginDrag();
    void dragBy(double dx);        // finger moved right by dx
    void endDrag();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyOffset(const QPointF& offset);
    void placeChildren();
    bool isInside(QObject* o) const;
    bool startsOnSidePager(QObject* o) const;
    void settle();

    ScrollViewDelegate* delegate_ = nullptr;
    QHash<const QWidget*, QRect> frames_;
    QList<QPointer<QWidget>> order_;
    QSizeF contentSize_;
    QPointF offset_;
    bool paging_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    double dragStartOffset_ = 0;
    double dragDistance_ = 0;
    double lastDx_ = 0;
    // Mouse tracking.
    bool pressed_ = false;
    QPointF pressPos_;
    QPointer<QWidget> pressTarget_;
    QTimer wheelEnd_;
};
