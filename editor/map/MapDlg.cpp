/*
 * Builds the map dialog and carries it through viewing, editing and saving. setMode gives each
 * mode its look, while searches and location fixes move the map and leave their results in members
 * that Save reads later. doneSetting turns that state into one SaveStep; an address, picked from a
 * search or looked up for the centre, then reaches finishWithAddress, which writes the picture
 * before it answers the delegate. The answered_ flag limits the dialog to one answer and makes
 * late geocoding replies fall away.
 */
#include "editor/map/MapDlg.h"

#include "editor/map/MapDlgChrome.h"
#include "editor/map/MapInfo.h"
#include "editor/map/MapSnapshot.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/location/LocationRequest.h"
#include "platform/map/MapView.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/SegmentControl.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace mapdlg;

namespace {

// One opener serves all dialogs. It is empty until setUrlOpener fills it, and OnNativeMap then
// falls back to the desktop's handler.
std::function<void(const QUrl&)>& urlOpener()
{
    static std::function<void(const QUrl&)> opener;
    return opener;
}

constexpr int kMapTypeWidth = 300;
constexpr int kMapTypeHeight = 28;

} // namespace

void MapDlg::setUrlOpener(std::function<void(const QUrl&)> opener) { urlOpener() = std::move(opener); }

MapDlg::MapDlg(const QString& mapInfo, const QString& mapImageName, QWidget* parent,
               std::unique_ptr<GeocodingService> geocoding)
    : QWidget(parent), geocodeManager_(std::move(geocoding)), mapFileName_(mapImageName)
{
    // The delegate is set right after the service exists and before any request can start, so no
    // answer is lost.
    if (!geocodeManager_)
        geocodeManager_ = std::make_unique<GeocodeManager>();
    geocodeManager_->setDelegate(this);

    setFixedSize(kMapWidth, kNavBarHeight + kMapHeight);
    nav_ = new MapNavBar(this);
    nav_->setGeometry(0, 0, kMapWidth, kNavBarHeight);
    connect(nav_->leftButton(), &QPushButton::clicked, this, &MapDlg::cancelSetting);
    connect(nav_->rightButton(), &QPushButton::clicked, this, [this] {
        // The mode is read at the time of the click, so one connection serves both meanings of the
        // button. In Saving mode it also leads to doneSetting, which lets a failed save be tried
        // again.
        if (editMode_ == ViewMode)
            OnRepin();
        else
            doneSetting();
    });

    content_ = new QWidget(this);
    content_->setGeometry(0, kNavBarHeight, kMapWidth, kMapHeight);
    mapView_ = new MapView(content_);
    mapView_->setGeometry(0, 0, kMapWidth, kMapHeight);
    // A type is offered only with its tile source set: a remembered one
    // without it would show an empty map.
    offeredTypes_ = offeredMapTypes(!ServiceConfig::mapTileSatellite().isEmpty(),
                                    !ServiceConfig::mapTileLabels().isEmpty());
    const int type = openingMapType(int(gSettings.OPT_MAPTYPE), offeredTypes_);
    mapView_->setMapType(MapType(type));
    mapView_->setTilesUnavailableText(LocalizedString(QStringLiteral("map_tiles_unavailable")));

    searchBar_ = new MapSearchBar(content_);
    searchBar_->setGeometry(0, 0, kMapWidth, kSearchBarHeight);
    // Starts invisible, so that setMode's fade to the edit look begins from nothing.
    searchBar_->setAlpha(0);
    connect(searchBar_, &MapSearchBar::searchRequested, this, &MapDlg::performSearch);
    // Closing the search only hides the list; a place already picked stays in originAddress_.
    connect(searchBar_, &MapSearchBar::cancelled, this, [this] { tView_->hide(); });

    fixedPin_ = new FixedPin(content_);
    fixedPin_->move(337, 237);
    fixedPin_->hide();

    tView_ = new MapResultList(content_);
    tView_->setGeometry(0, kSearchBarHeight, kMapWidth, kMapHeight - kSearchBarHeight);
    tView_->hide();
    connect(tView_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        selectResult(tView_->row(item));
    });

    toolbar_ = new MapToolbar(content_);
    toolbar_->setGeometry(0, kMapHeight - kToolbarHeight, kMapWidth, kToolbarHeight);
    connect(toolbar_->pinButton(), &QToolButton::clicked, this, &MapDlg::OnPin);
    connect(toolbar_->actionButton(), &QToolButton::clicked, this, &MapDlg::OnNativeMap);
    static const char* const kTypeTitles[] = {"33_01", "33_02", "33_03"};
    QStringList typeTitles;
    // The titles are indexed by the map type's own number, so an offered type must lie between 0
    // and 2.
    for (int t : offeredTypes_)
        typeTitles << LocalizedString(QString::fromLatin1(kTypeTitles[t]));
    mapType_ = new SegmentControl(typeTitles, 13, toolbar_);
    // A segment's index is its position in offeredTypes_, not the type's number: with types 0 and
    // 2 offered, type 2 would be segment 1. Selecting before the signal is connected keeps the
    // opening of the dialog from writing the setting.
    mapType_->setSelectedSegmentIndex(int(offeredTypes_.indexOf(type)));
    // One type alone is no choice.
    mapType_->setVisible(offeredTypes_.size() > 1);
    connect(mapType_, &SegmentControl::valueChanged, this, [this] {
        const int idx = mapType_->selectedSegmentIndex();
        if (idx < 0 || idx >= offeredTypes_.size())
            return;
        mapView_->setMapType(MapType(offeredTypes_[idx]));
        gSettings.OPT_MAPTYPE = int(mapView_->mapType());
    });

    busy_ = new MapBusyIndicator(content_);
    // Centres a 60 x 60 box: (690 - 60) / 2 = 315 across and (544 - 60) / 2 = 242 down.
    busy_->move((kMapWidth - 60) / 2, (kMapHeight - 60) / 2);

    if (const auto pos = mapinfo::parse(mapInfo)) {
        opened_ = true;
        reminderLocation_ = {pos->latitude, pos->longitude};
        // The mode comes before the pin, because setAnnotation takes the pin's opacity from
        // editMode_.
        setMode(ViewMode);
        mapView_->setRegion({reminderLocation_, kSpan, kSpan}, false);
        setAnnotation(reminderLocation_, QStringLiteral("Location"));
    } else {
        // Without a readable position the dialog counts as a new map: it starts in edit mode and
        // asks for the current location at once.
        setMode(EditMode);
        startLocation();
    }
}

MapDlg::~MapDlg()
{
    // Nothing answers a closed dialog: the geocoding and location requests end here.
    answered_ = true;
    // Released while the dialog is still whole, since the service holds a pointer to it as its
    // delegate.
    geocodeManager_.reset();
    if (locationManager_)
        locationManager_->stop();
}

bool MapDlg::isLocating() const { return locationManager_ && locationManager_->isRunning(); }

// Applies everything that depends on the mode in one place. editMode_ is stored first because
// setAnnotation, called further down, reads it.
void MapDlg::setMode(int mode)
{
    editMode_ = mode;
    const ModeLook look = lookFor(mode);
    nav_->set(LocalizedString(look.titleKey), look.leftIsDone ? tr("Done") : tr("Cancel"),
              look.rightIsSave ? tr("Save") : LocalizedString(QStringLiteral("112_01")));
    nav_->rightButton()->setEnabled(true);
    toolbar_->setActionShown(look.actionButton);
    mapType_->setGeometry(mapTypeControlX(mode, kMapTypeWidth), 8, kMapTypeWidth, kMapTypeHeight);
    mapView_->setShowsUserLocation(look.showsUserLocation);
    searchBar_->fadeTo(look.searchAlpha, 250);
    fixedPin_->setVisible(look.fixedPinShown);
    fixedPin_->raise();
    tView_->hide();
    // While an existing map is edited, its old place stays marked by a half-transparent pin under
    // the moving map; a new map has no old place to mark.
    if (mode == EditMode) {
        if (opened_)
            setAnnotation(reminderLocation_, QString());
        else
            mapView_->removeAllPins();
    }
    // The raising order sets the stacking: the toolbar above the fixed pin, and the busy indicator
    // above both.
    toolbar_->raise();
    busy_->raise();
}

void MapDlg::OnRepin()
{
    if (refusedAsLocked())
        return;
    setMode(EditMode);
}

bool MapDlg::refusedAsLocked()
{
    // Callers ask this before they change anything, so a refused action leaves the mode and the
    // buttons as they were.
    if (!viewOnly_)
        return false;
    showPopupMessage(LocalizedString(QStringLiteral("31_04")), this);
    return true;
}

void MapDlg::setAnnotation(const mapgeo::Coordinate& at, const QString& title)
{
    // Clearing first keeps the map at one pin at most, which OnNativeMap counts on when it takes
    // the first.
    mapView_->removeAllPins();
    MapPin pin;
    pin.coordinate = at;
    pin.title = title;
    pin.alpha = editMode_ == EditMode ? 0.5 : 1.0;
    mapView_->addPin(pin);
}

void MapDlg::setBusy(bool busy) { busy_->setBusy(busy); }

// --- Location ----------------------------------------------------------------

void MapDlg::OnPin()
{
    // A fix the user asks for should pan from the region in view, not jump as the opening fix of a
    // new map does.
    firstChangeLocation_ = false;
    mapView_->setShowsUserLocation(true);
    startLocation();
}

void MapDlg::startLocation()
{
    // The request is made once and then restarted. Connecting inside this branch matters: a
    // connection per start would run onFix several times for one fix.
    if (!locationManager_) {
        locationManager_ = new LocationRequest(this);
        connect(locationManager_, &LocationRequest::fix, this,
                [this](double lat, double lon, double) { onFix(lat, lon); });
    }
    locationManager_->start(kLocationTimeoutMs);
}

void MapDlg::onFix(double latitude, double longitude)
{
    // One fix is enough for each start, so the map does not keep following the user while it is
    // being placed.
    locationManager_->stop();
    const mapgeo::Coordinate where{latitude, longitude};
    mapView_->setShowsUserLocation(true);
    mapView_->setUserLocation(where);
    // Still true only for the request a new map starts by itself, as OnPin clears it. That fix
    // sets the default span without animation; later ones let regionForFix work from the region in
    // view.
    if (firstChangeLocation_) {
        firstChangeLocation_ = false;
        mapView_->setRegion({where, kSpan, kSpan}, false);
    } else {
        mapView_->setRegion(regionForFix(mapView_->region(), where, false), true);
    }
}

// --- Search ------------------------------------------------------------------

void MapDlg::performSearch(const QString& text)
{
    // The earlier pick and outcome are dropped even if the search is then not sent, so Save cannot
    // act on a place from a previous search.
    originAddress_.reset();
    lastSearch_ = LastSearch::None;
    searchFailure_.clear();
    tView_->hide();
    // Zero stands both for no earlier result and for an earlier search that found nothing.
    const int previous = forwardGeoAddressArray_ ? int(forwardGeoAddressArray_->size()) : 0;
    if (!shouldSendSearch(text, preSearch_, previous)) {
        searchBar_->setEnabled(true);
        return;
    }
    setBusy(true);
    // The bar stays disabled until Response_forwardGeocode enables it again, which it does on
    // success, on an empty result and on failure, so the bar cannot start a second search
    // meanwhile.
    searchBar_->setEnabled(false);
    preSearch_ = text;
    searchBar_->field()->clearFocus();
    geocodeManager_->performForwardGeocode(text);
}

void MapDlg::Response_forwardGeocode(int code, const std::optional<QList<GeoAddress>>& info, const QString& extraInfo)
{
    if (answered_)
        return;
    if (code == 1) {
        // A successful answer without a list is stored as an empty one, so nothing found and no
        // search yet remain distinct.
        forwardGeoAddressArray_ = info ? *info : QList<GeoAddress>();
        if (forwardGeoAddressArray_->isEmpty()) {
            lastSearch_ = LastSearch::FoundNothing;
            searchBar_->setEnabled(true);
            setBusy(false);
            showNothingFound();
            return;
        }
        // A single hit needs no choice: the map moves there and the place counts as picked. With
        // several, originAddress_ stays empty until selectResult sets it.
        if (forwardGeoAddressArray_->size() == 1) {
            const GeoAddress& a = forwardGeoAddressArray_->first();
            mapView_->setCenter({a.latitude, a.longitude}, true);
            originAddress_ = a;
        } else {
            QStringList rows;
            for (const GeoAddress& a : *forwardGeoAddressArray_)
                rows << a.address;
            tView_->setAddresses(rows);
            tView_->show();
            tView_->raise();
            busy_->raise();
        }
    } else {
        // A search that failed found no place either: Save of the unmoved map
        // then says why instead of closing as if nothing had been searched.
        nav_->rightButton()->setEnabled(true);
        if (extraInfo == QLatin1String(GeocodeManager::kFoundNoResult)) {
            lastSearch_ = LastSearch::FoundNothing;
            showNothingFound();
        } else {
            lastSearch_ = LastSearch::Failed;
            // Kept so that Save can show the same reason again when saveStep returns SearchFailed.
            searchFailure_ = extraInfo;
            showError(extraInfo);
        }
    }
    searchBar_->setEnabled(true);
    setBusy(false);
}

void MapDlg::selectResult(int row)
{
    if (!forwardGeoAddressArray_ || row < 0 || row >= forwardGeoAddressArray_->size())
        return;
    const GeoAddress a = forwardGeoAddressArray_->at(row);
    mapView_->setCenter({a.latitude, a.longitude}, true);
    originAddress_ = a;
    tView_->hide();
}

// --- Save --------------------------------------------------------------------

void MapDlg::doneSetting()
{
    if (refusedAsLocked())
        return;
    // Keeps a second click from starting another save; each path that leaves the dialog open
    // enables the button again.
    nav_->rightButton()->setEnabled(false);
    mapView_->setShowsUserLocation(false);
    // Must be set before setAnnotation runs, so that the pin is drawn fully opaque for the picture
    // rather than at the 0.5 of edit mode.
    editMode_ = Saving;
    const mapgeo::Coordinate center = mapView_->centerCoordinate();
    const SaveStep step = saveStep(originAddress_, center, reminderLocation_, lastSearch_, !mapView_->tilesUnavailable());
    switch (step) {
    case SaveStep::NothingFound:
    case SaveStep::SearchFailed:
    case SaveStep::NoPicture:
        // Nothing is saved: the dialog stays in edit mode and says why.
        editMode_ = EditMode;
        nav_->rightButton()->setEnabled(true);
        mapView_->setShowsUserLocation(lookFor(EditMode).showsUserLocation);
        if (step == SaveStep::NothingFound)
            showNothingFound();
        else if (step == SaveStep::SearchFailed)
            showError(searchFailure_);
        else
            refuseWithoutPicture();
        return;
    // The picked place already has an address, so no look-up is needed; its own position, not the
    // map's centre, goes into the saved map info.
    case SaveStep::UsePicked:
        setAnnotation(center, QStringLiteral("Location"));
        setBusy(true);
        finishWithAddress(*originAddress_);
        return;
    // Ends like the Cancel button: the delegate gets code 0 and no picture is written.
    case SaveStep::Cancel:
        cancelSetting();
        return;
    case SaveStep::LookUp:
        setAnnotation(center, QStringLiteral("Location"));
        setBusy(true);
        QTimer::singleShot(kLookUpDelayMs, this, [this] {
            // The centre is read again after the delay, so the address belongs to where the map
            // stands now. Having the dialog as context means the timer does nothing once the
            // dialog is destroyed.
            const mapgeo::Coordinate now = mapView_->centerCoordinate();
            geocodeManager_->performReverseGeocode(now.latitude, now.longitude);
        });
        return;
    }
}

void MapDlg::Response_reverseGeocode(int code, const std::optional<GeoAddress>& info, const QString& extraInfo)
{
    if (answered_)
        return;
    // Code 1 without an address is handled as a failure, since there would be nothing to save.
    if (code == 1 && info) {
        finishWithAddress(*info);
        return;
    }
    setBusy(false);
    nav_->rightButton()->setEnabled(true);
    showError(extraInfo);
}

void MapDlg::finishWithAddress(const GeoAddress& address)
{
    // The tiles may have failed while the address was looked up.
    if (mapView_->tilesUnavailable()) {
        setBusy(false);
        nav_->rightButton()->setEnabled(true);
        refuseWithoutPicture();
        return;
    }
    // A scale of 0 or less means none was set, and the screen decides: a pixel ratio of 1.25 gives
    // 1, and 1.5 or more gives 2.
    double scale = snapshotScale_;
    if (scale <= 0)
        scale = devicePixelRatioF() >= 1.5 ? 2.0 : 1.0;
    const QImage picture = mapsnapshot::compose(mapView_->renderImage(scale), address.address);
    const mapsnapshot::WriteResult written =
        mapsnapshot::write(picture, mapinfo::mapFolder(), mapFileName_, qint64(Clock::now()));
    setBusy(false);
    if (!written.ok) {
        // Nothing is answered: the user may try Save again.
        nav_->rightButton()->setEnabled(true);
        showError(written.error);
        return;
    }
    lastSavedFile_ = written.fileName;
    // The written name replaces the one the dialog was opened with, and the same name goes into
    // the map info. The delegate is told only after the write succeeded, so it never receives the
    // name of a picture that failed to be written.
    mapFileName_ = written.fileName;
    answer(1, mapinfo::format(address.latitude, address.longitude, written.fileName));
    emit dismissRequested();
}

void MapDlg::cancelSetting()
{
    // If an answer has already gone out, this call has no effect, but the request to dismiss is
    // still emitted.
    answer(0, QString());
    emit dismissRequested();
}

void MapDlg::answer(int code, const QString& mapInfo)
{
    if (answered_)
        return;
    // Set before the delegate is called, so a call back into the dialog from there cannot answer
    // twice.
    answered_ = true;
    if (locationManager_)
        locationManager_->stop();
    if (delegate_)
        delegate_->Response_MapDlg(code, mapInfo);
}

void MapDlg::showNothingFound()
{
    // Quotes preSearch_, the text last sent, rather than what the search field holds now.
    AlertQuestion question;
    question.message = LocalizedString(QStringLiteral("map_search_none")).arg(preSearch_);
    question.buttons = {LocalizedString(QStringLiteral("31_05"))};
    question.cancelIndex = 0;
    showAlert(this, question);
}

void MapDlg::refuseWithoutPicture() { showError(LocalizedString(QStringLiteral("map_picture_unavailable"))); }

void MapDlg::showError(const QString& message)
{
    AlertQuestion question;
    question.title = QStringLiteral("Error");
    question.message = message;
    question.buttons = {LocalizedString(QStringLiteral("31_05"))};
    question.cancelIndex = 0;
    showAlert(this, question);
}

// --- Open in -----------------------------------------------------------------

void MapDlg::OnNativeMap()
{
    // Uses the pin on the map, or the stored location when there is no pin.
    const mapgeo::Coordinate at = mapView_->pins().isEmpty() ? reminderLocation_ : mapView_->pins().first().coordinate;
    AlertQuestion question;
    question.style = AlertQuestion::Style::ActionSheet;
    question.buttons = {QStringLiteral("Open Native Maps"), QStringLiteral("Open Google Maps"),
                    LocalizedString(QStringLiteral("31_06"))};
    question.cancelIndex = 2;
    QWidget* button = toolbar_->actionButton();
    // The button's rectangle is converted to window coordinates, so the sheet can be placed next
    // to it.
    question.anchor = QRect(button->mapTo(window(), QPoint(0, 0)), button->size());
    // Captures only the coordinate, by value, so the choice can be handled without touching the
    // dialog. Any index other than the two map entries opens nothing.
    showAlert(this, question, [at](int index, const QStringList&) {
        QUrl url;
        if (index == 0)
            url = nativeMapUrl(ServiceConfig::mapOpenNative(), at.latitude, at.longitude);
        else if (index == 1)
            url = webMapUrl(ServiceConfig::mapOpenWeb(), at.latitude, at.longitude);
        else
            return;
        if (urlOpener())
            urlOpener()(url);
        else
            QDesktopServices::openUrl(url);
    });
}
