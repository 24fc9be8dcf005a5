// The window closed by the user while text the store refused is still
// unsaved (a full disk refused the open note's save, or Quick Memo's): the
// close asks first; Cancel keeps the window and the text, Quit Anyway ends
// the run. With nothing refused the close asks nothing.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/TextEditor.h"
#include "platform/core/Strings.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/dashboard/DashBoard.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QCloseEvent>
#include <QTest>
#include <QWindow>

namespace {

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

enum class Refused { Nothing, NoteText, QuickMemo };
enum class Answer { Cancel, QuitAnyway };

struct CloseCase {
    // Becomes part of the test's name and of the screenshot's, so it must be unique and hold just
    // letters, digits or underscores.
    const char* name;
    Refused refused;
    // Not read when nothing is refused: that case ends before any question.
    Answer answer;
};

// Runs one CloseCase per test. The refusal comes from SQLite triggers on the app's own connection,
// so the app's save code itself meets the failing write.
class CloseRefusedText : public AppFixture, public ::testing::WithParamInterface<CloseCase> {
protected:
    void TearDown() override
    {
        // Temp triggers last as long as the connection, so they go before the fixture's own
        // teardown, which would otherwise still find writes refused. IF EXISTS covers the case
        // that made none.
        if (gDBAccess)
            (void)gDBAccess->exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.vq_test_disk_full_insert"));
        if (gDBAccess)
            (void)gDBAccess->exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.vq_test_disk_full_update"));
        AppFixture::TearDown();
    }
    // Every write of the table refused, as a full disk refuses it.
    static void refuseWritesTo(const char* table)
    {
        // An SQLite trigger fires for one kind of statement, so each gets its own; the lower-cased
        // names, such as vq_test_disk_full_insert, are the ones TearDown() drops.
        for (const char* op : {"INSERT", "UPDATE"}) {
            // RAISE(ABORT) fails the statement and undoes its changes. A failed ASSERT leaves just
            // this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(gDBAccess->exec(QStringLiteral("CREATE TEMP TRIGGER vq_test_disk_full_%1 BEFORE %2 ON main.%3 "
                                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                            .arg(QString::fromLatin1(op).toLower(), QLatin1String(op),
                                                 QLatin1String(table))));
        }
    }
    // The close button: the window system's close event.
    void closeTheWindow() { QCoreApplication::postEvent(app->mainWindow()->windowHandle(), new QCloseEvent); }
};

} // namespace

TEST_P(CloseRefusedText, AskedFirstAndAnsweredAsTheUserChose)
{
    const CloseCase& c = GetParam();
    int quits = 0;
    // Counts the quits instead of ending the process, so the test can go on checking afterwards.
    app->setQuitAction([&quits] { ++quits; });

    switch (c.refused) {
    case Refused::Nothing: {
        Data_Note note = typedItem(0, QStringLiteral("Trip"));
        ASSERT_TRUE(openStored(note, QStringLiteral("Trip\nbook the ferry\n")));
        // Typed and left unsaved, so the close meets changed text that the store would still
        // accept.
        ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(QStringLiteral(" soon")));
        break;
    }
    case Refused::NoteText: {
        Data_Note note = typedItem(0, QStringLiteral("Trip"));
        ASSERT_TRUE(openStored(note, QStringLiteral("Trip\nbook the ferry\n")));
        ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(QStringLiteral(" soon")));
        // Refused from here on, after the note has been opened and typed into, so those steps do
        // not meet the triggers.
        ASSERT_NO_FATAL_FAILURE(refuseWritesTo("note"));
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
        ASSERT_EQ(alerts.last().message, text("editor.saveFailed"));
        // Takes the save's own alert away, so the count of 1 awaited after the close is the
        // close's question alone.
        alerts.answer(0);
        break;
    }
    case Refused::QuickMemo: {
        ASSERT_NO_FATAL_FAILURE(openQuickMemo());
        type(QStringLiteral("Call the harbor"));
        ASSERT_NO_FATAL_FAILURE(refuseWritesTo("memo"));
        pressEscape();   // the overlay closes once its text is stored
        ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
        ASSERT_EQ(alerts.last().title, text("draw_pad_not_saved"));
        alerts.answer(0);
        ASSERT_TRUE(main()->dashboardPanel() != nullptr) << "the pad stays with its text";
        break;
    }
    }

    closeTheWindow();
    if (c.refused == Refused::Nothing) {
        ASSERT_EVENTUALLY_EQ(quits, 1);
        EXPECT_EQ(alerts.count(), 0) << "nothing to ask";
        return;
    }
    ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, text("sh_quit_refused_01"));
    EXPECT_EQ(alerts.last().message, text("sh_quit_refused_02"));
    // The order matters: alerts are answered by index, 0 for Cancel and 1 for Quit Anyway.
    ASSERT_EQ(alerts.last().buttons, QStringList({text("31_06"), text("sh_quit_refused_03")}));
    EXPECT_EQ(quits, 0) << "the run goes on while the question waits";
    EXPECT_TRUE(app->mainWindow()->isVisible());
    shot(QStringLiteral("close-refused-%1").arg(QLatin1String(c.name)));

    alerts.answer(c.answer == Answer::Cancel ? 0 : 1);
    if (c.answer == Answer::Cancel) {
        // A quit that must not happen gives nothing to wait for, so a late one gets a fixed time
        // to show itself.
        QTest::qWait(200);
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(app->mainWindow()->isVisible());
        if (c.refused == Refused::NoteText)
            EXPECT_NE(editor(), nullptr) << "the note stays open with its text";
        else
            EXPECT_NE(main()->dashboardPanel(), nullptr) << "Quick Memo stays open with its text";
        // Asked again at the next close.
        closeTheWindow();
        ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().message, text("sh_quit_refused_02"));
        // Cancelled again, so no question is left open when the test ends.
        alerts.answer(0);
    } else {
        ASSERT_EVENTUALLY_EQ(quits, 1);
    }
    // The counting action refers to the local quits, which is gone once this body returns; the
    // fixture's teardown runs after that.
    app->setQuitAction([] {});
}

INSTANTIATE_TEST_SUITE_P(Closed, CloseRefusedText,
                         ::testing::Values(CloseCase{"NothingRefused", Refused::Nothing, Answer::QuitAnyway},
                                           CloseCase{"NoteCancel", Refused::NoteText, Answer::Cancel},
                                           CloseCase{"NoteQuitAnyway", Refused::NoteText, Answer::QuitAnyway},
                                           CloseCase{"MemoCancel", Refused::QuickMemo, Answer::Cancel},
                                           CloseCase{"MemoQuitAnyway", Refused::QuickMemo, Answer::QuitAnyway}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });
