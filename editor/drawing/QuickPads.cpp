/*
 * Builds two scratch pads, one for drawing and one for typing, each with a bar of buttons along
 * its lower edge. Drawing goes through canvas_, which takes the tool buttons' commands and sends
 * back codes that switch Undo and Redo; typing goes through the text view, whose changes run
 * onChanged. Saving to a note asks first, then hands a NewNote to store_ and emits answered once
 * an id comes back. Closing is separate: OnClose writes the pad's own content, directly for the
 * drawing and with a callback for the text.
 */
#include "QuickPads.h"

#include "CanvasView.h"
#include "DrawDlg.h"
#include "PaintedView.h"
#include "PenStyle.h"
#include "PenStyleView.h"

#include "editor/textview/UITextViewEX.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "toolkit/controls/ControlHelpers.h"

#include <QTextCursor>
#include <QToolButton>

namespace {

QWidget* panel(QWidget* parent, QRect r, QColor c) {
    auto* w = new QWidget(parent);
    w->setGeometry(r);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    return w;
}

// The fixed y of 403 and height of 42 match the dark bar, which the pads create first so that the
// buttons lie above it.
QAbstractButton* padButton(QWidget* parent, int x, const QString& picture, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setGeometry(x, 403, 50, 42);
    b->setIcon(barIcon(picture));
    b->setIconSize(QSize(30, 30));
    b->setCheckable(checkable);
    b->setStyleSheet("QToolButton { background: transparent; border: none; }"
                     "QToolButton:checked { background: rgba(0, 122, 255, 110); border-radius: 6px; }");
    return b;
}

// The anchor of a popover or sheet is given in window coordinates, while a button's own geometry
// is relative to the pad.
QRect windowRect(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

AlertQuestion sheet(QWidget* from, QStringList buttons, int destructive, int cancel) {
    AlertQuestion s;
    s.style = AlertQuestion::Style::ActionSheet;
    s.buttons = buttons;
    s.destructiveIndex = destructive;
    s.cancelIndex = cancel;
    s.anchor = windowRect(from);
    return s;
}

void paintPadBackground(QWidget* pad) {
    // The pad's paper: a light card with a soft border.
    auto* bg = panel(pad, QRect(0, 0, 460, 460), QColor(250, 248, 240));
    bg->setStyleSheet("background: rgb(250, 248, 240); border: 1px solid rgb(200, 195, 180); border-radius: 12px;");
}

} // namespace

// ---- Drawing pad ----------------------------------------------------------------

QString QuickDrawView::padFile() { return DrawingFiles::drawFolder() + "/qmemo_1.jpg"; }

QuickDrawView::QuickDrawView(PadStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    resize(460, 460);
    paintPadBackground(this);
    panel(this, QRect(14, 403, 432, 42), QColor(74, 74, 74, 242));
    // Loaded before the canvas is built and before penBarRect runs, as both read pens_.
    pens_ = PenSettings::load(UserDefaults::standard(), PenSettings::Keys::Pad);
    const QRect frame(15, 15, 430, 388);
    // Created before the canvas, which takes its picture and, as the later sibling, lies above it.
    painted_ = PaintedView::fromQuickMemo(frame.size(), padFile(), Qt::white, this);
    painted_->move(frame.topLeft());
    canvas_ = new CanvasView(frame.size(), padFile(), false, false, pens_, 1, QColor(Qt::white), this,
                             painted_->picture());
    canvas_->move(frame.topLeft());
    btnUndo_ = padButton(this, 30, "drawing_undo.png", false);
    btnRedo_ = padButton(this, 80, "drawing_redo.png", false);
    btnPen_ = padButton(this, 170, "drawing_pen.png", true);
    btnEraser_ = padButton(this, 230, "drawing_erase.png", true);
    btnClear_ = padButton(this, 335, "drawing_clear.png", false);
    btnSave_ = padButton(this, 390, "drawing_saveas.png", false);
    btnUndo_->setEnabled(false);
    btnRedo_->setEnabled(false);
    btnPen_->setChecked(true);
    penShape_ = panel(this, penBarRect(), Qt::black);
    connect(btnUndo_, &QAbstractButton::clicked, this, [this] { canvas_->sendCommand(CanvasCommand::Undo); });
    connect(btnRedo_, &QAbstractButton::clicked, this, [this] { canvas_->sendCommand(CanvasCommand::Redo); });
    connect(btnPen_, &QAbstractButton::clicked, this, &QuickDrawView::OnPen);
    connect(btnEraser_, &QAbstractButton::clicked, this, &QuickDrawView::OnEraser);
    connect(btnClear_, &QAbstractButton::clicked, this, &QuickDrawView::OnClearMemo);
    connect(btnSave_, &QAbstractButton::clicked, this, &QuickDrawView::OnSaveToNote);
    // Code 0 turns Undo on and 1 turns it off; 2 and 3 do the same for Redo. Other codes leave
    // both buttons as they are.
    connect(canvas_, &CanvasView::canvasCode, this, [this](int code) {
        if (code == 0 || code == 1) btnUndo_->setEnabled(code == 0);
        if (code == 2 || code == 3) btnRedo_->setEnabled(code == 2);
    });
    resetPenShape();
}

// The height follows the pen width while the lower edge stays at 432: index 1 is 2 points, so h is
// 3 and y 429; index 4 is 8 points, so h is 9 and y 423.
QRect QuickDrawView::penBarRect() const {
    const int h = int(PenStyle::getPenSize(1, pens_.penSizeIdx) + 1);
    return QRect(179, 432 - h, 14, h);
}

void QuickDrawView::resetPenShape() {
    penShape_->setGeometry(penBarRect());
    QPalette pal = penShape_->palette();
    pal.setColor(QPalette::Window, PenStyle::getPenColor(1, pens_.penColorIdx));
    penShape_->setPalette(pal);
    penShape_->raise();
}

void QuickDrawView::OnPen() {
    btnEraser_->setChecked(false);
    const ToolTap t = tools_.tap(1);
    // The click toggles a checkable button, so a second tap on the pen has just unchecked it; this
    // puts the check back.
    btnPen_->setChecked(true);
    if (t.openChooser) {
        if (popover_) popover_->dismiss();
        popover_ = showPenMenu(window(), windowRect(btnPen_), 1, pens_.penSizeIdx, pens_.penColorIdx,
                               [this](int s, int z, int c) { Response_PenMenuCtrl(s, z, c); });
    } else {
        canvas_->sendCommand(t.command);
    }
}

void QuickDrawView::OnEraser() {
    canvas_->sendCommand(tools_.tap(0).command);
    btnEraser_->setChecked(true);
    btnPen_->setChecked(false);
}

// Gets the chooser's answers. A -1 index means unchanged: 1, 3, -1 sets the 6-point width and
// keeps the colour. The closing answer -1, -1, -1 changes no pen and just forgets popover_;
// showPenMenu dismisses the popover through its own pointer.
void QuickDrawView::Response_PenMenuCtrl(int penStyle, int sizeIdx, int colorIdx) {
    if (penStyle == 1) {
        if (sizeIdx != -1) pens_.penSizeIdx = sizeIdx;
        if (colorIdx != -1) pens_.penColorIdx = colorIdx;
        canvas_->setPenStyle(1, pens_.penSizeIdx, pens_.penColorIdx);
    }
    resetPenShape();
    if (penStyle == -1) popover_ = nullptr;
}

void QuickDrawView::OnClearMemo() {
    showAlert(this, sheet(btnClear_, {LocalizedString("06_04"), LocalizedString("31_06")}, 0, 1),
              [this](int idx, const QStringList&) {
                  if (idx == 0) canvas_->sendCommand(CanvasCommand::Clear);
              });
}

void QuickDrawView::OnSaveToNote() {
    showAlert(this, sheet(btnSave_, {LocalizedString("06_02"), LocalizedString("31_06")}, -1, 1),
              [this](int idx, const QStringList&) {
                  if (idx != 0) return;
                  // The picture is written first, because the note carries just the name of its
                  // file; when that fails, no note is made.
                  const DrawingFiles::SaveResult r = canvas_->saveImageAsNewName();
                  if (!r.ok) {
                      showMessage(this, LocalizedString("draw_save_failed"), r.error, LocalizedString("31_08"));
                      return;
                  }
                  PadStore::NewNote n;
                  n.note.setTitle(LocalizedString("05_03"));
                  n.note.setRegdate(Clock::now());
                  n.note.setHtml(0x100);
                  n.drawings = {r.fileName};
                  n.attachInfo = QStringLiteral("DRAW|0");
                  store_.insertNote(this, n, [this](std::optional<int> id) {
                      if (!id) {
                          showMessage(this, LocalizedString("draw_save_failed"), {}, LocalizedString("31_08"));
                          return;
                      }
                      showPopupMessage(LocalizedString("06_01"), this);
                      emit answered(0, 0);
                  });
              });
}

bool QuickDrawView::OnClose() {
    if (popover_) popover_->dismiss();
    const DrawingFiles::SaveResult r = canvas_->onClose();
    // Stored before r is looked at, so the pen settings are kept even when the drawing cannot be
    // written. The two highlighter indexes, which this pad does not change, go back as loaded.
    pens_.store(UserDefaults::standard(), PenSettings::Keys::Pad);
    if (!r.ok) {
        showMessage(this, LocalizedString("draw_pad_not_saved"), r.error, LocalizedString("31_08"));
        return false;
    }
    return true;
}

// ---- Text pad -------------------------------------------------------------------

QuickTextView::QuickTextView(PadStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    resize(460, 460);
    paintPadBackground(this);
    panel(this, QRect(14, 403, 432, 42), QColor(74, 74, 74, 242));
    btnUndo_ = padButton(this, 30, "drawing_undo.png", false);
    btnRedo_ = padButton(this, 80, "drawing_redo.png", false);
    btnEraser_ = padButton(this, 335, "drawing_clear.png", false);
    btnSave_ = padButton(this, 390, "drawing_saveas.png", false);
    btnUndo_->setEnabled(false);
    btnRedo_->setEnabled(false);

    // The editor's own text view: plain text only; a pasted picture adds
    // nothing here, the pad holds text alone.
    text_ = new UITextViewEX(this);
    text_->setGeometry(23, 23, 414, 374);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setStyleSheet("QTextEdit { background: transparent; color: rgb(40, 40, 40); }");
    QFont f = text_->font();
    f.setPixelSize(16);
    text_->setFont(f);

    note_ = store_.memo();
    note_.setNoteType(0);
    loaded_ = store_.memoText();
    if (loaded_.isNull()) loaded_ = QStringLiteral("");
    text_->setPlainText(loaded_);
    if (startsRightToLeft(loaded_)) {
        QTextOption opt = text_->document()->defaultTextOption();
        opt.setTextDirection(Qt::RightToLeft);
        text_->document()->setDefaultTextOption(opt);
    }
    // Connected after setPlainText, so loading does not run onChanged. The newline it adds would
    // make the text differ from loaded_, and a pad nobody touched would be written on close.
    connect(text_, &QTextEdit::textChanged, this, &QuickTextView::onChanged);
    connect(btnUndo_, &QAbstractButton::clicked, this, &QuickTextView::OnUndo);
    connect(btnRedo_, &QAbstractButton::clicked, this, &QuickTextView::OnRedo);
    connect(btnEraser_, &QAbstractButton::clicked, this, &QuickTextView::OnEraser);
    connect(btnSave_, &QAbstractButton::clicked, this, &QuickTextView::OnSaveToNote);
}

// Digits, spaces and signs are skipped and the first letter decides: "1. " before a Hebrew word
// gives true, "123" alone gives false.
bool QuickTextView::startsRightToLeft(const QString& text) {
    for (const QChar c : text) {
        if (!c.isLetter()) continue;
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL;
    }
    return false;
}

void QuickTextView::onChanged() {
    // The insertion below emits textChanged again; fixing_ stops that nested call.
    if (fixing_) return;
    const QString t = text_->toPlainText();
    if (!t.endsWith('\n')) {
        // The text always ends with a newline, so the last line can be tapped into.
        fixing_ = true;
        // Taken before the insertion. Typing one letter into an empty pad leaves the cursor at 1;
        // the added newline pushes it to 2, and it is set back to 1.
        const int typing = text_->textCursor().position();
        QTextCursor c(text_->document());
        c.movePosition(QTextCursor::End);
        // Joins the newline to the edit that caused it, so one undo takes back both.
        c.joinPreviousEditBlock();
        c.insertText(QStringLiteral("\n"));
        c.endEditBlock();
        // A cursor at the end moved past the added newline: the next letter
        // belongs on the same line.
        if (text_->textCursor().position() != typing) {
            QTextCursor back = text_->textCursor();
            back.setPosition(typing);
            text_->setTextCursor(back);
        }
        fixing_ = false;
    }
    btnUndo_->setEnabled(text_->document()->isUndoAvailable());
    btnRedo_->setEnabled(text_->document()->isRedoAvailable());
}

void QuickTextView::OnUndo() { text_->undo(); onChanged(); }
void QuickTextView::OnRedo() { text_->redo(); onChanged(); }

// The sheet offers a single button, and any other result leaves the text alone. clear() also
// empties the undo history, and onChanged then puts one newline into the empty text.
void QuickTextView::OnEraser() {
    showAlert(this, sheet(btnEraser_, {LocalizedString("06_07")}, 0, -1), [this](int idx, const QStringList&) {
        if (idx == 0) text_->clear();
    });
}

void QuickTextView::OnSaveToNote() {
    showAlert(this, sheet(btnSave_, {LocalizedString("06_02"), LocalizedString("31_06")}, -1, 1),
              [this](int idx, const QStringList&) {
                  if (idx != 0) return;
                  const QString text = text_->toPlainText();
                  // A cleared pad still holds the newline that onChanged adds, so length 1 counts
                  // as empty and no note is made.
                  if (text.size() <= 1) return;
                  PadStore::NewNote n;
                  // Starts from the memo's own fields and changes them on n alone; note_ stays as
                  // it was for the next OnClose.
                  n.note = note_;
                  n.note.setSettitle(0);
                  // Line breaks and runs of spaces become single spaces: Milk, an empty line and
                  // eggs give the title Milk eggs, cut at 60 characters.
                  n.note.setTitle(text.simplified().left(60));
                  n.note.setRegdate(Clock::now());
                  n.text = text;
                  n.summary = text;
                  store_.insertNote(this, n, [this](std::optional<int> id) {
                      if (!id) {   // the pad keeps its text
                          showMessage(this, LocalizedString("draw_save_failed"), {}, LocalizedString("31_08"));
                          return;
                      }
                      showPopupMessage(LocalizedString("06_01"), this);
                      emit answered(0, 0);
                  });
              });
}

// Both halves are needed: refused_ stays true until a later write succeeds, but text edited back
// to loaded_ has nothing left to store.
bool QuickTextView::holdsRefusedText() const {
    return refused_ && text_->toPlainText() != loaded_;
}

void QuickTextView::OnClose(std::function<void(bool saved)> closed) {
    const QString t = text_->toPlainText();
    if (t == loaded_) {
        if (closed) closed(true);
        return;
    }
    // t is captured because the pad can still be edited while the write runs. loaded_ then becomes
    // what was written, so later typing still counts as a change at the next close.
    store_.saveMemo(this, note_, t, [this, t, closed = std::move(closed)](bool ok) {
        refused_ = !ok;
        if (!ok) {
            // The pad stays with its text; the next close tries again.
            showMessage(this, LocalizedString("draw_pad_not_saved"), {}, LocalizedString("31_08"));
            if (closed) closed(false);
            return;
        }
        loaded_ = t;
        if (closed) closed(true);
    });
}
