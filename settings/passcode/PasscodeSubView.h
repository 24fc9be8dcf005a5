#pragma once
// The digit display of the keypad (320 x 130): two pages, each a prompt and
// four boxes, page two parked 320 points to the right, and four dots over the
// boxes in view. setMode() slides between the pages.

#include <QWidget>

#include <array>

class QLabel;
class QParallelAnimationGroup;

class PasscodeSubView : public QWidget {
    Q_OBJECT
public:
    explicit PasscodeSubView(QWidget* parent = nullptr);

    void setText1(const QString& text);
    void setText2(const QString& text);
    // Shows the first n dots (0 to 4); other values do nothing.
    void setStep(int n);
    // Places the pages at once: 0 page one in view, 1 page two in view.
    void initMode(int mode);
    // Slides: 1 to page two, 0 and 2 to page one.
    void setMode(int mode);

    // Slides and fades run at once when off (tests, screenshots).
    static void setAnimationsEnabled(bool on);
    static bool animationsEnabled();

    QLabel* prompt1() const { return top1_; }
    QLabel* prompt2() const { return top2_; }
    int visibleDots() const;
    // The x of the first box of each page.
    int page1X() const;
    int page2X() const;

private:
    void placeBoxes(const std::array<QLabel*, 4>& boxes, int firstX);
    void settle(int mode);

    QLabel* top1_;
    QLabel* top2_;
    std::array<QLabel*, 4> boxes1_{};
    std::array<QLabel*, 4> boxes2_{};
    std::array<QLabel*, 4> dots_{};
    QParallelAnimationGroup* slide_ = nullptr;
};
