// The note-service import and export as the app assembles them for the sync
// settings screen, signed in (through the shared session) to the fake note
// service on 127.0.0.1: each maker gives the real screen, the import brings a
// service note into the store and the export sends a local note up.

#include "Eventually.h"
#include "FakeNoteService.h"
#include "ListFixture.h"
#include "ServiceSignIn.h"

#include "app/assembly/AppAssembly.h"
#include "platform/core/SleepInhibit.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "store/DBAccess.h"
#include "evernote/ioscreens/EvernoteExportDlg.h"
#include "evernote/ioscreens/EvernoteImportDlg.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "sync/settingsmodel/SyncTransferScreens.h"

#include <QCoreApplication>
#include <QListWidget>

namespace {

// Runs one import and one export against a fake service that the fixture owns. Each test puts its
// data in the service's account under the account's mutex, shows a maker's screen in a
// NavController, then waits on a state or signal flag before checking the result. Only one screen
// is held at a time, since presenting another replaces the controller.
class EvernoteIoEndToEnd : public ListTest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(ServiceSignIn::start(service, QStringLiteral("first"), false));
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Notebook nb;
        nb.__set_name("Notes");
        notebook = service.account().createNotebook(nb).guid;
    }
    void TearDown() override
    {
        // The window goes first and the pending events run while the shared session is still
        // there; only then are the host setting and the session dropped.
        nav.reset();
        QCoreApplication::processEvents();
        qunsetenv("VQ_EVERNOTE_HOST");
        EvernoteSession::resetShared();
        ListFixture::TearDown();
    }
    void present(NavScreen* screen)
    {
        // The old controller is destroyed once the new one is built. The bar's height is added so
        // that the screen keeps its full content size.
        nav = std::make_unique<NavController>(screen);
        nav->resize(screen->contentSize() + QSize(0, NavController::kBarHeight));
        nav->show();
    }
    // The first row whose text equals the title exactly, or -1, which callers must rule out before
    // tapping.
    static int rowOf(OneWayListPanel* panel, const QString& title)
    {
        for (int i = 0; i < panel->listView()->count(); ++i)
            if (panel->listView()->item(i)->text() == title)
                return i;
        return -1;
    }

    FakeNoteService service;
    std::string notebook;
    ScriptedAlerts alerts;
    std::unique_ptr<NavController> nav;
};

TEST_F(EvernoteIoEndToEnd, TheMakersGiveTheRealScreensThatImportAndExport)
{
    {
        // The inner scope frees the mutex before any screen opens; held longer, it could block the
        // service's answers while the test waits for them.
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Note n;
        n.__set_title("From the service");
        n.__set_notebookGuid(notebook);
        n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>hello</en-note>");
        service.account().createNote(n);
    }
    const SyncTransferScreens makers = assembleSyncTransferScreens();
    ASSERT_TRUE(makers.evernoteImport);
    ASSERT_TRUE(makers.evernoteExport);

    auto* import = qobject_cast<EvernoteImportDlg*>(makers.evernoteImport());
    ASSERT_NE(import, nullptr);
    present(import);
    ASSERT_EVENTUALLY(import->listed());
    const int row = rowOf(import->panel(), "From the service");
    ASSERT_GE(row, 0);
    bool imported = false;
    // Connected before the import starts, so the signal cannot be missed.
    QObject::connect(import, &EvernoteImportDlg::importEnded, [&] { imported = true; });
    import->tapRow(row);
    import->startImport();
    ASSERT_EVENTUALLY(imported);
    const QList<Data_Note> notes =
        gDBAccess->getNoteListByFolderIdxFull(0, 1, 0, std::nullopt, std::nullopt, true, true);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.front().title(), "From the service");
    EXPECT_EQ(notes.front().folderidx(), 0);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(notes.front().idx()), "hello");

    // Added only after the check that the folder holds exactly one note, and before the export
    // screen loads its list.
    addNote({.title = QStringLiteral("From here"), .text = QStringLiteral("local text")});
    auto* exportScreen = qobject_cast<EvernoteExportDlg*>(makers.evernoteExport());
    ASSERT_NE(exportScreen, nullptr);
    bool loaded = false, exported = false;
    // Both signals are connected before the screen is shown, since loading may begin then.
    QObject::connect(exportScreen, &EvernoteExportDlg::listLoaded, [&] { loaded = true; });
    QObject::connect(exportScreen, &EvernoteExportDlg::exportEnded, [&] { exported = true; });
    present(exportScreen);
    ASSERT_EVENTUALLY(loaded);
    const int localRow = rowOf(exportScreen->panel(), "From here");
    ASSERT_GE(localRow, 0);
    exportScreen->tapRow(localRow);
    exportScreen->startExport();
    ASSERT_EVENTUALLY(exported);
    std::lock_guard<std::mutex> lock(service.account().mutex());
    int found = 0;
    // Counts every match instead of stopping at the first, so a note sent twice fails as well as
    // one never sent; "From the service" is passed over.
    for (const auto& [guid, n] : service.account().notes())
        if (n.title == "From here")
            ++found;
    EXPECT_EQ(found, 1);
}

} // namespace
