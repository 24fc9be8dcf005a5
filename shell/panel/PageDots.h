#pragma once
// The page control under the folder pages: one dot per page, the current one
// white. A click left or right of the current dot turns one page.

#include <QWidget>

#include <functional>

class PageDots : public QWidget {
    Q_OBJECT
public:
    explicit PageDots(QWidget* parent = nullptr);
    void setNumberOfPages(int n);
    int numberOfPages() const { return pages_; }
    void setCurrentPage(int p);
    int currentPage() const { return current_; }
    std::function<void()> valueChanged;
    // A click under way is dropped: its release turns no page (the panel
    // keeps its dots across rebuilds, as if they were new).
    void dropClick() { pressed_ = false; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    double firstDotX() const;
    int pages_ = 0;
    int current_ = 0;
    bool pressed_ = false;
};
