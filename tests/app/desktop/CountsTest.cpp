// The counts of the main screen follow what the user does: a folder tile's
// count after a line typed into the folder's quick entry (a note, a diary),
// the Today counts after the one due to-do is ticked, and the All notes count
// without the notes of a locked folder the list leaves out.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "list/quick/QuickNoteView.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "list/view/TodoMenuView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/TodayButton.h"
#include "store/DBAccess.h"
#include "toolkit/controls/SegmentControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

constexpr int kMyNotes = 1;

// The day the tests run on, whatever the real date: the app reads it from the
// clock, pinned at its noon before the app starts, so that a run crossing
// midnight still counts its to-dos on the day they were made for.
const QDate kToday(2031, 3, 12);

class Counts : public AppFixture {
protected:
    PinnedClock pinned{kToday};
    QuickNoteView* bar() const { return list()->quickEntry() ? list()->quickEntry()->bar() : nullptr; }
    void show(int folder)
    {
        main()->showFolder(folder);
        ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading() && bar());
    }
    // Types the line into the quick entry and presses Return.
    void typeLine(int kind, const QString& text)
    {
        bar()->changeQuickNoteType(kind);
        QLineEdit* field = bar()->textField();
        clickAt(field, field->rect().center());
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QString tileCount(int folder) const
    {
        FolderItem* tile = folders()->itemForFolder(folder);
        return tile ? tile->countText() : QStringLiteral("no tile");
    }
    QString allNotesCount() const { return folders()->counts()->titles().value(0); }
};

} // namespace

TEST_F(Counts, ALineTypedIntoAFolderCountsOnItsTile)
{
    struct Case {
        int kind;
        const char* line;
    };
    show(kMyNotes);
    for (const Case& c : {Case{0, "buy stamps"}, Case{4, "a quiet day"}}) {
        SCOPED_TRACE(c.line);
        const int before = gDBAccess->getNoteCountByFolderIdx(kMyNotes);
        ASSERT_EQ(tileCount(kMyNotes), QString::number(before));
        typeLine(c.kind, QString::fromUtf8(c.line));
        ASSERT_EVENTUALLY(gDBAccess->getNoteCountByFolderIdx(kMyNotes) == before + 1);
        ASSERT_EVENTUALLY_EQ(tileCount(kMyNotes), QString::number(before + 1));
        ASSERT_EVENTUALLY_EQ(allNotesCount(), QString::number(gDBAccess->getNoteCountByFolderIdx(0)));
        // Tiles made again for the other orientation keep the count.
        for (InterfaceOrientation o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight}) {
            ASSERT_TRUE(turnTo(o));
            EXPECT_EQ(tileCount(kMyNotes), QString::number(before + 1));
        }
    }
}

TEST_F(Counts, TickingTheOnlyDueToDoClearsTheTodayCounts)
{
    Data_Note todo = typedItem(1, QStringLiteral("pay the rent"), kMyNotes);
    todo.setDuedate(Clock::now() + 60);
    todo.setNodate(0);
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(todo, todo.title(), todo.title());
    ASSERT_TRUE(stored);
    show(-2);
    ASSERT_TRUE(list()->todoMenu());
    ASSERT_EVENTUALLY_EQ(list()->todoMenu()->countToday(), 1);
    ASSERT_EVENTUALLY_EQ(folders()->todayButton()->todayCount(), 1);
    // The to-do's check button in its row.
    NoteTable* table = list()->table();
    std::optional<TableIndex> row;
    for (const TableIndex& at : table->visibleRows())
        if (!row && at.row >= 0)
            row = at;
    ASSERT_TRUE(row);
    const QRect r = table->rectForRow(*row);
    clickAt(table->viewport(), QPoint(25, r.top() + 27));
    ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(stored->idx())->checked() == 1);
    ASSERT_EVENTUALLY_EQ(list()->todoMenu()->countToday(), 0);
    ASSERT_EVENTUALLY_EQ(folders()->todayButton()->todayCount(), 0);
}

TEST_F(Counts, AllNotesLeavesOutTheNotesOfALockedFolder)
{
    const int locked = gDBAccess->insertFolderWithTitle(QStringLiteral("Secret"), QString(), QString(), 0, 0, true, 0,
                                                        16, 0, 1, 0, 0, true, 0, 0, 0);
    ASSERT_GT(locked, 0);
    for (int i = 0; i < 3; ++i) {
        Data_Note n = typedItem(0, QStringLiteral("secret %1").arg(i), locked);
        ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(n, n.title(), n.title()));
    }
    gSettings.OPT_PASSCODELOCK = QStringLiteral("2468");
    // A line typed into All notes recounts the notes.
    show(0);
    const int before = gDBAccess->getNoteCountByFolderIdx(0);
    typeLine(0, QStringLiteral("water the plants"));
    ASSERT_EVENTUALLY(gDBAccess->getNoteCountByFolderIdx(0) == before + 1);
    // Every note but the locked folder's three.
    const QString shown = QString::number(before + 1 - 3);
    ASSERT_EVENTUALLY_EQ(allNotesCount(), shown);
    ASSERT_EVENTUALLY_EQ(list()->allNoteCountLabel()->text(), shown);
}
