#pragma once
// The map dialog's rules without widgets: what each mode shows, where the
// map-type control stands, when a search is sent, what Save does, and the two
// "open in" addresses.

#include "editor/map/GeoAddress.h"
#include "platform/map/MapGeometry.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace mapdlg {

enum Mode { ViewMode = 0, EditMode = 1, Saving = 2 };

inline constexpr int kMapWidth = 690;
inline constexpr int kMapHeight = 544;
inline constexpr int kNavBarHeight = 44;   // the navigation bar above the content
inline constexpr int kSearchBarHeight = 44;
inline constexpr int kToolbarHeight = 44;
inline constexpr int kRowHeight = 54;
inline constexpr double kSpan = 0.01;      // degrees shown around a position
inline constexpr double kWideSpan = 0.5;   // a wider span is narrowed on a new fix
inline constexpr int kLookUpDelayMs = 1000;
inline constexpr int kLocationTimeoutMs = 30000;

struct ModeLook {
    QString titleKey;        // "33_01" view, "32_06" edit
    bool leftIsDone = true;  // Done (view) or Cancel (edit)
    bool rightIsSave = false;  // Save (edit) or "112_01" (view)
    bool actionButton = true;  // the "open in" button on the tool bar
    bool mapTypeCentered = true;
    bool showsUserLocation = false;
    double searchAlpha = 0;
    bool fixedPinShown = false;
};
ModeLook lookFor(int mode);

// x of the map-type control of a width: centred in view mode, right-aligned
// 8 points from the edge otherwise.
int mapTypeControlX(int mode, int controlWidth);

// The map types offered (0 standard, 1 satellite, 2 satellite with labels):
// satellite only with a satellite tile source set, the labelled one only with
// a label source too.
QList<int> offeredMapTypes(bool satelliteSource, bool labelSource);
// The type a map opens with: the remembered one when it is offered, else the
// standard map.
int openingMapType(int remembered, const QList<int>& offered);

// Whether the search key sends text: not when it is empty, nor when it equals
// the previous search and that gave two or more results.
bool shouldSendSearch(const QString& text, const QString& preSearch, int previousResultCount);

// How the last search ended: none sent (or it found places), no place
// found, or failed (the service could not be reached, or gave an error).
enum class LastSearch { None, FoundNothing, Failed };

enum class SaveStep { UsePicked, Cancel, LookUp, NothingFound, SearchFailed, NoPicture };
// picked: the chosen search result; center: the map's centre now;
// opened: the position the dialog was opened with (0, 0 for a new map);
// lastSearch: how the last search ended. Saving an unmoved map after a search
// without a place is no Cancel: the dialog stays and says why (nothing was
// found, or the search failed). mapShown: the map shows its tiles; without
// them there is no picture to save, and a save that would write one says so.
SaveStep saveStep(const std::optional<GeoAddress>& picked, const mapgeo::Coordinate& center,
                  const mapgeo::Coordinate& opened, LastSearch lastSearch = LastSearch::None, bool mapShown = true);

// The span after a later location fix: kept, unless wider than kWideSpan.
mapgeo::Region regionForFix(const mapgeo::Region& current, const mapgeo::Coordinate& fix, bool firstFix);

// "open in" addresses: base + "?q=%f,%f" (desktop map application) and
// base + "/maps?q=%f,%f" (web map), percent-escaped as UTF-8.
QUrl nativeMapUrl(const QString& base, double latitude, double longitude);
QUrl webMapUrl(const QString& base, double latitude, double longitude);

} // namespace mapdlg
