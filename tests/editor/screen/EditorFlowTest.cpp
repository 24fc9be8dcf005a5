// The editor on a fixture store: open, edit, close, delete, previous / next,
// new notes, a refused insert; and pictures of the screen.

#include "StoreTestSupport.h"
#include "tests/support/editorstandins/EditorStandIns.h"
#include "NoticeRecorder.h"
#include "Eventually.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "model/EditingNote.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "store/StoreWriter.h"
#include "toolkit/controls/DrawnButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSemaphore>
#include <QTextEdit>

#include <atomic>

namespace {

// Plays the note list. It records each call as a code and its info at the same position in two
// lists. Questions about a neighbour are answered from the maps a test fills in, with -1 where no
// neighbour was given; other codes get 0.
class FakeHost : public EditorHost {
public:
    int responseTextEditor(int code, int info) override
    {
        codes << code;
        infos << info;
        if (code == EditorCode::PreviousIdx)
            return prev.value(info, -1);
        if (code == EditorCode::NextIdx)
            return next.value(info, -1);
        return 0;
    }
    QList<int> codes, infos;
    QHash<int, int> prev, next;
};

const QString kAutoSync = QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT");
// A single character in the stored text stands for an unticked checkbox. U+2611, used in the
// picture test, is the ticked one.
const QString OFF = QString(QChar(0x25FB));

class EditorFlowTest : public StoreTest {
protected:
    // The shared store has to be created and updated before the editor, which works on it. The
    // globals for the edited note and changed data outlive a test, so they are set back here.
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        gSettings.animateTransitions = false;
        editingNoteIdx = -1;
        noteDataChanged = false;
        notices = std::make_unique<NoticeRecorder>(QStringList{kAutoSync});
        editor = std::make_unique<TextEditor>(&host, nullptr, &companions);
        // Records the note idx of each alarm request, so tests can check that a save asked for
        // one.
        editor->session().setServices({[this](Data_Note& n) { alarms << n.idx(); }, {}});
        // baseRows is still 0 at this point, so this stores the full count of the template's
        // notes. Later calls to rows() give only the notes a test has added.
        baseRows = rows();
    }
    void TearDown() override
    {
        // The editor goes first, while the store and the notice recorder it may still reach are
        // alive.
        editor.reset();
        notices.reset();
        StoreTest::TearDown();
    }

    int addFolder(const QString& title, int type = 0, int themetype = 0, int bgidx = 0)
    {
        return gDBAccess->insertFolderWithTitle(title, {}, {}, 0, 0, false, 0, 16, bgidx, 1, 0, 0, true, type,
                                                themetype, 0x1111);
    }
    // Returns the new note's idx, or -1 after a failed expectation when the store refused it. The
    // text is given for both text arguments of the insert.
    int addNote(int kind, int folder, const QString& title, const QString& text, int html = 0)
    {
        Data_Note n;
        n.setNoteType(kind);
        n.setFolderidx(folder);
        n.setTitle(title);
        n.setHtml(html);
        n.setRegdate(1781000000.0);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, text, text);
        EXPECT_TRUE(stored);
        return stored ? stored->idx() : -1;
    }
    QString storedText(int idx) { return gDBAccess->getNoteTextByIdx(idx); }
    int rows() { return TestDB::scalar(dbPath(), "SELECT count(*) FROM note").toInt() - baseRows; }
    // Appends through a cursor of its own, so the place of the visible cursor does not matter. The
    // cast holds only while the editor's body is a SingleViewBody.
    void typeIntoBody(const QString& text)
    {
        auto* body = static_cast<SingleViewBody*>(editor->body());
        QTextCursor c(body->textEdit()->document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    }
    // The second pass handles what the first one caused to be posted.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
    // A sync run's rewrite of the note's pictures, as it stores it on the
    // writer: the image column, and the files it named before handed to the
    // removal. Its notice is the caller's to post.
    void syncWritesPictures(int idx, const QStringList& names)
    {
        // The job sets this local from the writer's side, so the function has to wait for it
        // before returning.
        std::atomic<bool> written = false;
        StoreWriter::shared().submit<bool>(nullptr, [idx, names, &written](DBAccess& db) {
            // Read before the update below: afterwards the column holds the new names, and those
            // files would be handed to the removal instead of the old ones.
            const QStringList old = db.attachmentFilesOfNote(idx, true);
            const bool ok = db.updateNoteAttachWithImageArray(names, idx, true);
            db.removeFilesAfterCommit(old);
            written = true;
            return ok;
        });
        // A failure here returns from this helper only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EVENTUALLY(written.load());
    }

    FakeHost host;
    StandInCompanions companions;
    ScriptedAlerts alerts;
    std::unique_ptr<NoticeRecorder> notices;
    std::unique_ptr<TextEditor> editor;
    QList<int> alarms;
    int baseRows = 0;   // the template's sample notes
};

} // namespace

TEST_F(EditorFlowTest, OpenEditCloseSavesAndAnnounces)
{
    const int folder = addFolder("Work");
    const int idx = addNote(0, folder, "Plan", "Plan\nfirst line\n");
    editor->loadNote(idx, folder, false, false);
    // Opening is not finished when loadNote returns. The tests wait for running saves and then let
    // posted events through before they look at the screen.
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    EXPECT_TRUE(editor->isShowedEditor());
    EXPECT_EQ(editor->titleField()->text(), "Plan");
    // Opening asks for both neighbours, then has the note selected in the list.
    EXPECT_EQ(host.codes, (QList<int>{EditorCode::PreviousIdx, EditorCode::NextIdx, EditorCode::SelectInList}));
    // Drops the codes of the opening, so the list below holds just what closing sent.
    host.codes.clear();

    typeIntoBody("second line");
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "Plan\nfirst line\nsecond line");
    // The order counts: the save and the list reload are told before the edit is done, and Close
    // comes last, when the stored text is already in place.
    EXPECT_EQ(host.codes, (QList<int>{EditorCode::SavedInFolder, EditorCode::ListReload, EditorCode::DoneEdit,
                                      EditorCode::Close}));
    // 0 for a note opened from its folder; one opened from the recent list closes with 2.
    EXPECT_EQ(host.infos.last(), 0);
    EXPECT_EQ(notices->count(kAutoSync), 1);
    EXPECT_EQ(alarms, QList<int>{idx});
    EXPECT_EQ(editingNoteIdx, -1);
    EXPECT_FALSE(editor->isShowedEditor());
}

TEST_F(EditorFlowTest, CloseUnchangedPostsNothing)
{
    const int idx = addNote(0, 0, "Plan", "Plan\n");
    editor->loadNote(idx, 0, false, true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    host.codes.clear();
    // Taken before closing and compared at the end: merely viewing a note must not change its
    // date.
    const QString before = TestDB::scalar(dbPath(), QStringLiteral("SELECT regdate FROM note WHERE idx=%1").arg(idx));
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    // Compared with a close after typing, SavedInFolder and ListReload are absent because nothing
    // was saved.
    EXPECT_EQ(host.codes, (QList<int>{EditorCode::DoneEdit, EditorCode::Close}));
    EXPECT_EQ(host.infos.last(), 2);   // opened from the recent list
    EXPECT_EQ(notices->count(kAutoSync), 0);
    // Entered in the recent list as viewed (by the store's writer).
    ASSERT_EVENTUALLY_EQ(
        TestDB::scalar(dbPath(), QStringLiteral("SELECT count(*) FROM recentnote WHERE noteidx=%1").arg(idx)),
        QStringLiteral("1"));
    EXPECT_EQ(TestDB::scalar(dbPath(), QStringLiteral("SELECT regdate FROM note WHERE idx=%1").arg(idx)), before);
}

// A change saved only at closing is announced (the announcement follows the save).
TEST_F(EditorFlowTest, OnCloseAnnouncesAChangeSavedOnlyNow)
{
    const int idx = addNote(0, 0, "Plan", "Plan\n");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    typeIntoBody("more");
    editor->OnClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "Plan\nmore");
    EXPECT_EQ(notices->count(kAutoSync), 1);
}

TEST_F(EditorFlowTest, DeleteMovesOnThenCloses)
{
    const int a = addNote(0, 0, "A", "A\n");
    const int b = addNote(1, 0, "B", "B\n");
    // Gives the first note a follower and the second none, so the first delete moves on to b and
    // the second has nowhere to go and closes.
    host.next[a] = b;
    host.prev[b] = -1;
    editor->loadNote(a, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    editor->OnDelete();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().style, AlertQuestion::Style::ActionSheet);
    EXPECT_EQ(alerts.last().buttons, (QStringList{LocalizedString("23_14"), LocalizedString("31_06")}));
    editor->OnDelete();   // no second sheet while one shows
    EXPECT_EQ(alerts.count(), 1);
    // Cleared after the sheet is open, so the codes seen next come from the deletion.
    host.codes.clear();
    // Answers with the first button of the sheet, the one that deletes.
    alerts.answer(0);
    // The store deletes on its writer; the editor moves on once it did.
    ASSERT_EVENTUALLY(host.codes.contains(EditorCode::Deleted));
    EXPECT_FALSE(gDBAccess->getNoteWithIdx(a));
    ASSERT_TRUE(editor->memoData());
    EXPECT_EQ(editor->memoData()->idx(), b);
    EXPECT_EQ(notices->count(kAutoSync), 1);

    host.codes.clear();
    // b has no entry in next, and its prev is -1, so no neighbour remains and the editor closes.
    editor->OnDelete();
    alerts.answer(0);
    ASSERT_EVENTUALLY(host.codes.contains(EditorCode::Close));
    EXPECT_FALSE(gDBAccess->getNoteWithIdx(b));
    EXPECT_EQ(host.codes.last(), EditorCode::Close);
    EXPECT_FALSE(editor->isShowedEditor());
    // Each deletion posts one sync notice, which makes two in all.
    EXPECT_EQ(notices->count(kAutoSync), 2);
}

// Injected store failures: a trigger refuses one statement of the write.
TEST_F(EditorFlowTest, FailedDeleteKeepsTheNoteAndSaysSo)
{
    const int a = addNote(0, 0, "A", "A\n");
    editor->loadNote(a, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    // ABORT makes SQLite undo the refused statement and report an error, so the row stays and the
    // editor learns of the failure.
    ASSERT_TRUE(gDBAccess->exec("CREATE TRIGGER refuse BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    editor->OnDelete();
    // The codes are cleared before the answer, so a Deleted code found later could only come from
    // this attempt.
    host.codes.clear();
    alerts.answer(0);
    ASSERT_EVENTUALLY_EQ(alerts.count(), 1);   // the sheet answered, the failure shown
    EXPECT_EQ(alerts.last().message, LocalizedString("list_edit_delete_failed"));
    EXPECT_TRUE(gDBAccess->getNoteWithIdx(a));
    EXPECT_FALSE(host.codes.contains(EditorCode::Deleted));
    ASSERT_TRUE(editor->memoData());
    EXPECT_EQ(editor->memoData()->idx(), a);
    EXPECT_TRUE(editor->isShowedEditor());
    EXPECT_EQ(notices->count(kAutoSync), 0);

    // The failure message has to be dismissed first; otherwise the next answer would go to it and
    // not to the new sheet. The second attempt then shows that a failed delete does not block a
    // later one.
    alerts.answer(0);
    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));
    editor->OnDelete();
    alerts.answer(0);
    ASSERT_EVENTUALLY(host.codes.contains(EditorCode::Deleted));
    EXPECT_FALSE(gDBAccess->getNoteWithIdx(a));
}

// A new note whose saves the store refused, then deleted: it is gone, the
// delete not told as a refused save, and the close that follows (the store
// taking notes again) does not store it after all.
TEST_F(EditorFlowTest, ANeverStoredNoteDeletedStaysDeleted)
{
    const int before = rows();
    editor->newNote(0, false, std::nullopt, false, 0);
    typeIntoBody("packing list");
    ASSERT_TRUE(gDBAccess->exec("CREATE TRIGGER refuse BEFORE INSERT ON note BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // This save is refused, so the note still has no row when it is deleted below.
    editor->doneEdit(false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    ASSERT_EQ(alerts.count(), 1);   // the refused save, told
    alerts.answer(0);
    host.codes.clear();
    editor->OnDelete();
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    ASSERT_EVENTUALLY(host.codes.contains(EditorCode::Close));
    EXPECT_TRUE(host.codes.contains(EditorCode::Deleted));
    // GoogleTest evaluates the streamed message only when the check fails, so last() is not called
    // on an empty list.
    EXPECT_EQ(alerts.count(), 0) << alerts.last().message.toStdString();
    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));

    // The store accepts inserts again, so a close that still saw unsaved text would create the
    // row. The count shows that it does not.
    editor->OnClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(rows(), before) << "the deleted note was stored";
}

// The body and its attachment columns are one write: a refused column leaves
// the row as it was on disk.
TEST_F(EditorFlowTest, FailedSaveChangesNothingOnDiskAndSaysSo)
{
    const int idx = addNote(0, 0, "Plan", "Plan\n");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    const QString regdate = TestDB::scalar(dbPath(), QStringLiteral("SELECT regdate FROM note WHERE idx=%1").arg(idx));
    // UPDATE OF fires for a statement that names the column, whatever value it sets. The text is
    // unchanged afterwards only if it is written together with draw.
    ASSERT_TRUE(gDBAccess->exec(
        "CREATE TRIGGER refuse BEFORE UPDATE OF draw ON note BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    typeIntoBody("more");
    host.codes.clear();
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "Plan\n");
    EXPECT_EQ(TestDB::scalar(dbPath(), QStringLiteral("SELECT regdate FROM note WHERE idx=%1").arg(idx)), regdate);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString("editor.saveFailed"));
    // The refused text is still in the editor, and Close was not sent, so the user can try again.
    EXPECT_EQ(editor->body()->content().text, "Plan\nmore");
    EXPECT_FALSE(host.codes.contains(EditorCode::Close));
    EXPECT_EQ(notices->count(kAutoSync), 0);

    alerts.answer(0);
    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));
    // With the trigger gone, the same close stores the text that was kept; nothing has to be typed
    // again.
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "Plan\nmore");
}

// Holds the store's writer busy until released: what the editor hands it
// waits, and the editor must not.
class WriterGate {
public:
    // Does not return until the job is running on the writer. Whatever is submitted afterwards
    // therefore queues behind it, and a test can rely on the writer being blocked.
    WriterGate()
    {
        StoreWriter::shared().submit<bool>(nullptr, [this](DBAccess&) {
            entered_.release();
            open_.acquire();
            return true;
        });
        entered_.acquire();
    }
    // Opens the gate even when a failed ASSERT leaves the test early; otherwise the writer would
    // stay blocked for the tests that follow.
    ~WriterGate() { release(); }
    // May be called more than once: the flag keeps the destructor from releasing again after a
    // test has done so.
    void release()
    {
        if (!released_)
            open_.release();
        released_ = true;
    }

private:
    QSemaphore entered_, open_;
    bool released_ = false;
};

// The save goes to the store's writer: closing returns at once while the
// writer is busy, and the editor closes only once the store took the text.
TEST_F(EditorFlowTest, CloseWaitsForTheSaveWithoutBlocking)
{
    const int idx = addNote(0, 0, "Plan", "Plan\n");
    editor->loadNote(idx, 0, false, false);
    settle();
    typeIntoBody("more");
    host.codes.clear();
    // Set up after loading and typing, so only the save made by closing is held back.
    WriterGate gate;
    editor->OnUserClose();   // returns although the writer cannot run yet
    // These checks run while the writer is certainly blocked, so they see the state between the
    // request to close and the finished save.
    EXPECT_TRUE(editor->isSaving());
    EXPECT_FALSE(host.codes.contains(EditorCode::Close));
    EXPECT_TRUE(editor->isShowedEditor());
    gate.release();
    ASSERT_EVENTUALLY(host.codes.contains(EditorCode::Close));
    EXPECT_EQ(storedText(idx), "Plan\nmore");
    EXPECT_FALSE(editor->isShowedEditor());
    EXPECT_EQ(alarms, QList<int>{idx});
}

// Two saves of a new note while the first is still with the writer: the
// second waits for the first's row and updates it; one note, all the text.
TEST_F(EditorFlowTest, ASecondSaveOfANewNoteWaitsForItsRow)
{
    editor->newNote(0, false, std::nullopt, false, 0);
    typeIntoBody("first");
    WriterGate gate;
    // Queues the insert behind the gate. The note has no idx yet, and none can arrive before the
    // gate opens.
    editor->doneEdit(false);
    // Typed after the first save took its text, so only the second save can bring " second" to the
    // store.
    typeIntoBody(" second");
    editor->doneEdit(false);
    EXPECT_TRUE(editor->isSaving());
    gate.release();
    ASSERT_EVENTUALLY(!editor->isSaving());
    // Two rows here would mean that the second save inserted a note of its own instead of updating
    // the first one's.
    ASSERT_EQ(rows(), 1);
    ASSERT_TRUE(editor->memoData());
    EXPECT_GT(editor->memoData()->idx(), 0);
    EXPECT_EQ(storedText(editor->memoData()->idx()), "first second");
}

// A refused save on the way to the next note keeps the note, its text and
// says so; once the store takes it, the editor moves on.
TEST_F(EditorFlowTest, ARefusedSaveKeepsTheNoteInsteadOfTurningThePage)
{
    const int a = addNote(0, 0, "A", "A\n");
    const int b = addNote(0, 0, "B", "B\n");
    host.next[a] = b;
    editor->loadNote(a, 0, false, false);
    settle();
    // Refuses updates that name the text column, which is what saving the typed word needs.
    ASSERT_TRUE(gDBAccess->exec(
        "CREATE TRIGGER refuse BEFORE UPDATE OF text ON note BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    typeIntoBody("typed");
    // The typed text is saved before the page turns. With that save refused, the editor has to
    // stay on a, though b is known as the next note.
    editor->OnNextNote();
    ASSERT_EVENTUALLY(!editor->isSaving());
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString("editor.saveFailed"));
    ASSERT_TRUE(editor->memoData());
    EXPECT_EQ(editor->memoData()->idx(), a);
    EXPECT_EQ(editor->body()->content().text, "A\ntyped");
    EXPECT_EQ(storedText(a), "A\n");

    alerts.answer(0);
    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));
    editor->OnNextNote();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(a), "A\ntyped");
    // The same request succeeds once the store takes the text, and only now does the editor show
    // b.
    EXPECT_EQ(editor->memoData()->idx(), b);
}

TEST_F(EditorFlowTest, PreviousAndNextAcrossKinds)
{
    const int note = addNote(0, 0, "Note", "Note\n");
    const int todo = addNote(1, 0, "Todo", "Todo\n");
    const int diary = addNote(4, 0, "Diary", "Diary\n");
    host.next[note] = todo;
    host.next[todo] = diary;
    host.prev[diary] = todo;
    host.prev[todo] = note;
    editor->loadNote(note, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    // The info panel depends on the kind: none for kind 0, a height of 90 for kind 1 and 140 for
    // kind 4, so it is added and resized as the pages turn.
    EXPECT_EQ(editor->infoPanel(), nullptr);
    EXPECT_TRUE(editor->button("next")->isEnabled());
    // prev has no entry for this note, so the host answers -1 and the button is disabled.
    EXPECT_FALSE(editor->button("prev")->isEnabled());

    typeIntoBody("edited");
    editor->OnNextNote();   // the typed text is saved before moving on
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    EXPECT_EQ(storedText(note), "Note\nedited");
    ASSERT_TRUE(editor->memoData());
    EXPECT_EQ(editor->memoData()->idx(), todo);
    ASSERT_NE(editor->infoPanel(), nullptr);
    EXPECT_EQ(editor->infoPanel()->getHeight(), 90);

    editor->OnNextNote();
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    EXPECT_EQ(editor->memoData()->idx(), diary);
    EXPECT_EQ(editor->infoPanel()->getHeight(), 140);
    // The diary is the last in the chain, so the host has no next note for it.
    EXPECT_FALSE(editor->button("next")->isEnabled());

    editor->OnPrevNote();
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    EXPECT_EQ(editor->memoData()->idx(), todo);
}

TEST_F(EditorFlowTest, NewNoteDefaultsPerFolderKind)
{
    // The folder's own bgidx is -1. A new note must not inherit that, which the range check below
    // shows.
    const int themed = addFolder("Themed", 0, 1, -1);
    const int todos = addFolder("Todos", 1);
    // Kind 6 makes a note of type 0. Kinds 1 and 3 start with an empty title, the others with one
    // filled in. Kinds 3 and 4 also announce the keyboard.
    const struct { int folder; int kind; int type; bool titleEmpty; bool codeOne; } cases[] = {
        {themed, 0, 0, false, false},
        {todos, 1, 1, true, false},
        {todos, 3, 3, true, true},
        {themed, 4, 4, false, true},
        {themed, 6, 0, false, false},
    };
    for (const auto& c : cases) {
        // A new editor for each case, so that nothing from the note before it can affect the
        // defaults.
        auto fresh = std::make_unique<TextEditor>(&host, nullptr, &companions);
        host.codes.clear();
        fresh->newNote(c.folder, false, std::nullopt, true, c.kind);
        ASSERT_EVENTUALLY(!fresh->isSaving());
        settle();
        ASSERT_TRUE(fresh->memoData());
        const Data_Note& n = *fresh->memoData();
        EXPECT_EQ(n.notetype(), c.type) << c.kind;
        EXPECT_EQ(n.folderidx(), c.folder) << c.kind;
        // A note has no row until its first save, and -1 marks that.
        EXPECT_EQ(n.idx(), -1);
        EXPECT_EQ(n.title().isEmpty(), c.titleEmpty) << c.kind;
        // Theme indexes run from 0 to 17, so a value outside that range would name no theme.
        EXPECT_GE(n.bgidx(), 0);
        EXPECT_LT(n.bgidx(), 18);
        EXPECT_EQ(host.codes.contains(EditorCode::KeyboardWillShow), c.codeOne) << c.kind;
        EXPECT_FALSE(fresh->button("prev")->isEnabled());
        fresh->OnClose();   // empty: dropped
        ASSERT_EVENTUALLY(!fresh->isSaving());
    }
    // Five new notes were opened and closed without typing, and none may leave a row, not even
    // those that started with a filled-in title.
    EXPECT_EQ(rows(), 0);
}

TEST_F(EditorFlowTest, EmptyNewNoteIsDroppedTypedTitleIsKept)
{
    editor->newNote(0, false, std::nullopt, false, 0);
    ASSERT_EVENTUALLY(!editor->isSaving());
    host.codes.clear();
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(rows(), 0);
    // The placeholder title is back, as the empty field's hint.
    EXPECT_TRUE(editor->titleField()->text().isEmpty());
    EXPECT_EQ(editor->titleField()->placeholderText(), LocalizedString("05_03"));
    EXPECT_EQ(notices->count(kAutoSync), 0);
    EXPECT_FALSE(host.codes.contains(EditorCode::SavedInFolder));

    auto second = std::make_unique<TextEditor>(&host, nullptr, &companions);
    second->newNote(0, false, std::nullopt, false, 0);
    ASSERT_EVENTUALLY(!second->isSaving());
    // setText does not count as typing for a QLineEdit and sends no textEdited, so the flag for a
    // title set by the user is raised by hand.
    second->session().isSetTitle = true;
    second->titleField()->setText("Only a title");
    second->OnUserClose();
    ASSERT_EVENTUALLY(!second->isSaving());
    ASSERT_EQ(rows(), 1);
    // || joins strings in SQL, so one value checks both the title and its flag. The highest idx is
    // the note just added.
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT title || '/' || settitle FROM note ORDER BY idx DESC LIMIT 1"), "Only a title/1");
}

TEST_F(EditorFlowTest, RefusedInsertKeepsTheTextAndSaysSo)
{
    editor->newNote(0, false, std::nullopt, false, 0);
    ASSERT_EVENTUALLY(!editor->isSaving());
    typeIntoBody("precious words");
    // Makes SQLite refuse writes while reads go on working, so rows() can still count below.
    ASSERT_TRUE(gDBAccess->exec("PRAGMA query_only = ON"));
    host.codes.clear();
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString("editor.saveFailed"));
    EXPECT_EQ(editor->body()->content().text, "precious words");
    EXPECT_FALSE(host.codes.contains(EditorCode::Close));
    EXPECT_FALSE(host.codes.contains(EditorCode::SavedInFolder));
    EXPECT_EQ(notices->count(kAutoSync), 0);
    // Nothing was stored, so there is nothing for a sync to send.
    EXPECT_FALSE(editor->session().modifiedNoteForSync);
    EXPECT_TRUE(editor->isShowedEditor());

    // Writes are allowed again before the alert is answered and the close repeated, and the kept
    // text is then stored as one new note.
    ASSERT_TRUE(gDBAccess->exec("PRAGMA query_only = OFF"));
    alerts.answer(0);
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(notices->count(kAutoSync), 1);
}

TEST_F(EditorFlowTest, PicturesAndCheckboxesSurviveOpenAndSave)
{
    QDir().mkpath(DataHome::quiloFolder() + "/image");
    QImage pic(400, 200, QImage::Format_RGB32);
    pic.fill(QColor(90, 140, 200));
    ASSERT_TRUE(pic.save(DataHome::quiloFolder() + "/image/img_1.jpg"));
    const int idx = addNote(0, 0, "Shop", "Shop\n" + OFF + "milk\n", 0x10001);
    // The number is a place in the text: "Shop" and its line break take 0 to 4, so 5 is the start
    // of the milk line, where the picture goes.
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|5", idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_1.jpg"}, idx, false));
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    const NoteContent::Body body = editor->body()->content();
    // The checkbox character in the text becomes an attachment too, so the body holds two: the
    // picture first, then the box that follows it.
    ASSERT_EQ(body.attachments.size(), 2);
    EXPECT_EQ(body.attachments[0].fileName, "img_1.jpg");
    EXPECT_TRUE(body.attachments[1].isCheckbox());
    typeIntoBody("eggs");
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    // Saving turns the checkbox back into its character and leaves no mark of the picture in the
    // text. The picture's place and name stay in their own columns, checked next.
    EXPECT_EQ(storedText(idx), "Shop\n" + OFF + "milk\neggs");
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|5");
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "img_1.jpg");
}

// The sync engines leave the note being edited alone. An editor that goes
// away while editing (the run ended without its close, as after a refused
// save) leaves no note held: the next start in this process sends it.
// Another editor's going leaves the open note held.
TEST_F(EditorFlowTest, AnEditorGoneWhileEditingHoldsItsNoteFromTheSyncNoLonger)
{
    const int idx = addNote(0, 0, "Plan", "Plan\n");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    // Sent by hand in place of a click into the body. This is what puts the note's idx into the
    // global that keeps the sync away from it.
    emit editor->body()->editingBegan();
    ASSERT_EQ(editingNoteIdx, idx);
    {
        // Lives only inside this block, so it is destroyed while the first editor is still
        // editing.
        TextEditor other(&host);
        other.loadNote(addNote(0, 0, "K", "K\n"), 0, false, false);
        ASSERT_EVENTUALLY(!other.isSaving());
        settle();
    }
    EXPECT_EQ(editingNoteIdx, idx) << "an editor that edited nothing took the open note's hold";

    typeIntoBody("more");
    // Destroyed with unsaved text and without a close, so the destructor alone has to let go of
    // the note.
    editor.reset();
    EXPECT_EQ(editingNoteIdx, -1);
}

TEST_F(EditorFlowTest, KeyboardOfAnotherScreenClosesTheEditor)
{
    const int idx = addNote(0, 0, "Plan", "Plan\n");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    // While a popover is open the keyboard may belong to it, so its coming must not close the
    // editor.
    editor->setPopoverVisible(true);
    editor->keyboardWillShow(264);
    EXPECT_TRUE(editor->isShowedEditor());
    editor->setPopoverVisible(false);
    host.codes.clear();
    // Now there is no popover and nothing in this editor is being edited, so the keyboard is taken
    // as another screen's and the editor closes.
    editor->keyboardWillShow(264);
    EXPECT_FALSE(editor->isShowedEditor());
    EXPECT_EQ(host.codes.last(), EditorCode::Close);
}

TEST_F(EditorFlowTest, EditLockRefusesAndKeyBarFollowsTheSetting)
{
    const int idx = addNote(0, 0, "Plan", "Plan\n");
    editor->loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    editor->OnEditLock();
    EXPECT_TRUE(editor->button("lock")->isSelected());
    // The lock stops what would change the note, so settings are disabled and the body is
    // read-only, while sharing stays possible.
    EXPECT_FALSE(editor->button("settings")->isEnabled());
    EXPECT_TRUE(editor->button("share")->isEnabled());
    EXPECT_TRUE(static_cast<SingleViewBody*>(editor->body())->textEdit()->isReadOnly());
    editor->OnUserClose();
    ASSERT_EVENTUALLY(!editor->isSaving());
    // Nothing was typed, so this shows that the lock reaches the store without any change to the
    // text.
    EXPECT_EQ(TestDB::scalar(dbPath(), QStringLiteral("SELECT editlock FROM note WHERE idx=%1").arg(idx)), "1");

    for (bool hide : {false, true}) {
        // Set before the editor is built, so each round sees the setting from the start.
        gSettings.OPT_HIDEUNDOREDO = hide;
        TextEditor e(&host);
        e.loadNote(addNote(0, 0, "K", "K\n"), 0, false, false);
        ASSERT_EVENTUALLY(!e.isSaving());
        settle();
        emit e.body()->editingBegan();
        EXPECT_EQ(e.keyBarAttached(), !hide);
        EXPECT_EQ(e.editingState().currentEditingControl, 1);
    }
}

TEST_F(EditorFlowTest, ScreenPictures)
{
    QDir().mkpath(DataHome::quiloFolder() + "/image");
    QImage pic(600, 300, QImage::Format_RGB32);
    {
        // The painter has its own block so that it has finished with the image before the image is
        // saved.
        QPainter p(&pic);
        p.fillRect(pic.rect(), QColor(120, 170, 210));
        p.fillRect(QRect(0, 200, 600, 100), QColor(90, 150, 80));
        p.setBrush(QColor(250, 220, 90));
        p.drawEllipse(QPoint(480, 80), 40, 40);
    }
    ASSERT_TRUE(pic.save(DataHome::quiloFolder() + "/image/img_trip.jpg"));
    const QString text = "Weekend trip\nPack the night before.\n" + OFF + "tickets\n" + QString(QChar(0x2611)) +
                         "charger\n" + OFF + "rain jacket\nNotes after the photo.\n";
    const int idx = addNote(1, 0, "Weekend trip", text, 0x10001);
    // The place is computed from the text, so the picture stands right before "Notes after the
    // photo." even if the lines above it are edited.
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(QStringLiteral("IMAGE|%1").arg(text.indexOf("Notes")), idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_trip.jpg"}, idx, false));

    QWidget window;
    window.resize(784, 1020);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(216, 216, 216));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    // Declared after the window it is shown in, so it is destroyed first. In the other order the
    // window would try to delete an object on the stack.
    TextEditor e(&host, &window);
    e.loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!e.isSaving());
    window.show();
    settle();
    const QString dir = testOutputDir("editor");
    ASSERT_TRUE(window.grab().save(dir + "/editor_portrait.png"));

    window.resize(784, 764);
    e.rotateScreen(false);
    e.body()->takeFocus();
    // Editing has to have begun before the keyboard comes; otherwise the editor would take the
    // keyboard for another screen's and close.
    emit e.body()->editingBegan();
    e.keyboardWillShow(352);
    e.keyboardDidShow();
    settle();
    // Comes to 249: the keyboard takes 352 and the key bar 54 of the 655.
    EXPECT_EQ(e.frames().body.height(), 655 - 352 - 54);   // the key bar under the body
    {
        // Where the keyboard would be.
        QLabel keyboard(&window);
        keyboard.setGeometry(0, 764 - 352, 784, 352);
        keyboard.setStyleSheet("background: rgba(60, 60, 70, 200); color: white;");
        keyboard.setAlignment(Qt::AlignCenter);
        keyboard.setText("keyboard");
        keyboard.show();
        settle();
        ASSERT_TRUE(window.grab().save(dir + "/editor_landscape_keyboard.png"));
    }
}

TEST_F(EditorFlowTest, SyncRewriteOfTheOpenNoteReloadsItWhenUnchanged)
{
    const int idx = addNote(0, 1, QStringLiteral("Plan"), QStringLiteral("first"));
    editor->loadNote(idx, 1, false, false);
    settle();
    // Written straight to the database, past the editor, so the editor can learn of it only from
    // the notice posted below.
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE note SET text='from the service' WHERE idx=%1").arg(idx)));
    postSyncRewroteNote(idx + 1000);   // another note: nothing
    postSyncRewroteNote(idx);
    settle();
    // Nothing unsaved was at stake, so the new text is loaded without a question.
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(editor->hasText());
    auto* body = static_cast<SingleViewBody*>(editor->body());
    EXPECT_TRUE(body->textEdit()->toPlainText().contains(QStringLiteral("from the service")));
}

TEST_F(EditorFlowTest, SyncRewriteWithUnsavedChangesAsksAndNeverOverwritesUnseen)
{
    // The two buttons of the question: 0 keeps the user's text, 1 takes the synced one. Each round
    // uses a note of its own, so the first answer cannot affect the second.
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        const int idx = addNote(0, 1, QStringLiteral("Plan"), QStringLiteral("first"));
        editor->loadNote(idx, 1, false, false);
        settle();
        typeIntoBody(QStringLiteral(" mine"));
        ASSERT_EVENTUALLY(!editor->isSaving());
        // From here the store and the editor hold different texts, and neither may replace the
        // other before the user has chosen.
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE note SET text='theirs' WHERE idx=%1").arg(idx)));
        postSyncRewroteNote(idx);
        settle();
        ASSERT_EQ(alerts.count(), 1);
        alerts.answer(answer);
        settle();
        // The kept text is saved on a worker: wait for it before reading the store.
        ASSERT_EVENTUALLY(!editor->isSaving());
        auto* body = static_cast<SingleViewBody*>(editor->body());
        if (answer == 0) {   // keep mine: saved, the next sync sends it
            EXPECT_TRUE(storedText(idx).contains(QStringLiteral("mine")));
            EXPECT_TRUE(body->textEdit()->toPlainText().contains(QStringLiteral("mine")));
        } else {             // take the synced copy
            // The store already held this text. The check shows that the discarded words were not
            // saved over it on the way.
            EXPECT_EQ(storedText(idx), QStringLiteral("theirs"));
            EXPECT_FALSE(body->textEdit()->toPlainText().contains(QStringLiteral("mine")));
        }
    }
}

// A picture the note names but the body does not show is named again by the
// next save: while the note is open, a sync's rewrite that stops naming it
// leaves its file, and "Keep Mine" names it again. The sync's own copy, which
// the kept note no longer names, goes.
TEST_F(EditorFlowTest, AnUnshownPictureOutlivesASyncRewriteTheUserOverrules)
{
    const QString folder = DataHome::quiloFolder() + "/image/";
    QDir().mkpath(folder);
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(QColor(90, 140, 200));
    for (const char* name : {"img_hidden.jpg", "img_shown.jpg", "img_theirs.jpg"})
        ASSERT_TRUE(pic.save(folder + name));
    const int idx = addNote(0, 1, "Plan", "Plan\n", NoteContent::kHtmlPhotos);
    // One place for the two files named below, so the body can show just one of them. The other is
    // known from the column alone and would be lost if a save wrote only what is shown.
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|5", idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_hidden.jpg", "img_shown.jpg"}, idx, false));
    editor->loadNote(idx, 1, false, false);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    ASSERT_EQ(editor->body()->content().attachments.size(), 1);
    typeIntoBody("mine");

    // The rewrite, as a sync run stores it: another picture.
    ASSERT_NO_FATAL_FAILURE(syncWritesPictures(idx, {"img_theirs.jpg"}));
    // The rewrite handed both old files to the removal. They remain because the open editor still
    // holds them.
    EXPECT_TRUE(QFile::exists(folder + "img_hidden.jpg")) << "the open note shows it by its next save";
    EXPECT_TRUE(QFile::exists(folder + "img_shown.jpg"));
    postSyncRewroteNote(idx);
    settle();
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);   // keep mine
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_TRUE(storedText(idx).contains("mine"));
    // The save writes both of the note's own names in their old order, the unshown one included,
    // and drops the name the sync had put in.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "img_hidden.jpg|img_shown.jpg");

    editor.reset();   // nothing is held any more
    settle();
    // Waited for, because the removal does not have to be finished when the editor is gone.
    ASSERT_EVENTUALLY(!QFile::exists(folder + "img_theirs.jpg"));
    EXPECT_TRUE(QFile::exists(folder + "img_hidden.jpg"));
    EXPECT_TRUE(QFile::exists(folder + "img_shown.jpg"));
}

// A sync writes its pictures into the open note and the user presses Done
// before the sync's notice reaches the editor: the save lets go only of
// pictures the editor had, so the sync's picture files stay.
TEST_F(EditorFlowTest, ASyncsPicturesOutliveADoneBetweenItsWriteAndItsNotice)
{
    const QString folder = DataHome::quiloFolder() + "/image/";
    QDir().mkpath(folder);
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(QColor(90, 140, 200));
    struct Case {
        const char* what;
        QStringList synced;   // the image column as the sync writes it
    };
    const QList<Case> cases = {{"the sync adds its picture", {"img_shown.jpg", "img_theirs.jpg"}},
                               {"the sync's copy replaces the note's pictures", {"img_theirs.jpg"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each round, so no case depends on what an earlier one left on disk.
        for (const char* name : {"img_shown.jpg", "img_theirs.jpg"})
            ASSERT_TRUE(pic.save(folder + name));
        const int idx = addNote(0, 1, "Plan", "Plan\n", NoteContent::kHtmlPhotos);
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|5", idx, false));
        // The only picture the editor knows of when it loads the note. A save may therefore let go
        // of this one, but not of a name that turns up in the column later.
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_shown.jpg"}, idx, false));
        editor->loadNote(idx, 1, false, false);
        ASSERT_EVENTUALLY(!editor->isSaving());
        settle();
        ASSERT_EQ(editor->body()->content().attachments.size(), 1);
        typeIntoBody("mine");

        // The sync's write; its notice comes later.
        ASSERT_NO_FATAL_FAILURE(syncWritesPictures(idx, c.synced));
        // Saves while the column already names the sync's picture and the editor has not been
        // told. A save that removed every file it does not name itself would delete that picture
        // here.
        editor->doneEdit(true);
        ASSERT_EVENTUALLY(!editor->isSaving());
        EXPECT_TRUE(storedText(idx).contains("mine"));
        postSyncRewroteNote(idx);
        settle();
        EXPECT_TRUE(QFile::exists(folder + "img_theirs.jpg")) << "the user never chose to drop it";
        EXPECT_TRUE(QFile::exists(folder + "img_shown.jpg"));
    }
    editor.reset();   // nothing is held any more
    settle();
    // Checked again after the editor is gone: a removal that was only held back by the open note
    // could take effect now.
    EXPECT_TRUE(QFile::exists(folder + "img_theirs.jpg"));
    EXPECT_TRUE(QFile::exists(folder + "img_shown.jpg"));
}
