/*
 * Drives a started application to the point where one chosen dialog, sheet, popover or keypad is
 * up, using mouse, key and wheel events as a user would give them. A lookup by name picks the
 * step; before it runs, the sample note is opened and words are typed into it. The steps build on
 * one another: the print dialog goes through the share sheet, the delete question through the note
 * settings. They share the window through a small helper object and wait on conditions, not fixed
 * times, so the order of the calls matters. A step that succeeds leaves its dialog open for the
 * caller to end the run under it.
 */
#include "DialogSteps.h"

#include "app/QuiloHDAppDelegate.h"
#include "editor/content/NoteContent.h"
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/DrawDlgLayout.h"
#include "editor/drawing/QuickPads.h"
#include "editor/map/MapDlg.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagListPanel.h"
#include "model/Data_Folder.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "settings/passcode/PasscodeSetupDlg.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/dashboard/DashBoard.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// A bound on each step, not a timing: steps wait for what they need.
constexpr int kStepWaitMs = 20000;
// The sample note of a new data home, with a photo, a drawing and a map.
constexpr int kSampleNote = 1;

// The user's hands on the started application's window.
class Hands {
public:
    explicit Hands(QuiloHDAppDelegate& app) : app_(app) {}

    MainView* main() const { return app_.desktopView(); }
    QWidget* top() const { return app_.window()->window(); }
    // Null when no note is open, and body() below is null with it. The cast is unchecked, so it
    // rests on the main view's editor panel being an EditorPanelAdapter.
    TextEditor* editor() const
    {
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        return e ? e->editor() : nullptr;
    }
    FolderView* folders() const { return dynamic_cast<FolderView*>(main()->folderPanel()); }
    QTextEdit* body() const { return editor() ? qobject_cast<QTextEdit*>(editor()->body()->widget()) : nullptr; }
    // Null both when no drawing dialog is up and when the one that is up shows some other view.
    DrawDlg* drawing() const
    {
        DrawDialog* d = main()->drawDialog();
        return d ? qobject_cast<DrawDlg*>(d->view()) : nullptr;
    }

    // False, with what never came on stderr, when `done` did not hold in time.
    static bool waitFor(const std::function<bool()>& done, const char* what)
    {
        // The event loop runs between the checks, so animations, saves and fades move on while a
        // step waits. A condition that already holds returns at once.
        if (QTest::qWaitFor(done, kStepWaitMs))
            return true;
        std::fprintf(stderr, "quit-probe: %s never came\n", what);
        return false;
    }

    // A click of the mouse on the window where `at` of the widget is.
    void click(QWidget* w, const QPoint& at) const
    {
        // The click goes to the top-level window's handle, not to the widget, so Qt finds the
        // receiver by position. Whatever covers that point gets the click, as it would for a user.
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, w->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    // A click at the middle of a control that is shown and takes it.
    bool tap(QWidget* control, const char* what) const
    {
        // The caller reads the control's pointer once, before the wait. A null pointer therefore
        // stays null and runs out the whole bound; a control that is merely hidden or disabled can
        // still turn usable.
        if (!waitFor([&] { return control && control->isVisible() && control->isEnabled(); }, what))
            return false;
        click(control, control->rect().center());
        return true;
    }
    // Keys as the keyboard gives them, to the window.
    void key(Qt::Key k) const
    {
        QTest::keyClick(top()->windowHandle(), k);
        QCoreApplication::processEvents();
    }
    void type(const char* ascii) const
    {
        // The keys go to the window and from there to the widget with the focus, so callers first
        // wait until the right one has it.
        for (const char* c = ascii; *c; ++c)
            QTest::keyClick(top()->windowHandle(), *c);
        QCoreApplication::processEvents();
    }
    // A wheel turn over a widget as the window system gives it: a part that
    // leaves it unused passes it on to the widgets below.
    static void wheel(QWidget* w, const QPoint& pos, const QPoint& angle)
    {
        QWheelEvent e(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // QApplication::notify hands a wheel event without this flag to the widget alone, as one
        // forwarded by other code. With the flag, an event left unaccepted travels on to the
        // parents.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(w, &e);
        QCoreApplication::processEvents();
    }
    // A line across a canvas, as the mouse draws it.
    void drawLine(QWidget* canvas, int y) const
    {
        QWindow* win = top()->windowHandle();
        // One press, twelve moves from x = 80 to 300 in steps of 20, and one release make a single
        // stroke. The points are in the canvas's own coordinates, so the canvas must be more than
        // 300 wide and reach below y.
        QTest::mousePress(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(60, y)));
        for (int x = 80; x <= 300; x += 20)
            QTest::mouseMove(win, canvas->mapTo(top(), QPoint(x, y)));
        QTest::mouseRelease(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(300, y)));
        QCoreApplication::processEvents();
    }

    // Waits until the widget stays where it is on the window (a slide ended).
    bool settled(QWidget* w, const char* what) const
    {
        // A start value no widget has, so the first check cannot count as standing still.
        QPoint last(-100000, -100000);
        int still = 0;
        return waitFor([&] {
            const QPoint now = w->mapTo(top(), QPoint(0, 0));
            // Ten checks in a row must find the same place, and one move sets the count back to 0.
            // With the first check, which only records the place, that makes eleven at the least.
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 10;
        }, what);
    }

    Popover* shownPopover() const
    {
        for (Popover* p : top()->findChildren<Popover*>())
            if (p->isVisible())
                return p;
        return nullptr;
    }
    AlertOverlay* shownAlert() const
    {
        for (AlertOverlay* a : top()->findChildren<AlertOverlay*>())
            if (a->isVisible())
                return a;
        return nullptr;
    }
    bool answerAlert(int button, const char* what) const
    {
        AlertOverlay* alert = nullptr;
        // The alert is looked up afresh at each check and kept from the one that succeeded, so the
        // click below uses the alert that is up now.
        if (!waitFor([&] { return (alert = shownAlert()) != nullptr; }, what))
            return false;
        // The button is chosen by its index in the alert: 1 is Print on the share sheet, 0 is
        // Cancel on the address question.
        click(alert, alert->buttonRect(button).center());
        return true;
    }
    static bool dialogShown()
    {
        // A QDialog is a top-level window of its own, so it is looked for among the application's
        // windows, unlike the popovers and alerts, which are children of the main one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                return true;
        return false;
    }

private:
    QuiloHDAppDelegate& app_;
};

// ---- the start common to every dialog

bool typeInSampleNote(Hands& h)
{
    // Keys go to the window that has the focus.
    h.top()->activateWindow();
    // An inactive window is reported but does not end the step. The wait for the note's focus
    // further down decides whether typing is possible.
    if (!QTest::qWaitForWindowActive(h.top()))
        std::fputs("quit-probe: the window is not active\n", stderr);
    // Opened as the recent list or an alarm opens a note.
    h.main()->showNote(kSampleNote, false);
    // The checks run from left to right, each pointer tested before it is used. An alpha of 1.0
    // means that the editor has finished fading in.
    if (!Hands::waitFor([&] {
            return h.editor() && h.editor()->memoData() && h.editor()->memoData()->idx() == kSampleNote
                && h.body() && h.body()->isVisible() && ViewAnimation::alpha(h.editor()) == 1.0;
        }, "the sample note"))
        return false;
    QTextEdit* body = h.body();
    // The click below is worked out from where the text is now; on a note still sliding it would
    // land beside the line.
    if (!h.settled(body, "the note in its place"))
        return false;
    // A new cursor stands at the start of the document, so the end of its block is the end of the
    // note's first line.
    QTextCursor end(body->document());
    end.movePosition(QTextCursor::EndOfBlock);
    h.click(body->viewport(), body->cursorRect(end).center());
    if (!Hands::waitFor([&] { return body->hasFocus(); }, "the typing in the note"))
        return false;
    // Puts the caret at the very end of the line, whichever side of the last letter the click
    // chose.
    h.key(Qt::Key_End);
    // "Welcome" becomes "Welcome aboard". The line break in the check below shows that the words
    // ended the first line and did not land elsewhere. QuitsTest.cpp looks for the same text in
    // the store, so the two must change together.
    h.type(" aboard");
    return Hands::waitFor([&] { return body->toPlainText().startsWith(QLatin1String("Welcome aboard\n")); },
                          "the typed words");
}

// Ends the typing with the editor's Done (which saves).
bool doneTyping(Hands& h)
{
    if (!h.tap(h.editor()->doneButton(), "the editor's Done"))
        return false;
    // Leaving the editing state and finishing the save are separate; both are awaited so that the
    // next step does not start on a note still being written.
    return Hands::waitFor([&] { return !h.editor()->getEditingState() && !h.editor()->isSaving(); },
                          "the end of the typing");
}

// Done, then back to the list: the folder panel is in reach.
bool leaveNote(Hands& h)
{
    if (!doneTyping(h) || !h.tap(h.editor()->button(QStringLiteral("back")), "the editor's back"))
        return false;
    // After this, editor() and body() return null, so a step that needs the note cannot follow
    // leaveNote.
    return Hands::waitFor([&] { return !h.main()->editor(); }, "the editor's close");
}

// ---- the editor's dialogs

// The attach menu from the key bar (the typing goes on), then its row.
bool attachRow(Hands& h, const std::function<int(const PopupMenuCtrl&)>& row)
{
    // The row comes as a function because its index can depend on the menu, which exists only once
    // the key has been pressed.
    if (!h.tap(h.editor()->keyBar()->key(KeyBar::Attach), "the attach key"))
        return false;
    PopupMenuCtrl* rows = nullptr;
    if (!Hands::waitFor([&] {
            Popover* pop = h.shownPopover();
            return (rows = pop ? qobject_cast<PopupMenuCtrl*>(pop->content()) : nullptr) != nullptr;
        }, "the attach menu"))
        return false;
    return h.tap(rows->button(row(*rows)), "the attach menu's row");
}

DrawDlg* openDrawing(Hands& h)
{
    // Drawing is the last row of the attach menu, however many rows come before it.
    if (!attachRow(h, [](const PopupMenuCtrl& rows) { return rows.buttonCount() - 1; }))
        return nullptr;
    DrawDlg* dlg = nullptr;
    // The dialog is handed on only when fully faded in, so that strokes and taps meet it in its
    // final state.
    if (!Hands::waitFor([&] { return (dlg = h.drawing()) != nullptr && ViewAnimation::alpha(dlg) == 1.0; },
                        "the drawing dialog"))
        return nullptr;
    return dlg;
}

DrawDlg* drawALine(Hands& h)
{
    DrawDlg* dlg = openDrawing(h);
    if (!dlg)
        return nullptr;
    h.drawLine(dlg->canvas(), 200);
    // The stroke must be in the canvas's model, not just sent as mouse events: the cases built on
    // this expect a drawing to be kept, while an empty drawing is not.
    if (!Hands::waitFor([&] { return dlg->canvas()->model().currentPaintCount() == 1; }, "the line"))
        return nullptr;
    return dlg;
}

bool drawingFading(Hands& h)
{
    DrawDlg* drawn = drawALine(h);
    if (!drawn)
        return false;
    // Tapping Done runs the event loop, which may delete the dialog. The QPointer then turns null,
    // where a plain pointer would dangle in the check below.
    QPointer<DrawDlg> dlg(drawn);
    // No wait follows this tap, because waiting would let the fade finish. The state wanted is
    // short: the main view has let go of the dialog, yet it is still visible with an alpha below
    // 1.0.
    if (!h.tap(dlg->button(DrawDlgLayout::Done), "the drawing's Done"))
        return false;
    // Answered, and still on its way out.
    if (h.main()->drawDialog() || !dlg || !dlg->isVisible() || ViewAnimation::alpha(dlg) >= 1.0) {
        std::fputs("quit-probe: the drawing is not fading out\n", stderr);
        return false;
    }
    return true;
}

bool drawingAsks(Hands& h)
{
    if (!drawALine(h))
        return false;
    // With a stroke on the canvas, Escape brings up a question instead of closing. It stays
    // unanswered, with the drawing still open beneath it.
    h.key(Qt::Key_Escape);
    return Hands::waitFor([&] { return h.shownAlert() != nullptr && h.drawing(); }, "the drawing's question");
}

bool map(Hands& h)
{
    // The map's row depends on the menu: index 2 in a menu of type 7, index 1 in the others.
    if (!attachRow(h, [](const PopupMenuCtrl& rows) { return rows.menuType() == 7 ? 2 : 1; }))
        return false;
    // The content's type is checked, not just that a popover is up, since the attach menu is a
    // popover too and may still be showing.
    return Hands::waitFor([&] {
        Popover* pop = h.shownPopover();
        return pop && qobject_cast<MapDlg*>(pop->content());
    }, "the map");
}

bool photoPicker(Hands& h)
{
    if (!attachRow(h, [](const PopupMenuCtrl&) { return 0; }))
        return false;
    return Hands::waitFor(&Hands::dialogShown, "the photo picker");
}

bool photoViewer(Hands& h)
{
    // A click on the photo's card, the note's first picture.
    QTextEdit* body = h.body();
    // A picture takes one placeholder character in the text. Plain text has one character for each
    // document position, so this index also serves as a cursor position.
    const int pos = int(body->document()->toPlainText().indexOf(QChar(NoteContent::kObject)));
    if (pos < 0) {
        std::fputs("quit-probe: the note shows no picture\n", stderr);
        return false;
    }
    QTextCursor c(body->document());
    c.setPosition(pos);
    const QRect before = body->cursorRect(c);
    c.setPosition(pos + 1);
    const QRect after = body->cursorRect(c);
    // The cursor rectangles before and after the placeholder give the card's left and right edges.
    // With edges at 10 and 210, and a line starting at 40 and 150 high, the click goes to (110,
    // 115) in the viewport.
    const QPoint middle((before.left() + after.left()) / 2, before.top() + before.height() / 2);
    h.click(body->viewport(), middle);
    return Hands::waitFor([&] { return h.main()->presentedSheet() != nullptr; }, "the photo viewer");
}

bool tagList(Hands& h)
{
    // The tag row, pulled in by a wheel turn at the top of the note.
    if (!doneTyping(h))
        return false;
    QWidget* viewport = h.body()->viewport();
    // Plus 120 is one notch upward. The tap that follows waits for the button to show, which
    // covers the time the row needs to come in.
    Hands::wheel(viewport, viewport->rect().center(), QPoint(0, 120));
    if (!h.tap(h.editor()->tagField()->listButton(), "the tag list button"))
        return false;
    return Hands::waitFor([&] { return h.editor()->tagListView() && h.editor()->tagListView()->isVisible(); },
                          "the tag list");
}

bool shareSheet(Hands& h)
{
    if (!doneTyping(h) || !h.tap(h.editor()->button(QStringLiteral("share")), "the share button"))
        return false;
    return Hands::waitFor([&] { return h.shownAlert() != nullptr; }, "the share sheet");
}

bool printDialog(Hands& h)
{
    // The print dialog is reached only through the share sheet, so this step also needs the typing
    // to be ended there first.
    if (!shareSheet(h) || !h.answerAlert(1, "the share sheet's Print"))
        return false;
    return Hands::waitFor(&Hands::dialogShown, "the print dialog");
}

bool noteSettings(Hands& h)
{
    if (!doneTyping(h) || !h.tap(h.editor()->button(QStringLiteral("settings")), "the note settings button"))
        return false;
    return Hands::waitFor([&] { return h.shownPopover() != nullptr; }, "the note settings");
}

bool deleteQuestion(Hands& h)
{
    if (!noteSettings(h))
        return false;
    // Delete Note, the menu's last control, at the bottom of its panel.
    Popover* pop = h.shownPopover();
    const QRect panel = pop->panelRect();
    // The point is in the popover's coordinates, centred across the panel and 30 above its bottom
    // edge: a panel with its bottom at 599 is clicked at y = 569. A change in the menu's last row
    // would need this offset checked.
    h.click(pop, QPoint(panel.center().x(), panel.bottom() - 30));
    return Hands::waitFor([&] { return h.shownAlert() != nullptr; }, "the delete question");
}

// ---- the folder panel's dialogs

NavController* editFolders(Hands& h)
{
    if (!leaveNote(h) || !h.tap(h.folders()->editFoldersButton(), "the Edit Folders button"))
        return nullptr;
    NavController* nav = nullptr;
    // The popover is asked of the folder panel, not searched for in the window. Waiting until the
    // controller stands still keeps later clicks from missing rows that are moving.
    if (!Hands::waitFor([&] {
            Popover* pop = h.folders()->popover();
            nav = pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
            return nav && pop->isVisible() && !nav->isAnimating();
        }, "Edit Folders"))
        return nullptr;
    return nav;
}

bool folderSettings(Hands& h)
{
    NavController* nav = editFolders(h);
    auto* list = nav ? qobject_cast<EditFolderListDlg*>(nav->root()) : nullptr;
    if (!list)
        return false;
    // The row is found by the start of its title, so text after the name does no harm. If several
    // rows match, the last one is used.
    int row = -1;
    for (int r = 0; r < list->logic().rowCount(); ++r)
        if (list->logic().rowTitle(r).startsWith(QLatin1String("My Notes")))
            row = r;
    if (row < 0) {
        std::fputs("quit-probe: Edit Folders lists no My Notes\n", stderr);
        return false;
    }
    QWidget* viewport = list->table()->viewport();
    (void)viewport->grab();   // laid out, as once drawn
    // The row's accessory button is clicked, not the row itself. Depth 2 below then means that the
    // settings page lies on top of the list.
    h.click(viewport, list->table()->accessoryButtonRect({0, row}).center());
    return Hands::waitFor([&] { return nav->depth() == 2 && !nav->isAnimating(); }, "the folder's settings");
}

bool quickMemo(Hands& h)
{
    if (!leaveNote(h) || !h.tap(h.folders()->quickMemoButton(), "the Quick Memo button"))
        return false;
    DashBoard* board = nullptr;
    if (!Hands::waitFor([&] {
            board = dynamic_cast<DashBoard*>(h.main()->dashboardPanel());
            return board && ViewAnimation::alpha(board) == 1.0;
        }, "Quick Memo"))
        return false;
    // A line on the drawing pad and words on the text pad.
    auto* pad = qobject_cast<QuickDrawView*>(board->drawPad()->view());
    if (!pad)
        return false;
    h.drawLine(pad->canvas(), 120);
    QWidget* text = board->textPad()->textView();
    h.click(text, QPoint(40, 20));
    // The focus may rest on the text view itself or on a widget inside it; either one takes the
    // keys.
    if (!Hands::waitFor([&] { return text->hasFocus() || text->isAncestorOf(QApplication::focusWidget()); },
                        "the memo's typing"))
        return false;
    // QuitsTest.cpp compares the stored memo with exactly these words, so a change here needs the
    // same change in its quickmemo cases.
    h.type("Call the harbor");
    return true;
}

// The settings sheet from the folder panel's button, then a row of its hub.
NavController* hubPage(Hands& h, HubRows::Action action)
{
    if (!leaveNote(h) || !h.tap(h.folders()->setupButton(), "the settings button"))
        return nullptr;
    NavController* nav = nullptr;
    if (!Hands::waitFor([&] {
            QWidget* sheet = h.main()->presentedSheet();
            nav = sheet ? sheet->findChild<NavController*>() : nullptr;
            return nav && qobject_cast<SetupDlg*>(nav->root()) && !nav->isAnimating();
        }, "the settings sheet"))
        return nullptr;
    // The row is looked up by its action, so the hub's rows can be reordered without touching the
    // steps. An action that no row has ends in null.
    const QList<HubRows::Section> sections = HubRows::sections();
    for (int s = 0; s < sections.size(); ++s)
        for (int r = 0; r < sections[s].rows.size(); ++r) {
            if (sections[s].rows[r].action != action)
                continue;
            GroupedTable* table = qobject_cast<SetupDlg*>(nav->root())->table();
            QWidget* viewport = table->viewport();
            (void)viewport->grab();   // laid out, as once drawn
            // Turned by the wheel until the row shows.
            for (int i = 0; i < 10 && table->rowRect({s, r}).bottom() > viewport->height(); ++i)
                Hands::wheel(viewport, viewport->rect().center(), QPoint(0, -120));
            // The rectangle is read again here because the wheel turns have moved the row. The
            // caller waits for the page to come up, as this returns right after the click.
            h.click(viewport, table->rowRect({s, r}).center());
            return nav;
        }
    return nullptr;
}

bool passcodeKeypad(Hands& h)
{
    NavController* nav = hubPage(h, HubRows::Action::Passcode);
    if (!nav)
        return false;
    // Without a mail account the page first asks for an address: Cancel.
    if (!Hands::waitFor([&] { return h.shownAlert() || (nav->depth() == 2 && !nav->isAnimating()); },
                        "the passcode settings"))
        return false;
    if (h.shownAlert() && !h.answerAlert(0, "the address question"))
        return false;
    PasscodeSetupDlg* page = nullptr;
    if (!Hands::waitFor([&] {
            return nav->depth() == 2 && !nav->isAnimating() && !h.shownAlert()
                && (page = qobject_cast<PasscodeSetupDlg*>(nav->top())) != nullptr;
        }, "the passcode page"))
        return false;
    if (!h.tap(page->mainButton(), "Turn Passcode On"))
        return false;
    PasscodeView* pad = nullptr;
    if (!Hands::waitFor([&] { return (pad = page->passcodeView()) != nullptr && pad->isVisible(); }, "the keypad"))
        return false;
    // Two digits leave the entry half typed, so the keypad is still open when the run ends.
    h.key(Qt::Key_1);
    h.key(Qt::Key_2);
    return true;
}

bool lockKeypad(Hands& h)
{
    if (!leaveNote(h))
        return false;
    // A passcode set and My Notes locked, as Settings › Passcode and the
    // folder's settings leave them.
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    const DBAccess::FolderRef stored = gDBAccess->getFolderWithIdx(1);
    if (!stored)
        return false;
    // The lock is set on a copy and reaches the store through the update below, not by changing
    // the looked-up folder in place.
    Data_Folder locked = *stored;
    locked.setLock(true);
    if (!gDBAccess->updateFolderWithFolderData(locked))
        return false;
    h.folders()->refreshAllFoldeInfo();
    // The tile is fetched after the refresh, so the pointer is good even if the refresh replaces
    // the tiles.
    if (!h.tap(h.folders()->itemForFolder(1), "the My Notes tile"))
        return false;
    if (!Hands::waitFor([&] { return h.main()->passcodePanel() && h.main()->passcodePanel()->view()->isVisible(); },
                        "the folder's keypad"))
        return false;
    // Two of the four digits of 1234: the folder stays locked and the keypad keeps waiting.
    h.key(Qt::Key_1);
    h.key(Qt::Key_2);
    return true;
}

bool backupScreen(Hands& h)
{
    NavController* nav = hubPage(h, HubRows::Action::FileBackup);
    return nav && Hands::waitFor([&] { return nav->depth() == 2 && !nav->isAnimating(); }, "the backup screen");
}

// The names are those that QuitsTest.cpp passes in VQ_QUIT_DIALOG, so a new dialog needs an entry
// here and a case there. The table is built on the first call and kept.
const std::map<QByteArray, std::function<bool(Hands&)>>& steps()
{
    static const std::map<QByteArray, std::function<bool(Hands&)>> all{
        {"editor", [](Hands&) { return true; }},   // the typed words alone, nothing over them
        {"drawing", [](Hands& h) { return openDrawing(h) != nullptr; }},
        {"drawingline", [](Hands& h) { return drawALine(h) != nullptr; }},
        {"drawingfading", drawingFading},
        {"drawingasks", drawingAsks},
        {"map", map},
        {"photopicker", photoPicker},
        {"photoviewer", photoViewer},
        {"taglist", tagList},
        {"share", shareSheet},
        {"print", printDialog},
        {"notesettings", noteSettings},
        {"deletequestion", deleteQuestion},
        {"editfolders", [](Hands& h) { return editFolders(h) != nullptr; }},
        {"foldersettings", folderSettings},
        {"quickmemo", quickMemo},
        {"passcode", passcodeKeypad},
        {"lockkeypad", lockKeypad},
        {"backup", backupScreen},
    };
    return all;
}

} // namespace

namespace DialogSteps {

bool open(QuiloHDAppDelegate& app, const QByteArray& name)
{
    // The name is checked before the window is touched, so an unknown one fails at once and not
    // after the note has been opened.
    const auto it = steps().find(name);
    if (it == steps().end()) {
        std::fprintf(stderr, "quit-probe: no dialog %s\n", name.constData());
        return false;
    }
    Hands hands(app);
    // The dialog's own step runs only if the typing succeeded, so it can rely on an open note
    // whose text is still being edited.
    return typeInSampleNote(hands) && it->second(hands);
}

} // namespace DialogSteps
