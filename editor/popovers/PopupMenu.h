#pragma once
// The menu of one picture attachment, an overlay over the editor: a faint
// black background that closes it and two or three buttons by kind (1 photo,
// 2 map, 3 drawing). It fades in over 0.25 s when made. A button answers its
// code at once, fades out, removes itself and answers 0; the background fades
// out, removes it and answers -1.
#include <QList>
#include <QRectF>
#include <QWidget>

class QPushButton;
class UIRoundedButton;

class PopupMenu : public QWidget {
    Q_OBJECT
public:
    // frame: the overlay's frame (the editor's bounds); menuRect: its y and
    // width place the buttons.
    PopupMenu(const QRect& frame, int menuType, const QRectF& menuRect, QWidget* parent);

    int menuType() const { return menuType_; }
    QList<UIRoundedButton*> buttons() const { return buttons_; }
    QPushButton* background() const { return background_; }

    // Fades the menu in (done by the constructor).
    void showMenu();
    void onClose();
    void onButton(int code);

    static constexpr int kFadeMs = 250;

signals:
    void responsePopupMenu(int code);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fadeOutAndAnswer(int code);

    int menuType_;
    QPushButton* background_;
    QList<UIRoundedButton*> buttons_;
    bool closing_ = false;
};
