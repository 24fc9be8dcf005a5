#pragma once
// The floating menu on a picture card of the body: for a photo "save" and
// "delete photo", for the map "save", "draw on the map" and "delete map",
// for a drawing "save" and "delete drawing". It lies over its owner and
// answers once: 1 save, 2 delete photo, 3 delete drawing, 4 draw on the map,
// 5 delete map, -1 when a tap outside closed it.

#include <QWidget>

class PictureMenu : public QWidget {
    Q_OBJECT
public:
    // menuType: 1 photo, 2 map, 3 drawing. anchor: in the owner's coordinates.
    PictureMenu(QWidget* owner, int menuType, const QRect& anchor);

    int menuType() const { return menuType_; }
    QList<int> codes() const { return codes_; }
    // Answers as a tap on the row with that code would.
    void choose(int code);

signals:
    void answered(int code);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int menuType_;
    QRect panel_;
    QList<int> codes_;
    bool done_ = false;
};
