/*
 * Drives the assembled app for desktop tests: it starts it on a temporary home, sends mouse, key
 * and wheel events into its window, and looks up the panels, popovers, alerts and sheets that come
 * of them. SetUp and startAgain both go through start, which builds the app with makeApp and waits
 * until its main view and calendars are there, so the other helpers may rely on them. Helpers that
 * return a pointer or an index report failure as null or -1, while the void ones use fatal
 * assertions, which leave only the helper itself. All share the one app, its home and the global
 * settings.
 */
#include "AppFixture.h"

#include "ChooserRows.h"

#include "Eventually.h"

#include "app/assembly/AppAssembly.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/hub/SetupDlg.h"
#include "toolkit/controls/GroupedTable.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/main/MainChildren.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "platform/popover/Popover.h"
#include "platform/ui/AlertOverlay.h"
#include "shell/panel/FolderView.h"
#include "shell/dashboard/DashBoard.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QWheelEvent>

void AppFixture::SetUp()
{
    // The home comes before the app and goes after it, so it is there for as long as an app runs.
    home = std::make_unique<TempHome>();
    ViewAnimation::setEnabled(false);
    // Alerts go to the fixture's own presenter, where a test counts and answers them; a test that
    // wants them drawn in the window sets the presenter back to null.
    AlertPresenter::setCurrent(&alerts);
    // A fatal assertion inside start returns only from start; this wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(start());
}

void AppFixture::startAgain(const QStringList& handedOver)
{
    // The old app must be gone before the next is built: assigning over it would construct the
    // second while the first still lives. The home stays, so the new app starts on what the old
    // one left there.
    app.reset();
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(start(handedOver));
}

void AppFixture::makeApp(const QStringList& handedOver)
{
    // The settings are global and outlive an app, so values of an earlier run in this process
    // would otherwise reach the new one.
    gSettings.clear();
    app = std::make_unique<QuiloHDAppDelegate>(nullptr, assembleMainChildren());
    app->setQuiet(true);
    // Quitting does nothing here, so the app can be asked to quit without ending the test process.
    app->setQuitAction([] {});
    // Files are opened before initApp has run, as when the app is launched with them; handOver
    // covers files that reach an app already running.
    for (const QString& f : handedOver)
        app->openURL(QUrl::fromLocalFile(f));
}

void AppFixture::start(const QStringList& handedOver)
{
    makeApp(handedOver);
    ASSERT_TRUE(app->initApp()) << app->startError().toStdString();
    ASSERT_EVENTUALLY(app->desktopView() != nullptr);
    ASSERT_EVENTUALLY(app->steps().contains("showMainView"));
    // The device's items join the screens once its calendars answer.
    ASSERT_EVENTUALLY(app->calendarsAnswered());
    // Has to follow makeApp, whose clearing of the settings would undo it.
    gSettings.animateTransitions = false;
    // A screen smaller than the interface (the plain offscreen one, when the
    // binary is run by hand) would have it drawn scaled through a graphics
    // view; a desktop screen, as ctest gives these tests, shows it 1:1.
    app->mainWindow()->applyScale(1.0);
    // Key events and focus checks need an active window. The result of the wait is dropped, so a
    // window that does not become active fails no test at this point.
    app->window()->activateWindow();
    (void)QTest::qWaitForWindowActive(app->window());
}

void AppFixture::TearDown()
{
    // The listener goes first, as its slot calls into the app.
    running.reset();
    app.reset();
    QCoreApplication::processEvents();
    // The presenter is a member of this fixture and must not stay current once the fixture is
    // destroyed; animations, too, are switched back on because the switch is shared by the whole
    // process.
    AlertPresenter::setCurrent(nullptr);
    ViewAnimation::setEnabled(true);
    home.reset();
}

MainView* AppFixture::main() const { return app->desktopView(); }
QWidget* AppFixture::window() const { return app->window(); }

void AppFixture::pressEscape()
{
    // Sent to the focused widget, as a real key would be, and to the interface when nothing has
    // the focus.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : window(), Qt::Key_Escape);
    QCoreApplication::processEvents();
}

NavController* AppFixture::sheetStack() const
{
    // Null while no sheet is up, so this can be polled inside a wait.
    QWidget* sheet = main()->presentedSheet();
    return sheet ? sheet->findChild<NavController*>() : nullptr;
}

void AppFixture::wheel(QWidget* w, const QPoint& pos, const QPoint& angle)
{
    // The position is in the widget's own coordinates. Only the angle is filled in, with no pixel
    // delta: 120 is one notch of a wheel, and a negative y scrolls down.
    QWheelEvent e(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Only spontaneous wheel events travel up to the parents.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
    QCoreApplication::processEvents();
}

ListView* AppFixture::list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }

TextEditor* AppFixture::editor() const
{
    // The cast is unchecked but keeps a null pointer null, so callers get null while the main view
    // has no editor.
    auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
    return e ? e->editor() : nullptr;
}

FolderView* AppFixture::folders() const { return dynamic_cast<FolderView*>(main()->folderPanel()); }

NavController* AppFixture::openEditFolders()
{
    FolderView* panel = folders();
    if (!panel)
        return nullptr;
    // Clicked directly rather than by mouse, and the popover is looked up after a single round of
    // events, without a wait.
    panel->editFoldersButton()->click();
    QCoreApplication::processEvents();
    return panel->popover() ? qobject_cast<NavController*>(panel->popover()->content()) : nullptr;
}

Data_Note AppFixture::typedItem(int kind, const QString& title, int folder)
{
    // Only built in memory, with no index of its own yet; addNote and openStored are what store
    // such an item.
    Data_Note n;
    n.setNoteType(kind);
    n.setTitle(title);
    n.setSettitle(1);
    n.setFolderidx(folder);
    n.setCreatedate(Clock::now());
    n.setRegdate(Clock::now());
    return n;
}

int AppFixture::addNote(const QString& title, int folder, int daysAgo)
{
    Data_Note note = typedItem(0, title, folder);
    // Replaces the dates typedItem set to now. The clock counts seconds, so 2 days ago is 172800
    // less.
    note.setCreatedate(Clock::now() - daysAgo * 86400.0);
    note.setRegdate(Clock::now() - daysAgo * 86400.0);
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, title, title);
    // A failed insert gives -1, not an exception or a failed assertion, so the caller has to
    // check.
    return stored ? stored->idx() : -1;
}

std::pair<int, int> AppFixture::hubRow(HubRows::Action action)
{
    // The first row with the action wins, and rows are counted within their section: the first row
    // of the third section is {2, 0}. An action that no row has gives {-1, -1}.
    const QList<HubRows::Section> sections = HubRows::sections();
    for (int s = 0; s < sections.size(); ++s)
        for (int r = 0; r < sections[s].rows.size(); ++r)
            if (sections[s].rows[r].action == action)
                return {s, r};
    return {-1, -1};
}

NavController* AppFixture::pressHubRow(HubRows::Action action)
{
    FolderView* panel = folders();
    if (!panel)
        return nullptr;
    tap(panel->setupButton());
    if (!QTest::qWaitFor([&] { return sheetStack() != nullptr; }, kEventuallyMs))
        return nullptr;
    NavController* nav = sheetStack();
    auto* hub = qobject_cast<SetupDlg*>(nav->root());
    if (!hub)
        return nullptr;
    const auto [section, row] = hubRow(action);
    GroupedTable* table = hub->table();
    const TableIndex index{section, row};
    // Scrolls a notch at a time until the row's foot is inside the viewport, reading its rectangle
    // anew as it moves. The limit of 10 keeps a row that cannot be reached from looping forever.
    for (int i = 0; i < 10 && table->rowRect(index).bottom() > table->viewport()->height(); ++i)
        wheel(table->viewport(), table->viewport()->rect().center(), QPoint(0, -120));
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                      table->viewport()->mapTo(top(), table->rowRect(index).center()));
    QCoreApplication::processEvents();
    // Returned straight after the click, so a caller that needs the row's screen has to wait for
    // it, for instance on the stack's depth.
    return nav;
}

bool AppFixture::openStored(Data_Note& note, const QString& text)
{
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, text, QString());
    if (!stored)
        return false;
    // The store chooses the index; it is written back so that the caller's note can be compared
    // with the stored one.
    note.setIdx(stored->idx());
    // A folder index of 0 or below opens the list of folder 0; a note in folder 3 is opened from
    // folder 3.
    return openFromList(note.idx(), note.folderidx() > 0 ? note.folderidx() : 0);
}

bool AppFixture::openFromList(int idx, int folder)
{
    // Goes by way of another folder, so that the second call is a real change even if the wanted
    // folder was already shown: 3 is reached through 0, and 0 through -1.
    main()->showFolder(folder == 0 ? -1 : 0);
    main()->showFolder(folder);
    const bool listed = QTest::qWaitFor([&] {
        // While the list loads, its notes may still be those of the folder before.
        if (list()->isLoading())
            return false;
        for (const Data_Note& n : list()->noteArray())
            if (n.idx() == idx)
                return true;
        return false;
    }, kEventuallyMs);
    if (!listed)
        return false;
    // The list's click handler is called directly, so the row need not be scrolled into view.
    list()->responseClickNote(idx);
    // An editor may already be open on another note, so its presence is not enough: the wait ends
    // only when it holds this index.
    const bool open = QTest::qWaitFor([&] { return editor() && editor()->memoData() && editor()->memoData()->idx() == idx; },
                                      kEventuallyMs);
    QCoreApplication::processEvents();
    return open;
}

void AppFixture::typeAtTheEndOfTheFirstLine(const QString& text)
{
    ASSERT_NE(editor(), nullptr);
    auto* body = qobject_cast<QTextEdit*>(editor()->body()->widget());
    ASSERT_NE(body, nullptr);
    // A separate cursor on the same document: moving it leaves the visible caret alone and only
    // yields the point to click.
    QTextCursor c(body->document());
    c.movePosition(QTextCursor::EndOfBlock);
    const QPoint at = body->cursorRect(c).center();
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, body->viewport()->mapTo(top(), at));
    QCoreApplication::processEvents();
    ASSERT_EVENTUALLY(body->hasFocus());
    // The click may put the caret next to the last character instead of after it; End settles
    // that.
    QTest::keyClick(top()->windowHandle(), Qt::Key_End);
    // Characters pass through Latin-1 here, so text outside it cannot be typed this way; type()
    // carries any character.
    for (QChar ch : text)
        QTest::keyClick(top()->windowHandle(), ch.toLatin1());
    QCoreApplication::processEvents();
    ASSERT_TRUE(body->toPlainText().contains(text));
}

void AppFixture::type(const QString& text)
{
    for (QChar c : text) {
        // ASCII letters and digits have key codes equal to their upper-case character, so 'a'
        // gives 0x41, Key_A. Others, such as 'é' or '%', go out as an unknown key and arrive
        // through the event's text alone.
        const Qt::Key key = c == QLatin1Char('\n') ? Qt::Key_Return
                            : c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode())
                            : c == QLatin1Char(' ') ? Qt::Key_Space
                                                    : Qt::Key_unknown;
        // A newline is sent as "\r", the text a real Return key carries.
        QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), key,
                            c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c), Qt::NoModifier);
    }
    QCoreApplication::processEvents();
}

void AppFixture::clickAt(QWidget* w, const QPoint& at)
{
    const QPoint inWindow = w->mapTo(window(), at);
    // The click goes to the innermost widget at that point, which may be a child of the given one
    // or something lying over it.
    QWidget* target = window()->childAt(inWindow);
    if (!target)
        target = w;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window(), inWindow));
    QCoreApplication::processEvents();
}

QWidget* AppFixture::top() const { return window()->window(); }

bool AppFixture::handOver(const QStringList& files)
{
    // The name is derived from the home's path, so both ends below meet on the same server.
    const QString name = SingleInstance::serverNameFor(home->path());
    if (!running) {
        running = std::make_unique<SingleInstance>(name);
        if (!running->listen())
            return false;
        // Reads the app when files arrive, not when connected, so after startAgain the same
        // listener serves the new app.
        QObject::connect(running.get(), &SingleInstance::filesReceived, running.get(), [this](const QStringList& got) {
            for (const QString& f : got)
                app->openURL(QUrl::fromLocalFile(f));
        });
    }
    // Plays the second launch inside this process: it never listens, only passes its files to the
    // listener above.
    SingleInstance second(name);
    return second.handOver(files, 1000);
}

QString AppFixture::writePicture(const QString& name) const
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = home->file(name);
    // The file format follows the name's suffix, so the name needs one of an image type. An empty
    // string means that the picture could not be written.
    return picture.save(file) ? file : QString();
}

void AppFixture::tap(QWidget* control)
{
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible());
    // Sent to the window rather than the control, so the event is routed as a real click is and
    // anything covering the control gets it instead.
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, control->mapTo(top(), control->rect().center()));
    QCoreApplication::processEvents();
}

void AppFixture::tapWhenEnabled(QWidget* control)
{
    ASSERT_NE(control, nullptr);
    // A disabled control would swallow the click without a trace, so it is waited for first.
    ASSERT_EVENTUALLY(control->isVisible() && control->isEnabled());
    tap(control);
}

void AppFixture::chooseInFolderChooser(NavController* nav, int folder)
{
    ASSERT_NE(nav, nullptr);
    auto* chooser = qobject_cast<EditFolderListDlg*>(nav->root());
    ASSERT_NE(chooser, nullptr);
    (void)chooser->table()->viewport()->grab();   // laid out, as once drawn
    const std::optional<QPoint> pick = folderRowInWindow(*chooser, folder, *top());
    ASSERT_TRUE(pick);
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, *pick);
    QCoreApplication::processEvents();
    // The choice must have been taken before Done is pressed, or the old folder would be
    // confirmed.
    ASSERT_EVENTUALLY(chooser->logic().selIdx() == folder);
    ASSERT_NE(nav->leftButton(), nullptr);
    tap(nav->leftButton());   // Done
}


namespace {

// Pictures of a test run in both orientations are named after its parameter
// ("landscape" or "portrait").
QString orientationSuffix()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A test without a parameter gets no suffix. For one named "Turns/landscape" the part after
    // the last slash gives "-landscape".
    if (!test || !test->value_param())
        return {};
    return QStringLiteral("-") + QString::fromStdString(test->name()).section(QLatin1Char('/'), -1);
}

} // namespace

void AppFixture::shot(const QString& name) const
{
    // The top-level window, so that popovers (its children over the
    // interface) are in the picture; cut to the interface.
    // (A scaled interface is drawn through a view instead: then the interface alone.)
    QWidget* top = app->mainWindow();
    const QPixmap picture = top && top->isAncestorOf(window())
                                ? top->grab(QRect(window()->mapTo(top, QPoint(0, 0)), window()->size()))
                                : window()->grab();
    // The suffix tells the test's parameter, not how the window stands now: "map-turned-portrait"
    // in the landscape run is saved as "map-turned-portrait-landscape.png". A failed save is not
    // reported.
    picture.save(testOutputDir(QStringLiteral("app-assembly")) + QLatin1Char('/') + name + orientationSuffix() + ".png");
}

bool AppFixture::turnTo(InterfaceOrientation orientation)
{
    const bool turned = app->mainWindow()->rotateTo(orientation);
    // Turning fits the interface to the screen again; keep it 1:1 as at the start.
    app->mainWindow()->applyScale(1.0);
    QCoreApplication::processEvents();
    return turned;
}

bool AppFixture::pressRotate()
{
    // The key press returns nothing, so success is read from the orientation having changed.
    const InterfaceOrientation before = app->mainWindow()->orientation();
    QTest::keyClick(top()->windowHandle(), Qt::Key_R, Qt::ControlModifier);
    app->mainWindow()->applyScale(1.0);
    QCoreApplication::processEvents();
    return app->mainWindow()->orientation() != before;
}

void AppFixture::expectPointsAt(const Popover* pop, const QRect& anchor)
{
    // The arrow names the side it points to, so with Up the panel lies below the anchor. A QRect's
    // bottom is top + height - 1: an anchor at y 10 and 20 high ends at 29, and a panel starting
    // at 29 still passes. The anchor has to be in the popover's coordinates, like the panel.
    const QRect panel = pop->panelRect();
    switch (pop->arrow()) {
    case Popover::Arrow::Up:
        EXPECT_GE(panel.top(), anchor.bottom());
        EXPECT_TRUE(panel.left() <= anchor.center().x() && anchor.center().x() <= panel.right());
        break;
    case Popover::Arrow::Down:
        EXPECT_LE(panel.bottom(), anchor.top());
        EXPECT_TRUE(panel.left() <= anchor.center().x() && anchor.center().x() <= panel.right());
        break;
    case Popover::Arrow::Right:
        EXPECT_LE(panel.right(), anchor.left());
        EXPECT_TRUE(panel.top() <= anchor.center().y() && anchor.center().y() <= panel.bottom());
        break;
    case Popover::Arrow::Left:
        EXPECT_GE(panel.left(), anchor.right());
        EXPECT_TRUE(panel.top() <= anchor.center().y() && anchor.center().y() <= panel.bottom());
        break;
    case Popover::Arrow::None: ADD_FAILURE() << "no arrow"; break;
    }
    EXPECT_TRUE(QRect(QPoint(0, 0), pop->size()).contains(panel)) << "inside the window";
}

Popover* AppFixture::shownPopover() const
{
    // Searched from the top-level window, as popovers are children of that and not of the
    // interface. With several visible, the first found is returned.
    for (Popover* p : top()->findChildren<Popover*>())
        if (p->isVisible())
            return p;
    return nullptr;
}

AlertOverlay* AppFixture::shownAlert() const
{
    for (AlertOverlay* a : top()->findChildren<AlertOverlay*>())
        if (a->isVisible())
            return a;
    return nullptr;
}

bool AppFixture::showsAsDrawnAfresh(QWidget* part) const
{
    // The window is pictured before and after the part repaints, and one differing pixel gives
    // false, so nothing else, such as a blinking caret, may change in between.
    const QImage shown = top()->grab().toImage();
    part->update();
    QCoreApplication::processEvents();
    return shown == top()->grab().toImage();
}

NavController* AppFixture::openFolderOptions(const QString& folderTitle)
{
    FolderView* panel = folders();
    if (!panel)
        return nullptr;
    tap(panel->editFoldersButton());
    if (!QTest::qWaitFor([&] { return panel->popover() && qobject_cast<NavController*>(panel->popover()->content()); },
                         kEventuallyMs))
        return nullptr;
    auto* nav = qobject_cast<NavController*>(panel->popover()->content());
    auto* list = qobject_cast<EditFolderListDlg*>(nav->root());
    if (!list)
        return nullptr;
    int row = -1;
    // Matches by prefix and keeps the last hit: "Work" would also match a later "Workshop", so the
    // title given should be the start of one row only.
    for (int r = 0; r < list->logic().rowCount(); ++r)
        if (list->logic().rowTitle(r).startsWith(folderTitle))
            row = r;
    if (row < 0)
        return nullptr;
    QWidget* viewport = list->table()->viewport();
    (void)viewport->grab();   // laid out, as once drawn
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                      viewport->mapTo(top(), list->table()->accessoryButtonRect({0, row}).center()));
    // Depth 2 means that the options were pushed over the folder list; a click during the slide
    // could miss, hence the wait for its end.
    if (!QTest::qWaitFor([&] { return nav->depth() == 2 && !nav->isAnimating(); }, kEventuallyMs))
        return nullptr;
    return nav;
}

void AppFixture::deleteInEditFolders(const QString& folderTitle, bool withItsNotes)
{
    FolderView* panel = folders();
    ASSERT_NE(panel, nullptr);
    tap(panel->editFoldersButton());
    ASSERT_EVENTUALLY(panel->popover() && qobject_cast<NavController*>(panel->popover()->content()));
    // Closing may delete the popover, so it is held by a guarded pointer, and the last check takes
    // either deleted or hidden as closed.
    QPointer<Popover> pop = panel->popover();
    auto* nav = qobject_cast<NavController*>(pop->content());
    ASSERT_EVENTUALLY(!nav->isAnimating());
    auto* editFolders = qobject_cast<EditFolderListDlg*>(nav->root());
    ASSERT_NE(editFolders, nullptr);
    int row = -1;
    int folder = -1;
    // Rows that stand for no folder are passed over, and unlike openFolderOptions the title must
    // match in full.
    for (int r = 0; r < editFolders->logic().rowCount(); ++r)
        if (const auto f = editFolders->logic().folderAtRow(r); f && f->title() == folderTitle) {
            row = r;
            folder = f->idx();
        }
    ASSERT_GE(row, 0);
    GroupedTable* table = editFolders->table();
    (void)table->viewport()->grab();   // laid out, as once drawn
    const QRect minus = table->deleteControlRect({0, row});
    ASSERT_FALSE(minus.isNull());
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, table->viewport()->mapTo(top(), minus.center()));
    // Deleting takes two clicks: the minus brings out the row's delete button, whose rectangle is
    // null until then.
    ASSERT_EVENTUALLY(!table->deleteButtonRect({0, row}).isNull());
    const QRect button = table->deleteButtonRect({0, row});
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, table->viewport()->mapTo(top(), button.center()));
    // Relies on the presenter installed by SetUp; an alert drawn in the window would not be
    // counted here.
    ASSERT_EVENTUALLY(alerts.count() == 1);
    alerts.answer(LocalizedString(withItsNotes ? QStringLiteral("20_03") : QStringLiteral("20_02")));
    // The folder has to be gone from the database and from the folder panel before the popover is
    // closed.
    ASSERT_EVENTUALLY(!gDBAccess->getFolderWithIdx(folder) && !folders()->itemForFolder(folder));
    ASSERT_TRUE(pop && pop->isVisible());
    const QPoint outside(6, 6);
    // A click inside the panel would not dismiss it, so the chosen point is first checked, in the
    // popover's coordinates, to lie outside.
    ASSERT_FALSE(pop->panelRect().contains(pop->mapFrom(top(), outside)));
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, outside);
    ASSERT_EVENTUALLY(!pop || !pop->isVisible());
}

DrawDlg* AppFixture::drawing() const
{
    DrawDialog* d = main()->drawDialog();
    return d ? qobject_cast<DrawDlg*>(d->view()) : nullptr;
}

DrawDlg* AppFixture::openDrawing()
{
    if (!editor())
        return nullptr;
    tap(editor()->button(QStringLiteral("attach")));
    auto* rows = shownPopover() ? qobject_cast<PopupMenuCtrl*>(shownPopover()->content()) : nullptr;
    if (!rows)
        return nullptr;
    // The drawing is the menu's last row. Counting from the end holds with or without a camera
    // row, which shifts the indices from the front.
    tap(rows->button(rows->buttonCount() - 1));
    DrawDlg* dlg = nullptr;
    if (!QTest::qWaitFor([&] { return (dlg = drawing()) != nullptr && dlg->isVisible(); }, kEventuallyMs))
        return nullptr;
    return dlg;
}

void AppFixture::drawLine(QWidget* canvas)
{
    QWindow* win = top()->windowHandle();
    QTest::mousePress(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(60, 200)));
    // Twelve moves, at x 80 to 300 in steps of 20, give the stroke points between its ends. The
    // canvas must reach beyond (300, 200) for all of it to land there.
    for (int x = 80; x <= 300; x += 20)
        QTest::mouseMove(win, canvas->mapTo(top(), QPoint(x, 200)));
    QTest::mouseRelease(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(300, 200)));
    QCoreApplication::processEvents();
}

void AppFixture::openQuickMemo()
{
    tap(folders()->quickMemoButton());
    DashBoard* board = nullptr;
    ASSERT_EVENTUALLY((board = dynamic_cast<DashBoard*>(main()->dashboardPanel())) && board->isVisible());
    QWidget* pad = board->textPad()->textView();
    clickAt(pad, QPoint(40, 20));
    // The focus may be taken by a child of the text view, which counts as well.
    ASSERT_EVENTUALLY(pad->hasFocus() || pad->isAncestorOf(QApplication::focusWidget()));
}

std::string orientationName(const ::testing::TestParamInfo<InterfaceOrientation>& info)
{
    // Becomes the last part of the test's name, which orientationSuffix reads back for the
    // pictures.
    return info.param == InterfaceOrientation::Portrait ? "portrait" : "landscape";
}
