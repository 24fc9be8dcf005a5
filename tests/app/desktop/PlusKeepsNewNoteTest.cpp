// The editor's + on a new note left untouched (Done with nothing typed) keeps
// that note, its paper and its folder, and stores nothing, in Today (its
// calendar open, where the list's + starts a note in the editor) and in All
// notes, also when the two views' default folders differ.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLineEdit>
#include <QTest>

namespace {

class PlusKeepsNewNote_ : public AppFixture {
protected:
    void SetUp() override
    {
        saved = gSettings;
        AppFixture::SetUp();
        // Today's and All notes' new notes take a paper drawn at random: a
        // note started afresh shows (almost always) another one.
        gSettings.OPT_TODAYDEFAULTFOLDERTHEMETYPE = 1;
        gSettings.OPT_TODAYDEFAULTBGIDX = -1;
        gSettings.OPT_DEFAULTFOLDERTHEMETYPE = 1;
        gSettings.OPT_DEFAULTBGIDX = -1;
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        gSettings = saved;
    }
    bool newNoteShown() const
    {
        // Its body (a note) or its title (a to-do) takes the keys.
        return editor() && editor()->memoData() && !editor()->session().isEditMode && !editor()->isSaving() &&
               (editor()->body()->hasFocus() || editor()->titleField()->hasFocus());
    }
    SettingsBlock saved;
};

class PlusKeepsNewNote : public InBothOrientations<PlusKeepsNewNote_> {};

} // namespace

TEST_P(PlusKeepsNewNote, PlusOnAnUntouchedNewNoteKeepsIt)
{
    const int garden = gDBAccess->insertFolderWithTitle(QStringLiteral("Garden Plans"), {}, {}, 0, 2, false, 0, 16, 0,
                                                        0, 0, 0, true, 0, 0, 0x1111);
    ASSERT_GT(garden, 0);
    struct Case {
        const char* where;
        int shown;
        int today, standard;   // OPT_TODAYNOTEFOLDER, OPT_DEFAULTNOTEFOLDER
        int filed;
    };
    const Case cases[] = {
        {"Today", -2, 0, 0, 0},
        {"All notes", 0, 0, 0, 0},
        {"Today, All notes' default a folder", -2, 0, garden, 0},
        {"Today, its default a folder", -2, garden, 0, garden},
        {"All notes, its default a folder", 0, 0, garden, garden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        gSettings.OPT_TODAYNOTEFOLDER = c.today;
        gSettings.OPT_DEFAULTNOTEFOLDER = c.standard;
        main()->showFolder(c.shown);
        ASSERT_EVENTUALLY(list()->folderIdx() == c.shown && !list()->isLoading());
        // Today's + adds the quick entry's line; with its calendar open it
        // starts a note in the editor.
        if (c.shown == -2 && !list()->isCalendarOpen()) {
            tap(list()->calendarButton());
            ASSERT_EVENTUALLY(list()->isCalendarOpen() && !list()->isLoading());
        }
        const int stored = gDBAccess->getNoteCountByFolderIdx(0);

        tap(list()->addButton());
        ASSERT_EVENTUALLY(newNoteShown());
        const Data_Note first = *editor()->memoData();
        EXPECT_EQ(first.folderidx(), c.filed);
        for (int again = 0; again < 3; ++again) {
            tap(editor()->doneButton());
            DrawnButton* plus = editor()->button(QStringLiteral("add"));
            ASSERT_EVENTUALLY(!editor()->isSaving() && plus->isVisible());
            tap(plus);
            ASSERT_EVENTUALLY(newNoteShown());
            const Data_Note now = *editor()->memoData();
            EXPECT_EQ(now.bgidx(), first.bgidx()) << "a new note was started in its place";
            EXPECT_EQ(now.folderidx(), c.filed);
        }
        shot(QStringLiteral("plus-keeps-the-untouched-new-note"));
        EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), stored);
        tap(editor()->backButton());
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
        EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), stored);
    }
}

VQ_IN_BOTH_ORIENTATIONS(PlusKeepsNewNote);
