#pragma once
// The dashboard's two scratch pads (460 x 460): a drawing pad kept in
// "qmemo_1.jpg" and a text pad kept in memo row 0. Each can copy its content
// into a new note; the pad itself keeps its content. A pad that cannot store
// its content says so and keeps it. The store's answers come back later (its
// writer works off the UI thread): a pad confirms a note once it is stored.

#include "PadStore.h"
#include "PenSettings.h"

#include "platform/popover/Popover.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CanvasView;
class PaintedView;

class QAbstractButton;
class UITextViewEX;

class QuickDrawView : public QWidget {
    Q_OBJECT
public:
    QuickDrawView(PadStore& store, QWidget* parent = nullptr);
    static QString padFile();

    // Stores the drawing (when changed) and the pen settings; false when the
    // file could not be written (the pad keeps its drawing and says so).
    bool OnClose();
    void OnPen();
    void OnEraser();
    void OnClearMemo();
    void OnSaveToNote();
    void Response_PenMenuCtrl(int penStyle, int sizeIdx, int colorIdx);

    CanvasView* canvas() const { return canvas_; }
    const PenSettings& pens() const { return pens_; }
    QAbstractButton* undoButton() const { return btnUndo_; }
    QAbstractButton* redoButton() const { return btnRedo_; }
    QRect penBarRect() const;
    Popover* popover() const { return popover_; }

signals:
    void answered(int code, int info);   // 0, 0: the pad was saved into a new note

private:
    void resetPenShape();
    PadStore& store_;
    PenSettings pens_;
    ToolSelection tools_;
    PaintedView* painted_ = nullptr;
    CanvasView* canvas_ = nullptr;
    QAbstractButton *btnUndo_, *btnRedo_, *btnPen_, *btnEraser_, *btnClear_, *btnSave_;
    QWidget* penShape_ = nullptr;
    QPointer<Popover> popover_;
};

class QuickTextView : public QWidget {
    Q_OBJECT
public:
    QuickTextView(PadStore& store, QWidget* parent = nullptr);

    // Writes the text to memo row 0 when it differs from the loaded text (on
    // the store's writer); then closed(true), at once when there was nothing
    // to write. Refused: the pad keeps the text, says so, and closed(false).
    // closed comes only while the pad lives.
    void OnClose(std::function<void(bool saved)> closed = {});
    void OnUndo();
    void OnRedo();
    void OnEraser();
    void OnSaveToNote();

    UITextViewEX* textView() const { return text_; }
    QAbstractButton* undoButton() const { return btnUndo_; }
    QAbstractButton* redoButton() const { return btnRedo_; }
    QString loadedText() const { return loaded_; }
    // The last write of the text was refused, and the text is not the stored one.
    bool holdsRefusedText() const;

    // A text whose first letter is written right to left reads right to left.
    static bool startsRightToLeft(const QString& text);

signals:
    void answered(int code, int info);

private:
    void onChanged();
    PadStore& store_;
    Data_Note note_;
    QString loaded_;
    UITextViewEX* text_ = nullptr;
    QAbstractButton *btnUndo_, *btnRedo_, *btnEraser_, *btnSave_;
    bool fixing_ = false;
    bool refused_ = false;   // the last write of the text was refused
};
