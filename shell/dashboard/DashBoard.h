#pragma once
// The quick-memo overlay: a dimmed background with the text pad and the
// drawing pad, side by side in landscape and one above the other in
// portrait. A one-finger tap on the background, or Escape, closes it (both pads save
// first); the main screen hears code 0 once the text pad's text is stored
// (refused: the overlay stays, with the text), and code 1 when a pad made a
// note.

#include "shell/dashboard/QuickPads.h"
#include "shell/main/MainChildren.h"

#include <QWidget>

#include <memory>

class DashBoard : public QWidget, public DashboardPanel, public QuickPadDelegate {
    Q_OBJECT
public:
    explicit DashBoard(QuickPadFactory pads,
                       InterfaceOrientation o = InterfaceOrientation::LandscapeRight, QWidget* parent = nullptr);
    ~DashBoard() override;

    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate_ = d; }
    void OnClose() override;
    void showKeyboard(bool shown) override;
    void rotateScreen(InterfaceOrientation o) override;

    void Response_QuickDrawView(int code, int info) override;
    void Response_QuickTextView(int code, int info) override;

    // A touch set ending at a point (count fingers): the close rule.
    void touchesEnded(const QPoint& pos, int touchCount);

    bool isVertical() const { return isVertical_; }
    QWidget* backgroundView() const { return backgroundView_; }
    QuickDrawPad* drawPad() const { return drawView_.get(); }
    QuickTextPad* textPad() const { return textView_.get(); }
    bool holdsRefusedText() const override { return textView_ && textView_->holdsRefusedText(); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Escape from the overlay or a pad that leaves it unused.
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    MainViewDelegate* delegate_ = nullptr;
    QWidget* backgroundView_;
    std::unique_ptr<QuickDrawPad> drawView_;
    std::unique_ptr<QuickTextPad> textView_;
    bool isVertical_ = false;
};
