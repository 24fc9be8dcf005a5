/*
 * Lays a widget over the whole owner, draws a dark rounded panel on it and puts one flat button
 * per answer code on the panel. Button clicks and presses outside the panel both end in choose,
 * which hides the menu and emits answered a single time.
 */
#include "editor/screen/PictureMenu.h"

#include "platform/core/Strings.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

PictureMenu::PictureMenu(QWidget* owner, int menuType, const QRect& anchor)
    : QWidget(owner)
    , menuType_(menuType)
{
    setGeometry(owner->rect());
    QStringList keys;
    if (menuType == 2) {
        codes_ = {1, 4, 5};
        keys = {"editor.body.savePicture", "editor.body.drawOnMap", "editor.body.deleteMap"};
    } else if (menuType == 3) {
        codes_ = {1, 3};
        keys = {"editor.body.savePicture", "editor.body.deleteDrawing"};
    } else {
        codes_ = {1, 2};
        keys = {"editor.body.savePicture", "editor.body.deletePhoto"};
    }
    // A row of buttons in the anchor's lower right part.
    const int w = 150 * int(codes_.size());
    // Each code takes 150 points and the row ends at the anchor's right edge: with two codes and a
    // right edge of 700 it starts at 400. The intersection keeps the panel 4 points inside the
    // owner.
    panel_ = QRect(anchor.right() - w, anchor.y() + 16, w, 48).intersected(rect().adjusted(4, 4, -4, -4));
    for (int i = 0; i < codes_.size(); ++i) {
        auto* b = new QPushButton(LocalizedString(keys.at(i)), this);
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(codes_.at(i) == 1 ? QStringLiteral("color: white;")
                                            : QStringLiteral("color: rgb(255, 120, 110);"));
        b->setGeometry(panel_.x() + 150 * i, panel_.y(), 150, panel_.height());
        const int code = codes_.at(i);
        connect(b, &QPushButton::clicked, this, [this, code] { choose(code); });
    }
    show();
    raise();
}

void PictureMenu::choose(int code)
{
    if (done_)
        return;
    // Set before the signal, so a handler that calls choose again, or a second click, gets no
    // second answer.
    done_ = true;
    hide();
    emit answered(code);
}

void PictureMenu::mousePressEvent(QMouseEvent* event)
{
    if (!panel_.contains(event->position().toPoint()))
        choose(-1);
}

void PictureMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(panel_), 8, 8);
    p.fillPath(path, QColor(30, 30, 30, 220));
}
