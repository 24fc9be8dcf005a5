/*
 * Builds the dialog inside a popover of its size and routes each closing wish through the dialog,
 * so that its delegate gets an answer first.
 */
#include "editor/map/MapDlgPresenter.h"

#include "editor/map/MapDlg.h"
#include "platform/popover/Popover.h"

#include <QPointer>

MapDlgPresentation presentMapDlg(QWidget* window, const QRect& anchor, const QString& mapInfo,
                                 const QString& mapImageName, MapDlgDelegate* delegate,
                                 std::unique_ptr<GeocodingService> geocoding)
{
    auto* dlg = new MapDlg(mapInfo, mapImageName, nullptr, std::move(geocoding));
    dlg->setDelegate(delegate);
    auto* popover = new Popover(dlg, window);
    popover->setContentSize(dlg->size());
    QPointer<MapDlg> guard(dlg);
    // Returns false in every case: the popover does not close on this call but on the dialog's
    // later dismissRequested.
    popover->setShouldDismiss([guard] {
        if (guard && guard->editMode() != mapdlg::Saving)
            guard->cancelSetting();  // answers 0 and asks to be dismissed
        return false;
    });
    // Queued, so the popover is dismissed only after the dialog code that emitted the signal has
    // returned.
    QObject::connect(dlg, &MapDlg::dismissRequested, popover, &Popover::dismiss, Qt::QueuedConnection);
    popover->presentFromRect(anchor, Popover::Arrow::Up);
    return {popover, dlg};
}
