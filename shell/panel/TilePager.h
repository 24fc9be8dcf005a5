#pragma once
// The folder panel's page area: a clipped view that pages its content
// vertically. The wheel turns one page per notch; a drag moves the content
// and settles on a page when released (a quarter page decides). A drag
// that started on a tile swallows the release, so it is not a tap.

#include <QWidget>

#include <functional>

class TilePager : public QWidget {
    Q_OBJECT
public:
    explicit TilePager(QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Children of the content pass their drags to the pager.
    void watch(QWidget* child);

    void setPageHeight(int h) { pageHeight_ = h; }
    int pageHeight() const { return pageHeight_; }
    void setPageCount(int n);
    int pageCount() const { return pages_; }

    // Back to what a new pager shows: the first page, with no scroll, drag or
    // wheel turn under way (the panel keeps its pager across rebuilds). A
    // press on a tile under way is dropped: its release taps nothing. Page
    // count and height stay; didScroll is not called.
    void restart();

    double contentOffset() const { return offset_; }
    void setContentOffset(double y);
    void scrollToPage(int page, bool animated);
    int nearestPage() const;

    // Called on every change of the offset.
    std::function<void()> didScroll;

    void wheelBy(int notches);     // positive: next pages

protected:
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void press(double y);
    bool move(double y);
    void release();

    QWidget* content_;
    int pageHeight_ = 440;
    int pages_ = 1;
    double offset_ = 0;
    double pressY_ = 0;
    double pressOffset_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
    bool dropRelease_ = false;   // the press under way came before restart()
    int wheelAccum_ = 0;
};
