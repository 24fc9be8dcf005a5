// The app as the user meets it: the main screen built from the one assembly
// (assembleMainChildren) on a temporary store. Every child is its real
// screen, and the paths to the keypad, the drawing dialog, the photo viewer,
// the dashboard's pads and the folder settings lead there. Pictures of each
// screen reached go to $VQ_TEST_OUTPUT/assembly.

#include "Eventually.h"
#include "ListFixture.h"

#include "app/assembly/AppAssembly.h"
#include "backup/screens/LocalBackupDlg.h"
#include "backup/screens/iTunesBackupDlg.h"
#include "editor/body/AttachmentFiles.h"
#include "editor/content/NoteContent.h"
#include "editor/content/SharedNoteFlags.h"
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/DrawDlgLayout.h"
#include "editor/drawing/QuickPads.h"
#include "editor/photo/PhotoDlg.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "editor/textview/UITextViewEX.h"
#include "list/view/ListView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/hub/SetupDlg.h"
#include "settings/passcode/PasscodeGuessLimit.h"
#include "settings/passcode/PasscodeSubView.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "app/sync/SyncController.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/adapters/MainOverlays.h"
#include "shell/dashboard/DashBoard.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "shell/recent/RecentView.h"
#include "store/DBAccess.h"
#include "TempHome.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace ListTest;

namespace {

// Both the root widget's size and the main view's orientation come from this, and the 1024 by 768
// geometry expected below rests on it.
const auto kLandscape = InterfaceOrientation::LandscapeRight;

// Fixture over a store with an open folder 1, a locked folder 2 and one note in folder 1. SetUp
// leaves the main screen unbuilt, so a test can set a passcode first and then call build(). The
// helpers that go through main need build() to have run.
class Assembly : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // These switches are shared by the whole process, so TearDown turns both back on for the
        // tests that follow.
        ViewAnimation::setEnabled(false);
        PasscodeSubView::setAnimationsEnabled(false);
        // A call left pending by an earlier test would otherwise fire as soon as this one advances
        // the delayed-call clock.
        DelayedCall::dropAll();
        // Wrong codes are counted outside the keypad object, so guesses made in one test could
        // lock the keys in the next.
        PasscodeGuessLimit::reset();
        gSettings.animateTransitions = false;
        editingNoteIdx = -1;
        noteDataChanged = false;
        addFolder(1, QStringLiteral("Work"));
        addFolder(2, QStringLiteral("Private"), /*lock=*/true);
        // The closing test compares against this exact text, and openNote() takes the index kept
        // here.
        work = addNote(row(QStringLiteral("Plan"), 0, 1, seoul(2026, 6, 1, 9), seoul(2026, 6, 1, 9), std::nullopt, 1,
                           0, 0, 0, QStringLiteral("Plan\nfirst steps")));
        // Comes after both folders are added, so the list the main screen is built from can
        // include them.
        db().reloadFolderList();
        root = std::make_unique<QWidget>();
        root->resize(Orientation::interfaceSize(kLandscape));
    }
    void TearDown() override
    {
        // Deleting root also deletes the main view, its child, while the base fixture's store is
        // still there. From here on main dangles.
        root.reset();
        // Delivers events already queued before the base fixture is taken down.
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        PasscodeGuessLimit::reset();
        PasscodeSubView::setAnimationsEnabled(true);
        ViewAnimation::setEnabled(true);
        // The settings object is global, so a passcode left here would carry over into later
        // tests.
        gSettings.OPT_PASSCODELOCK.clear();
        ListFixture::TearDown();
    }

    // Tests that need a passcode set it before this call. The main view belongs to root, and main
    // is a plain pointer to it.
    void build()
    {
        main = new MainView(assembleMainChildren(), kLandscape, root.get());
        root->show();
        main->OnInitFolderItem();
    }
    // The cast is unchecked. The first test proves with a dynamic_cast that the list panel has
    // this type.
    ListView* list() const { return static_cast<ListPanelAdapter*>(main->listPanel())->list(); }
    // Null while no editor is open, so tests also use it to ask whether there is one.
    TextEditor* editor() const
    {
        auto* e = dynamic_cast<EditorPanelAdapter*>(main->editor());
        return e ? e->editor() : nullptr;
    }
    // Null once the keypad has gone. Fetch it again after a keypad closes, because the next one is
    // a new panel.
    PasscodeView* keypad() const
    {
        auto* p = dynamic_cast<PasscodeChild*>(main->passcodePanel());
        return p ? p->keypad() : nullptr;
    }
    // Loading finishes later than the call. The count is read before asking, so a load that had
    // already finished cannot pass for this one.
    void showFolder(int folderIdx)
    {
        const int before = list()->completionCount();
        main->showFolder(folderIdx);
        ASSERT_EVENTUALLY(list()->completionCount() > before);
    }
    // An editor may exist before its note does, so the wait checks editor, note and index in that
    // order, and a null at either of the first two just means not yet.
    void openNote(int idx)
    {
        main->loadNote(idx, false, false);
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->memoData()->idx() == idx);
    }
    void png(const QString& name)
    {
        // Lets pending layout and state changes land before the widget is grabbed.
        QCoreApplication::processEvents();
        ASSERT_TRUE(root->grab().save(testOutputDir("assembly") + "/" + name + ".png"));
    }
    // Types a code on the keypad, by a click on each key or by the keyboard.
    void typeCode(PasscodeView* pad, const QString& code, bool byKeys)
    {
        for (QChar c : code) {
            // Keys 0 to 8 carry the digits 1 to 9 and key 10 carries 0, so "2" clicks key 1 and
            // "0" clicks key 10. Qt numbers Key_0 to Key_9 in a row, so adding the digit gives the
            // keyboard key.
            const int d = c.digitValue();
            if (byKeys)
                QTest::keyClick(pad, Qt::Key(Qt::Key_0 + d));
            else
                QTest::mouseClick(pad->key(d == 0 ? 10 : d - 1), Qt::LeftButton);
        }
    }
    // The pictures of the open note's body, in order.
    QStringList pictures() const
    {
        QStringList out;
        // Checkboxes are kept in the same attachment list as photos and drawings, so they are
        // filtered out here.
        for (const NoteContent::Attachment& a : editor()->body()->content().attachments)
            if (!a.isCheckbox())
                out << a.fileName;
        return out;
    }
    // The middle of the n-th picture card of the open note, in the body view's viewport.
    QPoint cardMiddle(int n) const
    {
        auto* edit = qobject_cast<QTextEdit*>(editor()->body()->widget());
        const QString text = edit->document()->toPlainText();
        // Starts at -1 so that the first object character found counts as number 0.
        int seen = -1;
        for (int pos = 0; pos < text.size(); ++pos) {
            // The count goes up only at an object character, because || skips the right side
            // otherwise. With n = 0 the first one raises seen to 0 and falls through to the
            // measuring below. What the object stands for is not looked at, so n matches the
            // picture number only in a note whose objects are pictures.
            if (text.at(pos) != QChar(NoteContent::kObject) || ++seen != n)
                continue;
            QTextCursor c(edit->document());
            c.setPosition(pos);
            // The caret rectangles just before and just after the object mark its left and right
            // edges. With edges at 20 and 220 the point returned has x = 120. This needs both
            // positions to be on one line.
            const QRect a = edit->cursorRect(c);
            c.setPosition(pos + 1);
            const QRect b = edit->cursorRect(c);
            return QPoint((a.left() + b.left()) / 2, a.center().y());
        }
        // A null point means the note has fewer than n + 1 objects, and the caller has to check
        // for it before clicking.
        return {};
    }
    QString writeJpeg(const QString& name, QColor color)
    {
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(color);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is saved.
        QPainter(&img).fillRect(40, 40, 120, 80, Qt::white);
        const QString path = DataHome::root() + "/" + name;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(img.save(path, "JPEG"));
        return path;
    }

    // Takes the questions the app asks. Tests read them with count() and last(), and must answer()
    // them for the app to go on.
    ScriptedAlerts alerts;
    std::unique_ptr<QWidget> root;
    // Owned by root, and null until build() has run.
    MainView* main = nullptr;
    int work = 0;
};

} // namespace

// Works in three passes: the factory has a function for each listed child, the objects made have
// the expected classes, and no widget's class name marks it as a substitute.
TEST_F(Assembly, EveryChildOfTheMainScreenIsTheRealScreen)
{
    MainChildFactory f = assembleMainChildren();
    struct Entry {
        const char* name;
        bool set;
    };
    // Checked before any of them is called, and reported by name, so a gap in the assembly shows
    // as that entry.
    for (const Entry& e : {Entry{"folderPanel", bool(f.folderPanel)}, Entry{"recentPanel", bool(f.recentPanel)},
                           Entry{"listPanel", bool(f.listPanel)}, Entry{"editor", bool(f.editor)},
                           Entry{"dashboard", bool(f.dashboard)}, Entry{"passcode", bool(f.passcode)},
                           Entry{"drawDialog", bool(f.drawDialog)}, Entry{"setupHub", bool(f.setupHub)},
                           Entry{"photoViewer", bool(f.photoViewer)}, Entry{"guidePage", bool(f.guidePage)},
                           Entry{"syncControl", bool(f.syncControl)}})
        EXPECT_TRUE(e.set) << e.name;

    build();
    EXPECT_TRUE(dynamic_cast<FolderView*>(main->folderPanel()));
    EXPECT_TRUE(dynamic_cast<RecentView*>(main->recentPanel()));
    EXPECT_TRUE(dynamic_cast<ListPanelAdapter*>(main->listPanel()));
    EXPECT_TRUE(dynamic_cast<SyncController*>(main->syncControl()));
    // The editor is asked for explicitly, since building the screen alone is not relied on to
    // create it.
    main->initEditor();
    EXPECT_TRUE(dynamic_cast<EditorPanelAdapter*>(main->editor()));

    // From here the children are made straight from the factory and not through the main screen,
    // so the test holds and destroys them itself.
    auto dash = f.dashboard();
    auto* board = dynamic_cast<DashBoard*>(dash.get());
    ASSERT_TRUE(board);
    EXPECT_TRUE(qobject_cast<QuickDrawView*>(board->drawPad()->view()));
    EXPECT_TRUE(qobject_cast<QuickTextView*>(board->textPad()->view()));
    auto pass = f.passcode(0, true, 3, false);
    ASSERT_TRUE(dynamic_cast<PasscodeChild*>(pass.get()));
    EXPECT_TRUE(qobject_cast<PasscodeView*>(pass->view()));
    auto draw = f.drawDialog(QString(), QString(), false, -1);
    EXPECT_TRUE(qobject_cast<DrawDlg*>(draw->view()));
    std::unique_ptr<QWidget> viewer(f.photoViewer({}, 0));
    EXPECT_TRUE(qobject_cast<PhotoDlg*>(viewer.get()));
    auto hub = f.setupHub();
    std::unique_ptr<QWidget> guide(f.guidePage(QUrl(QStringLiteral("about:blank"))));

    // No widget anywhere is a stand-in.
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // These views were not made through the main screen, so a search under root is not relied on
    // to find them. Each is added by itself as well, because findChildren() leaves out the widget
    // it is called on.
    for (QWidget* w : {board->view(), pass->view(), draw->view(), viewer.get(), hub->view(), guide.get()})
        all << w << w->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        EXPECT_FALSE(cls.contains(QLatin1String("Placeholder")) || cls.contains(QLatin1String("StandIn"))) << cls.toStdString();
    }
}

// The second round starts from the unlocked screen the first one left, so the keypad is also shown
// to open and close twice in one session.
TEST_F(Assembly, StartLockKeypadOpensTheMainScreenByMouseAndByKeys)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("2580");
    build();
    for (bool byKeys : {false, true}) {
        main->showPasscode();
        PasscodeView* pad = keypad();
        ASSERT_TRUE(pad) << byKeys;
        EXPECT_TRUE(pad->isVisible());
        EXPECT_EQ(pad->geometry(), QRect(0, 0, 1024, 768));
        EXPECT_EQ(pad->padOrigin(), QPoint(347, 142));
        EXPECT_EQ(pad->cancelButton(), nullptr);   // the start lock cannot be cancelled
        if (!byKeys)
            png("keypad-start-lock");
        // "258", Backspace, "11": the code checked is 2511, a wrong one; the keypad stays.
        typeCode(pad, QStringLiteral("258"), byKeys);
        if (byKeys)
            QTest::keyClick(pad, Qt::Key_Backspace);
        else
            QTest::mouseClick(pad->key(11), Qt::LeftButton);
        typeCode(pad, QStringLiteral("11"), byKeys);
        // Moves the delayed-call clock forward without sleeping, so what the keypad put off after
        // the fourth digit runs now.
        DelayedCall::advance(1.0);
        // The same pointer shows that the wrong code neither closed the keypad nor replaced it
        // with a new one.
        ASSERT_EQ(keypad(), pad);
        // Only the beginning is compared, so the message may go on after the table's text.
        EXPECT_TRUE(pad->messageLabel()->text().startsWith(LocalizedString(QStringLiteral("28_18"))))
            << pad->messageLabel()->text().toStdString();
        // Works only if the wrong code was cleared away: digits left over from 2511 would spoil
        // this one.
        typeCode(pad, QStringLiteral("2580"), byKeys);
        DelayedCall::advance(1.0);
        ASSERT_EVENTUALLY(main->passcodePanel() == nullptr);
        EXPECT_FALSE(gSettings.passcodeShowing);
    }
    png("main-after-start-lock");
}

// The delayed-call clock is moved by hand throughout, so the minute's lock takes no real minute.
TEST_F(Assembly, FiveWrongCodesLockTheKeysForAMinute)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("2580");
    build();
    main->showPasscode();
    PasscodeView* pad = keypad();
    ASSERT_TRUE(pad);
    for (int i = 0; i < 5; ++i) {
        // Attempts 0, 2 and 4 are clicked and 1 and 3 come from the keyboard, so five failures are
        // reached only if both ways feed one count.
        typeCode(pad, QStringLiteral("0000"), i % 2 == 1);
        // Lets the code be judged and the entry emptied before the next four digits arrive.
        DelayedCall::advance(0.5);
    }
    EXPECT_EQ(pad->messageLabel()->text(), LocalizedString(QStringLiteral("28_16")));
    // Index 9 is left out. The others are the nine digits, zero at 10 and backspace at 11.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11})
        EXPECT_FALSE(pad->key(k)->isEnabled()) << k;
    png("keypad-lockout");
    // Neither clicks nor keys type while locked.
    typeCode(pad, QStringLiteral("2580"), true);
    DelayedCall::advance(0.5);
    // The code just typed is the right one, so a keypad that had taken it would have closed.
    ASSERT_EQ(keypad(), pad);
    // With the half second above, 60.5 seconds have passed since the lock message was seen, which
    // is past the minute.
    DelayedCall::advance(60.0);
    EXPECT_TRUE(pad->key(0)->isEnabled());
    // Also shows that the digits typed during the lock were not stored up, since they would have
    // come before these.
    typeCode(pad, QStringLiteral("2580"), true);
    DelayedCall::advance(1.0);
    ASSERT_EVENTUALLY(main->passcodePanel() == nullptr);
}

// Folder 1 is opened first so that cancelling has a folder to fall back to, then the same tile is
// tried again with the right code.
TEST_F(Assembly, ALockedFolderTileAsksThePasscodeAndCancelKeepsThePreviousFolder)
{
    gSettings.OPT_PASSCODELOCK = QStringLiteral("4321");
    build();
    showFolder(1);
    auto* panel = static_cast<FolderView*>(main->folderPanel());
    FolderItem* tile = panel->itemForFolder(2);
    ASSERT_TRUE(tile);

    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    PasscodeView* pad = keypad();
    ASSERT_TRUE(pad);
    // Unlike the start lock, this keypad can be left without a code.
    ASSERT_TRUE(pad->cancelButton());
    png("keypad-locked-folder");
    QTest::keyClick(pad, Qt::Key_Escape);
    DelayedCall::advance(1.0);
    ASSERT_EVENTUALLY(main->passcodePanel() == nullptr);
    // Cancelling must not have moved the list to the locked folder, not even without showing it.
    EXPECT_EQ(main->listPanel()->currentFolderIdx(), 1);

    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    // The first keypad closed on Escape, so the old pointer must not be used again.
    pad = keypad();
    ASSERT_TRUE(pad);
    typeCode(pad, QStringLiteral("4321"), false);
    DelayedCall::advance(1.0);
    ASSERT_EVENTUALLY(main->passcodePanel() == nullptr);
    // The folder index and the title are awaited separately, since the list finishes loading after
    // the keypad has gone.
    ASSERT_EVENTUALLY_EQ(main->listPanel()->currentFolderIdx(), 2);
    ASSERT_EVENTUALLY_EQ(list()->titleLabel()->text(), QStringLiteral("Private"));
    png("locked-folder-opened");
}

// Follows one picture from a file outside the note, through the copy kept as an attachment, to the
// viewer opened from its card.
TEST_F(Assembly, AHandedOverPictureBecomesANoteWithItsCardAndTheViewerShowsIt)
{
    build();
    showFolder(0);
    const QString jpeg = writeJpeg(QStringLiteral("handed.jpg"), QColor(30, 120, 200));
    ASSERT_TRUE(main->createNoteWithImageUrl(QUrl::fromLocalFile(jpeg)));
    ASSERT_TRUE(editor());
    const QStringList pics = pictures();
    ASSERT_EQ(pics.size(), 1);
    // The source was called handed.jpg, so this prefix shows that the attachment was given a name
    // of its own.
    EXPECT_TRUE(pics.first().startsWith(QLatin1String("IMG"), Qt::CaseInsensitive)) << pics.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(AttachmentFiles::path(NoteContent::KindPhoto, pics.first())));
    png("handed-over-picture-note");

    // A tap on the card opens the viewer on that photo.
    editor()->doneEdit(true);
    auto* edit = qobject_cast<QTextEdit*>(editor()->body()->widget());
    const QPoint at = cardMiddle(0);
    ASSERT_FALSE(at.isNull());
    // cursorRect() measures in viewport coordinates, so the click goes to the viewport and not to
    // the text edit around it.
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EVENTUALLY(main->presentedSheet() && main->presentedSheet()->findChild<PhotoDlg*>());
    PhotoDlg* viewer = main->presentedSheet()->findChild<PhotoDlg*>();
    EXPECT_EQ(viewer->currentIndex(), 0);
    // The viewer can be up before its picture is loaded. Waiting for an image first makes the
    // placeholder check below meaningful.
    ASSERT_EVENTUALLY(!viewer->currentImage().isNull());
    EXPECT_FALSE(viewer->currentIsPlaceholder());
    png("photo-viewer");
    QTest::keyClick(viewer, Qt::Key_Escape);
    ASSERT_EVENTUALLY(main->presentedSheet() == nullptr);
}

TEST_F(Assembly, AttachDrawingDrawsAndSavesACardIntoTheNote)
{
    build();
    showFolder(1);
    openNote(work);
    // The note must start without pictures, or the single one counted at the end would not have to
    // be the drawing.
    ASSERT_TRUE(pictures().isEmpty());
    // The attach menu's drawing row (menu 2 without a camera, 7 with one).
    const bool camera = gSettings.cameraAvailable;
    editor()->Response_PopupMenuCtrl(camera ? 7 : 2, camera ? 3 : 2);
    ASSERT_TRUE(main->drawDialog());
    auto* dlg = qobject_cast<DrawDlg*>(main->drawDialog()->view());
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->parentWidget(), main);
    // Measured inside the main view, its parent: it starts 20 below the top and is 1024 tall, so
    // it runs to 1044, past the 768 of the landscape screen.
    EXPECT_EQ(dlg->geometry(), QRect(0, 20, 1024, 1024));
    CanvasView* canvas = dlg->canvas();
    // Draws a zigzag through the canvas's own stroke calls. Odd steps lie at y = 140 and even ones
    // at y = 100, from x = 115 to x = 400, so the last move is already at the end point.
    canvas->beginStroke({100, 100});
    for (int i = 1; i <= 20; ++i)
        canvas->moveStroke(QPointF(100 + i * 15, 100 + (i % 2) * 40));
    canvas->endStroke({400, 100});
    png("drawing-dialog");
    dlg->button(DrawDlgLayout::Done)->click();
    // Done does not close the dialog at once. The note is looked at only after the dialog has
    // gone.
    ASSERT_EVENTUALLY(main->drawDialog() == nullptr);
    const QStringList pics = pictures();
    ASSERT_EQ(pics.size(), 1);
    EXPECT_TRUE(pics.first().startsWith(QLatin1String("draw"), Qt::CaseInsensitive)) << pics.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(AttachmentFiles::path(NoteContent::KindDrawing, pics.first())));
    png("note-with-drawing");
}

TEST_F(Assembly, TheDashboardTextPadSavesIntoANote)
{
    build();
    showFolder(0);
    main->router().Response_FolderView(4, 0);
    auto* board = dynamic_cast<DashBoard*>(main->dashboardPanel());
    ASSERT_TRUE(board);
    auto* pad = qobject_cast<QuickTextView*>(board->textPad()->view());
    ASSERT_TRUE(pad);
    pad->textView()->setPlainText(QStringLiteral("call the plumber"));
    png("dashboard");
    // Read before saving, because the test waits for this number to grow by one.
    const int before = db().getNoteCountByFolderIdx(0);
    pad->OnSaveToNote();
    // Saving asks a question first, and the note is stored only after the answer.
    alerts.answer(0);
    // Stored by the store's writer; the pad confirms it afterwards.
    ASSERT_EVENTUALLY_EQ(db().getNoteCountByFolderIdx(0), before + 1);
    bool found = false;
    const int count = db().getNoteCountByFolderIdx(0);
    // The pad does not hand back the new note's index, so the indexes are searched. With work = 1
    // and a count of 2 this tries 1 to 4 and stops at the first match.
    for (int idx = 1; idx <= work + count + 1 && !found; ++idx) {
        const std::optional<Data_Note> n = db().getNoteWithIdx(idx);
        // An index without a note gives an empty optional, which is tested before the title is
        // read.
        found = n && n->title() == QStringLiteral("call the plumber");
    }
    EXPECT_TRUE(found);
}

TEST_F(Assembly, TheListSettingsButtonOpensTheFolderSettingsForAllNotesAndAStoredFolder)
{
    build();
    // The same steps run for the list of all notes and for a stored folder, because the two give
    // the settings dialog different folder indexes.
    for (int folder : {0, 1}) {
        showFolder(folder);
        auto* adapter = static_cast<ListPanelAdapter*>(main->listPanel());
        QWidget* button = list()->settingButton();
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(adapter->settingsPopover()) << folder;
        auto* dlg = adapter->settingsPopover()->findChild<FolderSettingDlg*>();
        ASSERT_TRUE(dlg) << folder;
        if (folder == 0)
            EXPECT_LE(dlg->model().folder().idx(), 0);   // All notes: 0 or -1
        else
            EXPECT_EQ(dlg->model().folder().idx(), folder);
        png(QStringLiteral("folder-settings-%1").arg(folder));
        dlg->onCancel();
        // The popover may be deleted or merely hidden. Either way it has to be gone before the
        // next round, which would otherwise find the previous folder's dialog.
        ASSERT_EVENTUALLY(!adapter->settingsPopover() || !adapter->settingsPopover()->isVisible());
    }
}

TEST_F(Assembly, TheSettingsHubsBackupRowsOpenTheRealBackupScreens)
{
    build();
    auto* panel = main->findChild<FolderView*>();
    ASSERT_TRUE(panel);
    QTest::mouseClick(panel->setupButton(), Qt::LeftButton, {}, panel->setupButton()->rect().center());
    SetupDlg* hub = nullptr;
    // The assignment sits inside the awaited condition, so the search runs again on each try and
    // hub ends up holding the dialog that was found.
    ASSERT_EVENTUALLY((hub = root->findChild<SetupDlg*>()) && hub->isVisible());
    auto* nav = hub->navController();
    ASSERT_TRUE(nav);
    hub->tapRow(3, 0);   // the backup section: the backup folder
    // The hub itself is depth 1, so 2 means the row pushed one screen.
    ASSERT_EVENTUALLY(nav->depth() == 2);
    EXPECT_TRUE(dynamic_cast<iTunesBackupDlg*>(nav->top()));
    // The picture is taken after the push has settled, not halfway through the slide.
    ASSERT_EVENTUALLY(!nav->isAnimating());
    png(QStringLiteral("hub-file-backup"));
    nav->pop(false);
    // Back at the hub before the next row is tapped, or a depth of 2 could still mean the first
    // backup screen.
    ASSERT_EVENTUALLY(nav->depth() == 1);
    hub->tapRow(3, 1);   // the Wi-Fi backup
    ASSERT_EVENTUALLY(nav->depth() == 2);
    EXPECT_TRUE(dynamic_cast<LocalBackupDlg*>(nav->top()));
    ASSERT_EVENTUALLY(!nav->isAnimating());
    png(QStringLiteral("hub-wifi-backup"));
}

// The main screen lets the editor go only once the store took its note: a
// save the store refuses keeps the editor open with the typed text and says
// so; once the store takes it, the editor closes.
TEST_F(Assembly, ClosingTheEditorWaitsForItsSaveAndARefusalKeepsIt)
{
    build();
    showFolder(1);
    openNote(work);
    auto* body = static_cast<SingleViewBody*>(editor()->body());
    QTextCursor c(body->textEdit()->document());
    // Types through a cursor on the document, so the text reaches the body as an edit that still
    // has to be saved.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("\nmore steps"));
    // The trigger aborts an update of a note's text and nothing else, so the save fails while the
    // store can still be read for the checks below.
    ASSERT_TRUE(gDBAccess->exec(
        "CREATE TRIGGER refuse BEFORE UPDATE OF text ON note BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    main->closeEditor(0);
    // The refusal comes back after closeEditor() has returned, so the alert is awaited.
    ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("editor.saveFailed")));
    ASSERT_TRUE(editor());
    EXPECT_TRUE(editor()->isVisible());
    // The typed text lives on in the editor while the store, checked next, still holds the old
    // one: nothing is lost and nothing is half written.
    EXPECT_EQ(editor()->body()->content().text, QStringLiteral("Plan\nfirst steps\nmore steps"));
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(work), QStringLiteral("Plan\nfirst steps"));

    alerts.answer(0);
    // With the trigger gone the same close is tried again without typing anything, so the text
    // stored at the end must be what the editor kept.
    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));
    main->closeEditor(0);
    ASSERT_EVENTUALLY(main->editor() == nullptr);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(work), QStringLiteral("Plan\nfirst steps\nmore steps"));
}
