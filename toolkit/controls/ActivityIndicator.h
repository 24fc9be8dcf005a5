#pragma once
// A spinning activity indicator (twelve spokes), white or grey, 37 x 37 when
// large. Hidden while stopped when hidesWhenStopped is set.

#include <QColor>
#include <QTimer>
#include <QWidget>

class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr, const QColor& color = Qt::white);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_.isActive(); }
    void setHidesWhenStopped(bool hides);
    QSize sizeHint() const override { return {37, 37}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QTimer timer_;
    int step_ = 0;
    bool hidesWhenStopped_ = true;
};
