/*
 * Runs the drawing dialog: it lays a canvas over a picture or the empty page, places the tool
 * buttons and passes taps on as canvas commands, while codes coming back from the canvas switch
 * the undo and redo buttons. The dialog ends once, either through OnClose, which saves changed
 * strokes and stays open when the save is refused, or through OnUserCancel, which saves nothing.
 * Both emit answered, and answered_ keeps a second end from doing so again. Popovers and the
 * Escape question can take the keyboard away; takeKeyboard brings it back.
 */
#include "DrawDlg.h"

#include "CanvasView.h"
#include "DrawDlgLayout.h"
#include "DrawingLeaving.h"
#include "PaintedView.h"
#include "PenStyle.h"
#include "PenStyleView.h"

#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace DrawDlgLayout;

namespace {
const char* kToolStyle =
    "QToolButton { background: transparent; border: none; }"
    "QToolButton:checked { background: rgba(0, 122, 255, 110); border-radius: 6px; }"
    "QToolButton:disabled { opacity: 0.3; }";

QWidget* solid(QWidget* parent, QColor c) {
    auto* w = new QWidget(parent);
    // A plain QWidget paints no background of its own, so the palette colour shows only with auto
    // fill on.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    return w;
}
} // namespace

// The tool pictures in white on the dark bar; dimmed when disabled.
QIcon barIcon(const QString& picture) {
    auto tinted = [&](QColor c) {
        QImage img = ImageCatalog::image(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        // SourceIn keeps the picture's transparency and replaces only its colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), c);
        p.end();
        return QPixmap::fromImage(img);
    };
    QIcon icon;
    icon.addPixmap(tinted(Qt::white), QIcon::Normal);
    icon.addPixmap(tinted(QColor(255, 255, 255, 80)), QIcon::Disabled);
    return icon;
}

DrawDlg::DrawDlg(const QString& preDrawPath, const QString& overlayPath, bool overlayMode, int currentIdx,
                 QWidget* parent)
    : QWidget(parent), currentIdx_(currentIdx), overlay_(overlayMode) {
    pens_ = PenSettings::load(UserDefaults::standard(), PenSettings::Keys::Dialog);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet("QScrollArea { background: rgb(128, 128, 128); }");
    container_ = new QWidget;
    container_->resize(kPage.size());
    scroll_->setWidget(container_);

    // preDrawPath counts only outside overlay mode; with it, the canvas works on the overlay file.
    const QString picturePath = overlayMode ? overlayPath : preDrawPath;
    if (!picturePath.isEmpty()) painted_ = new PaintedView(kPage.size(), picturePath, overlayMode, std::nullopt, container_);
    QRect canvasFrame = kPage;
    // Over a picture the canvas covers exactly the picture's rectangle, so strokes cannot land
    // beside it. Without a usable rectangle the whole page is the canvas.
    if (overlayMode && painted_ && !painted_->imageRect().isEmpty()) canvasFrame = painted_->imageRect();
    // The picture painted_ has loaded is passed along, so the canvas need not read the same file
    // again.
    canvas_ = new CanvasView(canvasFrame.size(), picturePath, overlayMode, true, pens_, currentIdx, std::nullopt,
                             container_, painted_ ? painted_->picture() : QImage());
    canvas_->move(canvasFrame.topLeft());
    connect(canvas_, &CanvasView::canvasCode, this, &DrawDlg::onCanvasCode);

    grip_ = new QScrollBar(Qt::Vertical, this);
    grip_->setStyleSheet("QScrollBar { background: transparent; width: 30px; }"
                         "QScrollBar::handle { background: transparent; }"
                         "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }");
    connect(grip_, &QScrollBar::valueChanged, this, [this](int v) {
        scroll_->verticalScrollBar()->setValue(v);
        // The thumb is 680 high with 10 above and below, which makes 700 of the 748, so it travels
        // 48: the middle of the range puts it at 10 + 24 = 34. A maximum of 0 is caught before the
        // division.
        gripImage_->move(1004, 10 + (grip_->maximum() > 0 ? (748 - 700) * v / grip_->maximum() : 0));
    });
    gripImage_ = solid(this, QColor(90, 90, 90));
    gripImage_->setStyleSheet("border-radius: 5px; background: rgb(90, 90, 90);");

    bgControl_ = solid(this, QColor(74, 74, 74, 242));
    penShape_ = solid(bgControl_, Qt::black);
    highPenShape_ = solid(bgControl_, Qt::black);

    buttons_[Cancel] = makeButton({}, LocalizedString("31_06"));
    // There is no shape button in overlay mode, so code that walks over the buttons must check for
    // null.
    if (!overlayMode) buttons_[Shape] = makeButton("drawing_shape.png", {});
    buttons_[Undo] = makeButton("drawing_undo.png", {});
    buttons_[Redo] = makeButton("drawing_redo.png", {});
    buttons_[Pen] = makeButton("drawing_pen.png", {});
    buttons_[HighPen] = makeButton("drawing_highlighter.png", {});
    buttons_[Eraser] = makeButton("drawing_erase.png", {});
    buttons_[Clear] = makeButton("drawing_clear.png", {});
    buttons_[Done] = makeButton({}, LocalizedString("31_08"));
    // The canvas sends its codes only when a command or stroke reaches it, so the state for an
    // empty history is set by hand.
    buttons_[Undo]->setEnabled(false);
    buttons_[Redo]->setEnabled(false);
    connect(buttons_[Cancel], &QAbstractButton::clicked, this, &DrawDlg::OnUserCancel);
    if (buttons_[Shape]) connect(buttons_[Shape], &QAbstractButton::clicked, this, &DrawDlg::OnShape);
    connect(buttons_[Undo], &QAbstractButton::clicked, this, &DrawDlg::OnUndo);
    connect(buttons_[Redo], &QAbstractButton::clicked, this, &DrawDlg::OnRedo);
    connect(buttons_[Pen], &QAbstractButton::clicked, this, &DrawDlg::OnPen);
    connect(buttons_[HighPen], &QAbstractButton::clicked, this, &DrawDlg::OnHighPen);
    connect(buttons_[Eraser], &QAbstractButton::clicked, this, &DrawDlg::OnEraser);
    connect(buttons_[Clear], &QAbstractButton::clicked, this, &DrawDlg::OnClear);
    // The lambda keeps the bool that clicked carries from landing in tellRefusal, which stays at
    // its default.
    connect(buttons_[Done], &QAbstractButton::clicked, this, [this] { OnClose(); });
    refreshToolButtons();
    // Comes last because it places the widgets and needs all of them to exist.
    rotateScreen(true);
}

QAbstractButton* DrawDlg::makeButton(const QString& picture, const QString& title) {
    // A title wins over a picture, and only the picture buttons are checkable.
    if (!title.isEmpty()) {
        auto* b = new QPushButton(title, this);
        QFont f = b->font();
        f.setBold(true);
        f.setPixelSize(14);
        b->setFont(f);
        b->setStyleSheet("QPushButton { color: white; background: rgb(60, 60, 60); border-radius: 6px;"
                         " margin: 6px; }");
        return b;
    }
    auto* b = new QToolButton(this);
    b->setIcon(barIcon(picture));
    b->setIconSize(QSize(30, 30));
    b->setCheckable(true);
    b->setStyleSheet(kToolStyle);
    return b;
}

QAbstractButton* DrawDlg::button(int control) const {
    // Null for an index out of range, and for the shape control in overlay mode.
    return control >= 0 && control < ControlCount ? buttons_[control] : nullptr;
}

void DrawDlg::rotateScreen(bool portrait) {
    // Set before anything is placed, since resetPenShape at the end reads it through the pen bar
    // rectangles.
    vertical_ = portrait;
    const qreal zoom = portrait ? 1.0 : kLandscapeZoom;
    if (painted_) painted_->setZoom(zoom);
    canvas_->setZoom(zoom);
    // The same frame the constructor chose, in page points. Its corner is scaled along with the
    // page, so the canvas stays over the picture at either zoom.
    const QRect cf = overlay_ && painted_ && !painted_->imageRect().isEmpty() ? painted_->imageRect() : kPage;
    canvas_->move((QPointF(cf.topLeft()) * zoom).toPoint());
    container_->resize((QSizeF(kPage.size()) * zoom).toSize());
    if (portrait) {
        scroll_->setGeometry(0, 0, 768, 1004);
        grip_->hide();
        gripImage_->hide();
    } else {
        scroll_->setGeometry(0, 0, 1024, 748);
        grip_->setGeometry(994, 0, 30, 748);
        // Needs the container's new height, so it has to follow the resize above. A container 1300
        // high would give a range of 0 to 552.
        grip_->setRange(0, container_->height() - 748);
        grip_->setPageStep(748);
        grip_->setValue(0);
        gripImage_->setGeometry(1004, 10, 10, 680);
        grip_->show();
        gripImage_->show();
        grip_->raise();
        gripImage_->raise();
    }
    // Set directly as well: grip_ signals nothing when it already stood at 0, and in portrait its
    // value is not touched.
    scroll_->verticalScrollBar()->setValue(0);
    bgControl_->setGeometry(frame(Background, portrait));
    // Raised before the buttons, which are siblings of the bar and must lie above it.
    bgControl_->raise();
    for (int c = Cancel; c < ControlCount; ++c)
        if (buttons_[c]) {
            buttons_[c]->setGeometry(frame(Control(c), portrait));
            buttons_[c]->raise();
        }
    resetPenShape();
}

// The rectangle follows the size behind the chosen index and the orientation, so it is computed
// anew after either changes.
QRect DrawDlg::penBarRect() const { return penBar(PenStyle::getPenSize(1, pens_.penSizeIdx), vertical_); }
QRect DrawDlg::highPenBarRect() const {
    return highPenBar(PenStyle::getPenSize(2, pens_.highPenSizeIdx), vertical_);
}

void DrawDlg::resetPenShape() {
    penShape_->setGeometry(penBarRect());
    highPenShape_->setGeometry(highPenBarRect());
    QPalette a = penShape_->palette();
    a.setColor(QPalette::Window, PenStyle::getPenColor(1, pens_.penColorIdx));
    penShape_->setPalette(a);
    QPalette b = highPenShape_->palette();
    b.setColor(QPalette::Window, PenStyle::getPenColor(2, pens_.highPenColorIdx));
    highPenShape_->setPalette(b);
    penShape_->raise();
    highPenShape_->raise();
}

void DrawDlg::refreshToolButtons() {
    // A checkable button flips itself when clicked, so the checks are written again from tools_
    // after a tap, and the buttons that are no tools are released.
    buttons_[Pen]->setChecked(tools_.current() == 1);
    buttons_[HighPen]->setChecked(tools_.current() == 2);
    buttons_[Eraser]->setChecked(tools_.current() == 0);
    for (int c : {Undo, Redo, Clear}) buttons_[c]->setChecked(false);
    if (buttons_[Shape]) buttons_[Shape]->setChecked(false);
}

QRect DrawDlg::windowRectOf(QWidget* w) const {
    // Popovers and the clear question are anchored in window coordinates, not in those of the
    // dialog.
    return QRect(w->mapTo(window(), QPoint(0, 0)), w->size());
}

void DrawDlg::dismissPopover() {
    if (popover_) popover_->dismiss();
    popover_ = nullptr;
}

void DrawDlg::OnPen() {
    // A tap yields either a request to open the chooser or a command for the canvas; a negative
    // command means there is nothing to send.
    const ToolTap t = tools_.tap(1);
    refreshToolButtons();
    if (t.openChooser) {
        // popover_ holds just one popover, so an open one goes before the next is shown.
        dismissPopover();
        holdPopover(showPenMenu(window(), windowRectOf(buttons_[Pen]), 1, pens_.penSizeIdx, pens_.penColorIdx,
                                [this](int s, int z, int c) { Response_PenMenuCtrl(s, z, c); }));
    } else if (t.command >= 0) {
        canvas_->sendCommand(t.command);
    }
}

void DrawDlg::OnHighPen() {
    const ToolTap t = tools_.tap(2);
    refreshToolButtons();
    if (t.openChooser) {
        dismissPopover();
        holdPopover(showPenMenu(window(), windowRectOf(buttons_[HighPen]), 2, pens_.highPenSizeIdx,
                                pens_.highPenColorIdx,
                                [this](int s, int z, int c) { Response_PenMenuCtrl(s, z, c); }));
    } else if (t.command >= 0) {
        canvas_->sendCommand(t.command);
    }
}

void DrawDlg::OnEraser() {
    const ToolTap t = tools_.tap(0);
    refreshToolButtons();
    // Sent without a check, as the canvas ignores a command it does not know.
    canvas_->sendCommand(t.command);
}

void DrawDlg::OnUndo() { canvas_->sendCommand(CanvasCommand::Undo); refreshToolButtons(); }
void DrawDlg::OnRedo() { canvas_->sendCommand(CanvasCommand::Redo); refreshToolButtons(); }

void DrawDlg::setViewOnly(bool on) {
    viewOnly_ = on;
    // The filter sees the canvas's events before the canvas does, so no stroke begins while it is
    // installed.
    if (on) canvas_->installEventFilter(this);
    else canvas_->removeEventFilter(this);
}

void DrawDlg::OnClear() {
    // The event filter covers only the canvas, so this button has to refuse by itself.
    if (viewOnly_) {
        showPopupMessage(LocalizedString(QStringLiteral("31_04")), this);
        return;
    }
    refreshToolButtons();
    AlertQuestion question;
    question.style = AlertQuestion::Style::ActionSheet;
    question.buttons = {"Clear Page", "Cancel"};
    question.destructiveIndex = 0;
    question.cancelIndex = 1;
    question.anchor = windowRectOf(buttons_[Clear]);
    showAlert(this, question, [this](int idx, const QStringList&) {
        // Index 0 is Clear Page. The canvas records it as a history entry, so Undo can take it
        // back.
        if (idx == 0) canvas_->sendCommand(CanvasCommand::Clear);
    });
}

void DrawDlg::OnShape() {
    refreshToolButtons();
    dismissPopover();
    auto* menu = new PopupMenuCtrl(14, -1, 0);
    auto* pop = new Popover(menu, window());
    pop->setContentSize(menu->contentSize());
    connect(menu, &PopupMenuCtrl::answered, this, [this](int type, int idx) {
        // An index of -1 means no shape was chosen; the popover closes either way.
        if (type == 14 && idx != -1) canvas_->setShapeBackground(idx);
        dismissPopover();
    });
    holdPopover(pop);
    pop->presentFromRect(windowRectOf(buttons_[Shape]), Popover::Arrow::Down);
}

void DrawDlg::Response_PenMenuCtrl(int penStyle, int sizeIdx, int colorIdx) {
    if (penStyle == 1 || penStyle == 2) {
        int& size = penStyle == 1 ? pens_.penSizeIdx : pens_.highPenSizeIdx;
        int& color = penStyle == 1 ? pens_.penColorIdx : pens_.highPenColorIdx;
        // -1 leaves that part as it was: the answer (1, 3, -1) sets the pen's size index to 3 and
        // keeps its colour.
        if (sizeIdx != -1) size = sizeIdx;
        if (colorIdx != -1) color = colorIdx;
        // This also makes the changed pen the canvas's current tool.
        canvas_->setPenStyle(penStyle, size, color);
    }
    resetPenShape();
    if (penStyle == -1) popover_ = nullptr;   // the chooser closes its own popover
}

void DrawDlg::onCanvasCode(int code) {
    // The numbers are those of CanvasModel::Code: 0 and 1 speak for undo, 2 and 3 for redo.
    switch (code) {
    case 0: buttons_[Undo]->setEnabled(true); break;
    case 1: buttons_[Undo]->setEnabled(false); break;
    case 2: buttons_[Redo]->setEnabled(true); break;
    case 3: buttons_[Redo]->setEnabled(false); break;
    default: break;
    }
}

bool DrawDlg::OnClose(bool tellRefusal) {
    // A dialog that has already ended counts as closed, so a caller may go on.
    if (answered_) return true;
    dismissPopover();
    int code = Closed;
    QString name;
    int idx = 0;
    // Without changes, or in view-only mode, nothing is saved and the answer stays Closed with an
    // empty name.
    if (canvas_->isChange() && !viewOnly_) {
        const DrawingFiles::SaveResult r = canvas_->onClose();
        // Kept for holdsRefusedStrokes; a later save that succeeds resets it.
        refused_ = !r.ok;
        if (!r.ok) {
            if (tellRefusal)
                showMessage(this, LocalizedString("draw_save_failed"), r.error, LocalizedString("31_08"));
            // answered_ stays false and nothing is emitted, so the strokes remain on the canvas
            // and the save can be tried again.
            return false;
        }
        // A drawing undone to nothing before its first save has no file to attach.
        if (!r.fileName.isEmpty()) {
            code = Saved;
            name = r.fileName;
            idx = currentIdx_;
        }
    }
    // The pen choices are stored only on this path; a cancel or a refused save leaves the stored
    // ones as they were.
    pens_.store(UserDefaults::standard(), PenSettings::Keys::Dialog);
    // Set before the signal, so a slot that calls back into OnClose or OnUserCancel causes no
    // second answer.
    answered_ = true;
    emit answered(code, name, idx);
    return true;
}

bool DrawDlg::holdsRefusedStrokes() const {
    // refused_ alone is not enough, because it stays set when the user cancels after a refusal and
    // so gives the strokes up.
    return refused_ && !answered_ && canvas_->isChange();
}

void DrawDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        leaveByEscape();
        // Returning here leaves the event accepted, so Escape does not travel on to the parent
        // widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

void DrawDlg::leaveByEscape() {
    // asking_ keeps a second Escape from stacking another question on the open one.
    if (answered_ || asking_) return;
    dismissPopover();
    if (DrawingLeaving::byEscape(canvas_->model()) == DrawingLeaving::Step::Close) {
        OnUserCancel();
        return;
    }
    asking_ = true;
    showAlert(this, DrawingLeaving::question(), [this](int idx, const QStringList&) {
        asking_ = false;
        if (DrawingLeaving::discards(idx))
            OnUserCancel();
        else
            takeKeyboard();
    });
}

void DrawDlg::takeKeyboard() {
    // A dialog that has ended or is hidden must not pull the focus away from the widgets that have
    // it now.
    if (!answered_ && isVisible()) setFocus(Qt::OtherFocusReason);
}

void DrawDlg::holdPopover(Popover* pop) {
    popover_ = pop;
    // A popover that closes with the keyboard hands it to the window's next
    // widget, which lies under this dialog; it comes back here before that.
    pop->installEventFilter(this);
}

bool DrawDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_ && viewOnly_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            showPopupMessage(LocalizedString(QStringLiteral("31_04")), this);
            return true;
        // The second press of a double click arrives as this event, which QWidget by default
        // treats as a press and which would start a stroke. It is swallowed without repeating the
        // message.
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            break;
        }
    }
    auto* pop = qobject_cast<Popover*>(watched);
    if (pop && event->type() == QEvent::Hide) {
        QWidget* focus = window() ? window()->focusWidget() : nullptr;
        // The keyboard is taken only when it was inside the closing popover; a focus elsewhere in
        // the window is left alone.
        if (focus && (focus == pop || pop->isAncestorOf(focus))) takeKeyboard();
    }
    // The hide event is passed on, so the popover closes as usual.
    return QWidget::eventFilter(watched, event);
}

void DrawDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Keys reach the dialog, not the note under it.
    QWidget* focus = QApplication::focusWidget();
    // A child of the dialog that already has the focus keeps it.
    if (!focus || !isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void DrawDlg::OnUserCancel() {
    // Past this check, unsaved strokes and changed pen choices are given up, and the receiver gets
    // Closed without a file name.
    if (answered_) return;
    dismissPopover();
    answered_ = true;
    emit answered(Closed, {}, 0);
}
