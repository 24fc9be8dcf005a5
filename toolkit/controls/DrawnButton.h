#pragma once
// The button all drawn controls build on: a title and a picture per state
// (normal, highlighted while pressed, selected, disabled), a background picture
// per state, a tint, a tag, and "selected" as a state of its own. States
// without an entry fall back to the normal one. 1 point = 1 pixel.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>

#include <array>

class DrawnButton : public QAbstractButton {
    Q_OBJECT
public:
    enum State { Normal = 0, Highlighted = 1, Selected = 2, Disabled = 3 };

    explicit DrawnButton(QWidget* parent = nullptr);

    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    // The state drawn now: disabled, else highlighted while pressed, else selected, else normal.
    State currentState() const;

    void setTitleColor(const QColor& color, State state);
    QColor titleColor(State state) const;  // the tint when none is set
    void setImage(const QImage& image, State state);
    QImage image(State state) const;
    void setBackgroundImage(const QImage& image, State state);
    QImage backgroundImage(State state) const;

    void setTitleFont(const QFont& font) { titleFont_ = font; update(); }
    QFont titleFont() const { return titleFont_; }
    // Shrinks the title's font (down to half its size) until the title fits the width.
    void setAdjustsFontSizeToFitWidth(bool on) { shrinkToFit_ = on; update(); }

    void setTintColor(const QColor& color) { tint_ = color; update(); }
    QColor tintColor() const { return tint_; }

    // Content placement: left-aligned content with insets, or centred (the default).
    void setContentLeftAligned(bool left) { leftAligned_ = left; update(); }
    void setTitleInsets(const QMarginsF& m) { titleInsets_ = m; update(); }
    void setImageInsets(const QMarginsF& m) { imageInsets_ = m; update(); }
    // Draws the pictures of the highlighted and disabled states dimmed, as buttons do by default.
    void setAdjustsImageWhenDisabled(bool on) { dimWhenDisabled_ = on; }

    // Where the picture and the title go in the current bounds.
    virtual void layoutContent(QRectF* imageRect, QRectF* titleRect) const;
    // The title's font after shrinking to fit a width.
    QFont fittedFont(double width) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Drawn below the picture and the title (after the background picture).
    virtual void paintBackground(QPainter&) {}

private:
    int tag_ = 0;
    bool selected_ = false;
    bool shrinkToFit_ = false;
    bool leftAligned_ = false;
    bool dimWhenDisabled_ = true;
    QFont titleFont_;
    QColor tint_;
    QMarginsF titleInsets_;
    QMarginsF imageInsets_;
    std::array<QColor, 4> titleColors_;
    std::array<QImage, 4> images_;
    std::array<QImage, 4> backgrounds_;
};
