// The folder panel's popovers and the camera check behind its add button:
// the folder list editor (made by the app's assembly, which owns the settings
// screens) and the answers it sends back to the main screen.

#include "shell/panel/FolderView.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/popover/Popover.h"
#include "toolkit/controls/DrawnButton.h"

#include <QPointer>
#include <QThreadPool>

namespace {
FolderView::FolderListEditorMaker& folderListEditorMaker()
{
    static FolderView::FolderListEditorMaker maker;
    return maker;
}
} // namespace

namespace {
std::function<bool()>& cameraProbe()
{
    static std::function<bool()> probe;
    return probe;
}
} // namespace

void FolderView::setCameraProbe(std::function<bool()> probe) { cameraProbe() = std::move(probe); }

void FolderView::probeCamera()
{
    const std::function<bool()> probe = cameraProbe();
    if (!probe)
        return;
    // Device nodes can be slow to answer: never on the UI thread.
    QPointer<DrawnButton> button(addCameraBtn_);
    QThreadPool::globalInstance()->start([probe, button] {
        const bool found = probe();
        MainThread::post([found, button] {
            gSettings.cameraAvailable = found;
            if (button)
                button->setEnabled(found);
        });
    });
}

void FolderView::setFolderListEditorMaker(FolderListEditorMaker maker)
{
    folderListEditorMaker() = std::move(maker);
}

void FolderView::OnEditFolderList()
{
    QPointer<FolderView> self(this);
    auto answer = [self](int code, int info) {
        if (self)
            self->Response_EditFolderList(code, info);
    };
    // The editor lives with the settings screens; the app's assembly sets its maker.
    if (!folderListEditorMaker())
        return;
    showPopover(folderListEditorMaker()(answer), editfolderBtn_, int(Popover::Arrow::Left));
}

void FolderView::Response_EditFolderList(int code, int info)
{
    switch (code) {
    case 2:
        send(3, info);
        dismissPopover(true);
        if (gSettings.autoSyncPending)
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
        break;
    case 3:
        send(8, info);
        gSettings.autoSyncPending = true;
        break;
    case 4:
    case 7:
        send(7, 0);
        gSettings.autoSyncPending = true;
        break;
    default:
        dismissPopover(gSettings.animateTransitions);
        break;
    }
}

void FolderView::showPopover(QWidget* content, QWidget* anchor, int arrow)
{
    dismissPopover(false);
    auto* pop = new Popover(content, window());
    popoverController_ = pop;
    connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    const QRect r(anchor->mapTo(window(), QPoint(0, 0)), anchor->size());
    pop->presentFromRect(r, Popover::Arrow(arrow));
    pop->followWidget(anchor, Popover::Arrow(arrow));
}

void FolderView::dismissPopover(bool)
{
    if (popoverController_)
        popoverController_->dismiss();
    popoverController_ = nullptr;
}
