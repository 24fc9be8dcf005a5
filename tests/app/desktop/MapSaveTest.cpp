// The map dialog's Save in the running app, pressed as a user presses it:
// the attach button, the map row, Move Pin, a search typed on the window,
// Save. Geocoding and tiles come from servers on 127.0.0.1, or from a closed
// local port when they are unreachable.

#include "AppFixture.h"
#include "Eventually.h"
#include "FakeHttpServer.h"

#include "editor/content/NoteContent.h"
#include "editor/map/MapDlg.h"
#include "editor/map/MapDlgChrome.h"
#include "editor/map/MapInfo.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "model/Data_Note.h"
#include "platform/core/Strings.h"
#include "platform/geocoder/Geocoder.h"
#include "platform/location/LocationRequest.h"
#include "platform/map/MapView.h"
#include "platform/popover/Popover.h"
#include "platform/secrets/ServiceConfig.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QAbstractAnimation>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

namespace {

// A position source that never finds the device: a new map stays where it starts.
struct NoFix : LocationSource {
    bool start() override { return true; }
    void stop() override {}
};

// A local address where nothing listens.
QString closedLocalUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QByteArray tilePng()
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(170, 210, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

// The map pictures of the folder (not the list's thumbnails) with a digest of their bytes.
QMap<QString, QByteArray> mapFiles()
{
    QMap<QString, QByteArray> out;
    const QDir dir(mapinfo::mapFolder());
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.startsWith(QLatin1String("thumb_")))
            continue;
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return out;
}

class MapSave : public AppFixture {
protected:
    void SetUp() override
    {
        LocationRequest::setSourceFactory([] { return std::make_unique<NoFix>(); });
        HttpGeocoder::setMinimumIntervalMs(0);
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        geocoder.setMinimumIntervalMs(0);
        geocoder.addPlace({QStringLiteral("Harbor Road, Port Town"), 37.52, 126.99,
                           QJsonObject{{QStringLiteral("road"), QStringLiteral("Harbor Road")},
                                       {QStringLiteral("city"), QStringLiteral("Port Town")}}});
        ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("geocoder/url"), geocoder.baseUrl()));
        tilesReachable(false);
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        LocationRequest::setSourceFactory({});
        HttpGeocoder::setMinimumIntervalMs(1000);
    }

    void tilesReachable(bool reachable)
    {
        const QString base = reachable ? tiles.baseUrl() : closedLocalUrl();
        ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("map/tile_standard"), base + "/{z}/{x}/{y}.png"));
    }
    void geocodingReachable(bool reachable)
    {
        ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("geocoder/url"),
                                            reachable ? geocoder.baseUrl() : closedLocalUrl()));
    }

    MapDlg* shownMap() const
    {
        Popover* pop = shownPopover();
        return pop ? qobject_cast<MapDlg*>(pop->content()) : nullptr;
    }

    // The attach button, then the menu's map row: the dialog, its tiles settled.
    MapDlg* openMap()
    {
        QWidget* attach = editor()->button(QStringLiteral("attach"));
        if (!attach || !attach->isVisible()) {
            ADD_FAILURE() << "no attach button";
            return nullptr;
        }
        tap(attach);
        Popover* menuPop = nullptr;
        if (!QTest::qWaitFor([&] { return (menuPop = shownPopover()) != nullptr; }, kEventuallyMs)) {
            ADD_FAILURE() << "no menu";
            return nullptr;
        }
        auto* rows = qobject_cast<PopupMenuCtrl*>(menuPop->content());
        if (!rows)
            return nullptr;
        // The map's row: the third with a camera row, else the second.
        tap(rows->button(rows->menuType() == 7 ? 2 : 1));
        MapDlg* dlg = nullptr;
        if (!QTest::qWaitFor([&] { return (dlg = shownMap()) != nullptr && dlg->isVisible(); }, kEventuallyMs)) {
            ADD_FAILURE() << "no map dialog";
            return nullptr;
        }
        settle(dlg);
        return dlg;
    }
    void settle(MapDlg* dlg)
    {
        (void)dlg->mapView()->renderImage(1);
        (void)QTest::qWaitFor([&] { return dlg->mapView()->tiles().pendingCount() == 0 && !dlg->mapView()->isAnimating(); },
                              kEventuallyMs);
        ASSERT_EVENTUALLY(!fading(dlg->mySearchBar()));
    }
    // The search bar's fade (an animation of its own) still runs.
    static bool fading(QWidget* bar)
    {
        const QList<QAbstractAnimation*> running = bar->findChildren<QAbstractAnimation*>();
        return std::any_of(running.begin(), running.end(),
                           [](QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    }
    // The search field tapped, the text and Return typed on the window.
    void search(MapDlg* dlg, const QString& text)
    {
        tap(dlg->mySearchBar()->field());
        ASSERT_EVENTUALLY(dlg->mySearchBar()->field()->hasFocus());
        for (QChar ch : text)
            QTest::keyClick(top()->windowHandle(), ch.toLatin1());
        QTest::keyClick(top()->windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    FakeNominatim geocoder;
    FakeHttpServer tiles{[](const FakeRequest&) { return FakeResponse{200, tilePng(), "image/png", false}; }};
};

using MapSaveTurned = InBothOrientations<MapSave>;

// The stored map of a note (after Move Pin) and a new map, saved with their
// tiles unreachable after a search moved them: there is no picture to make.
// Save says so; the dialog, the editor and the note stay as they were.
TEST_P(MapSaveTurned, WithoutItsTilesSaveSaysSoAndTheDialogTheEditorAndTheNoteStay)
{
    struct Case {
        const char* name;
        bool storedMap;
    };
    for (const Case c : {Case{"stored map, Move Pin", true}, Case{"new map", false}}) {
        SCOPED_TRACE(c.name);
        Data_Note note = typedItem(0, QStringLiteral("Harbor walk"));
        ASSERT_TRUE(openStored(note, QStringLiteral("Harbor walk\nalong the quay")));
        if (c.storedMap) {
            // Its map made while the tiles came.
            tilesReachable(true);
            MapDlg* first = openMap();
            ASSERT_NE(first, nullptr);
            search(first, QStringLiteral("Harbor"));
            ASSERT_EVENTUALLY(first->originAddress().has_value() && !first->mapView()->isAnimating());
            settle(first);
            tap(first->navBar()->rightButton());
            ASSERT_EVENTUALLY(shownMap() == nullptr);
            ASSERT_NE(editor(), nullptr);
            ASSERT_FALSE(editor()->body()->content().mapInfo.isEmpty());
            tilesReachable(false);
        }
        const QString mapBefore = editor()->body()->content().mapInfo;
        const int htmlBefore = editor()->memoData()->html();
        const QMap<QString, QByteArray> filesBefore = mapFiles();

        MapDlg* dlg = openMap();
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->mapView()->tilesUnavailable());
        if (c.storedMap) {
            ASSERT_EQ(dlg->editMode(), mapdlg::ViewMode);
            tap(dlg->navBar()->rightButton());   // Move Pin
            ASSERT_EQ(dlg->editMode(), mapdlg::EditMode);
            settle(dlg);
        }
        search(dlg, QStringLiteral("Harbor"));
        ASSERT_EVENTUALLY(dlg->originAddress().has_value());
        ASSERT_EVENTUALLY(!dlg->mapView()->isAnimating());
        settle(dlg);
        ASSERT_TRUE(dlg->mapView()->tilesUnavailable());
        const int asked = alerts.history().size();

        tap(dlg->navBar()->rightButton());   // Save
        ASSERT_EVENTUALLY(alerts.history().size() > asked || shownMap() != dlg);
        ASSERT_EQ(alerts.history().size(), asked + 1) << "Save says why it saved nothing";
        EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("map_picture_unavailable")));
        shot(QStringLiteral("map-save-without-tiles-%1").arg(c.storedMap ? "stored" : "new"));
        alerts.answer(0);
        QTest::qWait(200);
        EXPECT_EQ(shownMap(), dlg) << "the dialog stays";
        ASSERT_NE(editor(), nullptr) << "the editor stays";
        EXPECT_EQ(editor()->memoData()->idx(), note.idx());
        EXPECT_TRUE(dlg->navBar()->rightButton()->isEnabled()) << "Save may be pressed again";
        EXPECT_EQ(editor()->body()->content().mapInfo, mapBefore) << "the note as it was";
        EXPECT_EQ(editor()->memoData()->html(), htmlBefore);
        EXPECT_EQ(mapFiles(), filesBefore) << "no picture written";
        EXPECT_EQ(gDBAccess->getNoteAttachMap(note.idx()), c.storedMap ? mapBefore : QString());

        tap(dlg->navBar()->leftButton());   // Cancel
        ASSERT_EVENTUALLY(shownMap() == nullptr);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->body()->content().mapInfo, mapBefore);
    }
}

// A search moves the map; Save, going disabled under the click, hands the
// keyboard to the dialog's search field while the map is stored. That
// keyboard is the editor's own popover's: the note stays open with its map.
TEST_P(MapSaveTurned, SaveAfterASearchKeepsTheEditorOpenWithTheMap)
{
    tilesReachable(true);
    Data_Note note = typedItem(0, QStringLiteral("Harbor walk"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Harbor walk\nalong the quay")));
    MapDlg* dlg = openMap();
    ASSERT_NE(dlg, nullptr);
    search(dlg, QStringLiteral("Harbor"));
    ASSERT_EVENTUALLY(dlg->originAddress().has_value() && !dlg->mapView()->isAnimating());
    settle(dlg);
    tap(dlg->navBar()->rightButton());   // Save
    ASSERT_EVENTUALLY(shownMap() == nullptr);
    QTest::qWait(300);
    ASSERT_NE(editor(), nullptr) << "the editor stays open";
    EXPECT_EQ(editor()->memoData()->idx(), note.idx());
    const QString map = editor()->body()->content().mapInfo;
    ASSERT_FALSE(map.isEmpty());
    EXPECT_TRUE(QFile::exists(mapinfo::mapFolder() + "/" + NoteContent::mapFileName(map)));
    ASSERT_EVENTUALLY(editor()->button(QStringLiteral("attach"))->isVisible());   // its tool bar back
    shot(QStringLiteral("map-saved-after-search"));
}

// With the geocoding service unreachable the search says so, and Save of the
// unmoved map says it again: the service could not be reached, not that no
// place was found.
TEST_P(MapSaveTurned, WithTheGeocodingUnreachableSaveSaysTheServiceCouldNotBeReached)
{
    geocodingReachable(false);
    Data_Note note = typedItem(0, QStringLiteral("Harbor walk"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Harbor walk\nalong the quay")));
    MapDlg* dlg = openMap();
    ASSERT_NE(dlg, nullptr);
    search(dlg, QStringLiteral("Harbor"));
    ASSERT_EVENTUALLY(!alerts.isEmpty());
    const QString unreachable = alerts.last().message;
    EXPECT_TRUE(unreachable.contains(QStringLiteral("could not be reached"))) << unreachable.toStdString();
    alerts.answer(0);

    tap(dlg->navBar()->rightButton());   // Save
    ASSERT_EVENTUALLY(!alerts.isEmpty());
    EXPECT_EQ(alerts.last().message, unreachable);
    EXPECT_FALSE(alerts.last().message.contains(QStringLiteral("Harbor")))
        << "not \"no place was found\": " << alerts.last().message.toStdString();
    shot(QStringLiteral("map-save-geocoding-unreachable"));
    alerts.answer(0);
    QTest::qWait(200);
    EXPECT_EQ(shownMap(), dlg);
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->body()->content().mapInfo.isEmpty());
}

VQ_IN_BOTH_ORIENTATIONS(MapSaveTurned);

} // namespace
