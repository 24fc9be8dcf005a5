#pragma once
// The on/off switch: a 51 x 31 pill (green when on) with a round knob, drawn
// centred in the widget's frame (layouts reserve getSwitchWidth() for it).
// A click flips it and emits toggled(); setChecked() flips it silently only
// when signals are blocked, as with any checkable button.

#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }
    // The pill's rectangle in the widget.
    QRect pillRect() const;

    static constexpr int kWidth = 51;
    static constexpr int kHeight = 31;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};
