#pragma once
// A modal form sheet: a navigation stack centred over a dimmed window, the
// way the sync screens are shown. Escape goes to the stack (its Cancel or
// Done). The sheet deletes itself when closed, and gives the keyboard back
// to what had it before (the settings sheet below, say).

#include <QPointer>
#include <QWidget>

class NavController;
class NavScreen;

class FormSheet : public QWidget {
    Q_OBJECT
public:
    // Shows root in a new stack over the window of `over`.
    static FormSheet* present(QWidget* over, NavScreen* root);
    // Closes the sheet that holds w (nothing when w is in none).
    static void dismiss(QWidget* w);

    NavController* nav() const { return nav_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FormSheet(QWidget* host, NavScreen* root);
    void place();
    NavController* nav_ = nullptr;
    QPointer<QWidget> previousFocus_;
};
