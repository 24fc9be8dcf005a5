#pragma once
// The button at the top of the folder panel: the word for Today, a badge with
// the number of items due today (a circle, or a pill for wide numbers, red
// when not 0) and an arrow. Rounded corners of 4, clipped.

#include <QAbstractButton>

class TodayButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TodayButton(QWidget* parent = nullptr);

    void setTodayCount(int count);
    int todayCount() const { return todayCount_; }
    QString strTodayCount() const { return strTodayCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int todayCount_ = 0;
    QString strTodayCount_ = QStringLiteral("0");
};
