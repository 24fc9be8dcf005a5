// The editor's geometry, its editing state machine and the new-note rules, without widgets.

#include "editor/screen/EditingState.h"
#include "editor/screen/EditorCompanions.h"
#include "editor/screen/EditorLayout.h"
#include "editor/screen/NewNoteDefaults.h"
#include "model/settingsblock/SettingsBlock.h"

#include <QDateTime>
#include <gtest/gtest.h>

// Pins the body's frame against orientation, keyboard and the control being edited. The parent
// starts at y 93 and is 768 wide in both orientations. With the keyboard up it is 50 points taller
// (861 becomes 911, 605 becomes 655), and the body inside it then loses the keyboard's height: 911
// - 264 = 647 in portrait, 655 - 352 = 303 in landscape.
TEST(EditorLayout, BodyHeightsByOrientationAndKeyboard)
{
    const struct { bool portrait; bool keyboard; int control; int parentH; int bodyH; } cases[] = {
        {true, false, 0, 861, 861},
        {false, false, 0, 605, 605},
        {true, true, 1, 911, 911 - 264},    // the body has the keyboard: its frame shrinks
        {false, true, 1, 655, 655 - 352},
        {true, true, 2, 911, 911 - 264},    // the title has it: the frame shrinks too
    };
    for (const auto& c : cases) {
        EditorLayout::Input in;
        in.portrait = c.portrait;
        in.editorHeight = c.portrait ? EditorLayout::kPortraitHeight : EditorLayout::kLandscapeHeight;
        in.keyboardUp = c.keyboard;
        in.keyboardHeight = c.portrait ? 264 : 352;
        in.currentEditingControl = c.control;
        const EditorLayout::Frames f = EditorLayout::layout(in);
        EXPECT_EQ(f.bodyParent, QRect(0, 93, 768, c.parentH));
        EXPECT_EQ(f.body.height(), c.bodyH);
    }
}

// Checks the frames that depend on the editor's height and on the measured panel, tag and font
// heights, first while viewing in both orientations, then while the body is edited.
TEST(EditorLayout, InsetsAndToolbar)
{
    for (bool portrait : {true, false}) {
        EditorLayout::Input in;
        in.portrait = portrait;
        in.editorHeight = portrait ? EditorLayout::kPortraitHeight : EditorLayout::kLandscapeHeight;
        in.infoPanelHeight = 170;
        in.tagHeight = 40;
        in.fontHeight = 20;
        const EditorLayout::Frames f = EditorLayout::layout(in);
        // The bottom buttons keep 8 points above the panel's bottom edge.
        for (const QRect& r : {f.previous, f.settings, f.attach, f.share, f.lock, f.next})
            EXPECT_EQ(r.bottom() + 1, in.editorHeight - 8);
        // QMargins takes left, top, right, bottom. The top inset makes room for the info panel and
        // the tags: 170 + 40 = 210.
        EXPECT_EQ(f.bodyInsets, QMargins(0, 210, 0, 40));
        // The panel lies above the body's origin by its own height, so it fills the 210-point top
        // inset's space from y -170 to 0. Its width is 768 less 20 on each side.
        EXPECT_EQ(f.infoPanel, QRect(20, -170, 728, 170));
        EXPECT_EQ(f.page, QRect(8, 8, 768, in.editorHeight - 16));
    }
    EditorLayout::Input editing;
    editing.keyboardUp = true;
    editing.keyboardHeight = 300;
    editing.currentEditingControl = 1;
    editing.infoPanelHeight = 140;
    // While the body is edited with the keyboard up the insets are all zero, even though the panel
    // still reports a height of 140.
    EXPECT_EQ(EditorLayout::layout(editing).bodyInsets, QMargins());
}

TEST(EditingState, KeyboardCycleSendsOneAndZero)
{
    EditingState s;
    // A field has to begin before the keyboard notice arrives. Without this call the state would
    // take the keyboard for another screen's and ask to close the editor, so the test stops here
    // if it fails.
    ASSERT_TRUE(s.bodyShouldBegin(false));
    EditingState::Effects e = s.keyboardWillShow(264, false);
    EXPECT_EQ(e.code, 1);
    EXPECT_FALSE(e.closeEditor);
    e = s.keyboardDidShow();
    EXPECT_FALSE(s.isWhileLoadingKeyboard);
    EXPECT_TRUE(e.scrollToCursor);
    e = s.keyboardWillHide();
    // The code is optional, and 0 is a real value sent when the keyboard goes down. It differs
    // from an empty code, which means nothing is sent.
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(s.currentEditingControl, 0);
    EXPECT_FALSE(s.isScreenKeyboard);
}

// No field has begun in any of the three states, so the keyboard is not the editor's own. That
// closes the editor unless the second argument is true or a keyboard is awaited after inserting an
// attachment. Each case uses a fresh state so that one notice can't affect the next.
TEST(EditingState, AnotherScreensKeyboardClosesTheEditor)
{
    EditingState s;
    EXPECT_TRUE(s.keyboardWillShow(264, false).closeEditor);
    EditingState withPopover;
    EXPECT_FALSE(withPopover.keyboardWillShow(264, true).closeEditor);
    EditingState inserting;
    inserting.needShowKeyboardAfterInsertAttach = true;
    EXPECT_FALSE(inserting.keyboardWillShow(264, false).closeEditor);
}

// A field of one of the editor's popovers takes the keyboard and gives it
// up: the editor is laid out again each time (its tool bar hides and comes
// back), without codes for the host.
TEST(EditingState, APopoversKeyboardGoingDownLaysTheEditorOutAgain)
{
    EditingState s;
    EditingState::Effects e = s.keyboardWillShow(0, true);
    EXPECT_TRUE(e.layout);
    EXPECT_FALSE(e.closeEditor);
    EXPECT_TRUE(s.isScreenKeyboard);
    e = s.keyboardWillHide();
    EXPECT_TRUE(e.layout);
    EXPECT_FALSE(e.code.has_value());
    EXPECT_FALSE(s.isScreenKeyboard);
    EXPECT_FALSE(s.keyboardWillHide().layout) << "nothing to lay out when the keyboard was down";
}

// Between rotate() and rotateAfter() the hide and show notices give no code, so the host doesn't
// see the keyboard as closed and reopened by the turn.
TEST(EditingState, RotationSuspendsKeyboardNotices)
{
    EditingState s;
    ASSERT_TRUE(s.bodyShouldBegin(false));
    s.keyboardWillShow(264, false);
    s.keyboardDidShow();
    s.rotate(false);
    EXPECT_FALSE(s.keyboardWillHide().code.has_value());
    EXPECT_FALSE(s.keyboardWillShow(352, false).code.has_value());
    // The height is still recorded while codes are held back, as the new orientation's keyboard
    // differs: 264 becomes 352.
    EXPECT_EQ(s.keyboardCY, 352);
    EXPECT_TRUE(s.rotateAfter().scrollToCursor);
    // After rotateAfter() a hide counts as a real one again and sends 0.
    EXPECT_EQ(s.keyboardWillHide().code, 0);
}

// The lock flag stops the title but not the tags. A refusal leaves currentEditingControl at 0,
// while an accepted title sets it to 2.
TEST(EditingState, LockedTitleRefuses)
{
    EditingState s;
    EXPECT_FALSE(s.fieldShouldBegin(EditingState::TitleControl, true));
    EXPECT_EQ(s.currentEditingControl, 0);
    EXPECT_TRUE(s.fieldShouldBegin(EditingState::TagControl, true));
    EXPECT_TRUE(s.fieldShouldBegin(EditingState::TitleControl, false));
    EXPECT_EQ(s.currentEditingControl, 2);
}

TEST(EditingState, LockedBodyRefusesAndKeepsTheViewingState)
{
    EditingState s;
    EXPECT_FALSE(s.bodyShouldBegin(true));
    EXPECT_EQ(s.currentEditingControl, EditingState::None);
    EXPECT_FALSE(s.isEditing);
    EXPECT_FALSE(s.isWhileLoadingKeyboard);
    EXPECT_FALSE(s.getEditingState());
    // The same state accepts the body once unlocked, so the earlier refusal left nothing behind
    // that blocks a later start.
    EXPECT_TRUE(s.bodyShouldBegin(false));
    EXPECT_EQ(s.currentEditingControl, EditingState::BodyControl);
    EXPECT_TRUE(s.isEditing);
}

TEST(InfoPanel, Heights)
{
    // Kind 1 without a date takes 90, and 170 with one. Editing gives it the full 170 even when
    // nodate is set, so the date rows have room before a date exists. Kind 0 has no panel height.
    const struct { int kind; int nodate; bool editing; int h; } cases[] = {
        {1, 1, false, 90}, {1, 0, false, 170}, {1, 1, true, 170}, {3, 0, false, 390}, {4, 1, false, 140},
        {0, 1, false, 0},
    };
    for (const auto& c : cases) {
        Data_Note n;
        n.setNoteType(c.kind);
        n.setNodate(c.nodate);
        EXPECT_EQ(infoPanelHeight(n, c.editing), c.h) << c.kind;
    }
}

TEST(NewNoteDefaults, ThemeSources)
{
    Data_Folder themed;
    themed.setThemetype(1);
    themed.setBgidx(-1);
    themed.setFontidx(-3);
    themed.setFontsize(5);
    // The numbers straddle the limit of 18 backgrounds: 17 stays 17, 18 wraps to 0, 35 to 17 and
    // 1000 to 10.
    for (int r : {0, 17, 18, 35, 1000}) {
        const NewNoteDefaults::Theme t = NewNoteDefaults::theme(themed, nullptr, [r] { return r; });
        EXPECT_EQ(t.bgidx, r % 18);
        EXPECT_EQ(t.fontsize, 16);
        EXPECT_EQ(t.fontidx, 0);
    }
    // theme() writes the repaired font size back into the folder, 5 becoming 16, but leaves the
    // background at -1. Storing the drawn index would give every later note in the folder the same
    // background.
    EXPECT_EQ(themed.bgidx(), -1);   // stays random
    EXPECT_EQ(themed.fontsize(), 16);

    Data_Folder plain;
    plain.setBgidx(4);
    Data_Note previous;
    previous.setBgidx(30);
    previous.setFontsize(22);
    // With no theme type set on the folder, the previous note supplies the theme, and the folder's
    // own background 4 is used only when there is no such note.
    const NewNoteDefaults::Theme fromNote = NewNoteDefaults::theme(plain, &previous, {});
    EXPECT_EQ(fromNote.bgidx, 0);   // 30 is no paper
    EXPECT_EQ(fromNote.fontsize, 22);
    EXPECT_EQ(NewNoteDefaults::theme(plain, nullptr, {}).bgidx, 4);
}

TEST(NewNoteDefaults, FolderOfANewNote)
{
    // gSettings is shared by the whole process, so it is cleared before and after to keep these
    // folder choices out of other tests.
    gSettings.clear();
    gSettings.OPT_TODAYNOTEFOLDER = -4;
    gSettings.OPT_DEFAULTNOTEFOLDER = 7;
    // -2 goes by the today folder setting. The unusable -4 there yields folder 0 and is itself
    // reset to 0, without falling back to default folder 7. Ids 0 and -1 do take the default, and
    // a real folder such as 12 is kept.
    EXPECT_EQ(NewNoteDefaults::folderOfNewNote(-2), 0);
    EXPECT_EQ(gSettings.OPT_TODAYNOTEFOLDER, 0);
    EXPECT_EQ(NewNoteDefaults::folderOfNewNote(0), 7);
    EXPECT_EQ(NewNoteDefaults::folderOfNewNote(-1), 7);
    EXPECT_EQ(NewNoteDefaults::folderOfNewNote(12), 12);
    gSettings.clear();
}

TEST(NewNoteDefaults, DatesOfNewNotes)
{
    // QDateTime built from a date and time alone uses local time, so the expected midnights and
    // hours follow the time zone of the machine running the test.
    const auto at = [](int d, int h, int m) {
        return double(QDateTime(QDate(2026, 6, d), QTime(h, m)).toSecsSinceEpoch());
    };
    // 23:40 is chosen so that rounding up to the next whole hour crosses into the following day,
    // 10 June at 00:00.
    const double now = at(9, 23, 40);
    // Kinds 1 and 3 are made now and carry the picked day in the due date. Kind 4 has no due date,
    // so the picked day goes into the creation date instead. An empty due means only nodate is
    // checked.
    const struct { int kind; std::optional<double> create; double created; std::optional<double> due; int nodate; } cases[] = {
        {1, at(9, 0, 0), now, at(10, 0, 0), 0},      // today: the next whole hour, past midnight
        {1, at(12, 0, 0), now, at(12, 9, 0), 0},     // another day: 09:00
        {3, at(12, 0, 0), now, at(12, 9, 0), 0},
        {0, at(9, 0, 0), now, std::nullopt, 1},
        {4, at(12, 0, 0), at(12, 9, 0), std::nullopt, 1},
        {0, std::nullopt, now, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        Data_Note n;
        n.setNoteType(c.kind);
        NewNoteDefaults::setNoteWithInitDate(n, c.create, now);
        EXPECT_EQ(n.createdate(), c.created) << c.kind;
        if (c.due) {
            EXPECT_EQ(n.duedate(), c.due) << c.kind;
        }
        EXPECT_EQ(n.nodate(), c.nodate) << c.kind;
        // Editing begins: the same dates, never the midnight the day starts with.
        NewNoteDefaults::beginEditDates(n, c.kind, c.create, now);
        EXPECT_EQ(n.createdate(), c.created) << c.kind << " when editing begins";
        if (c.due) {
            EXPECT_EQ(n.duedate(), c.due) << c.kind << " when editing begins";
        }
        EXPECT_EQ(n.nodate(), c.nodate) << c.kind << " when editing begins";
    }
}

// A day picked in a calendar comes as its midnight: a note begun on it is made
// now when it is today, else at 09:00 of it, never at 00:00.
TEST(NewNoteDefaults, ANoteBegunOnADayIsMadeAtATimeOfThatDay)
{
    const auto at = [](int d, int h, int m) {
        return double(QDateTime(QDate(2026, 6, d), QTime(h, m)).toSecsSinceEpoch());
    };
    const double now = at(9, 15, 20);
    const struct { int kind; std::optional<double> create; double created; } cases[] = {
        {0, at(9, 0, 0), now},             // today
        {0, at(12, 0, 0), at(12, 9, 0)},   // another day
        {0, at(3, 0, 0), at(3, 9, 0)},     // a past day
        {4, at(12, 0, 0), at(12, 9, 0)},   // a diary entry
        {6, at(9, 0, 0), now},             // a photo note
        {0, std::nullopt, now},            // no day
    };
    for (const auto& c : cases) {
        Data_Note n;
        // Kind 6 is passed only to beginEditDates(); the note itself is stored as type 0.
        n.setNoteType(c.kind == 6 ? 0 : c.kind);
        NewNoteDefaults::setNoteWithInitDate(n, c.create, now);
        NewNoteDefaults::beginEditDates(n, c.kind, c.create, now);
        EXPECT_EQ(n.createdate(), c.created) << c.kind << " " << c.create.value_or(0);
    }
}
