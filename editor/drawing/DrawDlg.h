#pragma once
// The full-screen drawing dialog: one canvas page (768 x 1004) in a scroll view,
// shown at 4/3 in landscape and scrolled there by the grip strip at the right
// edge, and a tool bar. Done saves and answers the file name; a failed save
// shows the error and keeps the dialog open with its drawing. Escape leaves
// as Cancel does, but asks first when strokes would be dropped
// (DrawingLeaving); the dialog keeps the keyboard while it shows.

#include "PenSettings.h"

#include "platform/popover/Popover.h"

#include <QPointer>
#include <QWidget>

class CanvasView;
class PaintedView;
class Popover;
class QAbstractButton;
class QScrollArea;
class QScrollBar;

class QIcon;
QIcon barIcon(const QString& picture);

class DrawDlg : public QWidget {
    Q_OBJECT
public:
    enum Answer { Closed = 0, Saved = 1 };

    // preDrawPath: the drawing to edit (or empty); overlayPath: the picture to draw
    // over (or empty); currentIdx: the owner's attachment index, -1 for new.
    DrawDlg(const QString& preDrawPath, const QString& overlayPath, bool overlayMode, int currentIdx,
            QWidget* parent = nullptr);

    void rotateScreen(bool portrait);
    // The drawing of a note locked against editing: it is shown, a stroke
    // or Clear shows the lock message instead, and Done keeps the file as is.
    void setViewOnly(bool on);
    bool isViewOnly() const { return viewOnly_; }
    bool isVertical() const { return vertical_; }

    // Done: saves; false when the save failed (the dialog stays). A refusal
    // is told unless tellRefusal is false (a retry the app makes of strokes
    // whose refusal was told already).
    bool OnClose(bool tellRefusal = true);
    void OnUserCancel();
    // Done's last save was refused (a full disk) and the strokes are still
    // unsaved: leaving the run now drops them.
    bool holdsRefusedStrokes() const;

    // Tool bar actions (buttons call these).
    void OnPen();
    void OnHighPen();
    void OnEraser();
    void OnUndo();
    void OnRedo();
    void OnClear();
    void OnShape();
    void Response_PenMenuCtrl(int penStyle, int sizeIdx, int colorIdx);

    CanvasView* canvas() const { return canvas_; }
    PaintedView* paintedView() const { return painted_; }
    QAbstractButton* button(int control) const;
    const PenSettings& pens() const { return pens_; }
    Popover* popover() const { return popover_; }
    QRect penBarRect() const;
    QRect highPenBarRect() const;

signals:
    void answered(int code, const QString& fileName, int currentIdx);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCanvasCode(int code);
    void resetPenShape();
    void refreshToolButtons();
    void dismissPopover();
    void holdPopover(Popover* pop);
    void leaveByEscape();
    void takeKeyboard();
    QAbstractButton* makeButton(const QString& picture, const QString& title);
    QRect windowRectOf(QWidget* w) const;

    int currentIdx_;
    bool overlay_;
    bool vertical_ = true;
    PenSettings pens_;
    ToolSelection tools_;
    QScrollArea* scroll_ = nullptr;
    QWidget* container_ = nullptr;
    PaintedView* painted_ = nullptr;
    CanvasView* canvas_ = nullptr;
    QScrollBar* grip_ = nullptr;
    QWidget* gripImage_ = nullptr;
    QWidget* bgControl_ = nullptr;
    QWidget* penShape_ = nullptr;
    QWidget* highPenShape_ = nullptr;
    QAbstractButton* buttons_[10] = {};
    QPointer<Popover> popover_;
    bool answered_ = false;
    bool asking_ = false;
    bool refused_ = false;   // the last save of the strokes was refused
    bool viewOnly_ = false;   // the Escape question is shown
};
