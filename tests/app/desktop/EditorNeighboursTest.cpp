// The editor's Previous and Next in the running app, after the editor itself
// changed the list under it: the note shown deleted with Delete Note (the
// last to-do of the Tomorrow tab, or one between two others) and a new
// note's first save. Once the list shows its rows afresh, each button is
// enabled just where a row lies before or after the note shown, and a press
// shows that row's note. In both orientations, the day pinned.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "editor/content/NoteEditSession.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/model/TodoTabs.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/TodoMenuView.h"
#include "platform/popover/Popover.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/SegmentControl.h"

#include <QDateTime>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

constexpr int kToday = -2;
constexpr int kTomorrowTab = 2;

double at(const QDate& day, int hour) { return double(QDateTime(day, QTime(hour, 0)).toSecsSinceEpoch()); }

// The day the test runs on, whatever the real date.
const QDate kDay(2031, 3, 12);

class EditorNeighbours : public InBothOrientations<AppFixture> {
protected:
    PinnedClock pinned{kDay};
    NoteTable* table() const { return list()->table(); }

    static int addTodo(const QString& title, int hour)
    {
        Data_Note todo = typedItem(1, title);
        todo.setNodate(0);
        todo.setDuedate(at(kDay.addDays(1), hour));
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(todo, title, title);
        return stored ? stored->idx() : -1;
    }

    // The notes the list shows, top to bottom.
    QList<int> rowsShown() const
    {
        QList<int> rows;
        for (int s = 0; s < table()->sectionCount(); ++s)
            for (int r = 0; r < table()->rowCount(s); ++r)
                for (const Data_Note* item : table()->rowItems({s, r}))
                    if (item->idx() > 0)
                        rows << item->idx();
        return rows;
    }
    int shownIdx() const { return editor() && editor()->memoData() ? editor()->memoData()->idx() : -1; }

    void showFolder(int folder)
    {
        folders()->refreshAllFoldeInfo();
        main()->showFolder(folder == kToday ? -1 : kToday);
        ASSERT_EVENTUALLY(list()->folderIdx() != folder && !list()->isLoading());
        main()->showFolder(folder);
        ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
    }
    void showTomorrowTab()
    {
        ASSERT_NO_FATAL_FAILURE(showFolder(kToday));
        clickTodayTab(kTomorrowTab);
    }
    // A click on the note's row (or tile) in the window, scrolled into view,
    // until the editor shows the note.
    void openFromRow(int idx)
    {
        std::optional<QPoint> place;
        for (int s = 0; s < table()->sectionCount() && !place; ++s)
            for (int r = 0; r < table()->rowCount(s) && !place; ++r) {
                const QList<const Data_Note*> items = table()->rowItems({s, r});
                for (int k = 0; k < items.size(); ++k) {
                    if (items[k]->idx() != idx)
                        continue;
                    table()->scrollToRow({s, r}, true);
                    QCoreApplication::processEvents();
                    const QRect row = table()->rectForRow({s, r});
                    const int w = row.width() / int(items.size());
                    const QPoint p(row.left() + w * k + w / 2, row.center().y() - table()->contentOffset());
                    place = table()->viewport()->mapTo(top(), p);
                }
            }
        ASSERT_TRUE(place.has_value());
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, *place);
        ASSERT_EVENTUALLY(shownIdx() == idx && editor()->isVisible());
    }
    // The open note's settings, its Delete Note and the sheet's Delete.
    void deleteShownNote()
    {
        const int idx = shownIdx();
        tap(editor()->button(QStringLiteral("settings")));
        NoteSettingMenuCtrl* menu = nullptr;
        ASSERT_EVENTUALLY(editor()->popover() && (menu = editor()->popover()->findChild<NoteSettingMenuCtrl*>()) &&
                          menu->deleteButton()->isVisible());
        tap(menu->deleteButton());
        ASSERT_EVENTUALLY(alerts.count() == 1);
        alerts.answer(0);
        ASSERT_EVENTUALLY(!gDBAccess->getNoteWithIdx(idx) && shownIdx() != idx);
    }
    // The editor's +, a line typed on the window, then Done: until stored.
    void addWithThePlusButton(const QString& line)
    {
        tap(editor()->button(QStringLiteral("add")));
        ASSERT_EVENTUALLY(editor()->memoData() && !editor()->session().isEditMode && editor()->body()->hasFocus());
        for (QChar c : line)
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(),
                                c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY(!editor()->isSaving() && editor()->session().isEditMode && shownIdx() > 0);
    }

    // Once the list shows its rows afresh (without `gone`, with the note
    // shown): Previous and Next are enabled just where a row lies before or
    // after the note shown, and each press shows that row's note, from where
    // the other button leads back.
    void expectButtonsFollowTheRows(int gone)
    {
        const int shown = shownIdx();
        ASSERT_GT(shown, 0);
        QList<int> rows;
        ASSERT_EVENTUALLY((rows = rowsShown()).contains(shown) && !rows.contains(gone));
        const qsizetype i = rows.indexOf(shown);
        const int before = i > 0 ? rows[i - 1] : -1;
        const int after = i + 1 < rows.size() ? rows[i + 1] : -1;
        ASSERT_TRUE(before != -1 || after != -1) << "the list holds neighbours";
        DrawnButton* prev = editor()->button(QStringLiteral("prev"));
        DrawnButton* next = editor()->button(QStringLiteral("next"));
        (void)QTest::qWaitFor([&] { return prev->isEnabled() == (before != -1) && next->isEnabled() == (after != -1); },
                              kEventuallyMs);
        EXPECT_EQ(prev->isEnabled(), before != -1);
        EXPECT_EQ(next->isEnabled(), after != -1);
        shot(QStringLiteral("editor-neighbours"));

        struct Press {
            DrawnButton* button;
            int shows;
            DrawnButton* back;
        };
        for (const Press& p : {Press{prev, before, next}, Press{next, after, prev}}) {
            if (p.shows == -1)
                continue;
            tap(p.button);
            ASSERT_EVENTUALLY_EQ(shownIdx(), p.shows);
            ASSERT_EVENTUALLY(p.back->isEnabled());
            tap(p.back);
            ASSERT_EVENTUALLY_EQ(shownIdx(), shown);
        }
    }
    void leaveEditor()
    {
        if (editor() && editor()->isVisible())
            tap(editor()->backButton());
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    }
};

} // namespace

TEST_P(EditorNeighbours, PreviousAndNextFollowTheListAfterTheEditorsChanges)
{
    const int garden = gDBAccess->insertFolderWithTitle(QStringLiteral("Garden Plans"), {}, {}, 1, 1, false, 0, 16,
                                                        0, 0, 0, 0, true, 0, 0, 0x1111);
    ASSERT_GT(garden, 0);
    ASSERT_GT(addNote(QStringLiteral("Seed order"), garden, 3), 0);
    ASSERT_GT(addNote(QStringLiteral("Compost bins"), garden, 2), 0);

    struct Case {
        const char* how;
        // Changes the list from the editor: the note it took away, or -1.
        std::function<int()> change;
    };
    const Case cases[] = {
        {"the Tomorrow tab's last to-do deleted",
         [&] {
             if (addTodo(QStringLiteral("Buy twine"), 9) < 0 || addTodo(QStringLiteral("Oil the hinges"), 10) < 0 ||
                 addTodo(QStringLiteral("Sweep the path"), 11) < 0)
                 return 0;
             showTomorrowTab();
             const QList<int> rows = rowsShown();
             if (HasFatalFailure() || rows.size() < 3)
                 return 0;
             openFromRow(rows.last());
             deleteShownNote();
             return rows.last();
         }},
        {"a to-do between two others deleted",
         [&] {
             if (addTodo(QStringLiteral("Rake the leaves"), 12) < 0)
                 return 0;
             showTomorrowTab();
             const QList<int> rows = rowsShown();
             if (HasFatalFailure() || rows.size() < 3)
                 return 0;
             openFromRow(rows[1]);
             deleteShownNote();
             return rows[1];
         }},
        {"a new note's first save",
         [&] {
             showFolder(garden);
             const QList<int> rows = rowsShown();
             if (HasFatalFailure() || rows.isEmpty())
                 return 0;
             openFromRow(rows.first());
             addWithThePlusButton(QStringLiteral("Pea trellis"));
             return -1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int gone = c.change();
        if (HasFatalFailure())
            return;
        ASSERT_NE(gone, 0);
        ASSERT_NO_FATAL_FAILURE(expectButtonsFollowTheRows(gone));
        ASSERT_TRUE(alerts.isEmpty());
        ASSERT_NO_FATAL_FAILURE(leaveEditor());
    }
}

VQ_IN_BOTH_ORIENTATIONS(EditorNeighbours);
