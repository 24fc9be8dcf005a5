// The map dialog with a fake location source and fake geocoding, opened by a
// fake editor through the popover: modes, search, the Save rules, the
// snapshot file and the answers.

#include "TempHome.h"
#include "TileTree.h"
#include "editor/map/MapDlg.h"
#include "editor/map/MapDlgChrome.h"
#include "editor/map/MapDlgPresenter.h"
#include "editor/map/MapInfo.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/location/LocationRequest.h"
#include "platform/map/MapView.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/controls/SegmentControl.h"

#include <QAbstractAnimation>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using mapgeo::Coordinate;

constexpr qint64 kNow = 1700000000;
// Matches the "37.566535|126.977969" in the info strings, so a centre read back from a note can be
// compared for equality.
const Coordinate kSeoul{37.566535, 126.977969};

struct FakeSource : LocationSource {
    static inline FakeSource* current = nullptr;
    static inline int starts = 0;
    FakeSource() { current = this; }
    ~FakeSource() override
    {
        // A newer source may already have taken the pointer; only the one it still names may clear
        // it.
        if (current == this)
            current = nullptr;
    }
    bool start() override
    {
        ++starts;
        // Reports a successful start but delivers nothing: a fix comes only when a test calls
        // sendFix.
        return true;
    }
    void stop() override {}
};

void sendFix(const Coordinate& c)
{
    // Leaves this helper before the null pointer is used, which would happen if no dialog had
    // asked for a location.
    ASSERT_NE(FakeSource::current, nullptr);
    FakeSource::current->onFix(c.latitude, c.longitude, 5);
    // Runs the event loop briefly, so work queued by the fix is done before the test looks.
    QTest::qWait(10);
}

// Geocoding that records what it is asked; the test answers.
struct FakeGeocoding : GeocodingService {
    static inline FakeGeocoding* current = nullptr;
    // Set through setDelegate and not owned. Tests call it directly to play the geocoder's answer.
    GeocodeManagerDelegate* delegate = nullptr;
    QList<Coordinate> reverse;
    QStringList forward;
    FakeGeocoding() { current = this; }
    ~FakeGeocoding() override
    {
        if (current == this)
            current = nullptr;
    }
    void setDelegate(GeocodeManagerDelegate* d) override { delegate = d; }
    // Only notes the question, so the dialog stays in its waiting state and a test can inspect it
    // before answering.
    void performReverseGeocode(double lat, double lon) override { reverse.append({lat, lon}); }
    void performForwardGeocode(const QString& text) override { forward.append(text); }
};

// Stands in for the text editor: keeps the note's map info, opens the dialog
// in a popover and takes its answer.
class FakeEditor : public QWidget, public MapDlgDelegate {
public:
    FakeEditor() { resize(1024, 768); }
    // Fields are separated by bars: latitude, longitude, a third that is empty in these tests, and
    // the snapshot's file name.
    QString mapInfo;
    QList<std::pair<int, QString>> answers;
    MapDlgPresentation shown;

    MapDlg* OnAttachMap()
    {
        const QStringList f = mapInfo.split('|');
        // The file name is the fourth field. An info with fewer fields, such as "37.5", passes on
        // no name.
        const QString file = f.size() == 4 ? f.at(3) : QString();
        shown = presentMapDlg(this, QRect(40, 10, 44, 44), mapInfo.isEmpty() ? QString() : mapInfo, file, this,
                              std::make_unique<FakeGeocoding>());
        // Ties the snapshot's pixel size to the map's 690 x 544, whatever the scale of the screen
        // the tests run on.
        shown.dialog->setSnapshotScale(1);
        return shown.dialog;
    }
    void Response_MapDlg(int code, const QString& info) override
    {
        answers.append({code, info});
        // Only code 1 replaces the note's map; a cancelled dialog leaves the old info in place.
        if (code == 1)
            mapInfo = info;
    }
};

class MapDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Strings::loadDefault();
        // A new map saved now is named map_1700000000.jpg.
        Clock::setFixed(double(kNow));
        gSettings.OPT_MAPTYPE = 0;
        LocationRequest::setSourceFactory([] { return std::make_unique<FakeSource>(); });
        FakeSource::starts = 0;
        const QString root = home.file("tiles");
        QSettings ini(home.path() + "/Library/Preferences/services.ini", QSettings::IniFormat);
        ini.setValue("map/tile_standard", tileTemplate(root));
        // The settings object is still alive here, so the file has to be written out explicitly
        // before a dialog reads it.
        ini.sync();
        // The three places where tests let the map come to rest; each needs tiles on disk for its
        // picture.
        for (const Coordinate& c : {kSeoul, Coordinate{37.5, 127.0}, Coordinate{35.12, 129.05}}) {
            // At zoom 15 the world is 2^15 = 32768 tiles wide and high. Longitude 127.0 falls into
            // column (127 + 180) / 360 * 32768 = 27943.8, cut to 27943; the row comes from the Web
            // Mercator formula, which needs the latitude in radians.
            const double n = 32768, r = c.latitude * std::numbers::pi / 180;
            writeTilesAround(root, 15, int((c.longitude + 180) / 360 * n),
                             int((1 - std::asinh(std::tan(r)) / std::numbers::pi) / 2 * n), 2);
        }
        // Child widgets report isVisible only under a shown parent, and many checks below depend
        // on that.
        editor.show();
    }
    void TearDown() override
    {
        // The source factory, the clock and the settings are global and would otherwise carry over
        // into the next test.
        LocationRequest::setSourceFactory({});
        Clock::reset();
        gSettings.clear();
    }
    MapDlg* open(const QString& info)
    {
        // The editor derives all it hands to the dialog from this string, so it is set before
        // OnAttachMap.
        editor.mapInfo = info;
        MapDlg* dlg = editor.OnAttachMap();
        // The search bar's fade (an animation of its own) to its end.
        if (dlg)
            (void)QTest::qWaitFor([bar = dlg->mySearchBar()] {
                // Waits until none of the bar's animations runs, because tests compare its alpha
                // with 1.0 right after opening. After 5 s it gives up and the test goes on.
                const QList<QAbstractAnimation*> anims = bar->findChildren<QAbstractAnimation*>();
                return std::none_of(anims.begin(), anims.end(),
                                    [](QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
            }, 5000);
        return dlg;
    }
    // Valid only after a dialog has been opened and while its geocoding lives; there is no null
    // check.
    FakeGeocoding& geo() { return *FakeGeocoding::current; }
    void waitTiles(MapDlg* dlg)
    {
        (void)dlg->mapView()->renderImage(1);
        // The drawing above, whose image is thrown away, makes the view ask for its tiles. Without
        // it a count of zero could also mean that nothing was requested yet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->mapView()->tiles().pendingCount() == 0; }, 3000));
        editor.repaint();
    }
    // The pictures are for looking at; whether the file could be written is not checked.
    void shoot(const QString& name)
    {
        editor.grab().save(testOutputDir("map") + "/" + name);
    }
    // The popover pointer turns null once the popover is destroyed, which happens through the
    // event loop, hence the wait of up to a second.
    bool closed() { return QTest::qWaitFor([&] { return editor.shown.popover.isNull(); }, 1000); }
    // Moves without animation, so the new centre holds as soon as the call returns.
    void moveMap(MapDlg* dlg, const Coordinate& to) { dlg->mapView()->setCenter(to, false); }

    TempHome home;
    // Catches alerts instead of showing them. count() covers those still unanswered, history() all
    // so far: after one answered and one open alert they give 1 and 2.
    ScriptedAlerts alerts;
    FakeEditor editor;
};

TEST_F(MapDlgTest, ANewMapStartsInEditModeAndCentresOnTheFirstFix)
{
    MapDlg* dlg = open({});
    EXPECT_EQ(dlg->editMode(), mapdlg::EditMode);
    EXPECT_EQ(dlg->navBar()->title(), LocalizedString("32_06"));
    EXPECT_TRUE(dlg->isLocating());
    EXPECT_EQ(dlg->mySearchBar()->alpha(), 1.0);
    EXPECT_TRUE(dlg->fixedPin()->isVisible());
    // The map is 690 wide, so its centre is at x 345, which is 8 pixels from the pin's left edge
    // and not the middle of its 32.
    EXPECT_EQ(dlg->fixedPin()->geometry(), QRect(337, 237, 32, 39));
    // In edit mode the control sits 8 pixels from the right edge; in view mode it is centred at
    // 345, half of 690.
    EXPECT_EQ(dlg->mapTypeControl()->x(), 690 - dlg->mapTypeControl()->width() - 8);
    EXPECT_EQ(dlg->content()->geometry(), QRect(0, 44, 690, 544));
    EXPECT_TRUE(dlg->mapView()->pins().isEmpty());

    sendFix(kSeoul);
    EXPECT_FALSE(dlg->isLocating());
    // The first fix puts the map in place at once, without a flight from the start position.
    EXPECT_FALSE(dlg->mapView()->isAnimating());
    EXPECT_EQ(dlg->mapView()->centerCoordinate(), kSeoul);
    EXPECT_NEAR(dlg->mapView()->region().latitudeDelta, 0.01, 1e-3);
    EXPECT_TRUE(dlg->mapView()->showsUserLocation());
    waitTiles(dlg);
    shoot("map-dialog-edit.png");
}

TEST_F(MapDlgTest, AnExistingMapOpensInViewModeAndAShortInfoAsANewMap)
{
    // Four fields with a file name make this an existing map.
    MapDlg* dlg = open("37.566535|126.977969||map_1.jpg");
    EXPECT_EQ(dlg->editMode(), mapdlg::ViewMode);
    EXPECT_EQ(dlg->navBar()->title(), LocalizedString("33_01"));
    EXPECT_EQ(dlg->navBar()->rightButton()->text(), LocalizedString("112_01"));
    EXPECT_FALSE(dlg->isLocating());
    EXPECT_FALSE(dlg->mySearchBar()->isVisible());
    EXPECT_FALSE(dlg->fixedPin()->isVisible());
    EXPECT_EQ(dlg->mapTypeControl()->x(), 345 - dlg->mapTypeControl()->width() / 2);
    ASSERT_EQ(dlg->mapView()->pins().size(), 1);
    EXPECT_EQ(dlg->mapView()->pins().first().title, "Location");
    EXPECT_EQ(dlg->mapView()->pins().first().alpha, 1.0);
    EXPECT_EQ(dlg->mapView()->centerCoordinate(), kSeoul);
    waitTiles(dlg);
    shoot("map-dialog-view.png");
    dlg->cancelSetting();
    ASSERT_TRUE(closed());
    // Cancelling answers once, with code 0 and no info.
    EXPECT_EQ(editor.answers, (QList<std::pair<int, QString>>{{0, QString()}}));

    // One field is too few for a position, so the dialog falls back to a new map and starts
    // locating.
    MapDlg* fresh = open("37.5");
    EXPECT_EQ(fresh->editMode(), mapdlg::EditMode);
    EXPECT_TRUE(fresh->isLocating());
}

TEST_F(MapDlgTest, RepinAndSaveWithoutMovingAnswersZero)
{
    MapDlg* dlg = open("37.566535|126.977969||map_1.jpg");
    // Switches to edit mode but leaves the old pin on the map, half transparent and untitled,
    // beside the fixed pin.
    dlg->OnRepin();
    EXPECT_EQ(dlg->editMode(), mapdlg::EditMode);
    ASSERT_EQ(dlg->mapView()->pins().size(), 1);
    EXPECT_EQ(dlg->mapView()->pins().first().alpha, 0.5);
    EXPECT_TRUE(dlg->mapView()->pins().first().title.isEmpty());
    dlg->doneSetting();
    ASSERT_TRUE(closed());
    // Nothing moved and nothing was searched, so Save amounts to a cancel and the stored map
    // stays.
    EXPECT_EQ(editor.answers, (QList<std::pair<int, QString>>{{0, QString()}}));
}

TEST_F(MapDlgTest, SavingAMovedMapLooksUpAfterASecondAndReSavingKeepsTheName)
{
    const QString folder = mapinfo::mapFolder();
    MapDlg* dlg = open("37.566535|126.977969||map_1.jpg");
    dlg->OnRepin();
    const Coordinate moved{37.5, 127.0};
    moveMap(dlg, moved);
    waitTiles(dlg);
    dlg->doneSetting();
    // Save locks the button and shows the busy sign at once, while the look-up itself is still
    // held back.
    EXPECT_FALSE(dlg->navBar()->rightButton()->isEnabled());
    EXPECT_TRUE(dlg->busyIndicator()->isBusy());
    EXPECT_TRUE(geo().reverse.isEmpty());
    // 700 ms is safely short of the second, so a request seen here would have been sent too early.
    QTest::qWait(700);
    EXPECT_TRUE(geo().reverse.isEmpty());  // not before the second is up
    ASSERT_TRUE(QTest::qWaitFor([&] { return geo().reverse.size() == 1; }, 2000));
    EXPECT_EQ(geo().reverse.first(), moved);
    geo().delegate->Response_reverseGeocode(1, GeoAddress("Jongno-gu, Seoul", moved.latitude, moved.longitude), {});
    ASSERT_TRUE(closed());
    ASSERT_EQ(editor.answers.size(), 1);
    // The position is written with six decimals and the old file name is kept. The address found
    // by the look-up does not appear: the third field stays empty.
    EXPECT_EQ(editor.answers.first(), std::make_pair(1, QString("37.500000|127.000000||map_1.jpg")));
    // Saving under the old name writes the picture anew, at scale 1 as large as the map itself.
    EXPECT_EQ(QImageReader(folder + "/map_1.jpg").size(), QSize(690, 544));
    QImage(folder + "/map_1.jpg").save(testOutputDir("map") + "/map-snapshot-saved.png");
}

TEST_F(MapDlgTest, ANewMapWhoseNameIsTakenGetsACounter)
{
    const QString folder = mapinfo::mapFolder();
    QDir().mkpath(folder);
    // Takes the very name the fixed clock would give, so the dialog has to move on to
    // map_1700000000_1.jpg.
    QFile taken(folder + QString("/map_%1.jpg").arg(kNow));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    MapDlg* dlg = open({});
    sendFix(kSeoul);
    moveMap(dlg, {37.5, 127.0});
    // Overrides the editor's scale of 1: the file becomes 2 * 690 = 1380 by 2 * 544 = 1088 pixels.
    dlg->setSnapshotScale(2);
    dlg->doneSetting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return geo().reverse.size() == 1; }, 2000));
    geo().delegate->Response_reverseGeocode(1, GeoAddress("Somewhere", 37.5, 127.0), {});
    ASSERT_TRUE(closed());
    const QString name = QString("map_%1_1.jpg").arg(kNow);
    EXPECT_EQ(editor.answers.first(), std::make_pair(1, "37.500000|127.000000||" + name));
    EXPECT_EQ(QImageReader(folder + "/" + name).size(), QSize(1380, 1088));
}

TEST_F(MapDlgTest, APickedResultAtTheCentreMakesNoRequest)
{
    MapDlg* dlg = open({});
    sendFix(kSeoul);
    dlg->mySearchBar()->field()->setText("Seoul");
    // Emits the bar's signal directly, which stands in for pressing Return in the field.
    emit dlg->mySearchBar()->searchRequested("Seoul");
    ASSERT_EQ(geo().forward, QStringList{"Seoul"});
    EXPECT_TRUE(dlg->busyIndicator()->isBusy());
    EXPECT_FALSE(dlg->mySearchBar()->isEnabled());
    const QList<GeoAddress> results = {{"Seoul City Hall\nJung-gu, Seoul", 37.566535, 126.977969},
                                       {"Seoul Station\nYongsan-gu, Seoul", 37.5, 127.0},
                                       {"Seoul Forest\nSeongdong-gu, Seoul", 37.544, 127.037}};
    geo().delegate->Response_forwardGeocode(1, results, {});
    EXPECT_TRUE(dlg->resultList()->isVisible());
    EXPECT_EQ(dlg->resultList()->count(), 3);
    // The list starts below the 44 pixel search bar and fills the rest: 44 + 500 = 544, the height
    // of the content.
    EXPECT_EQ(dlg->resultList()->geometry(), QRect(0, 44, 690, 500));
    EXPECT_FALSE(dlg->busyIndicator()->isBusy());
    waitTiles(dlg);
    shoot("map-dialog-edit-results.png");

    // The same text again after several results: nothing is sent, the list stays hidden.
    dlg->performSearch("Seoul");
    // After several results, repeating the same text sends no second request.
    EXPECT_EQ(geo().forward.size(), 1);
    EXPECT_FALSE(dlg->resultList()->isVisible());
    dlg->performSearch("");
    EXPECT_EQ(geo().forward.size(), 1);

    // Rows count from zero, so this picks Seoul Station at 37.5, 127.0.
    dlg->selectResult(1);
    EXPECT_FALSE(dlg->resultList()->isVisible());
    // Save compares the centre with the picked position. Halfway through the flight they differ,
    // and a look-up would be sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->mapView()->isAnimating(); }, 2000));
    dlg->doneSetting();
    EXPECT_TRUE(geo().reverse.isEmpty());
    ASSERT_TRUE(closed());
    ASSERT_EQ(editor.answers.size(), 1);
    // The position of the picked result goes into the info as it stands; the file is new, so its
    // name comes from the clock.
    EXPECT_EQ(editor.answers.first(), std::make_pair(1, QString("37.500000|127.000000||map_%1.jpg").arg(kNow)));
}

TEST_F(MapDlgTest, OneResultCentresAndRepeatsItsSearchButMovingAfterPickingAsks)
{
    MapDlg* dlg = open({});
    sendFix(kSeoul);
    dlg->performSearch("Busan Station");
    geo().delegate->Response_forwardGeocode(1, QList<GeoAddress>{{"Busan Station", 35.1151, 129.0415}}, {});
    EXPECT_FALSE(dlg->resultList()->isVisible());
    // A lone result counts as picked without the user choosing it from a list.
    ASSERT_TRUE(dlg->originAddress().has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->mapView()->isAnimating(); }, 2000));
    EXPECT_EQ(dlg->mapView()->centerCoordinate(), (Coordinate{35.1151, 129.0415}));
    dlg->performSearch("Busan Station");
    EXPECT_EQ(geo().forward.size(), 2);  // one result: the request is repeated
    geo().delegate->Response_forwardGeocode(1, QList<GeoAddress>{{"Busan Station", 35.1151, 129.0415}}, {});

    // About 0.005 degrees north and 0.0085 east of the result: the picked address no longer
    // describes the centre, so Save has to ask for the new one.
    moveMap(dlg, {35.12, 129.05});
    dlg->doneSetting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return geo().reverse.size() == 1; }, 2000));
    EXPECT_EQ(geo().reverse.first(), (Coordinate{35.12, 129.05}));
}

TEST_F(MapDlgTest, AFailedLookUpShowsTheErrorAndKeepsTheDialogOpen)
{
    MapDlg* dlg = open("37.566535|126.977969||map_1.jpg");
    dlg->OnRepin();
    moveMap(dlg, {37.5, 127.0});
    dlg->doneSetting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return geo().reverse.size() == 1; }, 2000));
    // Code 0 carries no address; the extra text is what the alert shows.
    geo().delegate->Response_reverseGeocode(0, std::nullopt, "No address here");
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, "Error");
    EXPECT_EQ(alerts.last().message, "No address here");
    EXPECT_EQ(alerts.last().buttons, QStringList{LocalizedString("31_05")});
    alerts.answer(0);
    EXPECT_TRUE(editor.answers.isEmpty());
    // The dialog stays in its saving mode after the failure, but the button works again, so the
    // user can retry or cancel.
    EXPECT_EQ(dlg->editMode(), mapdlg::Saving);
    EXPECT_TRUE(dlg->navBar()->rightButton()->isEnabled());
    EXPECT_FALSE(dlg->busyIndicator()->isBusy());

    // Save again starts over.
    dlg->doneSetting();
    // Two in total: the retry sends a look-up of its own instead of reusing the failed one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return geo().reverse.size() == 2; }, 2000));
}

TEST_F(MapDlgTest, AFailedWriteShowsTheErrorAndAnswersNothing)
{
    // Only the parent is created; the file placed below it then keeps the map folder from being
    // made.
    QDir().mkpath(home.file("Library/QuiloFolder"));
    QFile blocker(mapinfo::mapFolder());  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MapDlg* dlg = open({});
    sendFix(kSeoul);
    moveMap(dlg, {37.5, 127.0});
    dlg->doneSetting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return geo().reverse.size() == 1; }, 2000));
    geo().delegate->Response_reverseGeocode(1, GeoAddress("Somewhere", 37.5, 127.0), {});
    // The look-up has succeeded, so this alert comes from writing the snapshot. The editor hears
    // nothing, since a code 1 would point the note to a picture that does not exist.
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, "Error");
    EXPECT_TRUE(editor.answers.isEmpty());
    EXPECT_FALSE(editor.shown.popover.isNull());
    EXPECT_TRUE(dlg->navBar()->rightButton()->isEnabled());
}

TEST_F(MapDlgTest, ATapOutsideCancelsAndALateAnswerIsDropped)
{
    MapDlg* dlg = open("37.566535|126.977969||map_1.jpg");
    dlg->OnRepin();
    moveMap(dlg, {37.5, 127.0});
    dlg->doneSetting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return geo().reverse.size() == 1; }, 2000));
    // While saving a tap outside does nothing.
    QTest::mouseClick(editor.shown.popover, Qt::LeftButton, {}, QPoint(1000, 740));
    QTest::qWait(20);
    EXPECT_FALSE(editor.shown.popover.isNull());
    // An explicit cancel still works during the wait for the address, unlike the tap outside.
    dlg->cancelSetting();
    // Arrives after the cancel but before the popover is gone. It must neither add a second answer
    // nor write the snapshot, as the checks below confirm.
    geo().delegate->Response_reverseGeocode(1, GeoAddress("Late", 37.5, 127.0), {});
    ASSERT_TRUE(closed());
    EXPECT_EQ(editor.answers, (QList<std::pair<int, QString>>{{0, QString()}}));
    EXPECT_FALSE(QFile::exists(mapinfo::mapFolder() + "/map_1.jpg"));

    // The same tap on a dialog that is not saving does cancel it.
    open("37.566535|126.977969||map_1.jpg");
    QTest::mouseClick(editor.shown.popover, Qt::LeftButton, {}, QPoint(1000, 740));
    ASSERT_TRUE(closed());
    EXPECT_EQ(editor.answers.size(), 2);
    EXPECT_EQ(editor.answers.last().first, 0);
}

TEST_F(MapDlgTest, OpenInAddressesAndTheMapType)
{
    QList<QUrl> opened;
    // Collects the addresses instead of starting another program. The function refers to the local
    // list, so it has to be taken out again before the test ends.
    MapDlg::setUrlOpener([&](const QUrl& u) { opened.append(u); });
    MapDlg* dlg = open("37.566535|126.977969||map_1.jpg");
    dlg->OnNativeMap();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().style, AlertQuestion::Style::ActionSheet);
    EXPECT_EQ(alerts.last().buttons,
              (QStringList{"Open Native Maps", "Open Google Maps", LocalizedString("31_06")}));
    alerts.answer(0);
    dlg->OnNativeMap();
    alerts.answer(1);
    dlg->OnNativeMap();
    alerts.answer(2);
    // Three questions but two addresses: the third choice is the cancel button.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), "geo:0,0?q=37.566535,126.977969");
    EXPECT_EQ(opened[1].toString(), "https://www.google.com/maps?q=37.566535,126.977969");
    MapDlg::setUrlOpener({});

    // Satellite is offered once its tile source is set.
    QSettings ini(home.path() + "/Library/Preferences/services.ini", QSettings::IniFormat);
    ini.setValue("map/tile_satellite", tileTemplate(home.file("tiles")));
    ini.sync();
    // The new tile source is tried on a dialog opened afresh, so the present one has to go first.
    editor.shown.popover->dismiss();
    ASSERT_TRUE(closed());
    dlg = open("37.566535|126.977969||map_1.jpg");
    QTest::mouseClick(dlg->mapTypeControl()->segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(dlg->mapView()->mapType(), MapType::Satellite);
    // The choice is remembered in the global settings, where the next dialog finds it.
    EXPECT_EQ(gSettings.OPT_MAPTYPE, 1);
}

// A map type is offered only with its tile source set; a remembered type
// whose source is gone opens the standard map.
TEST_F(MapDlgTest, MapTypesAreOfferedOnlyWithTheirTileSource)
{
    struct Case {
        bool satellite, labels;
        int remembered;
        int segments;    // offered types
        MapType opened;
    };
    // The third row is the telling one: type 2 needs the labels as well as the satellite tiles,
    // and without them the standard map opens, not the satellite map that is available.
    const Case cases[] = {
        {false, false, 2, 1, MapType::Standard},
        {false, false, 1, 1, MapType::Standard},
        {true, false, 2, 2, MapType::Standard},
        {true, false, 1, 2, MapType::Satellite},
        {true, true, 2, 3, MapType::Hybrid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        QSettings ini(home.path() + "/Library/Preferences/services.ini", QSettings::IniFormat);
        // The file is shared by all rows, so a source the row lacks is overwritten rather than
        // left from the row before.
        ini.setValue("map/tile_satellite", c.satellite ? tileTemplate(home.file("tiles")) : QString());
        ini.setValue("map/tile_labels", c.labels ? tileTemplate(home.file("tiles")) : QString());
        ini.sync();
        gSettings.OPT_MAPTYPE = c.remembered;
        MapDlg* dlg = open("37.566535|126.977969||map_1.jpg");
        EXPECT_EQ(dlg->mapView()->mapType(), c.opened);
        EXPECT_EQ(dlg->mapTypeControl()->itemCount(), c.segments);
        EXPECT_EQ(dlg->mapTypeControl()->isVisible(), c.segments > 1) << "one type alone is no choice";
        if (c.segments > 1) {
            // Segment positions equal the numbers of the map types: 0 standard, 1 satellite, 2
            // hybrid.
            EXPECT_EQ(dlg->mapTypeControl()->selectedSegmentIndex(), int(c.opened));
        }
        editor.shown.popover->dismiss();
        ASSERT_TRUE(closed());
    }
}

// A search that finds no place says so; Save then keeps the dialog open,
// says it again and attaches nothing.
TEST_F(MapDlgTest, SaveAfterASearchThatFoundNothingKeepsTheDialogAndAttachesNothing)
{
    // No location fix: the map stays where a new map starts.
    MapDlg* dlg = open({});
    // The later Save counts as unmoved only because the map still stands at its start, 0, 0.
    ASSERT_TRUE(mapgeo::samePosition(dlg->mapView()->centerCoordinate(), Coordinate{0, 0}));
    dlg->mySearchBar()->field()->setText("Atlantis");
    QTest::keyClick(dlg->mySearchBar()->field(), Qt::Key_Return);
    ASSERT_EQ(geo().forward, QStringList{"Atlantis"});
    // Code 1 with an empty list: the search itself worked, but there is no place to show.
    geo().delegate->Response_forwardGeocode(1, QList<GeoAddress>{}, {});
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_TRUE(alerts.last().message.contains("Atlantis")) << alerts.last().message.toStdString();
    alerts.answer(0);
    EXPECT_FALSE(dlg->busyIndicator()->isBusy());
    QPushButton* save = dlg->navBar()->rightButton();
    ASSERT_TRUE(save->isEnabled() && save->isVisible());
    // The click goes to the window at the button's position, not to the button itself, so anything
    // still lying over the button would catch it and the test would notice.
    const QPoint at = save->mapTo(&editor, save->rect().center());
    QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_EQ(alerts.count(), 1) << "nothing found, said again";
    EXPECT_EQ(alerts.history().size(), 2);
    EXPECT_EQ(alerts.last().message, alerts.history().first().message);
    alerts.answer(0);
    QTest::qWait(100);
    EXPECT_FALSE(editor.shown.popover.isNull()) << "the dialog stays";
    // The editor gets neither code 1 nor code 0, since either would end the dialog.
    EXPECT_TRUE(editor.answers.isEmpty()) << "nothing attached, nothing cancelled";
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(geo().reverse.isEmpty());
}

// A search the geocoders answer with a failure found no place either: the
// answer is said ("nothing found" for the geocoders' no-result, the service's
// message otherwise), and Save of the unmoved map keeps the dialog open and
// says it again: a service that could not be reached is not a place not found.
TEST_F(MapDlgTest, SaveAfterAFailedSearchKeepsTheDialogAndAttachesNothing)
{
    struct Case {
        const char* name;
        const char* message;   // the geocoding's failure
        bool saysNothingFound;
    };
    const Case cases[] = {
        {"no result", GeocodeManager::kFoundNoResult, true},
        {"service unreachable", "The geocoding service could not be reached.", false},
        {"service too slow", "The geocoding service did not answer in time.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapDlg* dlg = open({});
        dlg->mySearchBar()->field()->setText("Atlantis");
        QTest::keyClick(dlg->mySearchBar()->field(), Qt::Key_Return);
        ASSERT_EQ(geo().forward, QStringList{"Atlantis"});
        geo().delegate->Response_forwardGeocode(0, std::nullopt, QString::fromLatin1(c.message));
        ASSERT_EQ(alerts.count(), 1);
        if (c.saysNothingFound) {
            EXPECT_TRUE(alerts.last().message.contains("Atlantis")) << alerts.last().message.toStdString();
        } else {
            EXPECT_EQ(alerts.last().title, "Error");
            EXPECT_EQ(alerts.last().message, QString::fromLatin1(c.message));
        }
        // A copy, taken before the alert is answered, to compare with the one Save brings up.
        const AlertQuestion said = alerts.last();
        alerts.answer(0);
        QPushButton* save = dlg->navBar()->rightButton();
        ASSERT_TRUE(save->isEnabled() && save->isVisible());
        QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, {}, save->mapTo(&editor, save->rect().center()));
        ASSERT_EQ(alerts.count(), 1) << "Save says why";
        EXPECT_EQ(alerts.last().title, said.title);
        EXPECT_EQ(alerts.last().message, said.message);
        alerts.answer(0);
        QTest::qWait(100);
        EXPECT_FALSE(editor.shown.popover.isNull()) << "the dialog stays";
        EXPECT_TRUE(editor.answers.isEmpty()) << "nothing attached, nothing cancelled";
        EXPECT_TRUE(geo().reverse.isEmpty());
        editor.shown.popover->dismiss();
        ASSERT_TRUE(closed());
        // The next case checks again that nothing was answered, so it needs an empty list.
        editor.answers.clear();
    }
}

// Tiles that cannot be fetched (no server answers): the map says so instead
// of staying grey.
TEST_F(MapDlgTest, TilesThatCannotBeFetchedAreSaidOnTheMap)
{
    QSettings ini(home.path() + "/Library/Preferences/services.ini", QSettings::IniFormat);
    ini.setValue("map/tile_standard", "http://127.0.0.1:9/{z}/{x}/{y}.png");
    ini.sync();
    MapDlg* dlg = open("37.566535|126.977969||map_1.jpg");
    (void)dlg->mapView()->renderImage(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->mapView()->tiles().pendingCount() == 0; }, 10000));
    // Lets events still queued after the last tile run before the state is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->mapView()->tilesUnavailable());
    const QImage shown = dlg->mapView()->grab().toImage();
    // The message's dark box stands on the grey map, below its middle.
    int dark = 0;
    // Scans a single pixel row. In a picture 544 high it is 544 * 7 / 10 - 14 = 366, below the
    // middle at 272, and pixels darker than grey 120 are counted as the box.
    for (int x = 0; x < shown.width(); ++x)
        dark += qGray(shown.pixel(x, shown.height() * 7 / 10 - 14)) < 120 ? 1 : 0;
    EXPECT_GT(dark, 150);
    shoot("map-dialog-tiles-unavailable.png");

    // With its tiles, nothing is said.
    editor.shown.popover->dismiss();
    ASSERT_TRUE(closed());
    // Points the same setting back at the tiles on disk; the flag must then be false on a newly
    // opened map.
    ini.setValue("map/tile_standard", tileTemplate(home.file("tiles")));
    ini.sync();
    dlg = open("37.566535|126.977969||map_1.jpg");
    waitTiles(dlg);
    EXPECT_FALSE(dlg->mapView()->tilesUnavailable());
}

} // namespace
