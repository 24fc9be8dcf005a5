/*
 * Wraps the passcode keypad, the drawing dialog and the two dashboard pads as children of the main
 * screen, and makes the photo viewer as a bare widget. Each wrapper creates its widget, relays the
 * widget's answered signal to a delegate if one is set, and deletes the widget in its destructor.
 * The widgets are held in QPointers because a parent may destroy them earlier; most calls then do
 * nothing. installMainOverlays puts makers for all of these into the factory, and the screens are
 * built only when a maker is called.
 */
#include "shell/adapters/MainOverlays.h"

#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/PadStore.h"
#include "editor/drawing/QuickPads.h"
#include "editor/photo/PhotoDlg.h"
#include "editor/textview/UITextViewEX.h"
#include "platform/core/DataHome.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/dashboard/DashBoard.h"

namespace {

// The dashboard's drawing pad together with the store it works on. The destructor deletes the view
// while store_ still exists, because members are destroyed only after the destructor's body has
// run.
class DrawPadChild : public QuickDrawPad {
public:
    DrawPadChild() : view_(new QuickDrawView(store_))
    {
        // The view is the connection's context, so the relay ends with it. The delegate is read at
        // the time of each answer and can therefore be set or changed after construction.
        QObject::connect(view_, &QuickDrawView::answered, view_, [this](int code, int info) {
            if (delegate_)
                delegate_->Response_QuickDrawView(code, info);
        });
    }
    ~DrawPadChild() override { delete view_.data(); }
    QWidget* view() override { return view_; }
    void setDelegate(QuickPadDelegate* d) override { delegate_ = d; }
    void OnClose() override
    {
        if (view_)
            view_->OnClose();
    }

private:
    // Must stay declared before view_: members are built in this order, and the view's constructor
    // is handed the store.
    StorePadStore store_;
    QPointer<QuickDrawView> view_;
    QuickPadDelegate* delegate_ = nullptr;
};

// The text counterpart of DrawPadChild, with the same ownership and the same rule on member order.
// It differs in closing, which reports through a callback whether the text was saved.
class TextPadChild : public QuickTextPad {
public:
    TextPadChild() : view_(new QuickTextView(store_))
    {
        QObject::connect(view_, &QuickTextView::answered, view_, [this](int code, int info) {
            if (delegate_)
                delegate_->Response_QuickTextView(code, info);
        });
    }
    ~TextPadChild() override { delete view_.data(); }
    QWidget* view() override { return view_; }
    void setDelegate(QuickPadDelegate* d) override { delegate_ = d; }
    void OnClose(std::function<void(bool saved)> closed) override
    {
        // The callback is moved into the view, which reports the outcome; this class does not call
        // it.
        if (view_)
            view_->OnClose(std::move(closed));
    }
    // False once the view is gone, as no text is held then.
    bool holdsRefusedText() const override { return view_ && view_->holdsRefusedText(); }
    QWidget* textView() override { return view_->textView(); }

private:
    // Declared before view_ for the same reason as in DrawPadChild.
    StorePadStore store_;
    QPointer<QuickTextView> view_;
    QuickPadDelegate* delegate_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------- keypad

PasscodeChild::PasscodeChild(int mode, bool canCancel, int extraInfo, bool hideBackground)
    : view_(new PasscodeView(mode, canCancel, extraInfo, hideBackground ? 1 : 0, true, nullptr))
{
    // The answer is relayed with its three values unchanged. The keypad is not removed here; that
    // is left to the delegate.
    QObject::connect(view_, &PasscodeView::answered, view_, [this](int result, int extra, const QString& code) {
        if (delegate_)
            delegate_->Response_PasscodeView(result, extra, code);
    });
}

PasscodeChild::~PasscodeChild() { delete view_.data(); }

QWidget* PasscodeChild::view() { return view_; }
PasscodeView* PasscodeChild::keypad() const { return view_; }

void PasscodeChild::showPasscode()
{
    if (view_)
        view_->showPasscode();
}

// ---------------------------------------------------------------- drawing dialog

DrawDialogChild::DrawDialogChild(const QString& preDraw, const QString& overlay, bool overlayMode, int currentIdx)
    : dlg_(new DrawDlg(preDraw, overlay, overlayMode, currentIdx))
{
    // An answer given while no delegate is set is dropped, including the one that follows OnClose.
    QObject::connect(dlg_, &DrawDlg::answered, dlg_, [this](int code, const QString& fileName, int idx) {
        if (delegate_)
            delegate_->Response_DrawDlg(code, fileName, idx);
    });
}

DrawDialogChild::~DrawDialogChild() { delete dlg_.data(); }

QWidget* DrawDialogChild::view() { return dlg_; }
DrawDlg* DrawDialogChild::dialog() const { return dlg_; }

// The flag is the opposite of holdsRefusedStrokes(): a dialog with no refused strokes gets true,
// one still holding them gets false.
void DrawDialogChild::OnClose()
{
    // The app's own close (leaving, quitting) tries the save again; a refusal
    // the user was told of and answered is not told a second time.
    if (dlg_)
        dlg_->OnClose(!dlg_->holdsRefusedStrokes());
}

bool DrawDialogChild::holdsRefusedStrokes() const { return dlg_ && dlg_->holdsRefusedStrokes(); }

void DrawDialogChild::setViewOnly(bool on)
{
    if (dlg_)
        dlg_->setViewOnly(on);
}

void DrawDialogChild::rotateScreen(InterfaceOrientation o)
{
    // The dialog only distinguishes portrait from landscape, so the four-way orientation is
    // reduced to a bool.
    if (dlg_)
        dlg_->rotateScreen(Orientation::isPortrait(o));
}

// ---------------------------------------------------------------- photo viewer

QWidget* makePhotoViewer(const QStringList& images, int centerIdx)
{
    auto* viewer = new PhotoDlg(images, centerIdx, DataHome::library());
    // The parent is looked up when the viewer finishes, not now, since the viewer is created
    // without one and is placed in a sheet later. deleteLater is needed because this runs inside
    // the viewer's own signal.
    QObject::connect(viewer, &PhotoDlg::finished, viewer, [viewer] {
        // The sheet's backdrop holds the viewer; closing it takes both.
        if (QWidget* sheet = viewer->parentWidget())
            sheet->deleteLater();
        else
            viewer->deleteLater();
    });
    // The viewer is not shown yet; Qt keeps the request and gives it the focus once it becomes
    // visible.
    viewer->setFocus(Qt::OtherFocusReason);
    return viewer;
}

// ---------------------------------------------------------------- dashboard pads

QuickPadFactory storeQuickPads()
{
    // Each call of a maker gives a new pad with a store object of its own.
    QuickPadFactory pads;
    pads.drawPad = [] { return std::make_unique<DrawPadChild>(); };
    pads.textPad = [] { return std::make_unique<TextPadChild>(); };
    return pads;
}

void installMainOverlays(MainChildFactory& f)
{
    f.passcode = [](int mode, bool canCancel, int extraInfo, bool hideBackground) {
        return std::make_unique<PasscodeChild>(mode, canCancel, extraInfo, hideBackground);
    };
    f.drawDialog = [](const QString& preDraw, const QString& overlay, bool overlayMode, int currentIdx) {
        return std::make_unique<DrawDialogChild>(preDraw, overlay, overlayMode, currentIdx);
    };
    f.photoViewer = &makePhotoViewer;
    // The dashboard receives the pad makers, not finished pads, so it decides when a pad is built.
    f.dashboard = [] { return std::make_unique<DashBoard>(storeQuickPads()); };
}
