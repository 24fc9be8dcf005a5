#pragma once
// A drawn button with rounded corners: the segmented look for single buttons.
// Corner style (buttonType): 0 all corners, 1 the left ones, 2 the right ones,
// 3 none; colour style (buttonColor): 0 a faint outline, 1 a tint outline,
// 2 a tint outline on white. Pressed or selected, it is filled with the tint.

#include "toolkit/controls/DrawnButton.h"

#include <QPainterPath>

class UIRoundedButton : public DrawnButton {
    Q_OBJECT
public:
    explicit UIRoundedButton(QWidget* parent = nullptr);

    void setButtonStyle(int cornerStyle, int colorStyle);
    int buttonType() const { return buttonType_; }
    int buttonColor() const { return buttonColor_; }

    // The outline of a rectangle with 4-point corners in that corner style;
    // empty for a style outside 0..3.
    static QPainterPath outline(const QRectF& rect, int cornerStyle);

protected:
    void paintBackground(QPainter& p) override;

private:
    int buttonType_ = 0;
    int buttonColor_ = 0;
};
