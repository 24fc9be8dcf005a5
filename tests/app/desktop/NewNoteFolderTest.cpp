// Where a new note is stored, driven in the running app as a user does: the
// editor's + after the shown note changed (the note before it was moved with
// the folder button), and a default folder of Today or All notes that the
// store no longer holds (deleted in Edit Folders, or read at start from
// settings that name a folder this home never had).

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "editor/content/NoteEditSession.h"
#include "list/quick/QuickNoteView.h"
#include "list/view/ListView.h"
#include "list/view/QuickEntry.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "platform/ui/InterfaceWindow.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"

#include "ChooserRows.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

class NewNoteFolder_ : public AppFixture {
protected:
    static int addFolder(const QString& title)
    {
        return gDBAccess->insertFolderWithTitle(title, {}, {}, 0, 2, false, 0, 16, 0, 0, 0, 0, true, 0, 0, 0x1111);
    }
    static int storedFolder(int idx)
    {
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        return n ? n->folderidx() : -100;
    }
    // The stored note of that title the list shows, once it shows one.
    std::optional<Data_Note> listed(const QString& title) const
    {
        if (list()->isLoading())
            return std::nullopt;
        for (const Data_Note& n : list()->noteArray())
            if (n.title() == title)
                return gDBAccess->getNoteWithIdx(n.idx());
        return std::nullopt;
    }
    // The open note's folder button, the chooser's row of the folder and its Done.
    void moveWithTheFolderButton(int folder)
    {
        tap(editor()->folderButton());
        Popover* pop = nullptr;
        ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr && qobject_cast<NavController*>(pop->content()));
        auto* nav = qobject_cast<NavController*>(pop->content());
        ASSERT_EVENTUALLY(!nav->isAnimating());
        chooseInFolderChooser(nav, folder);
    }
    // The editor's +, a line typed into the new note's body, then Done: the
    // new note's idx once stored, -1 when it was not.
    int addWithThePlusButton(const QString& line)
    {
        tap(editor()->button(QStringLiteral("add")));
        const bool started = QTest::qWaitFor(
            [&] { return editor()->memoData() && !editor()->session().isEditMode && editor()->body()->hasFocus(); },
            kEventuallyMs);
        if (!started)
            return -1;
        type(line);
        tap(editor()->doneButton());
        const bool stored = QTest::qWaitFor(
            [&] { return !editor()->isSaving() && editor()->session().isEditMode && editor()->memoData(); },
            kEventuallyMs);
        return stored ? editor()->memoData()->idx() : -1;
    }
    // A line typed into the list's quick entry and Return, as a user does.
    void typeQuickLine(const QString& line)
    {
        QuickNoteView* bar = list()->quickEntry() ? list()->quickEntry()->bar() : nullptr;
        ASSERT_NE(bar, nullptr);
        QLineEdit* field = bar->textField();
        tap(field);
        ASSERT_TRUE(field->hasFocus());
        type(line + QLatin1Char('\n'));
    }
    void showFolder(int folder)
    {
        main()->showFolder(folder);
        ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
    }
};

class NewNoteFolderTurned : public InBothOrientations<NewNoteFolder_> {};

} // namespace

// In a folder's list and in All notes: a note moved away with the folder
// button, then Previous shows a note of its old folder, and + files the new
// note with that shown note, in the folder its button reads.
TEST_P(NewNoteFolderTurned, PlusFilesTheNewNoteWithTheNoteShown)
{
    const int garden = addFolder(QStringLiteral("Garden Plans"));
    const int invoices = addFolder(QStringLiteral("Invoices"));
    ASSERT_GT(garden, 0);
    ASSERT_GT(invoices, 0);
    // Harbor lesson between two notes of its folder: whichever way the list
    // runs, it has a note before it.
    ASSERT_GT(addNote(QStringLiteral("Seed order"), garden, 3), 0);
    const int harbor = addNote(QStringLiteral("Harbor lesson"), garden, 2);
    ASSERT_GT(harbor, 0);
    ASSERT_GT(addNote(QStringLiteral("Compost bins"), garden, 1), 0);

    struct Case {
        const char* where;
        int list;           // the list the note is opened from
        QString typed;
    };
    const Case cases[] = {
        {"the folder's list", garden, QStringLiteral("Pea trellis")},
        {"All notes", 0, QStringLiteral("Bean poles")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET folderidx=%1 WHERE idx=%2").arg(garden).arg(harbor)));
        ASSERT_TRUE(openFromList(harbor, c.list));
        const int shownBefore = editor()->prevNoteIdx();
        ASSERT_NE(shownBefore, -1);
        const int loads = list()->completionCount();

        ASSERT_NO_FATAL_FAILURE(moveWithTheFolderButton(invoices));
        ASSERT_EVENTUALLY(storedFolder(harbor) == invoices && !editor()->isSaving());
        EXPECT_EQ(editor()->folderButton()->text(), QStringLiteral("Invoices"));

        // The buttons lead nowhere while the list reads its rows again after
        // the move; then the editor asks it again. A user waits for that. In
        // the folder's list the note left the rows it lay between; in All
        // notes it rose to the top when the move took longer than the second
        // its neighbour was made in: then Next is the way to a note of the
        // old folder.
        ASSERT_EVENTUALLY(list()->completionCount() > loads && !list()->isLoading());
        DrawnButton* prev = editor()->button(QStringLiteral("prev"));
        DrawnButton* next = editor()->button(QStringLiteral("next"));
        ASSERT_EVENTUALLY(prev->isEnabled() || next->isEnabled());
        DrawnButton* step = prev->isEnabled() ? prev : next;
        const int before = step == prev ? editor()->prevNoteIdx() : editor()->nextNoteIdx();
        const std::optional<Data_Note> previous = gDBAccess->getNoteWithIdx(before);
        ASSERT_TRUE(previous);
        ASSERT_NE(previous->folderidx(), invoices);
        if (c.list == garden) {
            EXPECT_EQ(step, prev) << "the note left its folder's rows: the row before it is still Previous";
            EXPECT_EQ(before, shownBefore);
        }
        tap(step);
        ASSERT_EVENTUALLY(editor()->memoData() && editor()->memoData()->idx() == before);
        const QString shownFolder = editor()->folderButton()->text();
        EXPECT_NE(shownFolder, QStringLiteral("Invoices"));

        const int added = addWithThePlusButton(c.typed);
        ASSERT_GT(added, 0);
        shot(QStringLiteral("plus-files-with-the-note-shown"));
        // Stored with the note shown before it, and read so on its button.
        EXPECT_EQ(storedFolder(added), previous->folderidx());
        EXPECT_EQ(editor()->folderButton()->text(), shownFolder);
        tap(editor()->backButton());
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    }
}

VQ_IN_BOTH_ORIENTATIONS(NewNoteFolderTurned);

// Today's and All notes' default folder deleted alone in Edit Folders: both
// settings let it go (and stay so after a restart), and a line typed in
// Today is stored under No folder, where the No folder list shows it.
TEST_P(NewNoteFolderTurned, ADeletedDefaultFolderFilesNewNotesUnderNoFolder)
{
    const int garden = addFolder(QStringLiteral("Garden Plans"));
    ASSERT_GT(garden, 0);
    ASSERT_NO_FATAL_FAILURE(startAgain());   // its tile shown
    ASSERT_TRUE(turnTo(GetParam()));
    gSettings.OPT_TODAYNOTEFOLDER = garden;
    gSettings.OPT_DEFAULTNOTEFOLDER = garden;

    ASSERT_NO_FATAL_FAILURE(deleteInEditFolders(QStringLiteral("Garden Plans"), false));
    EXPECT_EQ(gSettings.OPT_TODAYNOTEFOLDER, 0);
    EXPECT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, 0);

    ASSERT_NO_FATAL_FAILURE(showFolder(-2));
    const int before = gDBAccess->getNoteCountByFolderIdx(0);
    ASSERT_NO_FATAL_FAILURE(typeQuickLine(QStringLiteral("Call the glazier")));
    ASSERT_EVENTUALLY(gDBAccess->getNoteCountByFolderIdx(0) == before + 1);
    ASSERT_NO_FATAL_FAILURE(showFolder(-1));
    ASSERT_EVENTUALLY(listed(QStringLiteral("Call the glazier")).has_value());
    EXPECT_EQ(listed(QStringLiteral("Call the glazier"))->folderidx(), 0);
    shot(QStringLiteral("deleted-default-folder-no-folder-list"));

    // Closed by the window's close button and started again.
    QCoreApplication::postEvent(top()->windowHandle(), new QCloseEvent);
    ASSERT_EVENTUALLY(!app->mainWindow()->isVisible());
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(gSettings.OPT_TODAYNOTEFOLDER, 0);
    EXPECT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, 0);
}

// Settings read at start that name folders this home does not hold (brought
// from another home, or a restore): a note made in Today with the quick
// entry, and one made in All notes with the editor, go under No folder, and
// each default is written back as none.
TEST_F(NewNoteFolder_, DefaultsNamingNoFolderAtStartFileUnderNoFolder)
{
    app.reset();
    QCoreApplication::processEvents();
    UserDefaults::standard().open();
    UserDefaults::standard().setInteger(QStringLiteral("OPT_TODAYNOTEFOLDER"), 4242);
    UserDefaults::standard().setInteger(QStringLiteral("OPT_DEFAULTNOTEFOLDER"), 4243);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(gSettings.OPT_TODAYNOTEFOLDER, 4242);   // read at start
    ASSERT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, 4243);

    ASSERT_NO_FATAL_FAILURE(showFolder(-2));
    const int before = gDBAccess->getNoteCountByFolderIdx(0);
    ASSERT_NO_FATAL_FAILURE(typeQuickLine(QStringLiteral("Water the ferns")));
    ASSERT_EVENTUALLY(gDBAccess->getNoteCountByFolderIdx(0) == before + 1);
    // Set back with the write's answer, on the UI thread.
    ASSERT_EVENTUALLY(gSettings.OPT_TODAYNOTEFOLDER == 0);

    // All notes: a stored note of no folder opened, then the editor's +.
    const int loose = addNote(QStringLiteral("Loose end"), 0, 1);
    ASSERT_GT(loose, 0);
    ASSERT_TRUE(openFromList(loose, 0));
    const int added = addWithThePlusButton(QStringLiteral("Mend the gate"));
    ASSERT_GT(added, 0);
    EXPECT_EQ(storedFolder(added), 0);
    EXPECT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, 0);
    ASSERT_NO_FATAL_FAILURE(showFolder(-1));
    ASSERT_EVENTUALLY(listed(QStringLiteral("Water the ferns")).has_value());
    EXPECT_EQ(listed(QStringLiteral("Water the ferns"))->folderidx(), 0);
}
