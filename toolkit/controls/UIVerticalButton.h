#pragma once
// A button with its picture above its title, the block centred in the button:
// the tiles of the popup menus.

#include "toolkit/controls/DrawnButton.h"

class UIVerticalButton : public DrawnButton {
    Q_OBJECT
public:
    explicit UIVerticalButton(QWidget* parent = nullptr);

    void setTextTopPadding(double padding) { textTopPadding_ = padding; update(); }
    double textTopPadding() const { return textTopPadding_; }

    void layoutContent(QRectF* imageRect, QRectF* titleRect) const override;

private:
    double textTopPadding_ = 6.0;
};
