/*
 * Answers the dialog's decisions as plain functions of their arguments, with no state kept between
 * calls. lookFor is the one table of mode differences, and mapTypeControlX reads it too. The
 * dialog passes in what it knows, such as the picked result or the last search, and acts on the
 * value returned.
 */
#include "editor/map/MapDlgRules.h"

namespace mapdlg {

ModeLook lookFor(int mode)
{
    // The struct's defaults describe view mode, so only the title is filled in there. Any other
    // number, Saving included, gets the edit look.
    ModeLook look;
    if (mode == ViewMode) {
        look.titleKey = QStringLiteral("33_01");
        return look;
    }
    look.titleKey = QStringLiteral("32_06");
    look.leftIsDone = false;
    look.rightIsSave = true;
    look.actionButton = false;
    look.mapTypeCentered = false;
    look.showsUserLocation = true;
    look.searchAlpha = 1;
    look.fixedPinShown = true;
    return look;
}

int mapTypeControlX(int mode, int controlWidth)
{
    // For a control 200 wide: 345 - 100 = 245 when centred, 690 - 200 - 8 = 482 otherwise.
    return lookFor(mode).mapTypeCentered ? 345 - controlWidth / 2 : kMapWidth - controlWidth - 8;
}

bool shouldSendSearch(const QString& text, const QString& preSearch, int previousResultCount)
{
    if (text.isEmpty())
        return false;
    return !(text == preSearch && previousResultCount >= 2);
}

QList<int> offeredMapTypes(bool satelliteSource, bool labelSource)
{
    QList<int> types{0};
    if (satelliteSource) {
        types << 1;
        if (labelSource)
            types << 2;
    }
    return types;
}

int openingMapType(int remembered, const QList<int>& offered)
{
    return offered.contains(remembered) ? remembered : 0;
}

SaveStep saveStep(const std::optional<GeoAddress>& picked, const mapgeo::Coordinate& center,
                  const mapgeo::Coordinate& opened, LastSearch lastSearch, bool mapShown)
{
    // Tested before mapShown, so an unmoved map can still be cancelled when no tiles are there.
    if (!picked && mapgeo::samePosition(opened, center)) {
        switch (lastSearch) {
        case LastSearch::FoundNothing: return SaveStep::NothingFound;
        case LastSearch::Failed: return SaveStep::SearchFailed;
        case LastSearch::None: return SaveStep::Cancel;
        }
    }
    if (!mapShown)
        return SaveStep::NoPicture;
    // A picked result counts only while the map still stands on it; once the map is moved away,
    // its address no longer fits and the new centre is looked up.
    if (picked && mapgeo::samePosition({picked->latitude, picked->longitude}, center))
        return SaveStep::UsePicked;
    return SaveStep::LookUp;
}

mapgeo::Region regionForFix(const mapgeo::Region& current, const mapgeo::Coordinate& fix, bool firstFix)
{
    mapgeo::Region r = current;
    r.center = fix;
    // A span of 0.3 is kept as the user's zoom, while 0.6 in either direction resets both to 0.01.
    if (firstFix || current.latitudeDelta > kWideSpan || current.longitudeDelta > kWideSpan) {
        r.latitudeDelta = kSpan;
        r.longitudeDelta = kSpan;
    }
    return r;
}

namespace {
QUrl build(const QString& base, const QString& tail)
{
    QString b = base.trimmed();
    // Both tails bring their own separator, so a base ending in slashes must not double it.
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return QUrl(b + tail, QUrl::TolerantMode);
}
} // namespace

QUrl nativeMapUrl(const QString& base, double latitude, double longitude)
{
    return build(base, QString::asprintf("?q=%f,%f", latitude, longitude));
}

QUrl webMapUrl(const QString& base, double latitude, double longitude)
{
    return build(base, QString::asprintf("/maps?q=%f,%f", latitude, longitude));
}

} // namespace mapdlg
