// The Drive import and export screens against the fake Drive: the list
// (the program's own documents never shown, sync-off folders not offered),
// the sort menus, ticks, an import running and finished, five failed
// downloads ending with the alert, the export's closing alerts. Pictures go
// to $VQ_TEST_OUTPUT/drive-oneway.

#include "OneWayFixture.h"

#include "drive/oneway/DriveExportList.h"
#include "drive/screens/GoogleExportViewController.h"
#include "drive/screens/GoogleImportViewController.h"

#include "platform/core/Strings.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "store/DBAccess.h"
#include "sync/oneway/OneWayRunner.h"
#include "sync/onewayscreens/OneWayListPanel.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/ProgressView.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {

// Opens the import and export screens on a local store and a signed-in session, and works them
// through their own methods: open, sort, tick rows, start. Listing and transfer run
// asynchronously, so a test waits for the list or for the runner to stop before it reads labels,
// alerts, store rows or the fake's files. The screens reach the toolkit through the global
// gFunction, and ScriptedAlerts records alerts so that they can be counted and read. A derived
// fixture further down repeats an export with real mouse presses.
class DriveScreensTest : public OneWayFixture {
protected:
    void SetUp() override
    {
        OneWayFixture::SetUp();
        toolkit = std::make_unique<Function>();
        // A plain pointer to the object that toolkit owns. TearDown clears it before the object
        // goes, so it never dangles.
        gFunction = toolkit.get();
        alerts = std::make_unique<ScriptedAlerts>();
    }
    void TearDown() override
    {
        // The screens go first, because they still refer to the store, the service and the toolkit
        // taken down after them.
        import_.reset();
        export_.reset();
        alerts.reset();
        gFunction = nullptr;
        toolkit.reset();
        OneWayFixture::TearDown();
    }
    // Serves both screens, whose Deps have the same field names. The store must be open, since
    // gDBAccess is dereferenced here. Service and sign-in are functions asked at the time of use,
    // so a logout after opening is noticed; the service one captures this, so a screen must not
    // outlive the fixture.
    template <class Screen>
    typename Screen::Deps deps()
    {
        typename Screen::Deps d;
        d.store.emplace(*gDBAccess);
        d.service = [this] { return service.get(); };
        d.isSignedIn = [] { return GoogleSession::sharedSession()->isAuthenticated(); };
        d.helpAddress = "https://help.example/drive";
        return d;
    }
    GoogleImportViewController* openImport()
    {
        // A second call destroys the screen of the first, so a pointer kept from an earlier call
        // must be replaced by the new one.
        import_.reset(new GoogleImportViewController(deps<GoogleImportViewController>()));
        // Sized to its own content size, which makes the fixed geometry checks possible.
        import_->resize(import_->contentSize());
        import_->show();
        return import_.get();
    }
    GoogleExportViewController* openExport()
    {
        export_.reset(new GoogleExportViewController(deps<GoogleExportViewController>()));
        export_->resize(export_->contentSize());
        export_->show();
        return export_.get();
    }
    QStringList rows(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Pending events run first so that the picture shows the latest state. This can also move a
    // running transfer on, so short-lived states are checked before the call. A failed save ends
    // this helper, not the calling test.
    void png(QWidget* w, const QString& name)
    {
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->grab().save(testOutputDir("drive-oneway") + "/" + name + ".png"));
    }
    DriveFile plainDoc(const QString& title, const QString& body)
    {
        DocxNoteSource s;
        s.text = body;
        return document(title, s);
    }
    std::unique_ptr<Function> toolkit;
    std::unique_ptr<ScriptedAlerts> alerts;
    std::unique_ptr<GoogleImportViewController> import_;
    std::unique_ptr<GoogleExportViewController> export_;
};

} // namespace

TEST_F(DriveScreensTest, ImportListsSortsTicksAndImports)
{
    plainDoc("banana bread", "flour");
    // Left out of the list for its title, as "Old" is for being in the trash: four documents, two
    // rows.
    plainDoc("VelvetQuilo_settings", "never shown");
    plainDoc("Apple pie", "apples");
    fake->addFile({{}, "Old", {}, kDriveDocumentMimeType, true, {}, {}, {"root"}, {}, {}, 0});
    fake->setPageCap(1);   // one document a page: every page is read

    GoogleImportViewController* s = openImport();
    // True right after opening, because the listing's answer can't arrive before events are
    // processed.
    EXPECT_TRUE(s->progressView()->isVisible());
    ASSERT_EVENTUALLY(s->listLoaded());
    EXPECT_FALSE(s->progressView()->isVisible());
    EXPECT_EQ(rows(s->listView()), (QStringList{"banana bread", "Apple pie"}));
    EXPECT_EQ(s->listView()->geometry(), QRect(0, 0, 540, 476));
    EXPECT_EQ(s->downloadButton()->geometry(), QRect(20, 50, 170, 44));
    EXPECT_EQ(s->sortButton()->geometry(), QRect(469, 56, 56, 27));
    EXPECT_FALSE(s->downloadButton()->isEnabled());

    s->selectRow(0);
    EXPECT_TRUE(s->downloadButton()->isEnabled());
    // Title order: the list is rebuilt and every tick is cleared.
    s->OnSort();
    ASSERT_NE(s->sortPopover(), nullptr);
    // Answers the popup as if row 1 of menu 3 had been chosen, without a click.
    s->Response_PopupMenuCtrl(3, 1);
    EXPECT_EQ(rows(s->listView()), (QStringList{"Apple pie", "banana bread"}));
    EXPECT_EQ(s->importList().tickedCount(), 0);
    // Both rows are ticked anew, since sorting dropped the earlier tick.
    s->selectRow(0);
    s->selectRow(1);
    png(s, "import-list");

    s->startImport();
    EXPECT_TRUE(s->runner()->running());
    // Read before the picture is taken, while the run has had no chance to get further.
    EXPECT_EQ(s->progressView()->infoLabel()->text(), LocalizedString("26_10"));
    png(s, "import-running");
    ASSERT_EVENTUALLY_WITHIN(!s->runner()->running(), 30000);
    EXPECT_EQ(s->progressView()->infoLabel()->text(), LocalizedString("26_12"));
    png(s, "import-finished");
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE folderidx = 0"), 2);
    EXPECT_TRUE(alerts->isEmpty());
}

TEST_F(DriveScreensTest, ADownloadFailingFiveTimesEndsWithTheAlertAndKeepsTheFirst)
{
    const DriveFile first = plainDoc("First", "1");
    const DriveFile second = plainDoc("Second", "2");
    plainDoc("Third", "3");
    // Matched by the document's id, so just the second of the three downloads fails, with five
    // answers of 503.
    fake->addFault({"GET", "/export/" + second.id, 1, 5, 503, "backendError"});
    GoogleImportViewController* s = openImport();
    ASSERT_EVENTUALLY(s->listLoaded());
    for (int i = 0; i < 3; ++i)
        s->selectRow(i);
    s->startImport();
    ASSERT_EVENTUALLY_WITHIN(!s->runner()->running(), 30000);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().title, "Error from Google Docs");
    EXPECT_TRUE(alerts->last().message.contains("Download Note : \"Second\"")) << alerts->last().message.toStdString();
    EXPECT_EQ(alerts->last().buttons, (QStringList{LocalizedString("31_05"), "More Info"}));
    // The first note stays in the store although the run failed, and the third is not imported:
    // the run stops at the failing one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM note"), 1);
    // No timer is left that could start the ended run again.
    EXPECT_FALSE(s->runner()->timerActive());
    png(s, "import-failed");
    (void)first;
}

TEST_F(DriveScreensTest, ImportNotSignedInSaysSoAndAListingFailureSaysSo)
{
    // Logged out before opening, so the message is there at once and no waiting is needed.
    GoogleSession::sharedSession()->logout();
    GoogleImportViewController* s = openImport();
    EXPECT_EQ(s->progressView()->infoLabel()->text(), LocalizedString("30_11"));
    EXPECT_FALSE(s->listLoaded());

    // Signs in again with tokens the fake has issued itself, so the next failure comes from the
    // listing and not from the sign-in. The two cases have different messages, 30_11 and 30_10.
    const FakeDrive::Tokens t = fake->issueTokens();
    GoogleSession::sharedSession()->saveSignIn(t.refresh, t.access, "user@example.test", QDateTime());
    fake->addFault({"GET", "/drive/v2/files", 1, 1, 500, "backendError"});
    s = openImport();
    ASSERT_EVENTUALLY(s->progressView()->infoLabel()->text() == LocalizedString("30_10"));
    EXPECT_FALSE(s->listLoaded());
}

TEST_F(DriveScreensTest, ExportListsSortsAndNamesTheRefusedNotes)
{
    const int off = gDBAccess->insertFolderWithTitle("Private", {}, {}, 0, 0, false, 0, 16, 0, 0, 0, 0, false, 0, 0,
                                                     0x1111);
    addNote(off, "Hidden", "x");
    addNote(0, "Beta", "b");
    addNote(0, "Alpha", "a");
    GoogleExportViewController* s = openExport();
    // The list fills after opening, so the count is waited for. A third row would mean that the
    // note in the sync-off folder got in.
    ASSERT_EVENTUALLY(s->listView()->count() == 2);
    EXPECT_FALSE(rows(s->listView()).contains("Hidden"));
    // Menu 5 row 2 is the store's order 1, titles; its icon is the name icon.
    s->OnSort();
    s->Response_PopupMenuCtrl(5, 2);
    EXPECT_EQ(s->exportList().listOrder(), 1);
    EXPECT_EQ(s->sortButton()->image(DrawnButton::Normal), ImageCatalog::image("icon_sort_name.png"));
    // Waited for, because the new order need not be in the list at once, unlike in the import
    // screen, where the rows are checked straight after the choice.
    ASSERT_EVENTUALLY(rows(s->listView()) == (QStringList{"Alpha", "Beta"}));
    EXPECT_FALSE(s->uploadButton()->isEnabled());
    s->selectRow(0);
    s->selectRow(1);
    EXPECT_TRUE(s->uploadButton()->isEnabled());
    png(s, "export-list");

    // The quota takes the first; the second is refused.
    DocxNoteSource src;
    // The first note is "Alpha" thanks to the title order chosen above. Building its document the
    // same way gives the size of the first upload; 10 bytes more let that one pass and leave no
    // room for the second.
    src.info = s->exportList().notes()[0];
    src.text = "a";
    fake->setQuotaBytesTotal(docxOf(src).size() + 10);
    s->startExport();
    ASSERT_EVENTUALLY_WITHIN(!s->runner()->running(), 30000);
    EXPECT_EQ(s->runner()->lastResult().ending, OneWayEnding::QuotaReached);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_TRUE(alerts->last().message.contains("quota")) << alerts->last().message.toStdString();
    // The service answered: not told as a lost connection.
    EXPECT_EQ(s->panel()->barLabel()->text(), LocalizedString("24_05") + "\n" + LocalizedString("ow_drive_answered"));
    png(s, "export-quota");
}

TEST_F(DriveScreensTest, ExportNotSignedInSendsNothing)
{
    addNote(0, "One", "1");
    GoogleExportViewController* s = openExport();
    ASSERT_EVENTUALLY(s->listView()->count() == 1);
    s->selectRow(0);
    // Logged out after listing and ticking, so it is the start of the export that has to notice
    // it. The message is expected directly after the call.
    GoogleSession::sharedSession()->logout();
    s->startExport();
    EXPECT_EQ(s->progressView()->infoLabel()->text(), LocalizedString("30_11"));
    EXPECT_FALSE(s->runner()->running());
    EXPECT_TRUE(fake->files().size() == 1);   // the root folder only
}

namespace {

// How an export ends.
enum class ExportEnds { Finished, Refused, AnsweredAnError };

// Adds the way an export ends as a parameter to the screen fixture. Its presses go through the
// window like a user's, so anything lying over a control would catch them; calling the screen's
// methods directly would miss that.
class DriveExportEndsTest : public DriveScreensTest, public ::testing::WithParamInterface<ExportEnds> {
protected:
    // A press where the user presses: on the window, at the control's place.
    void pressAt(QWidget* control, QPoint at = {})
    {
        QWidget* window = control->window();
        // A null point stands for the control's centre, so the corner at 0,0 can't be asked for.
        if (at.isNull())
            at = control->rect().center();
        // The window handle exists only once the window has been shown, and the position has to be
        // in window coordinates.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, at));
    }
    void pressRow(GoogleExportViewController* s, int row)
    {
        QListWidget* list = s->listView();
        // Item rectangles are relative to the viewport, not to the list widget, so the press is
        // mapped from there.
        pressAt(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
};

} // namespace

static std::string endingName(const ::testing::TestParamInfo<ExportEnds>& info)
{
    // Indexed by the enum's value, so the names must stay in the order of ExportEnds.
    static const char* const names[] = {"Finished", "Refused", "AnsweredAnError"};
    return names[int(info.param)];
}

// However an export ends, the screen answers at once: its words stay in the
// bar, the rows tick and Export sends again.
TEST_P(DriveExportEndsTest, TheScreenAnswersOnceTheExportEnds)
{
    addNote(0, "Beta", "b");
    addNote(0, "Alpha", "a");
    GoogleExportViewController* s = openExport();
    // The window must be on screen before presses are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    ASSERT_EVENTUALLY(s->listView()->count() == 2);
    pressRow(s, 0);
    ASSERT_EVENTUALLY(s->exportList().tickedCount() == 1);
    ASSERT_TRUE(s->uploadButton()->isEnabled());
    QString words;
    switch (GetParam()) {
    case ExportEnds::Finished:
        words = LocalizedString("24_06");
        break;
    case ExportEnds::Refused:
        // One byte is too little for any document, so the first upload is already refused.
        fake->setQuotaBytesTotal(1);
        words = LocalizedString("24_05") + "\n" + LocalizedString("ow_drive_answered");
        break;
    case ExportEnds::AnsweredAnError: {
        // Refused for the note itself: not a passing answer.
        FakeDriveFault fault;
        // Limited to POST on the upload path, so other requests are answered normally.
        fault.method = QStringLiteral("POST");
        fault.pathPart = QStringLiteral("/upload/drive/v2/files");
        fault.status = 400;
        fault.reason = QStringLiteral("badRequest");
        fake->addFault(fault);
        words = LocalizedString("24_05") + "\n" + LocalizedString("ow_drive_answered");
        break;
    }
    }
    pressAt(s->uploadButton());
    // The press is handled before mouseClick returns, so the runner must already be running here.
    ASSERT_TRUE(s->runner()->running());
    ASSERT_EVENTUALLY_WITHIN(!s->runner()->running(), 30000);
    // Removes whatever caused the first ending, so the second export below can finish in each of
    // the three cases.
    fake->clearFaults();
    fake->setQuotaBytesTotal(1LL << 30);
    if (GetParam() != ExportEnds::Finished) {
        ASSERT_EQ(alerts->count(), 1);
        EXPECT_FALSE(alerts->last().message.contains("More Info")) << alerts->last().message.toStdString();
        // The help address given in deps() must not appear in the words of the alert.
        EXPECT_FALSE(alerts->last().message.contains("help.example")) << alerts->last().message.toStdString();
    }
    // The parameter's number in the name keeps the three cases from overwriting each other's
    // picture.
    png(s, QStringLiteral("export-ended-%1").arg(int(GetParam())));
    EXPECT_FALSE(s->progressView()->isVisible()) << "nothing drawn over the list";
    EXPECT_EQ(s->panel()->barLabel()->text(), words);

    // The rows tick and Export sends.
    const int before = int(fake->files().size());
    // The first row kept its tick through the export, so this press brings the count to two.
    pressRow(s, 1);
    ASSERT_EVENTUALLY(s->exportList().tickedCount() == 2);
    pressAt(s->uploadButton());
    // Both notes go up again, the one exported before included, so two more files are expected
    // than before the press.
    ASSERT_EVENTUALLY_WITHIN(!s->runner()->running() && int(fake->files().size()) >= before + 2, 30000);
    EXPECT_EQ(s->runner()->lastResult().ending, OneWayEnding::Finished);
    EXPECT_EQ(s->panel()->barLabel()->text(), LocalizedString("24_06"));
}

INSTANTIATE_TEST_SUITE_P(Endings, DriveExportEndsTest,
                         ::testing::Values(ExportEnds::Finished, ExportEnds::Refused, ExportEnds::AnsweredAnError),
                         endingName);
