#pragma once
// The whole app on a temporary home, built by the app's own assembly, its
// window shown and active so that keys reach what has the focus.

#include "TempHome.h"

#include "app/QuiloHDAppDelegate.h"
#include "app/SingleInstance.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Orientation.h"
#include "settings/hub/HubRows.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

class AlertOverlay;
class Data_Note;
class DrawDlg;
class FolderView;
class ListView;
class MainView;
class NavController;
class Popover;
class TextEditor;
class QPoint;
class QRect;
class QString;
class QWidget;

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the app on the home and waits until its main screen is up and
    // active (SetUp's start). handedOver: files given on the command line,
    // handed to the app before it starts as the program's start does.
    void start(const QStringList& handedOver = {});
    // The application object made as the program makes it, quiet, with the
    // files handed over; not started yet.
    void makeApp(const QStringList& handedOver);
    // The app ended as its run ends (the application object gone, the work
    // it stopped waited for), then started again on the same home.
    void startAgain(const QStringList& handedOver = {});

    MainView* main() const;
    QWidget* window() const;
    // Escape as the keyboard gives it: to the focused widget, else the window.
    void pressEscape();
    // The navigation stack shown in the settings sheet; null when none.
    NavController* sheetStack() const;
    // A wheel turn over a widget as the window system gives it: a part that
    // leaves it unused passes it on to the widgets below.
    static void wheel(QWidget* w, const QPoint& pos, const QPoint& angle);
    // The list panel's list, and the open note's editor (null when none).
    ListView* list() const;
    TextEditor* editor() const;
    // The folder panel (null when none), and the stack of the Edit Folders
    // popover its button opens (null when none opened).
    FolderView* folders() const;
    NavController* openEditFolders();
    // An item of the kind, its title set, dated now, in the folder (0: the
    // all-notes list only).
    static Data_Note typedItem(int kind, const QString& title, int folder = 0);
    // Stores a note of the folder, its title and text `title`, made `daysAgo`
    // days ago: its idx, or -1 when it was not stored.
    static int addNote(const QString& title, int folder, int daysAgo);
    // The settings hub's section and row of an action; {-1, -1} when none.
    static std::pair<int, int> hubRow(HubRows::Action action);
    // The settings sheet from the folder panel's button, then the hub's row
    // of `action` pressed on the window (the table turned by the wheel until
    // the row shows): the sheet's stack, the page maybe still coming in; null
    // when the sheet never came up.
    NavController* pressHubRow(HubRows::Action action);
    // Stores the note and opens it from the list of its folder (the note's
    // folder idx; 0 the all-notes list). False when it never opened.
    bool openStored(Data_Note& note, const QString& text = QString());
    // Opens a stored note from the list of a folder (0 the all-notes list),
    // read afresh. False when it never opened.
    bool openFromList(int idx, int folder = 0);
    // A click at the end of the open note's first line, then the keys of
    // `text` (plain Latin-1) on the window.
    void typeAtTheEndOfTheFirstLine(const QString& text);
    // Keys as the keyboard gives them: to the window, which hands them to its
    // focus; a '\n' is Return.
    void type(const QString& text);
    // Clicks as the mouse does: at the widget under a window point.
    void clickAt(QWidget* w, const QPoint& at);
    // The top-level window the main view sits in.
    QWidget* top() const;
    // A click as the mouse gives it: on the top-level window, at the centre of
    // the control's place (which must be shown).
    void tap(QWidget* control);
    // The same click once the control can take it: shown and enabled. For a
    // control that a reload turns off for a moment (the editor's Previous
    // and Next while the list loads again), as a user waits for it.
    void tapWhenEnabled(QWidget* control);
    // Writes the window, popovers included, into $VQ_TEST_OUTPUT/app-assembly/<name>.png
    // (<name>-portrait.png or <name>-landscape.png in a test run in both orientations).
    void shot(const QString& name) const;
    // Turns the window, keeping the interface 1:1.
    bool turnTo(InterfaceOrientation orientation);
    // Turns the window as a user does: Ctrl+R (View > Rotate) on the window,
    // the interface kept 1:1. False when the window did not turn.
    bool pressRotate();
    // The popover's panel lies on the side its arrow says, the arrow reaches
    // the anchor (window coordinates), and all of it is inside the window.
    static void expectPointsAt(const Popover* pop, const QRect& anchor);
    // The popover shown over the window, if any.
    Popover* shownPopover() const;
    // The alert or sheet shown in the window, if any.
    AlertOverlay* shownAlert() const;
    // True when the window shows the same picture before and after `part`
    // draws itself afresh: false when it was drawn from a stale picture.
    bool showsAsDrawnAfresh(QWidget* part) const;
    // The folder panel's Edit Folders, then the Options of the folder whose
    // row title starts with `folderTitle`, pressed on the window: the
    // popover's stack with the folder's settings on top, or null.
    NavController* openFolderOptions(const QString& folderTitle);
    // Edit Folders from the panel's button, the folder's red minus and its
    // Delete button, the sheet's answer (the folder alone, or with its
    // notes), then a click outside Edit Folders, which closes it.
    void deleteInEditFolders(const QString& folderTitle, bool withItsNotes);
    // A tab of the Today folder's list clicked on the window, then its rows
    // waited for: another tab's rows come by a load that shows no indicator,
    // and a press made before they arrive is lost with the rows it began on.
    void clickTodayTab(int tab);
    // The folder's row of a shown folder chooser clicked on the window, then
    // its Done.
    void chooseInFolderChooser(NavController* nav, int folder);
    // The place of the listed note of that title on the window, its row
    // scrolled into view: the middle of its row, or of its tile; none when
    // the list does not show it.
    std::optional<QPoint> listItemPlace(const QString& title);
    // A list row pressed at `from` (window point) and held until the drag
    // starts, moved in steps as the window system reports a moving mouse, and
    // released over the target's point.
    void dragRowTo(const QPoint& from, QWidget* target, const QPoint& targetPoint);
    // A second start of the program on the same home hands `files` over to
    // this one, which opens each as the program's own start wires it. False
    // when the running app did not take them.
    bool handOver(const QStringList& files);
    // A small picture written into the home under `name`: its path.
    QString writePicture(const QString& name) const;
    // The drawing dialog over the window; null when none.
    DrawDlg* drawing() const;
    // The open note's attach button, then its menu's last row (Draw), pressed
    // on the window: the drawing dialog once shown, or null.
    DrawDlg* openDrawing();
    // A line across `canvas` (the drawing dialog's), pressed, moved and
    // released on the window as the mouse draws it.
    void drawLine(QWidget* canvas);
    // Quick Memo opened from the folder panel, its text pad holding the focus.
    void openQuickMemo();

    std::unique_ptr<TempHome> home;
    std::unique_ptr<QuiloHDAppDelegate> app;
    ScriptedAlerts alerts;
    // Where later starts hand their files over (made at the first handOver).
    std::unique_ptr<SingleInstance> running;
};

// Runs a fixture's tests once in each orientation: the parameter turns the
// window before the test body.
template <class Fixture>
class InBothOrientations : public Fixture, public ::testing::WithParamInterface<InterfaceOrientation> {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!::testing::Test::HasFatalFailure()) {
            ASSERT_TRUE(this->turnTo(this->GetParam()));
        }
    }
};

std::string orientationName(const ::testing::TestParamInfo<InterfaceOrientation>& info);

#define VQ_IN_BOTH_ORIENTATIONS(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Turned, Suite,                                                                  \
                             ::testing::Values(InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait), \
                             orientationName)
