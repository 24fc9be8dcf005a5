#pragma once
// The dimming layer: a black button over the content whose alpha sets how
// dark it makes what lies below. A tap on it is a click.

#include <QAbstractButton>

class DimmingLayer : public QAbstractButton {
    Q_OBJECT
public:
    explicit DimmingLayer(QWidget* parent = nullptr);

    // Shows it and animates its alpha to `to` (0.25 s unless given).
    void fadeTo(double to, int ms = 250);
    // Animates to 0 and hides it afterwards.
    void fadeOut(int ms = 250);
    double dimAlpha() const { return dim_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setDim(double a);
    double dim_ = 0.0;
};
