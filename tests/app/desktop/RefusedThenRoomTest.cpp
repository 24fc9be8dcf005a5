// Writes the disk refuses, then takes again once there is room: each write
// is told by its own outcome, and a close that would drop what a refused
// write left unsaved asks first. What: a General setting (the settings
// file), the open note's text and Quick Memo's (the store), the drawing
// dialog's strokes (their file). The disk: with room, full, or full and
// then with room again. Then: the save a user makes (the switch, Done,
// Escape), or the window's close.

#include "AppFixture.h"
#include "DiskFull.h"
#include "Eventually.h"
#include "WriterGate.h"

#include "editor/drawing/CanvasModel.h"
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/DrawDlgLayout.h"
#include "editor/screen/TextEditor.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/popover/NavController.h"
#include "settings/options/GeneralSetupDlg.h"
#include "shell/dashboard/DashBoard.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "store/NoteAttachColumns.h"
#include "toolkit/controls/GroupedTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {

QString text(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

enum class What { Setting, NoteText, QuickMemo, Strokes };
enum class Disk { Room, Full, RoomAgain };
enum class Then { Save, Close };

using Case = std::tuple<What, Disk, Then>;

class RefusedThenRoom : public AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    What what() const { return std::get<0>(GetParam()); }
    Disk disk() const { return std::get<1>(GetParam()); }
    Then then() const { return std::get<2>(GetParam()); }

    void TearDown() override
    {
        full_.reset();
        roomInTheStore();
        AppFixture::TearDown();
    }

    // A full disk: files take no byte (the settings, the drawing), or the
    // store's table refuses every write as a full disk makes it refuse.
    void fillTheDisk()
    {
        const char* table = what() == What::NoteText ? "note" : what() == What::QuickMemo ? "memo" : nullptr;
        if (!table) {
            full_.emplace();
            return;
        }
        for (const char* op : {"INSERT", "UPDATE"}) {
            ASSERT_TRUE(gDBAccess->exec(QStringLiteral("CREATE TEMP TRIGGER vq_test_disk_full_%1 BEFORE %2 ON main.%3 "
                                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                            .arg(QString::fromLatin1(op).toLower(), QLatin1String(op),
                                                 QLatin1String(table))));
        }
    }
    void makeRoom()
    {
        full_.reset();
        roomInTheStore();
    }
    static void roomInTheStore()
    {
        if (!gDBAccess)
            return;
        for (const char* name : {"insert", "update"})
            (void)gDBAccess->exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.vq_test_disk_full_%1").arg(QLatin1String(name)));
    }

    // ---- the four kinds of work, brought up, changed and saved as a user does

    void bringUp()
    {
        switch (what()) {
        case What::Setting: {
            NavController* nav = pressHubRow(HubRows::Action::General);
            ASSERT_NE(nav, nullptr);
            ASSERT_EVENTUALLY((general_ = qobject_cast<GeneralSetupDlg*>(nav->top())) != nullptr && !nav->isAnimating());
            break;
        }
        case What::NoteText:
        case What::Strokes: {
            Data_Note note = typedItem(0, QStringLiteral("Trip"));
            ASSERT_TRUE(openStored(note, QStringLiteral("Trip\nbook the ferry\n")));
            noteIdx_ = note.idx();
            if (what() == What::Strokes) {
                ASSERT_NE(openDrawing(), nullptr);
            }
            break;
        }
        case What::QuickMemo: ASSERT_NO_FATAL_FAILURE(openQuickMemo()); break;
        }
    }
    // A change not yet saved (a setting: one saved, the next is save()'s).
    void change()
    {
        switch (what()) {
        case What::Setting:
            // The switch writes as it turns: this change is taken with room.
            ASSERT_NO_FATAL_FAILURE(save());
            ASSERT_NO_FATAL_FAILURE(expectSaved());
            break;
        case What::NoteText: ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(QStringLiteral(" soon"))); break;
        case What::QuickMemo: type(QStringLiteral("Call the harbor")); break;
        case What::Strokes: {
            drawLine(drawing()->canvas());
            ASSERT_GT(drawing()->canvas()->model().currentPaintCount(), 0);
            break;
        }
        }
    }
    // The user's save: the undo keys switch turned, Done, Escape, Done.
    void save()
    {
        switch (what()) {
        case What::Setting: {
            GroupedTable* table = general_->table();
            const QPoint at = table->switchRect({1, 0}).center();
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, table->viewport()->mapTo(top(), at));
            QCoreApplication::processEvents();
            ++flips_;
            break;
        }
        case What::NoteText:
            // Done leaves with the editing: after a refused save the user taps
            // into the text again to bring it back.
            if (!editor()->doneButton()->isVisible()) {
                ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(QString()));
            }
            tap(editor()->doneButton());
            break;
        case What::QuickMemo: pressEscape(); break;
        case What::Strokes: tap(drawing()->button(DrawDlgLayout::Done)); break;
        }
    }
    // What the refusal of the save says.
    void expectRefusalTold()
    {
        ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
        switch (what()) {
        case What::Setting: EXPECT_EQ(alerts.last().message, text("opt_general_not_kept")); break;
        case What::NoteText: EXPECT_EQ(alerts.last().message, text("editor.saveFailed")); break;
        case What::QuickMemo: EXPECT_EQ(alerts.last().title, text("draw_pad_not_saved")); break;
        case What::Strokes: EXPECT_EQ(alerts.last().title, text("draw_save_failed")); break;
        }
        alerts.answer(0);
        QCoreApplication::processEvents();
    }
    // The save was taken: nothing said, and the work saved where it lives.
    void expectSaved()
    {
        switch (what()) {
        case What::Setting: {
            QTest::qWait(300);   // its write runs off the UI thread
            EXPECT_EQ(alerts.count(), 0) << "a change the file took was told as refused";
            ASSERT_NO_FATAL_FAILURE(expectKept());
            break;
        }
        case What::NoteText:
            ASSERT_EVENTUALLY(!editor()->isSaving());
            writesSettled();
            EXPECT_EQ(alerts.count(), 0);
            ASSERT_NO_FATAL_FAILURE(expectKept());
            break;
        case What::QuickMemo:
            ASSERT_EVENTUALLY(main()->dashboardPanel() == nullptr);
            writesSettled();
            EXPECT_EQ(alerts.count(), 0);
            ASSERT_NO_FATAL_FAILURE(expectKept());
            break;
        case What::Strokes:
            ASSERT_EVENTUALLY(drawing() == nullptr || !drawing()->isVisible());
            ASSERT_EVENTUALLY(editor() && !editor()->isSaving());
            // Back to the list, as a user leaves the note: it is stored with its drawing.
            tap(editor()->backButton());
            ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
            ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
            writesSettled();
            EXPECT_EQ(alerts.count(), 0);
            ASSERT_NO_FATAL_FAILURE(expectKept());
            break;
        }
    }
    // The work is where the next start reads it.
    void expectKept()
    {
        switch (what()) {
        case What::Setting: {
            const bool hidden = UserDefaults::standard().boolForKey(QStringLiteral("OPT_HIDEUNDOREDO"));
            UserDefaults file;
            ASSERT_TRUE(file.open(UserDefaults::standard().path()));
            EXPECT_EQ(file.boolForKey(QStringLiteral("OPT_HIDEUNDOREDO")), hidden);
            EXPECT_EQ(hidden, flips_ % 2 == 1) << "the undo keys switch as last turned";
            break;
        }
        case What::NoteText:
            EXPECT_TRUE(gDBAccess->getNoteTextByIdx(noteIdx_).startsWith(QLatin1String("Trip soon\n")))
                << gDBAccess->getNoteTextByIdx(noteIdx_).toStdString();
            break;
        case What::QuickMemo:
            EXPECT_EQ(gDBAccess->getMemoTextByIdx(0).trimmed(), QStringLiteral("Call the harbor"));
            break;
        case What::Strokes:
            EXPECT_EQ(NoteAttachColumns::fileNames(gDBAccess->getNoteAttachDraw(noteIdx_)).size(), 1)
                << "the strokes' drawing is not the note's";
            break;
        }
    }

    // The close button: the window system's close event.
    void closeTheWindow() { QCoreApplication::postEvent(app->mainWindow()->windowHandle(), new QCloseEvent); }

    std::optional<DiskFull> full_;
    GeneralSetupDlg* general_ = nullptr;
    int noteIdx_ = -1;
    int flips_ = 0;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* whats[] = {"Setting", "NoteText", "QuickMemo", "Strokes"};
    static const char* disks[] = {"WithRoom", "Full", "RoomAgain"};
    static const char* thens[] = {"Save", "Close"};
    return std::string(whats[int(std::get<0>(info.param))]) + disks[int(std::get<1>(info.param))] +
           thens[int(std::get<2>(info.param))];
}

} // namespace

TEST_P(RefusedThenRoom, EachWriteToldByItsOwnOutcomeAndACloseAsksBeforeDroppingARefusal)
{
    int quits = 0;
    app->setQuitAction([&quits] { ++quits; });
    ASSERT_NO_FATAL_FAILURE(bringUp());
    ASSERT_NO_FATAL_FAILURE(change());

    if (disk() != Disk::Room) {
        // A save the full disk refuses: told, and the work stays where it is.
        ASSERT_NO_FATAL_FAILURE(fillTheDisk());
        ASSERT_NO_FATAL_FAILURE(save());
        ASSERT_NO_FATAL_FAILURE(expectRefusalTold());
        if (what() == What::Strokes) {
            EXPECT_TRUE(drawing() && drawing()->isVisible()) << "the drawing dialog stays with its strokes";
        }
        if (what() == What::QuickMemo) {
            EXPECT_NE(main()->dashboardPanel(), nullptr) << "Quick Memo stays with its text";
        }
        if (disk() == Disk::RoomAgain)
            makeRoom();
    }

    if (then() == Then::Save) {
        // With room (again) the save is taken and nothing is said.
        if (disk() != Disk::Full) {
            ASSERT_NO_FATAL_FAILURE(save());
            ASSERT_NO_FATAL_FAILURE(expectSaved());
        }
        app->setQuitAction([] {});
        return;
    }

    // The window closed. A refused setting was told as not kept; refused
    // text or strokes would go with the run: the close asks first.
    closeTheWindow();
    const bool asks = disk() != Disk::Room && what() != What::Setting;
    if (asks) {
        ASSERT_EVENTUALLY_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().title, text("sh_quit_refused_01"));
        EXPECT_EQ(alerts.last().message, text("sh_quit_refused_02"));
        EXPECT_EQ(quits, 0) << "the run goes on while the question waits";
        shot(QStringLiteral("refused-then-room-close-") + QString::fromStdString(caseName(::testing::TestParamInfo<Case>(GetParam(), 0))));
        alerts.answer(1);   // Quit Anyway
    }
    ASSERT_EVENTUALLY_EQ(quits, 1);
    EXPECT_EQ(alerts.count(), 0) << "nothing more was asked";
    app->setQuitAction([] {});
    if (disk() == Disk::Full)
        return;   // dropped, as the user chose
    // With room the close's own save keeps it: the next start has it.
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_NO_FATAL_FAILURE(expectKept());
}

INSTANTIATE_TEST_SUITE_P(EachWrite, RefusedThenRoom,
                         ::testing::Combine(::testing::Values(What::Setting, What::NoteText, What::QuickMemo,
                                                              What::Strokes),
                                            ::testing::Values(Disk::Room, Disk::Full, Disk::RoomAgain),
                                            ::testing::Values(Then::Save, Then::Close)),
                         caseName);
