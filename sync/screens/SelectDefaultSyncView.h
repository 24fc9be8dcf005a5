#pragma once
// The sync service chooser over the whole main screen: a dimmed backdrop, a
// picture with the title, one button per service and Cancel. A button
// answers (1 the note service, 2 Drive, 3 cancel) and fades the chooser out;
// once faded it answers 0 and removes itself. Escape cancels.

#include <QWidget>

#include <functional>

class DrawnButton;
class QLabel;

class SelectDefaultSyncView : public QWidget {
    Q_OBJECT
public:
    // Made with alpha 0; show with showView(true).
    SelectDefaultSyncView(QWidget* parent, std::function<void(int code)> answer);

    // Lays the parts out for the frame (x, y, w, h) of the parent.
    void resetUI(const QRect& frame);
    // Fades in (true) or out (false) over 0.25 s.
    void showView(bool show);

    // Shows a chooser over `over` at the screen's frame for an orientation.
    static SelectDefaultSyncView* present(QWidget* over, bool portrait, std::function<void(int code)> answer);

    QWidget* bgView() const { return bgView_; }
    QLabel* bgImageView() const { return bgImageView_; }
    QLabel* lebelTitle() const { return lebelTitle_; }
    DrawnButton* btnEvernote() const { return btnEvernote_; }
    DrawnButton* btnGoogle() const { return btnGoogle_; }
    DrawnButton* btnCancel() const { return btnCancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tap(int code);

    std::function<void(int)> answer_;
    QWidget* bgView_ = nullptr;
    QLabel* bgImageView_ = nullptr;
    QLabel* lebelTitle_ = nullptr;
    DrawnButton* btnEvernote_ = nullptr;
    DrawnButton* btnGoogle_ = nullptr;
    DrawnButton* btnCancel_ = nullptr;
    bool answered_ = false;
};
