// The quick-entry bar of the running app: a line typed under a Today tab
// lands under that tab, and the kind picked stays for the next line.

#include "AppFixture.h"
#include "Eventually.h"

#include "list/model/TodoTabs.h"
#include "list/quick/QuickNoteView.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "list/view/TodoMenuView.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "platform/core/Clock.h"

#include <QLineEdit>
#include <QTest>

namespace {

class QuickEntry_ : public AppFixture {
protected:
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    QuickNoteView* bar() const { return list()->quickEntry() ? list()->quickEntry()->bar() : nullptr; }

    // Types the line into the bar and presses Return, as a user does.
    void typeLine(const QString& text)
    {
        QLineEdit* field = bar()->textField();
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    std::optional<Data_Note> shown(const QString& title) const
    {
        for (const Data_Note& n : list()->noteArray())
            if (n.title() == title)
                return n;
        return std::nullopt;
    }
};

// The same bar driven by the mouse and the keyboard as the window gives them.
class QuickEntryKeys : public QuickEntry_ {
protected:
    QWidget* top() const { return window()->window(); }
    void tap(QWidget* w, QPoint at)
    {
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, w->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    void type(const QString& ascii)
    {
        for (QChar c : ascii)
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    void press(Qt::Key key)
    {
        QTest::keyClick(top()->windowHandle(), key);
        QCoreApplication::processEvents();
    }
};

using QuickEntryKeysTurned = InBothOrientations<QuickEntryKeys>;

} // namespace

// Escape in the bar throws the line away as its cancel button does: the field
// is empty, editing ends, and a click elsewhere afterwards saves nothing.
TEST_P(QuickEntryKeysTurned, EscapeThrowsTheLineAwayAndNothingIsSaved)
{
    main()->showFolder(0);
    ASSERT_EVENTUALLY(list()->folderIdx() == 0 && bar() && !list()->isLoading());
    QLineEdit* field = bar()->textField();
    tap(field, field->rect().center());
    ASSERT_TRUE(field->hasFocus());
    type(QStringLiteral("scratch"));
    ASSERT_EQ(field->text(), QStringLiteral("scratch"));
    press(Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(bar()->isEditing());
    EXPECT_FALSE(field->hasFocus());
    shot(QStringLiteral("quick-entry-after-escape"));

    // A click elsewhere (on the list), then a line kept with Return: only that one is stored.
    QWidget* table = list()->table()->viewport();
    tap(table, QPoint(table->width() / 2, table->height() - 20));
    tap(field, field->rect().center());
    type(QStringLiteral("kept"));
    press(Qt::Key_Return);
    ASSERT_EVENTUALLY(shown(QStringLiteral("kept")).has_value() && !list()->isLoading());
    EXPECT_FALSE(shown(QStringLiteral("scratch")).has_value());
}

VQ_IN_BOTH_ORIENTATIONS(QuickEntryKeysTurned);

TEST_F(QuickEntry_, AToDoTypedUnderATodayTabIsDueThatDayAndTheKindStays)
{
    struct Case {
        int tab;
        const char* title;
        int daysAhead;   // the due day counted from today
    };
    // At noon: a to-do typed under Today is due at a coming hour, which
    // late in the evening would already be tomorrow.
    Clock::setFixed(gFunction->getDayBegin(Clock::now()) + 12 * 3600);
    struct ClockBack {
        ~ClockBack() { Clock::reset(); }
    } clockBack;
    const Case cases[] = {
        {1, "call the plumber", 0},
        {2, "water the plants", 1},
    };
    main()->showFolder(-2);
    ASSERT_EVENTUALLY(list()->folderIdx() == -2 && list()->todoMenu() && bar());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        list()->todoMenu()->setSelectTab(c.tab);
        ASSERT_EVENTUALLY(TodoTabs::currentTab() == c.tab && !list()->isLoading());
        bar()->changeQuickNoteType(1);
        typeLine(QString::fromUtf8(c.title));
        // The to-do shows in the tab it was typed under, due that day.
        ASSERT_EVENTUALLY(shown(QString::fromUtf8(c.title)).has_value());
        const Data_Note n = *shown(QString::fromUtf8(c.title));
        const double day = gFunction->getDayBegin(Clock::now());
        const double begin = c.daysAhead == 0 ? day : gFunction->getNextDayBegin(day);
        EXPECT_EQ(n.notetype(), 1);
        EXPECT_EQ(n.nodate(), 0);
        ASSERT_TRUE(n.duedate().has_value());
        EXPECT_GE(*n.duedate(), begin);
        EXPECT_LT(*n.duedate(), gFunction->getNextDayBegin(begin));
        // The reload after the save leaves the bar on to-dos.
        EXPECT_EQ(bar()->getQuickNoteType(), 1);
    }
}

TEST_F(QuickEntry_, TheKindPickedInAFolderStaysAfterTheLineIsSaved)
{
    main()->showFolder(0);
    ASSERT_EVENTUALLY(list()->folderIdx() == 0 && bar() && !list()->isLoading());
    bar()->changeQuickNoteType(1);
    typeLine(QStringLiteral("buy stamps"));
    ASSERT_EVENTUALLY(shown(QStringLiteral("buy stamps")).has_value() && !list()->isLoading());
    EXPECT_EQ(shown(QStringLiteral("buy stamps"))->notetype(), 1);
    EXPECT_EQ(bar()->getQuickNoteType(), 1);
    typeLine(QStringLiteral("post the letter"));
    ASSERT_EVENTUALLY(shown(QStringLiteral("post the letter")).has_value());
    EXPECT_EQ(shown(QStringLiteral("post the letter"))->notetype(), 1);
}
