#pragma once
// The Today tab bar: five tabs over the list of the Today folder, with the
// due counts of today and tomorrow as badges and the tabs as drop targets
// while a note is dragged. Rules: list/model/TodoTabs.h.

#include <QWidget>

#include <functional>

class SegmentControl;

class TodoMenuViewDelegate {
public:
    virtual ~TodoMenuViewDelegate() = default;
    // code 1: the current tab changed to `tab`.
    virtual void todoMenuResponse(int code, int tab) = 0;
};

class TodoMenuView : public QWidget {
    Q_OBJECT
public:
    // Opens on `tab` without telling the delegate.
    TodoMenuView(const QRect& frame, int tab, QWidget* parent = nullptr);

    void setDelegate(TodoMenuViewDelegate* d) { delegate_ = d; }
    SegmentControl* segment() const { return segment_; }

    // Makes tab current; nothing when it already is, otherwise the delegate hears of it.
    void setSelectTab(int tab);
    int currentTabIdx() const;
    int overedTabIdx() const { return overedIdx_; }
    int countToday() const { return countToday_; }
    int countTomorrow() const { return countTomorrow_; }

    // Asks the store to count again (0 both, 1 today, 2 tomorrow); the answer
    // comes as "NOTI_CHANGE_TODAYCOUNT". The store is asked through the
    // runner (the list's loader thread); without one, at once.
    void resetNoteCount(int which);
    void setStoreRunner(std::function<void(std::function<void()>)> runner) { runner_ = std::move(runner); }
    // 1 reads the today count, 2 the tomorrow count from the store's cache; then redraws.
    void resetTodoCount(int which);

    // NO covers the bar so the tabs take no touches.
    void setEnable(bool enabled);
    bool isCovered() const;
    // Drag hover in bar coordinates; true when a tab is under the point.
    bool setCursorPos(double x, double y);
    void setOverTab(int tab);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshUI();

    TodoMenuViewDelegate* delegate_ = nullptr;
    SegmentControl* segment_ = nullptr;
    QWidget* cover_ = nullptr;
    int countToday_ = 0;
    int countTomorrow_ = 0;
    int overedIdx_ = -1;
    std::function<void(std::function<void()>)> runner_;
};
