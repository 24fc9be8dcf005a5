#pragma once
// How the editor shows the map dialog: inside an in-window popover pointing at
// the attach button. A tap outside counts as Cancel, except while a save is
// running; the popover closes when the dialog asks to be dismissed.

#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

#include "editor/map/MapDlg.h"
#include "platform/popover/Popover.h"

class MapDlgDelegate;
class GeocodingService;
class QWidget;

struct MapDlgPresentation {
    QPointer<Popover> popover;  // null once closed
    QPointer<MapDlg> dialog;
};

MapDlgPresentation presentMapDlg(QWidget* window, const QRect& anchor, const QString& mapInfo,
                                 const QString& mapImageName, MapDlgDelegate* delegate,
                                 std::unique_ptr<GeocodingService> geocoding = {});
