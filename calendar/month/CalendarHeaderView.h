#pragma once
// The 44-point bar above the month pages: Today on the left, the month title
// in the middle (it opens the month picker), Close on the right.

#include <QWidget>

class DrawnButton;

class CalendarHeaderViewDelegate {
public:
    virtual ~CalendarHeaderViewDelegate() = default;
    // 0 Close, 3 Today, 4 the title.
    virtual void Response_CalendarHeaderView(int code) = 0;
};

class CalendarHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit CalendarHeaderView(const QRect& frame, QWidget* parent = nullptr);

    void setDelegate(CalendarHeaderViewDelegate* delegate) { delegate_ = delegate; }
    void setTitle(const QString& title);
    QString title() const;

    DrawnButton* btnToday() const { return btnToday_; }
    DrawnButton* btnTitle() const { return btnTitle_; }
    DrawnButton* btnCancel() const { return btnCancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void report(int code);

    CalendarHeaderViewDelegate* delegate_ = nullptr;
    DrawnButton* btnToday_;
    DrawnButton* btnTitle_;
    DrawnButton* btnCancel_;
};
