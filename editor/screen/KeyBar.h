#pragma once
// The key bar under the body while it is edited: undo and redo on the left;
// tab, bullet, dash, checkbox, attach and the two cursor keys on the right.
// 54 points high, keys of 60 x 54. The right keys keep their distance from
// the right edge when the bar's width changes; undo and redo from the left.

#include <QWidget>

#include <array>

class DrawnButton;

class KeyBar : public QWidget {
    Q_OBJECT
public:
    // Keys in bar order; the send codes are the editor's key codes.
    enum Key { Undo, Redo, Tab, Bullet, Dash, Checkbox, Attach, CursorLeft, CursorRight, KeyCount };
    static constexpr int kHeight = 54;
    static constexpr int kMadeWidth = 1024;

    explicit KeyBar(QWidget* parent = nullptr);

    // The key's frame in a bar of the given width.
    static QRect keyFrame(Key key, int barWidth);
    // The code a key sends (1 left, 2 right, 3 undo, 4 redo, 5 tab, 6 bullet,
    // 7 dash, 11 attach); -1 for the checkbox key, which has its own action.
    static int keyCode(Key key);
    static QString imageName(Key key);

    DrawnButton* key(Key k) const { return keys_[k]; }
    void setUndoEnabled(bool on);
    void setRedoEnabled(bool on);

signals:
    void keySent(int code);
    void checkboxPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<DrawnButton*, KeyCount> keys_{};
};
