/*
 * Builds the keys once as image buttons and places them through the static keyFrame, both in the
 * constructor and after a change of width. A click leaves the bar as a signal: the checkbox key
 * emits checkboxPressed, the others emit keySent with the code from keyCode. The bar touches no
 * text itself. Undo and redo start disabled and stay so until the owner turns them on.
 */
#include "editor/screen/KeyBar.h"

#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"

#include <QPainter>

namespace {

// x in the bar as made (1024 wide); the first two are pinned left.
constexpr std::array<int, KeyBar::KeyCount> kMadeX = {10, 70, 1024 - 521, 1024 - 461, 1024 - 401,
                                                      1024 - 341, 1024 - 241, 1024 - 130, 1024 - 70};

} // namespace

KeyBar::KeyBar(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kMadeWidth, kHeight);
    for (int i = 0; i < KeyCount; ++i) {
        auto* b = new DrawnButton(this);
        b->setImage(ImageCatalog::image(imageName(Key(i))), DrawnButton::Normal);
        b->setFocusPolicy(Qt::NoFocus);   // the body keeps the keyboard
        b->setGeometry(keyFrame(Key(i), width()));
        keys_[i] = b;
        const Key k = Key(i);
        connect(b, &QAbstractButton::clicked, this, [this, k] {
            if (k == Checkbox)
                emit checkboxPressed();
            else
                emit keySent(keyCode(k));
        });
    }
    setUndoEnabled(false);
    setRedoEnabled(false);
}

QRect KeyBar::keyFrame(Key key, int barWidth)
{
    // Keys after Redo move by the difference to the made width. In a bar 800 wide, Tab goes from
    // 503 to 503 + (800 - 1024) = 279, while Redo stays at 70.
    const int x = key <= Redo ? kMadeX[key] : kMadeX[key] + (barWidth - kMadeWidth);
    return QRect(x, 0, 60, kHeight);
}

int KeyBar::keyCode(Key key)
{
    switch (key) {
    case CursorLeft: return 1;
    case CursorRight: return 2;
    case Undo: return 3;
    case Redo: return 4;
    case Tab: return 5;
    case Bullet: return 6;
    case Dash: return 7;
    case Attach: return 11;
    default: return -1;
    }
}

QString KeyBar::imageName(Key key)
{
    // Indexed directly by Key, so the order has to follow the enum; KeyCount is no valid argument.
    static const char* names[] = {"key_undo.png", "key_redo.png", "key_tab.png", "key_dot.png", "key_dash.png",
                                  "key_check.png", "key_attach.png", "key_cursor_l.png", "key_cursor_r.png"};
    return QString::fromLatin1(names[key]);
}

void KeyBar::setUndoEnabled(bool on) { keys_[Undo]->setEnabled(on); }
void KeyBar::setRedoEnabled(bool on) { keys_[Redo]->setEnabled(on); }

void KeyBar::resizeEvent(QResizeEvent*)
{
    for (int i = 0; i < KeyCount; ++i)
        keys_[i]->setGeometry(keyFrame(Key(i), width()));
}

void KeyBar::paintEvent(QPaintEvent*)
{
    // The blurred tool bar behind the keys: a frosted light band with a hairline on top.
    QPainter p(this);
    p.fillRect(rect(), QColor(247, 247, 247, 235));
    p.setPen(QColor(0, 0, 0, 50));
    p.drawLine(0, 0, width(), 0);
}
