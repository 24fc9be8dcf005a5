// The month calendar left open while the folder shown changes, in both
// orientations: whichever way the user changes it (a tile of the folder
// panel, the list's No folder button, the panel's small calendar, the
// folder's kinds in Edit Folders, a folder deleted in Edit Folders while
// another list shows its notes), the month marks the items the list shows,
// none of the folder shown before, and a tap on a marked day lists its item.

#include "Eventually.h"
#include "MonthOnList.h"

#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/month/MonthDatePicker.h"
#include "list/view/ListView.h"
#include "platform/popover/NavController.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/folderlist/FolderListEditor.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingsView_Calendar.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/SegmentControl.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

constexpr int kDiaryKindRow = 3;   // the kinds of the folder's calendar page: note, to-do, anniversary, diary, ...

class CalendarFollowsFolder : public InBothOrientations<MonthOnList> {
protected:
    void SetUp() override
    {
        InBothOrientations<MonthOnList>::SetUp();
        if (HasFatalFailure())
            return;
        auto add = [](int kind, const QString& title, int folder) {
            return addDatedItem(kind, title, folder, dayOf(title));
        };
        ASSERT_GT(add(0, QStringLiteral("Harbor lesson"), harbor), 0);
        ASSERT_GT(add(0, QStringLiteral("Invoice sent"), invoices), 0);
        ASSERT_GT(add(4, QStringLiteral("Invoice filed"), invoices), 0);
        ASSERT_GT(add(0, QStringLiteral("Loose end"), 0), 0);
        refreshTiles();
    }

    static QDate dayOf(const QString& title)
    {
        return dayOfThisMonth(title == QLatin1String("Harbor lesson")   ? 2
                              : title == QLatin1String("Invoice sent")  ? 6
                              : title == QLatin1String("Invoice filed") ? 9
                                                                        : 12);
    }

    bool marks(const QString& title) const { return marksOn(dayOf(title)).contains(title); }
    bool settled(int folder) const { return list()->folderIdx() == folder && !list()->isLoading(); }

    // The folder shown, then its month calendar from the button left of the title.
    void openCalendarIn(int folder, const QString& marked)
    {
        main()->showFolder(folder);
        ASSERT_EVENTUALLY(settled(folder));
        tap(list()->calendarButton());
        ASSERT_EVENTUALLY(list()->isCalendarOpen() && page());
        ASSERT_EVENTUALLY(marks(marked));
    }
    void closeCalendar()
    {
        if (list()->isCalendarOpen())
            tap(list()->calendarButton());
        ASSERT_EVENTUALLY(!list()->isCalendarOpen() && !list()->isLoading());
    }
    // Edit Folders, the folder's Options, its calendar page, the diary row
    // switched off, the Options' Done and Edit Folders' Done.
    void switchOffDiaryIn(const QString& folderTitle)
    {
        NavController* nav = openFolderOptions(folderTitle);
        ASSERT_NE(nav, nullptr);
        QPointer<Popover> pop = folders()->popover();
        auto* dlg = qobject_cast<FolderSettingDlg*>(nav->top());
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->segmentSetting());
        tap(dlg->segmentSetting()->segmentButton(1));
        GroupedTable* kinds = dlg->viewCalendar()->table();
        ASSERT_EVENTUALLY(kinds->isVisible());
        (void)kinds->viewport()->grab();   // laid out, as once drawn
        const QRect row = kinds->rowRect({0, kDiaryKindRow});
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, kinds->viewport()->mapTo(top(), row.center()));
        ASSERT_EVENTUALLY(!dlg->viewCalendar()->isHidden());
        QAbstractButton* done = nav->rightButton();
        ASSERT_TRUE(done && done->isVisible());
        tap(done);
        ASSERT_EVENTUALLY(nav->depth() == 1 && !nav->isAnimating());
        QAbstractButton* listDone = nav->leftButton();
        ASSERT_TRUE(listDone && listDone->isVisible());
        tap(listDone);
        ASSERT_EVENTUALLY(!pop || !pop->isVisible());
    }
};

} // namespace

TEST_P(CalendarFollowsFolder, TheOpenCalendarMarksTheItemsOfTheFolderShown)
{
    struct Case {
        const char* how;
        int from;                      // the folder shown first, its calendar opened
        QString markedBefore;          // an item its calendar marks
        std::function<void()> change;  // what the user does then
        int to;                        // the folder shown after
        QString marked;                // its item: marked on its day, and listed by a tap there
        QString unmarked;              // an item it leaves out (empty: none to check)
    };
    const Case cases[] = {
        {"a tile of the folder panel", harbor, QStringLiteral("Harbor lesson"),
         [this] { tap(folders()->itemForFolder(invoices)); }, invoices, QStringLiteral("Invoice sent"),
         QStringLiteral("Harbor lesson")},
        {"the list's No folder button", 0, QStringLiteral("Harbor lesson"),
         [this] { tap(list()->noCategoryCountLabel()->parentWidget()); }, -1, QStringLiteral("Loose end"),
         QStringLiteral("Harbor lesson")},
        {"the panel's small calendar (Today)", invoices, QStringLiteral("Invoice sent"),
         [this] {
             MonthDatePicker* small = folders()->smallCalendar();
             clickAt(small, small->rect().center());
         },
         -2, QStringLiteral("Harbor lesson"), QString()},
        {"the folder's diary switched off in Edit Folders", invoices, QStringLiteral("Invoice filed"),
         [this] { switchOffDiaryIn(QStringLiteral("Invoices")); }, invoices, QStringLiteral("Invoice sent"),
         QStringLiteral("Invoice filed")},
        // Last: the folders go.
        {"a folder deleted alone while No folder is shown", -1, QStringLiteral("Loose end"),
         [this] { deleteInEditFolders(QStringLiteral("Harbor"), false); }, -1, QStringLiteral("Harbor lesson"),
         QString()},
        {"a folder deleted with its notes while All notes is shown", 0, QStringLiteral("Invoice sent"),
         [this] { deleteInEditFolders(QStringLiteral("Invoices"), true); }, 0, QStringLiteral("Harbor lesson"),
         QStringLiteral("Invoice sent")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        openCalendarIn(c.from, c.markedBefore);
        c.change();
        ASSERT_EVENTUALLY(settled(c.to) && list()->isCalendarOpen() && (c.unmarked.isEmpty() || !lists(c.unmarked)));
        ASSERT_EVENTUALLY(marks(c.marked));
        if (!c.unmarked.isEmpty()) {
            EXPECT_FALSE(marksOn(dayOf(c.unmarked)).contains(c.unmarked));
        }
        shot(QStringLiteral("calendar-follows-folder-%1").arg(++n));
        // A tap on the marked day lists its item.
        pickDay(dayOf(c.marked));
        ASSERT_EVENTUALLY(settled(c.to) && list()->selectedCalendarDate().has_value() && lists(c.marked));
        closeCalendar();
    }
}

VQ_IN_BOTH_ORIENTATIONS(CalendarFollowsFolder);
