#pragma once
// The real screens the main screen puts over itself, behind its child
// interfaces: the passcode keypad, the drawing dialog, the photo viewer and
// the dashboard's two pads.

#include "shell/dashboard/QuickPads.h"
#include "shell/main/MainChildren.h"

#include <QPointer>

#include <memory>

class DrawDlg;
class PasscodeView;
class PhotoDlg;
class QuickDrawView;
class QuickTextView;
class StorePadStore;

// The keypad (check mode for the main screen). Its one answer goes to the
// main screen's delegate, which removes the keypad.
class PasscodeChild : public PasscodePanel {
public:
    // hideBackground: the opaque backdrop of the start lock.
    PasscodeChild(int mode, bool canCancel, int extraInfo, bool hideBackground);
    ~PasscodeChild() override;
    QWidget* view() override;
    void setDelegate(MainViewDelegate* delegate) override { delegate_ = delegate; }
    void showPasscode() override;
    PasscodeView* keypad() const;

private:
    QPointer<PasscodeView> view_;
    MainViewDelegate* delegate_ = nullptr;
};

// The full-screen drawing dialog; Done and Cancel answer the main screen.
class DrawDialogChild : public DrawDialog {
public:
    DrawDialogChild(const QString& preDraw, const QString& overlay, bool overlayMode, int currentIdx);
    ~DrawDialogChild() override;
    QWidget* view() override;
    void setDelegate(MainViewDelegate* delegate) override { delegate_ = delegate; }
    // Saves (the application is leaving); the answer goes out as from Done.
    void OnClose() override;
    void setViewOnly(bool on) override;
    void rotateScreen(InterfaceOrientation o) override;
    bool holdsRefusedStrokes() const override;
    DrawDlg* dialog() const;

private:
    QPointer<DrawDlg> dlg_;
    MainViewDelegate* delegate_ = nullptr;
};

// The photo viewer as a sheet's content: Done closes the sheet it lies in.
QWidget* makePhotoViewer(const QStringList& images, int centerIdx);

// The dashboard's drawing and text pads on the store.
QuickPadFactory storeQuickPads();

// Puts the keypad, drawing dialog, photo viewer, the dashboard with its real
// pads and the sync control into the factory (the other entries stay as they are).
void installMainOverlays(MainChildFactory& factory);
