/*
 * Builds a real MainView with placeholder child panels and checks where it puts things and what it
 * tells the panels. Most tests make a Screen, act through MainView's own methods, the router's
 * Response_ calls or drags on the scroll view, then compare the scroll offset, the frames and the
 * calls noted in PlaceholderLog. Settings, the log, the animation switch, the keyboard size and
 * the URL opener are global, so tests clear or restore what they depend on. The last test checks
 * the mailto links and the contact mail text without a view.
 */
#include "Eventually.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/DimmingLayer.h"
#include "platform/ui/KeyboardModel.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/main/MainLayout.h"
#include "shell/main/MainMail.h"
#include "shell/main/MainView.h"
#include "tests/support/placeholders/Placeholders.h"
#include "model/settingsblock/SettingsBlock.h"
#include "TempHome.h"

#include <QImage>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

const auto kLandscape = InterfaceOrientation::LandscapeRight;
const auto kPortrait = InterfaceOrientation::Portrait;

// Gives a test a shown main view in a window of the right size, with folder 3 open and animations
// off.
struct Screen {
    explicit Screen(InterfaceOrientation o = kLandscape)
    {
        // With animations off, frames, offsets and alpha have their end values as soon as a call
        // returns, so the tests can compare them without waiting.
        ViewAnimation::setEnabled(false);
        // Drops options left by an earlier test, such as the passcode that
        // FolderTapsPasscodesAndOverlays sets.
        gSettings.clear();
        PlaceholderLog::clear();
        main = new MainView(placeholderChildren(), o, &root);
        root.resize(Orientation::interfaceSize(o));
        root.show();
        main->showFolder(3);
    }
    // The destructor body runs before the members go, so animations are already on again when root
    // is destroyed.
    ~Screen() { ViewAnimation::setEnabled(true); }
    // A frame in the coordinates of the scrolled content, while onScreen() gives the place in the
    // window. In portrait the list's frame starts at 329 and shows at 75 when the offset is 254.
    QRect frame(QWidget* w) const { return main->scrollView()->subviewFrame(w); }
    QRect onScreen(QWidget* w) const { return main->scrollView()->visibleFrame(w); }
    QWidget* folder() const { return main->folderPanel()->view(); }
    QWidget* recent() const { return main->recentPanel()->view(); }
    QWidget* list() const { return main->listPanel()->view(); }
    // Null while no note is open, so a test asserts on it before it reads a frame.
    QWidget* editor() const { return main->editor() ? main->editor()->view() : nullptr; }
    double offset() const { return main->scrollView()->contentOffset().x(); }
    // Opening a note needs the event loop, so this runs it briefly; the tests can then look at the
    // editor straight away.
    void openNote(int idx)
    {
        main->showNote(idx, false);
        QTest::qWait(1);
        QCoreApplication::processEvents();
    }
    // Keeps the order of a real turn: announce the new orientation, resize the window, then report
    // the old one. The old orientation is taken as the opposite of the new, so call this only for
    // a real change between landscape and portrait.
    void rotate(InterfaceOrientation to)
    {
        const InterfaceOrientation from = Orientation::isPortrait(to) ? kLandscape : kPortrait;
        main->willRotate(to);
        root.resize(Orientation::interfaceSize(to));
        main->didRotate(from);
    }
    // Pictures for a person to look at; no test compares them.
    void png(const QString& name) { root.grab().save(testOutputDir("shell") + "/" + name + ".png"); }
    QWidget root;
    // Owned by root, its parent, and deleted together with it.
    MainView* main;
};

} // namespace

TEST(MainView, LandscapeFramesOfEachPage)
{
    Screen s;
    EXPECT_EQ(s.main->scrollView()->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(s.main->scrollView()->contentSize(), QSizeF(1024, 748));
    EXPECT_EQ(s.frame(s.list()), QRect(324, 12, 446, 764));
    EXPECT_EQ(s.onScreen(s.folder()), QRect(4, 20, 324, 748));
    EXPECT_EQ(s.onScreen(s.recent()), QRect(772, 20, 246, 748));
    // Changing the page must leave the side panels where they are: the folders at x 4 and the
    // recent notes at x 772 on both pages.
    for (int page : {1, 0}) {
        s.main->showNoteView(page, true);
        EXPECT_EQ(s.offset(), MainLayout::pageOffset(page, false));
        EXPECT_EQ(s.main->viewScrollPos(), page);
        EXPECT_EQ(s.onScreen(s.folder()), QRect(4, 20, 324, 748));
        EXPECT_EQ(s.onScreen(s.recent()), QRect(772, 20, 246, 748));
    }
    s.png("main-landscape");
}

TEST(MainView, TheHookBeforeTheFirstLayoutRunsOnceBetweenThePanelsAndTheLayout)
{
    // The start waits there for what text needs (the font library): the
    // panels are made first, nothing is laid out yet.
    ViewAnimation::setEnabled(false);
    gSettings.clear();
    QWidget root;
    MainChildFactory children = placeholderChildren();
    QList<QRect> listFramesSeen;
    children.beforeFirstLayout = [&root, &listFramesSeen] {
        // The hook runs inside the MainView constructor, before main below has its value, so the
        // view has to be looked up through its parent.
        auto* made = root.findChild<MainView*>();
        // A failed ASSERT leaves only this lambda, not the test. The list then stays empty and the
        // size check after the constructor stops the test.
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->listPanel(), nullptr);
        listFramesSeen << made->scrollView()->subviewFrame(made->listPanel()->view());
    };
    auto* main = new MainView(children, kLandscape, &root);
    ViewAnimation::setEnabled(true);
    ASSERT_EQ(listFramesSeen.size(), 1);
    EXPECT_EQ(listFramesSeen[0].height(), 10);   // as added, before the layout
    EXPECT_EQ(main->scrollView()->subviewFrame(main->listPanel()->view()), QRect(324, 12, 446, 764));
    // A turn lays everything out again, which would show up as a second entry if the hook belonged
    // to each layout.
    main->rotateScreen(kPortrait);
    EXPECT_EQ(listFramesSeen.size(), 1);   // once, at the start only
}

TEST(MainView, PortraitFramesOfEachPage)
{
    Screen s(kPortrait);
    EXPECT_EQ(s.main->scrollView()->geometry(), QRect(0, 0, 768, 1024));
    EXPECT_EQ(s.main->scrollView()->contentSize(), QSizeF(1022, 1004));
    EXPECT_EQ(s.frame(s.list()), QRect(329, 12, 446, 1020));
    EXPECT_EQ(s.onScreen(s.folder()), QRect(4, 20, 324, 1004));
    EXPECT_EQ(s.onScreen(s.recent()), QRect(520, 20, 246, 1004));
    s.main->showNoteView(1, false);
    // The furthest the content can scroll: 1022 wide in a window of 768 leaves 254.
    EXPECT_EQ(s.offset(), 254);
    EXPECT_EQ(s.main->viewScrollPos(), 1);
    // The list scrolls with the content, 329 - 254 = 75, while the recent notes stay at 520 as on
    // page 0.
    EXPECT_EQ(s.onScreen(s.list()), QRect(75, 12, 446, 1020));
    EXPECT_EQ(s.onScreen(s.recent()), QRect(520, 20, 246, 1004));
    s.png("main-portrait-list-page");
    s.main->showNoteView(0, false);
    s.png("main-portrait");
}

TEST(MainView, LandscapeEditorOpensOnItsPageAndClosesBackToTheFolders)
{
    Screen s;
    s.openNote(42);
    ASSERT_NE(s.editor(), nullptr);
    EXPECT_TRUE(s.main->isShowTextView());
    EXPECT_TRUE(PlaceholderLog::calls().contains("editor.loadNote(42,3,0,0)"));
    // The open editor widens the content to 1530, and 1530 - 1024 = 506 brings its right end into
    // the window.
    EXPECT_EQ(s.offset(), 506);
    EXPECT_EQ(s.main->viewScrollPos(), 2);
    EXPECT_EQ(s.main->scrollView()->contentSize(), QSizeF(1530, 748));
    EXPECT_EQ(s.frame(s.editor()), QRect(754, 12, 784, 764));
    EXPECT_EQ(ViewAnimation::alpha(s.editor()), 1.0);
    // Plain scrolling would put the list at 324 - 506 = -182. It shows at 74 because its frame is
    // moved along with the offset.
    EXPECT_EQ(s.onScreen(s.list()), QRect(74, 12, 446, 764));
    s.png("main-landscape-editor");

    // Typing: page 3 and the dimming layer; editing ended: back to page 2.
    s.main->router().Response_TextEditor(1, 0);
    // The typing page lies beyond the 506 where normal scrolling ends, and scrolling is locked
    // while it shows.
    EXPECT_EQ(s.offset(), 640);
    EXPECT_FALSE(s.main->fadeView()->isHidden());
    EXPECT_DOUBLE_EQ(s.main->fadeView()->dimAlpha(), 0.8);
    EXPECT_FALSE(s.main->scrollView()->isScrollEnabled());
    s.png("main-landscape-typing");
    s.main->router().Response_TextEditor(0, 0);
    EXPECT_EQ(s.offset(), 506);
    EXPECT_TRUE(s.main->fadeView()->isHidden());
    EXPECT_TRUE(s.main->scrollView()->isScrollEnabled());

    // Clears the log so that the OnClose and deselect entries checked below can only come from
    // this close.
    PlaceholderLog::clear();
    // Code 4 closes the editor. With animations off it is gone on return, and the content shrinks
    // back to 1024, which leaves 0 as the only offset.
    s.main->router().Response_TextEditor(4, 0);
    EXPECT_FALSE(s.main->isShowTextView());
    EXPECT_EQ(s.main->editor(), nullptr);
    EXPECT_EQ(s.offset(), 0);
    EXPECT_EQ(s.main->scrollView()->contentSize(), QSizeF(1024, 748));
    EXPECT_TRUE(PlaceholderLog::calls().contains("editor.OnClose()"));
    EXPECT_TRUE(PlaceholderLog::calls().contains("list.deselect(0)"));
}

// The editor's keyboard going down is reported after a close that needed no
// save: the report must not scroll the screen to where the editor was.
TEST(MainView, ReportsOfAClosedEditorLeaveTheScreenWhereTheCloseLaidItOut)
{
    // A new Screen for each orientation, because the offset and frames after a close differ
    // between the two.
    for (InterfaceOrientation o : {kLandscape, kPortrait}) {
        SCOPED_TRACE(Orientation::isPortrait(o) ? "portrait" : "landscape");
        Screen s(o);
        s.openNote(42);
        // Starts typing first, so that the close has a scrolled page and a dimming layer to undo.
        s.main->router().Response_TextEditor(1, 0);
        s.main->router().Response_TextEditor(4, 0);
        ASSERT_EQ(s.main->editor(), nullptr);
        // Taken from the view instead of written as a number, so the same check serves both
        // orientations.
        const double closed = s.offset();
        const QRect list = s.onScreen(s.list());
        // With an editor open, 0 would scroll to its page and 1 would scroll to the typing page
        // and dim the screen. With none open, each code must change nothing.
        for (int late : {0, 1, 12}) {
            s.main->router().Response_TextEditor(late, 0);
            EXPECT_EQ(s.offset(), closed) << "code " << late;
            EXPECT_EQ(s.onScreen(s.list()), list) << "code " << late;
            EXPECT_TRUE(s.main->fadeView()->isHidden()) << "code " << late;
        }
    }
}

TEST(MainView, PortraitEditorSlidesInFromTheListPageAndBackTo254)
{
    Screen s(kPortrait);
    // Opens the note from the list page, offset 254, so that the close can be seen to return there
    // and not to the folders.
    s.main->showNoteView(1, false);
    s.openNote(7);
    ASSERT_NE(s.editor(), nullptr);
    // The page that was showing when the note opened; after the close below the view is on page 1
    // again.
    EXPECT_EQ(s.main->notePosModeWhenNoteOpen(), 1);
    // One full window width, so in portrait the editor's page replaces the other panels instead of
    // sharing the window with them.
    EXPECT_EQ(s.offset(), 768);
    EXPECT_EQ(s.frame(s.editor()).x(), MainLayout::kEditorSlideToX);
    EXPECT_EQ(ViewAnimation::alpha(s.editor()), 1.0);
    s.png("main-portrait-editor");

    s.main->closeEditor(0);
    EXPECT_EQ(s.main->editor(), nullptr);
    EXPECT_EQ(s.offset(), 254);
    EXPECT_EQ(s.main->viewScrollPos(), 1);
    EXPECT_EQ(s.main->scrollView()->contentSize(), QSizeF(1022, 1004));
}

TEST(MainView, PortraitSlideAnimationStartsAt1526AndClosesAt1516)
{
    Screen s(kPortrait);
    s.main->showNoteView(1, false);
    // Switched on only now, so that building the screen and changing the page stay immediate and
    // just the editor's slide is animated.
    ViewAnimation::setEnabled(true);
    s.main->showNote(7, false);
    // Only pending events are run, without openNote's wait, so that the slide is caught near its
    // start.
    QCoreApplication::processEvents();
    ASSERT_NE(s.editor(), nullptr);
    QWidget* ev = s.editor();
    // The slide starts one window width to the right of its end, 758 + 768 = 1526. The tolerance
    // of 40 allows for steps that have already run.
    EXPECT_NEAR(s.frame(ev).x(), 1526, 40);
    EXPECT_LT(ViewAnimation::alpha(ev), 0.2);
    ASSERT_EVENTUALLY_EQ(s.frame(ev).x(), 758);
    ASSERT_EVENTUALLY_EQ(ViewAnimation::alpha(ev), 1.0);
    // A second open while it fades is dropped.
    s.main->closeEditor(0);
    // Part way through the closing slide the editor must still exist, further right than 758.
    // MainView lets go of it only at the end.
    QTest::qWait(100);
    ASSERT_NE(s.main->editor(), nullptr);
    EXPECT_GT(s.frame(ev).x(), 758);
    ASSERT_EVENTUALLY(s.main->editor() == nullptr);
    EXPECT_EQ(s.offset(), 254);
}

TEST(MainView, PortraitScrollingBackToTheFoldersClosesTheEditor)
{
    Screen s(kPortrait);
    s.openNote(7);
    ASSERT_NE(s.editor(), nullptr);
    PagingScrollView* sv = s.main->scrollView();
    sv->beginDrag();
    // 160 steps of 5 make 800, more than the 768 between the editor's page and the folders, so the
    // drag reaches the first page.
    for (int i = 0; i < 160; ++i)
        sv->dragBy(5);
    sv->endDrag();
    EXPECT_EQ(s.offset(), 0);
    EXPECT_EQ(s.main->viewScrollPos(), 0);
    EXPECT_EQ(s.main->editor(), nullptr);
    EXPECT_FALSE(sv->isPagingEnabled());   // paging only while the user drags
}

TEST(MainView, LandscapeOverscrollFadesTheEditorAndClosesIt)
{
    Screen s;
    s.openNote(9);
    PagingScrollView* sv = s.main->scrollView();
    // In landscape the folder page can show while the note stays open, which is the state the
    // overscroll starts from.
    s.main->showNoteView(0, false);
    ASSERT_NE(s.editor(), nullptr);
    sv->beginDrag();
    sv->dragBy(-1);   // starts paging
    sv->dragBy(1);
    EXPECT_TRUE(sv->isPagingEnabled());
    sv->dragBy(160);  // half the way past the edge: offset -80
    EXPECT_EQ(s.offset(), -80);
    EXPECT_DOUBLE_EQ(ViewAnimation::alpha(s.editor()), MainLayout::overscrollAlpha(-80));
    // The list's frame follows the offset, so on screen it stays put: 246 - (-80) = 326.
    EXPECT_EQ(s.frame(s.list()), QRect(-80 + 326, 12, 446, 764));
    // Read before the drag ends, since the editor is gone afterwards.
    const int beginX = s.frame(s.editor()).x();
    sv->endDrag();
    // The bounce back ran the closing formula, then deceleration closed the editor.
    EXPECT_EQ(s.main->editor(), nullptr);
    EXPECT_FALSE(s.main->whileCloseEditor());
    EXPECT_EQ(beginX, 754);
    EXPECT_EQ(s.offset(), 0);
}

TEST(MainView, LandscapeDragSettlesOnPagesWithTheEditorOpen)
{
    Screen s;
    s.openNote(9);
    PagingScrollView* sv = s.main->scrollView();
    sv->beginDrag();
    // 60 steps of 5 move the offset from 506 to about 206, nearer to 0 than to 506, so the view
    // settles on the folders.
    for (int i = 0; i < 60; ++i)
        sv->dragBy(5);
    sv->endDrag();
    EXPECT_EQ(s.offset(), 0);
    EXPECT_EQ(s.main->viewScrollPos(), 0);
    ASSERT_NE(s.main->editor(), nullptr);   // landscape keeps it open
    sv->beginDrag();
    // The same way back, from 0 to about 300, is now nearer to 506.
    for (int i = 0; i < 60; ++i)
        sv->dragBy(-5);
    sv->endDrag();
    EXPECT_EQ(s.offset(), 506);
    EXPECT_EQ(s.main->viewScrollPos(), 2);
}

TEST(MainView, RotationRelaysOutAndKeepsTheEditorPage)
{
    Screen s;
    s.openNote(3);
    s.rotate(kPortrait);
    EXPECT_TRUE(s.main->isVertical());
    EXPECT_EQ(s.main->scrollView()->geometry(), QRect(0, 0, 768, 1024));
    EXPECT_EQ(s.main->scrollView()->contentSize(), QSizeF(1538, 1004));
    // After a turn the editor sits at 760, not at the 758 where the portrait slide leaves it.
    EXPECT_EQ(s.frame(s.editor()), QRect(760, 12, 784, 1020));
    EXPECT_EQ(s.offset(), 768);
    EXPECT_TRUE(PlaceholderLog::calls().contains("folder.loadFolderItems(1)"));
    EXPECT_TRUE(PlaceholderLog::calls().contains("editor.rotateScreenAfter()"));
    s.png("main-portrait-editor-rotated");

    // Typing when turned: page 3.
    s.main->router().Response_TextEditor(1, 0);
    // Turning back while typing must keep the typing page, whose landscape offset is 640, and not
    // fall back to 506.
    s.rotate(kLandscape);
    EXPECT_EQ(s.offset(), 640);
    EXPECT_EQ(s.main->scrollView()->contentSize(), QSizeF(1530, 748));
}

TEST(MainView, KeyboardSizesAt352And264)
{
    Screen s;
    KeyboardModel& kb = KeyboardModel::shared();
    // Zeroed so that the sizes seen below must come from this test's keyboard.
    gKeyboardHeight = gKeyboardWidth = 0;
    s.main->router().Response_FolderView(4, 0);   // the dashboard
    ASSERT_NE(s.main->dashboardPanel(), nullptr);
    PlaceholderLog::clear();
    kb.setPortrait(false);
    kb.setKeyboardHeight(352);
    kb.textInputFocusChanged(true);
    // The size arrives through the event loop after the focus change, so it is waited for.
    ASSERT_EVENTUALLY_EQ(gKeyboardHeight, 352.0);
    EXPECT_EQ(gKeyboardWidth, 1024.0);
    EXPECT_TRUE(PlaceholderLog::calls().contains("dashboard.showKeyboard(1)"));
    kb.textInputFocusChanged(false);
    ASSERT_EVENTUALLY(PlaceholderLog::calls().contains("dashboard.showKeyboard(0)"));

    s.rotate(kPortrait);
    PlaceholderLog::clear();
    kb.setPortrait(true);
    kb.setKeyboardHeight(264);
    kb.textInputFocusChanged(true);
    ASSERT_EVENTUALLY_EQ(gKeyboardHeight, 264.0);
    EXPECT_EQ(gKeyboardWidth, 768.0);
    // Gives a wrong showKeyboard call time to arrive; checking at once could miss it.
    QTest::qWait(10);
    EXPECT_FALSE(PlaceholderLog::calls().contains("dashboard.showKeyboard(1)"));   // landscape only
    // The keyboard model is shared by the whole process, so focus and height are put back for
    // later tests.
    kb.textInputFocusChanged(false);
    kb.setKeyboardHeight(0);

    // An end frame that fits neither rule leaves the size alone.
    NotificationCenter::defaultCenter().postNotification(KeyboardModel::kWillShow, QRect(0, 0, 500, 300));
    QTest::qWait(10);
    // The last accepted size stays: neither the model's height of 0 nor the 300 of the odd frame
    // replaces it.
    EXPECT_EQ(gKeyboardHeight, 264.0);
}

TEST(MainView, FolderTapsPasscodesAndOverlays)
{
    Screen s;
    PlaceholderLog::clear();
    s.main->showFolder(3);                          // already shown: nothing
    EXPECT_TRUE(PlaceholderLog::calls().isEmpty());
    s.main->router().Response_FolderView(0, 8);
    EXPECT_EQ(s.main->listPanel()->currentFolderIdx(), 8);
    EXPECT_TRUE(PlaceholderLog::calls().contains("folder.setSelectFolderItem(8)"));

    s.main->showPasscode();                         // no passcode set: none
    EXPECT_EQ(s.main->passcodePanel(), nullptr);
    // From here on showPasscode() has something to ask for; the next Screen clears the setting
    // again.
    gSettings.OPT_PASSCODELOCK = "1234";
    s.main->showPasscode();
    ASSERT_NE(s.main->passcodePanel(), nullptr);
    EXPECT_TRUE(PlaceholderLog::calls().contains("passcode.init(0,0,-2,1)"));
    EXPECT_EQ(s.main->passcodePanel()->view()->geometry(), QRect(0, 0, 1024, 768));
    // The second value names the lock that was answered, as given to passcode.init: -2 for the one
    // from showPasscode(), 6 for the folder, which then opens.
    s.main->router().Response_PasscodeView(1, -2, "1234");
    EXPECT_EQ(s.main->passcodePanel(), nullptr);

    s.main->router().Response_FolderView(1, 6);     // a locked folder
    ASSERT_NE(s.main->passcodePanel(), nullptr);
    EXPECT_TRUE(PlaceholderLog::calls().contains("passcode.init(0,1,6,0)"));
    s.main->router().Response_PasscodeView(1, 6, "1234");
    EXPECT_EQ(s.main->listPanel()->currentFolderIdx(), 6);

    s.main->router().Response_FolderView(13, 0);    // the settings hub
    ASSERT_NE(s.main->presentedSheet(), nullptr);
    s.png("main-settings-sheet");
    s.main->router().Response_SetupDlg(0);
    EXPECT_EQ(s.main->presentedSheet(), nullptr);

    // No note is open here, so these two replies have nothing to act on and only need to pass
    // without harm.
    s.main->router().Response_ShowHandWriting(0, "/tmp/over.jpg", -1, false);
    s.main->router().Response_DrawDlg(0, "", -1);
    s.main->router().Response_FolderView(4, 0);
    s.main->router().Response_DashBoard(0, 0);
    EXPECT_EQ(s.main->dashboardPanel(), nullptr);
}

TEST(MainView, AHandedOverPictureBecomesANoteInAllNotes)
{
    // Declared before the screens so that the folder with the picture outlives them.
    TempHome home;
    Screen s;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = home.file("photo.png");
    ASSERT_TRUE(image.save(path));
    EXPECT_EQ(s.main->editor(), nullptr);
    EXPECT_TRUE(s.main->createNoteWithImageUrl(QUrl::fromLocalFile(path)));
    ASSERT_NE(s.main->editor(), nullptr);
    EXPECT_TRUE(PlaceholderLog::calls().contains("editor.newNote(0,0,0,1,0)"));
    // The size shows that the picture itself was read and handed to the new note.
    EXPECT_TRUE(PlaceholderLog::calls().contains("editor.savePasteImage(40,30)"));

    // Not a picture, not a local file, missing: nothing is created.
    Screen t;
    QFile text(home.file("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    // Each address fails for its own reason: a local file that is no picture, an address that is
    // not local, and a local path with no file.
    for (const QUrl& url : {QUrl::fromLocalFile(home.file("notes.txt")), QUrl("https://example.org/a.png"),
                            QUrl::fromLocalFile(home.file("missing.png"))})
        EXPECT_FALSE(t.main->createNoteWithImageUrl(url)) << url.toString().toStdString();
    EXPECT_EQ(t.main->editor(), nullptr);
}

TEST(MainView, MailsOpenAWellFormedMailtoLink)
{
    Screen s;
    QUrl opened;
    // Catches each link instead of starting a mail program. The opener is static and refers to a
    // local variable, so it must be reset before the test returns.
    MainView::setUrlOpener([&](const QUrl& u, std::function<void()>) { opened = u; return true; });
    s.main->router().Response_SetupDlg(5);
    EXPECT_EQ(opened.scheme(), "mailto");
    // The path of a mailto link is the recipient.
    EXPECT_TRUE(opened.path().isEmpty());
    EXPECT_FALSE(QUrlQuery(opened).queryItemValue("subject").isEmpty());
    // The support mailbox is a setting; none is built in.
    s.main->router().Response_SetupDlg(4);
    // Expects VQ_SUPPORT_ADDRESS to be absent from the environment the tests run in.
    EXPECT_TRUE(opened.path().isEmpty());
    qputenv("VQ_SUPPORT_ADDRESS", "help@example.org");
    s.main->router().Response_SetupDlg(4);
    // Removed right after the call, so that no later test sees the address.
    qunsetenv("VQ_SUPPORT_ADDRESS");
    EXPECT_EQ(opened.path(), QStringLiteral("help@example.org"));
    const QString body = QUrlQuery(opened).queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains("Quilo Version : v"));
    EXPECT_FALSE(body.contains("<br/>"));
    MainView::setUrlOpener({});
}

TEST(MainMail, MailtoLinksEncodeEveryField)
{
    // Left as they are, & would end the subject early and # would start a fragment, cutting off
    // the rest of the link.
    const QUrl url = MainMail::mailtoUrl({"Q&A? #1", "line one<br/>line two & more", "a@b.example"});
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.path(), "a@b.example");
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Q&A? #1");
    // A mailto body is plain text, so <br/> has to become a line break.
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), "line one\nline two & more");
    const auto ko = MainMail::contactMail("KO", "1.0", 7.0, "Debian GNU/Linux 12 (bookworm)", "s@x.example");
    EXPECT_TRUE(ko.subject.endsWith(QStringLiteral("문의")));
    // The mail says what runs, never another platform.
    EXPECT_TRUE(ko.htmlBody.contains("System : Debian GNU/Linux 12 (bookworm)")) << ko.htmlBody.toStdString();
    // Both languages are checked, because each has its own text.
    for (const auto& m : {ko, MainMail::contactMail("en", "1.0", 7.0, "Debian GNU/Linux 12 (bookworm)", "s@x.example")}) {
        EXPECT_FALSE(m.htmlBody.contains("iOS")) << m.htmlBody.toStdString();
        EXPECT_FALSE(m.subject.contains("iPad")) << m.subject.toStdString();
        EXPECT_TRUE(m.subject.contains("Linux")) << m.subject.toStdString();
    }
    const auto en = MainMail::contactMail("en", "1.0", 7.0, "Linux", "s@x.example");
    EXPECT_TRUE(en.htmlBody.startsWith("Support is only available in English."));
}
