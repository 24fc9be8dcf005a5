// A folder made anywhere the user can make one shows its tile on the folder
// panel at once, as after Edit Folders, driven in the running app: a new
// folder and a device calendar shown as a folder, each from Edit Folders, from
// the editor's folder chooser and from the list's Move chooser. A click on a
// new folder's tile lists its notes.

#include "AppFixture.h"
#include "ChooserRows.h"
#include "Eventually.h"

#include "calendar/reminders/ChooserScreens.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/TilePager.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {

enum class Route { EditFolders, EditorChooser, ListMove };
enum class Made { Folder, Calendar };

class NewFolderTile : public InBothOrientations<AppFixture> {
protected:
    // The stack of the route's folder list, once up and still. The note is
    // opened in the editor, or picked in the list's edit mode, first.
    NavController* openRoute(Route route, int note, const QString& noteTitle)
    {
        if (route == Route::EditFolders) {
            tap(folders()->editFoldersButton());
        } else if (route == Route::EditorChooser) {
            if (!openFromList(note, 0))
                return nullptr;
            tap(editor()->folderButton());
        } else {
            main()->showFolder(-1);
            main()->showFolder(0);
            if (!QTest::qWaitFor([&] { return list()->folderIdx() == 0 && !list()->isLoading(); }, kEventuallyMs))
                return nullptr;
            tap(list()->editButton());
            if (!QTest::qWaitFor([&] { return list()->isEdit(); }, kEventuallyMs))
                return nullptr;
            const std::optional<QPoint> row = listItemPlace(noteTitle);
            if (!row)
                return nullptr;
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, *row);
            if (!QTest::qWaitFor([&] { return list()->selectNoteCount() == 1; }, kEventuallyMs))
                return nullptr;
            tap(list()->selectMoveButton());
        }
        NavController* nav = nullptr;
        const bool up = QTest::qWaitFor(
            [&] {
                Popover* pop = shownPopover();
                nav = pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
                return nav && !nav->isAnimating();
            },
            kEventuallyMs);
        return up ? nav : nullptr;
    }

    // The list's Add, and the row of its sheet, which pushes its screen.
    void pressAdd(const QPointer<NavController>& nav, int sheetRow)
    {
        ASSERT_NE(nav->rightButton(), nullptr);
        tap(nav->rightButton());
        ASSERT_EVENTUALLY(alerts.count() == 1);
        ASSERT_GT(alerts.first().buttons.size(), sheetRow + 1) << "no such row in the Add sheet";
        alerts.answer(sheetRow);
        ASSERT_EVENTUALLY(nav && nav->depth() == 2 && !nav->isAnimating());
    }

    // Makes the folder of its kind in the route's list: its idx once stored.
    int make(QPointer<NavController> nav, Made made, const QString& title)
    {
        if (made == Made::Calendar)
            return shownCalendar(nav);
        const int newest = newestFolder();
        pressAdd(nav, 0);   // New Folder
        if (HasFatalFailure() || !nav)
            return -1;
        auto* settings = qobject_cast<FolderSettingDlg*>(nav->top());
        if (!settings)
            return -1;
        QLineEdit* field = settings->viewBasic()->titleField();
        if (!QTest::qWaitFor([&] { return field->hasFocus(); }, kEventuallyMs))
            return -1;
        type(title);
        tap(nav->rightButton());   // Done
        int idx = -1;
        (void)QTest::qWaitFor([&] { return (idx = newestFolder()) > newest; }, kEventuallyMs);
        return idx > newest ? idx : -1;
    }

    // The calendars' list from the Add sheet, and the first calendar's switch
    // turned on: the calendar's folder once shown.
    int shownCalendar(const QPointer<NavController>& nav)
    {
        pressAdd(nav, 2);   // the device's calendars
        if (HasFatalFailure() || !nav)
            return -1;
        auto* calendars = qobject_cast<Reminders::EditEventFolderListDlg*>(nav->top());
        if (!calendars || calendars->state().calendarArray().isEmpty())
            return -1;
        const int idx = calendars->state().calendarArray().first().idx;
        if (calendars->state().calendarArray().first().shown())
            return -1;
        switchCalendar(calendars);
        if (HasFatalFailure() || !QTest::qWaitFor([&] { return shown(idx); }, kEventuallyMs))
            return -1;
        return idx;
    }
    void switchCalendar(Reminders::EditEventFolderListDlg* calendars)
    {
        GroupedTable* table = calendars->table();
        (void)table->viewport()->grab();   // laid out, as once drawn
        const QRect sw = table->switchRect({1, 0});
        ASSERT_FALSE(sw.isNull());
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, table->viewport()->mapTo(top(), sw.center()));
        QCoreApplication::processEvents();
    }

    // The folder stored last (the store numbers folders upwards); -1 none.
    static int newestFolder()
    {
        int newest = -1;
        for (int idx = 1; idx < 1000; ++idx)
            if (const DBAccess::FolderRef f = gDBAccess->getFolderWithIdx(idx); f && f->idx() == idx)
                newest = idx;
        return newest;
    }
    static bool shown(int idx)
    {
        const DBAccess::FolderRef f = gDBAccess->getFolderWithIdx(idx);
        return f && f->filter() != 0;
    }

    // The folder's tile, once the panel has one.
    FolderItem* tileOf(int idx) const { return folders()->itemForFolder(idx); }

    // The tile clicked on the window, its page turned into view by the wheel.
    void clickTile(int idx)
    {
        TilePager* pager = folders()->pager();
        FolderItem* tile = tileOf(idx);
        ASSERT_NE(tile, nullptr);
        auto inView = [&] { return pager->rect().contains(tile->mapTo(pager, tile->rect().center())); };
        for (int turns = 0; !inView() && turns < pager->pageCount(); ++turns)
            wheel(pager, pager->rect().center(), QPoint(0, -120));
        ASSERT_EVENTUALLY(inView());
        tap(tile);
    }

    // Edit mode's Cancel, under the list.
    QWidget* editModeCancel() const
    {
        for (auto* b : list()->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == LocalizedString(QStringLiteral("list_edit_cancel")))
                return b;
        return nullptr;
    }

    // Whatever the route left open closed as a user closes it: the chooser
    // by its Done, Edit Folders by its Done, the editor by Back, edit mode by
    // its Cancel.
    void leave(Route route)
    {
        if (Popover* pop = shownPopover()) {
            QPointer<Popover> open(pop);
            auto* nav = qobject_cast<NavController*>(pop->content());
            ASSERT_NE(nav, nullptr);
            while (nav->depth() > 1) {
                tap(nav->rightButton());   // Done of the screen on top
                ASSERT_EVENTUALLY(!nav->isAnimating());
            }
            tap(nav->leftButton());   // the list's Done
            ASSERT_EVENTUALLY(!open || !open->isVisible());
        }
        if (route == Route::EditorChooser && editor() && main()->isShowTextView() && !main()->isEditorHidden()) {
            tap(editor()->backButton());
            ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
        }
        if (list()->isEdit()) {
            tap(editModeCancel());
            ASSERT_EVENTUALLY(!list()->isEdit());
        }
    }
};

} // namespace

TEST_P(NewFolderTile, AFolderMadeAnywhereShowsItsTileAtOnce)
{
    const int note = addNote(QStringLiteral("Tide tables"), 0, 1);
    ASSERT_GT(note, 0);
    struct Case {
        const char* how;
        const char* shot;
        Route route;
        Made made;
        QString title;   // a new folder's
    };
    const Case cases[] = {
        {"Edit Folders, New Folder", "edit-folders-folder", Route::EditFolders, Made::Folder, QStringLiteral("Receipts")},
        {"Edit Folders, a calendar shown", "edit-folders-calendar", Route::EditFolders, Made::Calendar, {}},
        {"the editor's folder chooser, New Folder", "editor-chooser-folder", Route::EditorChooser, Made::Folder, QStringLiteral("Warranties")},
        {"the editor's folder chooser, a calendar shown", "editor-chooser-calendar", Route::EditorChooser, Made::Calendar, {}},
        {"the list's Move chooser, New Folder", "list-move-folder", Route::ListMove, Made::Folder, QStringLiteral("Permits")},
        {"the list's Move chooser, a calendar shown", "list-move-calendar", Route::ListMove, Made::Calendar, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QPointer<NavController> nav = openRoute(c.route, note, QStringLiteral("Tide tables"));
        ASSERT_TRUE(nav);
        const int idx = make(nav, c.made, c.title);
        ASSERT_GT(idx, 0);

        // Nothing else done: the panel shows it.
        const bool tileShown = QTest::qWaitFor([&] { return tileOf(idx) != nullptr; }, kEventuallyMs);
        EXPECT_TRUE(tileShown) << "no tile on the panel after " << kEventuallyMs << " ms";
        shot(QStringLiteral("new-tile-") + QLatin1String(c.shot));

        if (c.made == Made::Calendar) {
            // Hidden again the same way, its tile goes as soon.
            ASSERT_TRUE(nav);
            auto* calendars = qobject_cast<Reminders::EditEventFolderListDlg*>(nav->top());
            ASSERT_NE(calendars, nullptr);
            switchCalendar(calendars);
            ASSERT_EVENTUALLY(!shown(idx) && tileOf(idx) == nullptr);
        }
        ASSERT_NO_FATAL_FAILURE(leave(c.route));
        if (c.made != Made::Folder || !tileShown)
            continue;

        // A click on the tile lists the folder's notes.
        const int filed = addNote(c.title + QStringLiteral(" of May"), idx, 0);
        ASSERT_GT(filed, 0);
        ASSERT_NO_FATAL_FAILURE(clickTile(idx));
        ASSERT_EVENTUALLY(list()->folderIdx() == idx && !list()->isLoading() && list()->noteArray().size() == 1);
        EXPECT_EQ(list()->noteArray().first().idx(), filed);
    }
}

VQ_IN_BOTH_ORIENTATIONS(NewFolderTile);
