#pragma once
// The map dialog of a note. An existing map opens in view mode (its pin, the
// map type, "open in"); "112_01" or a new map goes to edit mode, where the map
// moves under a fixed pin, a place can be searched and the current location
// shown. Save looks up the centre's address (after 1 s, asynchronously),
// writes the map picture with the address into the map folder and answers the
// delegate with "lat|lon||file"; a map that shows no tiles has no picture to
// write, and Save says so instead. Answers that arrive after the dialog is gone
// are dropped. The dialog is 690 x 588: a 44-point navigation bar over the
// 690 x 544 content.

#include "editor/map/GeoAddress.h"
#include "editor/map/GeocodeManager.h"
#include "editor/map/MapDlgRules.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LocationRequest;
class MapBusyIndicator;
class MapNavBar;
class MapResultList;
class MapSearchBar;
class MapToolbar;
class MapView;
class FixedPin;
class SegmentControl;

class MapDlgDelegate {
public:
    virtual ~MapDlgDelegate() = default;
    // code 1 with the new map info after a save; code 0 with a null string otherwise.
    virtual void Response_MapDlg(int code, const QString& mapInfo) = 0;
};

class MapDlg : public QWidget, private GeocodeManagerDelegate {
    Q_OBJECT
public:
    // mapInfo/mapImageName: the note's map (null for a new map). geocoding:
    // the geocoding to use (null makes a GeocodeManager).
    MapDlg(const QString& mapInfo, const QString& mapImageName, QWidget* parent = nullptr,
           std::unique_ptr<GeocodingService> geocoding = {});
    ~MapDlg() override;

    void setDelegate(MapDlgDelegate* delegate) { delegate_ = delegate; }
    // The note is locked against editing: the map is shown, and moving its
    // pin or saving shows the lock message instead.
    void setViewOnly(bool on) { viewOnly_ = on; }
    // The snapshot's device scale (1 or 2); default: the screen's.
    void setSnapshotScale(double scale) { snapshotScale_ = scale; }
    // Opens "open in" addresses (default: the desktop's URL handler).
    static void setUrlOpener(std::function<void(const QUrl&)> opener);

    int editMode() const { return editMode_; }
    MapView* mapView() const { return mapView_; }
    MapSearchBar* mySearchBar() const { return searchBar_; }
    MapResultList* resultList() const { return tView_; }
    MapNavBar* navBar() const { return nav_; }
    MapToolbar* toolbar() const { return toolbar_; }
    SegmentControl* mapTypeControl() const { return mapType_; }
    FixedPin* fixedPin() const { return fixedPin_; }
    MapBusyIndicator* busyIndicator() const { return busy_; }
    QWidget* content() const { return content_; }
    bool isLocating() const;
    const std::optional<GeoAddress>& originAddress() const { return originAddress_; }
    QString lastSavedFileName() const { return lastSavedFile_; }

    // The user's actions (buttons and the search bar call these).
    void OnRepin();
    void OnPin();
    void OnNativeMap();
    void doneSetting();
    void cancelSetting();
    void performSearch(const QString& text);
    void selectResult(int row);

signals:
    void dismissRequested();

private:
    void setMode(int mode);
    // A view-only map: the lock message, true.
    bool refusedAsLocked();
    void startLocation();
    void onFix(double latitude, double longitude);
    void setAnnotation(const mapgeo::Coordinate& at, const QString& title);
    void setBusy(bool busy);
    void finishWithAddress(const GeoAddress& address);
    void answer(int code, const QString& mapInfo);
    void showError(const QString& message);
    // No place for the search: the dialog stays, says so, and attaches nothing.
    void showNothingFound();
    // The map shows no tiles: there is no picture to save. The dialog stays,
    // says so, and attaches nothing; Save may be pressed again.
    void refuseWithoutPicture();

    void Response_reverseGeocode(int code, const std::optional<GeoAddress>& info, const QString& extraInfo) override;
    void Response_forwardGeocode(int code, const std::optional<QList<GeoAddress>>& info,
                                 const QString& extraInfo) override;

    MapDlgDelegate* delegate_ = nullptr;
    std::unique_ptr<GeocodingService> geocodeManager_;
    MapNavBar* nav_ = nullptr;
    QWidget* content_ = nullptr;
    MapView* mapView_ = nullptr;
    MapSearchBar* searchBar_ = nullptr;
    MapResultList* tView_ = nullptr;
    MapToolbar* toolbar_ = nullptr;
    SegmentControl* mapType_ = nullptr;
    QList<int> offeredTypes_;
    FixedPin* fixedPin_ = nullptr;
    MapBusyIndicator* busy_ = nullptr;
    LocationRequest* locationManager_ = nullptr;

    int editMode_ = mapdlg::EditMode;
    bool opened_ = false;                       // opened with a map info
    mapgeo::Coordinate reminderLocation_;       // 0, 0 for a new map
    std::optional<GeoAddress> originAddress_;
    std::optional<QList<GeoAddress>> forwardGeoAddressArray_;
    QString preSearch_;
    QString mapFileName_;
    QString lastSavedFile_;
    bool firstChangeLocation_ = true;
    bool answered_ = false;
    bool viewOnly_ = false;
    mapdlg::LastSearch lastSearch_ = mapdlg::LastSearch::None;
    QString searchFailure_;       // what the last failed search said
    double snapshotScale_ = 0;
};
