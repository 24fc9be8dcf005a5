// The Drive import and export as the app's assembly makes them, signed in to
// the fake Drive: the makers give the real screens, on the app's own Drive
// client, and these list, import and export.

#include "Eventually.h"
#include "DriveTestSupport.h"
#include "FakeDrive.h"
#include "ListFixture.h"
#include "TempHome.h"

#include "app/assembly/AppAssembly.h"
#include "drive/client/DriveClient.h"
#include "drive/engine/GoogleSync.h"
#include "drive/screens/GoogleExportViewController.h"
#include "drive/screens/GoogleImportViewController.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/ui/Alerts.h"
#include "app/sync/SyncEngine.h"
#include "app/syncapp/SyncAppDrive.h"
#include "store/DBAccess.h"
#include "sync/oneway/OneWayRunner.h"
#include "sync/settingsmodel/SyncTransferScreens.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTest>

namespace {

// Runs the assembled screens against a fake Drive and compares what they show or send with what
// the fake holds. SetUp signs the app in before a test makes a screen or client, and TearDown
// undoes the global state this touches. One test takes the screens through listing and exporting;
// the other holds a call unanswered to show that the engine's client and the screens' client are
// cancelled separately.
class DriveTransferScreens : public ListTest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        toolkit = std::make_unique<Function>();
        gFunction = toolkit.get();
        // A failed assertion here makes GoogleTest skip the test body but still call TearDown,
        // which therefore has to cope with no screen having been made.
        ASSERT_TRUE(drive.running());
        ASSERT_TRUE(signInAppTo(drive, QStringLiteral("d@example.com")));
    }
    void TearDown() override
    {
        // The screen goes first, while the toolkit, the session and the base fixture are still in
        // place.
        screen.reset();
        QCoreApplication::processEvents();
        clearAppDriveSettings();
        GoogleSession::resetShared();
        // Cleared before toolkit frees the object, so the global never points at freed memory.
        gFunction = nullptr;
        toolkit.reset();
        ListFixture::TearDown();
    }
    void png(const QString& name)
    {
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        ASSERT_TRUE(screen->grab().save(testOutputDir("drive-oneway") + "/" + name + ".png"));
    }

    std::unique_ptr<Function> toolkit;
    FakeDrive drive;
    std::unique_ptr<NavScreen> screen;
};

} // namespace

TEST_F(DriveTransferScreens, TheAssembledMakersOpenTheRealScreensOnTheAppsClient)
{
    drive.addFile({{}, "Recipes", {}, kDriveDocumentMimeType, false, {}, {}, {"root"}, {}, {}, 0});
    const SyncTransferScreens makers = assembleSyncTransferScreens();
    ASSERT_TRUE(makers.driveImport);
    ASSERT_TRUE(makers.driveExport);

    screen.reset(makers.driveImport());
    auto* import = dynamic_cast<GoogleImportViewController*>(screen.get());
    ASSERT_TRUE(import);
    screen->resize(screen->contentSize());
    screen->show();
    ASSERT_EVENTUALLY_WITHIN(import->listLoaded(), 20000);
    ASSERT_EQ(import->listView()->count(), 1);
    EXPECT_EQ(import->listView()->item(0)->text(), "Recipes");
    png("assembled-import");

    // Stored before the export screen is made, so that the one row its list is expected to hold,
    // row 0, is this note.
    Data_Note n;
    n.setTitle(QStringLiteral("Packing list"));
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(n, QStringLiteral("socks"), QStringLiteral("socks")));
    // The export screen is made before reset destroys the import one, so both exist briefly; the
    // import pointer dangles after this line.
    screen.reset(makers.driveExport());
    auto* exporter = dynamic_cast<GoogleExportViewController*>(screen.get());
    ASSERT_TRUE(exporter);
    screen->resize(screen->contentSize());
    screen->show();
    ASSERT_EVENTUALLY(exporter->listView()->count() == 1);
    exporter->selectRow(0);
    ScriptedAlerts alerts;
    exporter->startExport();
    ASSERT_EVENTUALLY_WITHIN(!exporter->runner()->running(), 20000);
    // No longer running only says that the run is over, so how it ended is checked apart.
    EXPECT_EQ(exporter->runner()->lastResult().ending, OneWayEnding::Finished);
    bool sent = false;
    // The fake was also given Recipes, so the upload is looked for by title and parent folder, not
    // by a count of files.
    for (const FakeDriveFile& f : drive.files())
        sent = sent || (f.title == QStringLiteral("Packing list") && f.parents == QStringList{"root"});
    EXPECT_TRUE(sent);
    EXPECT_TRUE(alerts.isEmpty());
    png("assembled-export-done");
}

TEST_F(DriveTransferScreens, StoppingASyncLeavesTheScreensCallsRunning)
{
    auto engine = SyncAppDrive::makeEngine();
    auto* driveEngine = dynamic_cast<SyncEngineOf<GoogleSync>*>(engine.get());
    ASSERT_TRUE(driveEngine);
    DriveClient* engineClient = driveEngine->engine().makeService();
    DriveClient* screensClient = SyncAppDrive::service();
    ASSERT_TRUE(engineClient && screensClient);
    // With one shared client the engine's abort below would cancel the screens' call as well.
    EXPECT_NE(engineClient, screensClient);

    // A call of the import screen's client that has no answer yet.
    FakeDriveFault hang;
    hang.pathPart = QStringLiteral("/about");
    hang.hang = true;
    // The fault has to be in place before the call goes out, or the fake could answer it.
    drive.addFault(hang);
    QObject context;
    bool answered = false;
    DriveError error;
    screensClient->about(&context, [&](const DriveAbout&, const DriveError& e) {
        answered = true;
        error = e;
    });
    QTest::qWait(300);   // the call is out, waiting for its answer

    // A sync stop ends the engine's calls only.
    engineClient->abortCalls();
    // A fixed wait, because a polled check for no answer would be true at once and prove nothing.
    QTest::qWait(300);
    EXPECT_FALSE(answered) << "the stop ended a call of the screens' client";

    // Aborting through its own client ends the held call, which shows that it was still pending
    // and that its callback reports a cancel.
    screensClient->abortCalls();
    ASSERT_EVENTUALLY(answered);
    EXPECT_EQ(error.code, kCancelledCode);
}
