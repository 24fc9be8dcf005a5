// Items in the running app: the Today badge follows a to-do dated today, the
// priority button shows the priority, a new anniversary's alarm is one still
// to come, a click on a checkbox of a note being read does not start editing
// it, a tile on a dark paper shows that paper under its light title, and a
// folder tile's overdue count sits on a red badge.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "editor/info/TodoInfo.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/ui/KeyboardModel.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "shell/panel/TodayButton.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTextBlock>
#include <QTextEdit>

namespace {

// The day the tests run on, whatever the real date: the app reads it from the
// clock, pinned at its noon before the app starts, so that a run crossing
// midnight still counts its to-dos on the day they were dated.
const QDate kToday(2031, 3, 12);

class ItemScreens : public AppFixture {
protected:
    PinnedClock pinned{kToday};
    void SetUp() override
    {
        AppFixture::SetUp();
        KeyboardModel::shared().install();
    }
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    bool typingInBody() const { return editor()->editingState().currentEditingControl == EditingState::BodyControl; }

    // Orange star pixels of the priority button as drawn.
    int filledStars() const
    {
        const QImage img = editor()->priorityButton()->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 90 ? 1 : 0;
            }
        return n;
    }
};

int firstPlainFolder()
{
    for (const auto& f : gDBAccess->getFolderList())
        if (f && f->idx() >= 1 && f->type() == 0)
            return f->idx();
    return -1;
}

using ItemScreensTurned = InBothOrientations<ItemScreens>;

} // namespace

TEST_F(ItemScreens, TheTodayBadgeCountsAToDoOnceItIsDatedToday)
{
    const int folder = firstPlainFolder();
    ASSERT_GE(folder, 1);
    // In a folder, and in none (the all-notes list).
    int expected = 0;
    for (int in : {folder, 0}) {
        SCOPED_TRACE(in);
        Data_Note todo = typedItem(1, QStringLiteral("call the plumber %1").arg(in), in);
        todo.setNodate(1);
        ASSERT_TRUE(openStored(todo));
        ASSERT_EVENTUALLY_EQ(folders()->todayButton()->todayCount(), expected);
        // Dated today in the editor and saved as the editor saves.
        auto& memo = editor()->session().memoData();
        memo->setNodate(0);
        memo->setDuedate(Clock::now());
        editor()->session().modifiedNote = true;
        editor()->doneEdit(true);
        ++expected;
        ASSERT_EVENTUALLY_EQ(folders()->todayButton()->todayCount(), expected);
        main()->closeEditor(0);
        ASSERT_EVENTUALLY(!main()->isShowTextView());
    }
}

TEST_P(ItemScreensTurned, ThePriorityButtonShowsThePriority)
{
    Data_Note todo = typedItem(1, QStringLiteral("file the taxes"), 0);
    ASSERT_TRUE(openStored(todo));
    DrawnButton* button = editor()->priorityButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(filledStars(), 0);
    int before = 0;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        clickAt(button, button->rect().center());
        ASSERT_EQ(editor()->memoData()->priority(), level);
        const int now = filledStars();
        EXPECT_GT(now, before) << "one more star filled";
        before = now;
        if (level == 3)
            shot(QStringLiteral("priority-3"));
    }
    clickAt(button, button->rect().center());
    EXPECT_EQ(editor()->memoData()->priority(), 0);
    EXPECT_EQ(filledStars(), 0);
}

TEST_P(ItemScreensTurned, ANewAnniversaryForTodayShowsAnAlarmStillToCome)
{
    Data_Note anniversary = typedItem(3, QStringLiteral("first met"), 0);
    ASSERT_TRUE(anniversary.alarm());
    // Its alarm, a day before at the set time, is gone for this year.
    ASSERT_TRUE(openStored(anniversary));
    auto* panel = dynamic_cast<TodoInfo*>(editor()->infoPanel());
    ASSERT_NE(panel, nullptr);
    const double due = *editor()->memoData()->duedate();
    const double thisYear = gFunction->getDayBegin(due) + anniversary.alarmvalcount() * 60.0 - 86400.0;
    ASSERT_LT(thisYear, Clock::now());
    const QString shown = panel->anniTexts().alarm;
    EXPECT_NE(shown, gFunction->getDateStrFromDate(thisYear, false));
    EXPECT_EQ(shown, gFunction->getDateStrFromDate(gFunction->getDayBegin(gFunction->getNextYearFromDate(due, 1))
                                                       + anniversary.alarmvalcount() * 60.0 - 86400.0,
                                                   false));
    shot(QStringLiteral("anniversary-new-alarm"));
}

TEST_P(ItemScreensTurned, ACheckboxClickedWhileReadingTogglesWithoutStartingToEdit)
{
    Data_Note note = typedItem(0, QStringLiteral("shopping"), 0);
    note.setHtml(0x10000);
    ASSERT_TRUE(openStored(note, QStringLiteral("shopping\n\u25FB milk\n\u25FB bread")));
    QTextEdit* edit = bodyEdit();
    ASSERT_FALSE(typingInBody());
    // The first checkbox: the object at the start of the second line.
    const QTextBlock line = edit->document()->findBlockByNumber(1);
    QTextCursor at(line);
    const QRect before = edit->cursorRect(at);
    at.movePosition(QTextCursor::NextCharacter);
    const QRect after = edit->cursorRect(at);
    const QPoint box((before.left() + after.left()) / 2, before.center().y() + 4);
    ASSERT_GT(after.left(), before.left());
    const auto checked = [this] {
        int n = 0;
        for (const auto& a : editor()->body()->content().attachments)
            n += a.type == NoteContent::Attachment::Type::Checked ? 1 : 0;
        return n;
    };
    ASSERT_EQ(checked(), 0);
    clickAt(edit->viewport(), box);
    EXPECT_EQ(checked(), 1) << "the click toggled the box";
    EXPECT_FALSE(typingInBody()) << "and did not start editing";
    EXPECT_FALSE(edit->hasFocus());
    shot(QStringLiteral("checkbox-reading"));
    // A click on the words starts editing as before.
    const QRect words = edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(2)));
    clickAt(edit->viewport(), QPoint(words.left() + 60, words.center().y()));
    ASSERT_EVENTUALLY(typingInBody());
}

TEST_P(ItemScreensTurned, ATileOnADarkPaperShowsThatPaperUnderItsLightTitle)
{
    const int folder = firstPlainFolder();
    ASSERT_GE(folder, 1);
    Data_Note anniversary = typedItem(3, QStringLiteral("wedding day"), folder);
    anniversary.setBgidx(15);
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(anniversary, QStringLiteral("wedding day"), QString()));
    main()->showFolder(0);
    main()->showFolder(folder);
    ASSERT_EVENTUALLY(!list()->noteArray().isEmpty() && !list()->isLoading());
    NoteTable* table = list()->table();
    ASSERT_EQ(table->viewMode(), 0) << "the folder shows tiles";
    std::optional<QRect> tile;
    for (int s = 0; s < table->sectionCount() && !tile; ++s)
        for (int r = 0; r < table->rowCount(s) && !tile; ++r) {
            const QList<const Data_Note*> items = table->rowItems({s, r});
            for (int i = 0; i < items.size(); ++i)
                if (items[i]->title() == QLatin1String("wedding day")) {
                    const QRect row = table->rectForRow({s, r});
                    tile = QRect(16 + 136 * i, row.top() - table->contentOffset() + 10, 130, 158);
                }
        }
    ASSERT_TRUE(tile.has_value());
    shot(QStringLiteral("tile-dark-paper"));
    const QImage picture = table->viewport()->grab().toImage();
    // The paper below the text, and the title's own colour on it.
    const QColor paper = picture.pixelColor(tile->topLeft() + QPoint(64, 110));
    EXPECT_LT(paper.lightness(), 100) << paper.name().toStdString();
    EXPECT_GT(QColor(255, 255, 255).lightness() - paper.lightness(), 120);
}

TEST_P(ItemScreensTurned, AFolderTileShowsItsOverdueCountOnARedBadge)
{
    const int folder = firstPlainFolder();
    ASSERT_GE(folder, 1);
    Data_Note late = typedItem(1, QStringLiteral("return the books"), folder);
    late.setNodate(0);
    late.setDuedate(Clock::now() - 3 * 86400);
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(late, QString(), QString()));
    folders()->refreshAllFoldeInfo();
    FolderItem* tile = nullptr;
    ASSERT_EVENTUALLY([&] {
        for (FolderItem* f : folders()->findChildren<FolderItem*>())
            if (f->folderData().idx() == folder && f->badgeVisible())
                tile = f;
        return tile != nullptr;
    }());
    EXPECT_EQ(tile->overdueText(), QStringLiteral("1"));
    shot(QStringLiteral("folder-tile-badge"));
    const QImage picture = tile->grab().toImage();
    // Left of the number, inside the badge (245, 32, 19, 19).
    const QColor badge = picture.pixelColor(248, 41);
    EXPECT_GT(badge.red(), 180) << badge.name().toStdString();
    EXPECT_LT(badge.green(), 100) << badge.name().toStdString();
    EXPECT_LT(badge.blue(), 100) << badge.name().toStdString();
}

VQ_IN_BOTH_ORIENTATIONS(ItemScreensTurned);
