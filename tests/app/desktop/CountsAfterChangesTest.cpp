// Every number of the main screen that counts a note follows each way the user
// changes the note's date, done mark, folder or existence, from the list, the
// editor or the month calendar, in both orientations: the folder tiles (count
// and overdue badge), All notes and No folder, the list's All notes header,
// TODAY, the Today tabs' badges and the marks of the open month calendar are
// compared with what the store holds afterwards. The day is pinned.

#include "ChooserRows.h"
#include "Eventually.h"
#include "MonthOnList.h"

#include "calendar/month/MonthCalendarSubView.h"
#include "editor/info/TodoInfo.h"
#include "editor/popovers/ChangeDateTime.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/screen/TextEditor.h"
#include "calendar/options/TodoSetting.h"
#include "list/drag/ListDrag.h"
#include "list/model/TodoTabs.h"
#include "list/quick/QuickNoteView.h"
#include "list/rows/TileRow.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "list/view/TodoMenuView.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/TodayButton.h"
#include "store/AllNotesCount.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/SegmentControl.h"
#include "toolkit/controls/WheelPicker.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kAllNotes = 0;
constexpr int kToday = -2;
constexpr int kTodayTab = 1;
constexpr int kTomorrowTab = 2;
// The longest a change may take to reach the screen.
constexpr int kSettleMs = 8000;
// A screen counts as settled when no load is under way and nothing it shows
// changed for this long: a calendar or tile between two reads is not taken
// for its result.
constexpr int kQuietMs = 700;

double at(const QDate& day, int hour) { return double(QDateTime(day, QTime(hour, 0)).toSecsSinceEpoch()); }
QDate dayOf(std::optional<double> date) { return date ? QDateTime::fromSecsSinceEpoch(qint64(*date)).date() : QDate(); }

// The clock pinned at noon of the fixture's day, whatever the real date.
class PinnedDay : public MonthOnList {
protected:
    void SetUp() override
    {
        MonthOnList::SetUp();
        if (HasFatalFailure())
            return;
        gFunction->resetToday();
    }
};

// The store's writer busy with other work (a sync's write, say) until
// released: saves asked for meanwhile wait behind it.
class WriterHeld {
public:
    WriterHeld()
    {
        StoreWriter::shared().submit<bool>(nullptr, [entered = entered_, released = released_](DBAccess&) {
            entered->release();
            released->acquire();
            return true;
        });
    }
    ~WriterHeld() { release(); }
    bool busy() const { return entered_->tryAcquire(1, kEventuallyMs); }
    void release() const
    {
        if (!std::exchange(*done_, true))
            released_->release();
    }

private:
    std::shared_ptr<QSemaphore> entered_ = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> released_ = std::make_shared<QSemaphore>();
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

class CountsAfterChanges : public InBothOrientations<PinnedDay> {
protected:
    NoteTable* table() const { return list()->table(); }

    // A plain note at noon of the day, or a to-do due at 10:00 of it.
    int addItem(int kind, const QString& title, int folder, const QDate& day)
    {
        if (kind == 0)
            return addDatedItem(0, title, folder, day);
        Data_Note todo = typedItem(1, title, folder);
        todo.setNodate(0);
        todo.setDuedate(at(day, 10));
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(todo, title, title);
        return stored ? stored->idx() : -1;
    }

    // Shows the folder afresh (another one first): a list, its tiles and its
    // counts read from the store; for Today, the tab clicked.
    void showAfresh(int folder, int tab)
    {
        folders()->refreshAllFoldeInfo();
        main()->showFolder(folder == invoices ? harbor : invoices);
        ASSERT_EVENTUALLY(list()->folderIdx() != folder && !list()->isLoading());
        main()->showFolder(folder);
        ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
        if (folder != kToday)
            return;
        clickTodayTab(tab);
    }

    void clickItem(const QString& title)
    {
        const std::optional<QPoint> p = listItemPlace(title);
        ASSERT_TRUE(p.has_value()) << title.toStdString();
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, *p);
        QCoreApplication::processEvents();
    }
    // Held until the drag starts, moved in steps, released over the point of
    // the target: the mouse on the window, as a user drags.
    void drag(const QString& title, QWidget* target, const QPoint& targetPoint)
    {
        const std::optional<QPoint> from = listItemPlace(title);
        ASSERT_TRUE(from.has_value()) << title.toStdString();
        dragRowTo(*from, target, targetPoint);
    }
    QPoint tabCentre(int tab) const
    {
        SegmentControl* tabs = list()->todoMenu()->segment();
        return QPoint(int(tabs->width() * (tab + 0.5) / 5), tabs->height() / 2);
    }
    void typeQuickLine(const QString& ascii)
    {
        ASSERT_TRUE(list()->quickEntry() && list()->quickEntry()->bar());
        QLineEdit* field = list()->quickEntry()->bar()->textField();
        tap(field);
        ASSERT_TRUE(field->hasFocus());
        for (QChar c : ascii)
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(),
                                c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        QTest::keyClick(top()->windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The item opened in the editor by a click on its row.
    void openInEditor(const QString& title, int idx)
    {
        clickItem(title);
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->memoData()->idx() == idx &&
                          editor()->isVisible());
    }
    TodoInfo* todoPanel() const { return editor() ? dynamic_cast<TodoInfo*>(editor()->infoPanel()) : nullptr; }

    // Every number the screen shows that counts notes, or what the store
    // holds for each of them: one line a number.
    QStringList numbers(bool stored, const QString& title, int idx, const QList<QDate>& days)
    {
        QStringList out;
        for (const DBAccess::FolderRef& f : gDBAccess->getFolderList()) {
            if (!f || f->idx() < 1)
                continue;
            FolderItem* tile = folders()->itemForFolder(f->idx());
            if (!tile)
                continue;
            QString count, badge;
            if (stored) {
                count = QString::number(gDBAccess->getNoteCountByFolderIdx(f->idx()));
                const int overdue = gDBAccess->getOverdueCountWithFoldeIdx(f->idx());
                badge = overdue >= 1 ? QString::number(overdue) : QStringLiteral("none");
            } else {
                count = tile->countText();
                badge = tile->badgeVisible() ? tile->overdueText() : QStringLiteral("none");
            }
            out << QStringLiteral("tile %1: %2, badge %3").arg(f->idx()).arg(count, badge);
        }
        const QString allNotes = QString::number(AllNotesCount::shown(*gDBAccess));
        const QStringList bar = folders()->counts()->titles();
        out << QStringLiteral("All notes: ") + (stored ? allNotes : bar.value(0));
        out << QStringLiteral("No folder: ") +
                   (stored ? QString::number(gDBAccess->getNoteCountByFolderIdx(-1)) : bar.value(1));
        if (list()->folderIdx() == kAllNotes)
            out << QStringLiteral("header: ") + (stored ? allNotes : list()->allNoteCountLabel()->text());
        out << QStringLiteral("TODAY: %1")
                   .arg(stored ? gDBAccess->getNoteCountWithStatus(1) : folders()->todayButton()->todayCount());
        if (list()->folderIdx() == kToday && list()->todoMenu()) {
            TodoMenuView* tabs = list()->todoMenu();
            out << QStringLiteral("Today tab: %1").arg(stored ? gDBAccess->getNoteCountWithStatus(1) : tabs->countToday());
            out << QStringLiteral("Tomorrow tab: %1")
                       .arg(stored ? gDBAccess->getNoteCountWithStatus(2) : tabs->countTomorrow());
        }
        const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx);
        if (list()->folderIdx() != kToday) {
            const int shownFolder = list()->folderIdx();
            const bool listed = stored ? note && (shownFolder == kAllNotes || note->folderidx() == shownFolder)
                                       : lists(title);
            out << QStringLiteral("listed: %1").arg(listed ? "yes" : "no");
        }
        if (list()->isCalendarOpen()) {
            for (const QDate& day : days) {
                bool marked = marksOn(day).contains(title);
                if (stored) {
                    const int shownFolder = list()->folderIdx();
                    marked = note && (shownFolder == kAllNotes || note->folderidx() == shownFolder) &&
                             dayOf(note->createdate()) == day;
                }
                out << QStringLiteral("marked on %1: %2").arg(day.toString(Qt::ISODate), marked ? "yes" : "no");
            }
        }
        return out;
    }

    // The screen's numbers once it has settled on what the store holds: no
    // list load under way or waiting for ticks, and the numbers equal to the
    // store's and unchanged for a while, so that a screen passing through
    // them between two reads is not taken for its result. Otherwise, after
    // kSettleMs, the last numbers shown.
    QStringList settledNumbers(const QString& title, int idx, const QList<QDate>& days)
    {
        QElapsedTimer total, quiet;
        total.start();
        QStringList shown = numbers(false, title, idx, days);
        std::optional<QStringList> held;   // equal to the store's since quiet started
        for (;;) {
            const bool idle = list()->loader()->latestGeneration() == shownLoad && !list()->checkReloadPending();
            if (!idle || shown != numbers(true, title, idx, days)) {
                held.reset();
            } else if (shown != held) {
                held = shown;
                quiet.start();
            } else if (quiet.elapsed() >= kQuietMs) {
                return shown;
            }
            if (total.elapsed() >= kSettleMs)
                break;
            QTest::qWait(50);
            shown = numbers(false, title, idx, days);
        }
        ADD_FAILURE() << "the screen did not settle on what the store holds";
        return shown;
    }
    // The last load the list showed whole.
    quint64 shownLoad = 0;

    // Leaves the editor, edit mode and the calendar as a user does.
    void leaveScreens()
    {
        if (editor() && main()->isShowTextView() && !main()->isEditorHidden()) {
            tap(editor()->backButton());
            ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
        }
        if (list()->isEdit()) {
            tap(list()->editButton());
            ASSERT_EVENTUALLY(!list()->isEdit());
        }
        if (list()->isCalendarOpen()) {
            tap(list()->calendarButton());
            ASSERT_EVENTUALLY(!list()->isCalendarOpen());
        }
    }
};

} // namespace

TEST_P(CountsAfterChanges, EveryNumberCountsWhatTheStoreHoldsAfterEachChange)
{
    // A Wednesday: its Tomorrow and a week later stay in the month shown.
    const QDate kDay = today();
    const QDate tomorrow = kDay.addDays(1);
    const QDate otherDay = kDay.addDays(7);
    struct Case {
        const char* how;
        int kind;          // the item changed: 0 a note at noon of `day`, 1 a to-do due at 10:00 of it
        int folder;        // where the item is stored
        QDate day;
        int shown;         // the list shown: a folder, All notes (0) or Today (-2)
        int tab;           // Today's tab
        bool calendar;     // the month calendar open on the list
        std::function<void(const QString& title, int idx)> change;   // what the user does; waits for the store
    };
    auto gone = [](int idx) { return !gDBAccess->getNoteWithIdx(idx).has_value(); };
    auto stored = [](int idx) { return gDBAccess->getNoteWithIdx(idx).value_or(Data_Note()); };
    const Case cases[] = {
        {"the list's tick", 1, harbor, tomorrow, kToday, kTomorrowTab, false,
         [&](const QString& title, int idx) {
             // The row's check button, at its left.
             const std::optional<QPoint> row = listItemPlace(title);
             ASSERT_TRUE(row);
             const QPoint inRow = table()->viewport()->mapFrom(top(), *row);
             std::optional<QRect> rect;
             for (const TableIndex& at : table()->visibleRows())
                 if (QRect r = table()->rectForRow(at).translated(0, -table()->contentOffset()); r.contains(inRow))
                     rect = r;
             ASSERT_TRUE(rect);
             clickAt(table()->viewport(), QPoint(25, rect->top() + 27));
             ASSERT_EVENTUALLY(stored(idx).checked() == 1);
         }},
        {"a drop on a folder tile", 1, harbor, tomorrow, kToday, kTomorrowTab, false,
         [&](const QString& title, int idx) {
             FolderItem* tile = folders()->itemForFolder(invoices);
             ASSERT_TRUE(tile && tile->isVisible());
             drag(title, tile, tile->rect().center());
             ASSERT_EVENTUALLY(stored(idx).folderidx() == invoices);
         }},
        {"a drop on a day of the calendar", 0, harbor, kDay, harbor, 0, true,
         [&](const QString& title, int idx) {
             const std::optional<QPoint> cell = dayCentre(otherDay);
             ASSERT_TRUE(cell && page());
             drag(title, page(), *cell);
             ASSERT_EVENTUALLY(dayOf(stored(idx).createdate()) == otherDay);
         }},
        {"a drop on the Tomorrow tab", 1, harbor, kDay, kToday, kTodayTab, false,
         [&](const QString& title, int idx) {
             drag(title, list()->todoMenu()->segment(), tabCentre(kTomorrowTab));
             ASSERT_EVENTUALLY(stored(idx).duedate() == at(tomorrow, 10));
         }},
        {"a drop on the trash", 1, harbor, tomorrow, kToday, kTomorrowTab, false,
         [&](const QString& title, int idx) {
             drag(title, list(), list()->trashImage()->geometry().center());
             ASSERT_EVENTUALLY(alerts.count() == 1);
             alerts.answer(0);
             ASSERT_EVENTUALLY(gone(idx));
         }},
        {"edit mode's Delete", 0, harbor, kDay, harbor, 0, true,
         [&](const QString& title, int idx) {
             tap(list()->editButton());
             ASSERT_EVENTUALLY(list()->isEdit());
             clickItem(title);
             ASSERT_EQ(list()->selectNoteCount(), 1);
             tap(list()->selectDeleteButton());
             ASSERT_EVENTUALLY(alerts.count() == 1);
             alerts.answer(0);
             ASSERT_EVENTUALLY(gone(idx));
         }},
        {"edit mode's Move", 0, harbor, kDay, harbor, 0, true,
         [&](const QString& title, int idx) {
             tap(list()->editButton());
             ASSERT_EVENTUALLY(list()->isEdit());
             clickItem(title);
             ASSERT_EQ(list()->selectNoteCount(), 1);
             tap(list()->selectMoveButton());
             chooseInFolderChooser(shownFolderChooser(*list()->topBar()), invoices);
             ASSERT_EVENTUALLY(stored(idx).folderidx() == invoices);
         }},
        {"a line typed into the quick entry", 1, harbor, tomorrow, kToday, kTomorrowTab, false,
         [&](const QString&, int) {
             const int before = gDBAccess->getNoteCountByFolderIdx(kAllNotes);
             typeQuickLine(QStringLiteral("call the dentist"));
             ASSERT_EVENTUALLY(gDBAccess->getNoteCountByFolderIdx(kAllNotes) == before + 1);
         }},
        {"the editor's Done after a new due date", 1, harbor, tomorrow, kToday, kTomorrowTab, false,
         [&](const QString& title, int idx) {
             openInEditor(title, idx);
             ASSERT_TRUE(todoPanel());
             tap(todoPanel());
             ASSERT_EVENTUALLY(todoPanel()->popoverController() && todoPanel()->popoverController()->isVisible());
             auto* nav = qobject_cast<NavController*>(todoPanel()->popoverController()->content());
             ASSERT_TRUE(nav);
             auto* options = qobject_cast<TodoSetting*>(nav->root());
             ASSERT_TRUE(options);
             tap(options->todayButton());
             tap(nav->rightButton());   // Done
             ASSERT_EVENTUALLY(stored(idx).duedate() == at(kDay, 13));
         }},
        {"the editor's done box", 1, harbor, tomorrow, kToday, kTomorrowTab, false,
         [&](const QString& title, int idx) {
             openInEditor(title, idx);
             ASSERT_TRUE(todoPanel());
             tap(todoPanel()->checkButton());
             ASSERT_EVENTUALLY(stored(idx).checked() == 1);
         }},
        {"the editor's date", 0, harbor, kDay, harbor, 0, true,
         [&](const QString& title, int idx) {
             openInEditor(title, idx);
             tap(editor()->dateButton());
             Popover* pop = nullptr;
             ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
             auto* nav = qobject_cast<NavController*>(pop->content());
             ASSERT_EVENTUALLY(nav && !nav->isAnimating());
             auto* date = qobject_cast<ChangeDateTime*>(nav->root());
             ASSERT_TRUE(date);
             // A week on: the day wheel turned seven rows.
             WheelPicker* days = date->datePicker()->wheel();
             wheel(days, days->columnRect(2).center(), QPoint(0, -120 * 7));
             tap(nav->rightButton());   // Done
             ASSERT_EVENTUALLY(dayOf(stored(idx).createdate()) == otherDay);
         }},
        {"the editor's folder", 0, harbor, kDay, harbor, 0, true,
         [&](const QString& title, int idx) {
             openInEditor(title, idx);
             tap(editor()->folderButton());
             Popover* pop = nullptr;
             ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
             auto* nav = qobject_cast<NavController*>(pop->content());
             ASSERT_EVENTUALLY(nav && !nav->isAnimating());
             chooseInFolderChooser(nav, invoices);
             ASSERT_EVENTUALLY(stored(idx).folderidx() == invoices);
         }},
        {"the editor's folder chosen while the typed text is being stored", 0, harbor, kDay, harbor, 0, true,
         [&](const QString& title, int idx) {
             openInEditor(title, idx);
             typeAtTheEndOfTheFirstLine(QStringLiteral(" oil"));
             const WriterHeld held;
             ASSERT_TRUE(held.busy());
             // Leaving the text for the folder button saves it behind the busy writer.
             tap(editor()->folderButton());
             ASSERT_TRUE(editor()->isSaving());
             Popover* pop = nullptr;
             ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
             auto* nav = qobject_cast<NavController*>(pop->content());
             ASSERT_EVENTUALLY(nav && !nav->isAnimating());
             chooseInFolderChooser(nav, invoices);
             held.release();
             ASSERT_EVENTUALLY(!editor()->isSaving());
             EXPECT_EQ(editor()->folderButton()->text(), QStringLiteral("Invoices"));
             EXPECT_EQ(stored(idx).folderidx(), invoices);
             EXPECT_TRUE(gDBAccess->getNoteTextByIdx(idx).contains(QStringLiteral(" oil")));
         }},
        {"the editor's Delete Note on the Tomorrow tab", 1, harbor, tomorrow, kToday, kTomorrowTab, false,
         [&](const QString& title, int idx) {
             openInEditor(title, idx);
             tap(editor()->button(QStringLiteral("settings")));
             NoteSettingMenuCtrl* menu = nullptr;
             ASSERT_EVENTUALLY(editor()->popover() && (menu = editor()->popover()->findChild<NoteSettingMenuCtrl*>()) &&
                               menu->deleteButton()->isVisible());
             tap(menu->deleteButton());
             ASSERT_EVENTUALLY(alerts.count() == 1);
             alerts.answer(0);
             ASSERT_EVENTUALLY(gone(idx));
         }},
        {"the editor's Delete Note in All notes", 0, harbor, kDay, kAllNotes, 0, false,
         [&](const QString& title, int idx) {
             openInEditor(title, idx);
             tap(editor()->button(QStringLiteral("settings")));
             NoteSettingMenuCtrl* menu = nullptr;
             ASSERT_EVENTUALLY(editor()->popover() && (menu = editor()->popover()->findChild<NoteSettingMenuCtrl*>()) &&
                               menu->deleteButton()->isVisible());
             tap(menu->deleteButton());
             ASSERT_EVENTUALLY(alerts.count() == 1);
             alerts.answer(0);
             ASSERT_EVENTUALLY(gone(idx));
             leaveScreens();
         }},
    };
    QObject watch;
    QObject::connect(list()->loader(), &NoteListLoader::loaded, &watch, [this](const ListResult& r) {
        if (!r.partial)
            shownLoad = r.generation;
    });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ++n;
        const QString title = QStringLiteral("item %1").arg(n);
        const int idx = addItem(c.kind, title, c.folder, c.day);
        ASSERT_GT(idx, 0);
        showAfresh(c.shown, c.tab);
        if (HasFatalFailure())
            return;
        if (c.calendar) {
            tap(list()->calendarButton());
            ASSERT_EVENTUALLY(list()->isCalendarOpen() && page() && marksOn(c.day).contains(title));
        }
        ASSERT_EVENTUALLY(listItemPlace(title).has_value());
        const QList<QDate> days = {c.day, otherDay};
        // What the screen counts before the change is what is stored.
        ASSERT_EVENTUALLY(numbers(false, title, idx, days) == numbers(true, title, idx, days));

        ASSERT_TRUE(alerts.isEmpty());
        c.change(title, idx);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(settledNumbers(title, idx, days).join(QLatin1Char('\n')).toStdString(),
                  numbers(true, title, idx, days).join(QLatin1Char('\n')).toStdString());
        shot(QStringLiteral("counts-after-%1").arg(n));
        leaveScreens();
        if (HasFatalFailure())
            return;
    }
}

VQ_IN_BOTH_ORIENTATIONS(CountsAfterChanges);
