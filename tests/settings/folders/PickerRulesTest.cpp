// The look pickers' rules: marked rows, clamps, Cancel values, kept lists.

#include "settings/folders/FolderPickerStates.h"

#include <gtest/gtest.h>

using namespace FolderPickers;

TEST(NoteTypePicker, MarkedRowForEachType)
{
    struct Case {
        int type;
        int normalRow;
        int todayRow;
    };
    const Case cases[] = {
        {-1, 0, 0}, {0, 1, 0}, {1, 2, 0}, {2, 5, 3}, {3, 3, 1}, {4, 4, 2}, {5, 0, 0}, {6, 0, 0}, {7, 6, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteTypeState::markedRowFor(c.type, false), c.normalRow) << c.type;
        EXPECT_EQ(NoteTypeState::markedRowFor(c.type, true), c.todayRow) << c.type;
    }
    // The Today list marks its to-do row for the note types 0 and -1.
    EXPECT_EQ(NoteTypeState::rows(true)[NoteTypeState::markedRowFor(0, true)].type, 1);
    EXPECT_EQ(NoteTypeState::rows(true)[NoteTypeState::markedRowFor(-1, true)].type, 1);
    EXPECT_EQ(NoteTypeState::rows(false).size(), 7);
    EXPECT_EQ(NoteTypeState::rows(true).size(), 5);
    EXPECT_EQ(NoteTypeState::rows(false)[5].label(), QStringLiteral("Event (%1)").arg(NoteTypeState::rows(false)[5].label().section(QLatin1Char('('), 1).chopped(1)));
}

TEST(NoteTypePicker, DoneWithoutSelectionIsNoChangeAndCancelGoesBack)
{
    NoteTypeState s(5, false);
    EXPECT_EQ(s.typeidx(), 0);
    EXPECT_FALSE(s.isModified());
    s.select(2);
    EXPECT_EQ(s.type(), 1);
    EXPECT_TRUE(s.isModified());
    s.cancel();
    EXPECT_EQ(s.type(), 5);
    EXPECT_EQ(s.typeidx(), 0);
}

TEST(FontPicker, ClampsAndCredit)
{
    FontState f(200, 60);
    EXPECT_EQ(f.fontidx(), 0);
    EXPECT_EQ(f.fontsize(), 10);
    f.resetFontIdx(14, 22);
    EXPECT_TRUE(f.creditVisible());
    f.selectRows(16, 12);
    EXPECT_FALSE(f.creditVisible());
    EXPECT_EQ(f.fontsize(), 22);
    f.cancel();
    EXPECT_EQ(f.fontidx(), 14);
    EXPECT_EQ(f.fontsize(), 22);
    for (int i : {13, 14, 15})
        EXPECT_TRUE(FontState::showsCredit(i)) << i;
    for (int i : {0, 12, 16, 138})
        EXPECT_FALSE(FontState::showsCredit(i)) << i;
    f.resetFontIdx(139, 49);
    EXPECT_EQ(f.fontidx(), 0);
    EXPECT_EQ(f.fontsize(), 10);
}

TEST(ThemePicker, TypeZeroHidesBackgroundAndFontRows)
{
    ThemeState t(1, 3, 5, 18);
    EXPECT_EQ(t.sectionCount(), 2);
    t.selectType(0);
    EXPECT_EQ(t.sectionCount(), 1);
    EXPECT_TRUE(t.isModified());
    t.selectType(1);
    EXPECT_EQ(t.sectionCount(), 2);
    t.cancel();
    EXPECT_EQ(t.type(), 1);
}

// Mend: a random background survives a visit to the list without a pick.
TEST(ThemePicker, BackgroundListWithoutPickKeepsRandom)
{
    ThemeState t(1, -1, 0, 16);
    BackgroundState& bg = t.openBackground();
    EXPECT_EQ(bg.idx(), 0);   // -1 + 1: the plain row carries the mark
    t.comeBack();
    EXPECT_EQ(t.bgidx(), -1);
    // Picking the plain row on purpose gives -2; a picture row its index.
    t.openBackground().select(0);
    t.comeBack();
    EXPECT_EQ(t.bgidx(), -2);
    t.openBackground().select(5);
    t.comeBack();
    EXPECT_EQ(t.bgidx(), 4);
    // Cancel goes back to the row of this opening.
    BackgroundState& again = t.openBackground();
    again.select(9);
    again.cancel();
    t.comeBack();
    EXPECT_EQ(t.bgidx(), 4);
    EXPECT_EQ(t.background(), &again);   // the list is kept
}

TEST(ThemePicker, FontPickerIsKeptAndResetAtEachOpening)
{
    ThemeState t(1, 0, 3, 20);
    FontState& f = t.openFont();
    f.selectRows(7, 4);
    t.comeBack();
    EXPECT_EQ(t.fontidx(), 7);
    EXPECT_EQ(t.fontsize(), 14);
    FontState& g = t.openFont();
    EXPECT_EQ(&f, &g);
    EXPECT_EQ(g.preFontIdx(), 7);
    g.selectRows(1, 1);
    g.cancel();
    t.comeBack();
    EXPECT_EQ(t.fontidx(), 7);
}

TEST(IconPicker, GridAndCancel)
{
    EXPECT_EQ(IconState::buttonFrame(0), QRect(0, 0, 79, 79));
    EXPECT_EQ(IconState::buttonFrame(5), QRect(80, 80, 79, 79));
    EXPECT_EQ(IconState::buttonFrame(89), QRect(80, 1760, 79, 79));
    IconState s(4);
    s.select(12);
    EXPECT_TRUE(s.isModified());
    s.cancel();
    EXPECT_EQ(s.iconIdx(), 4);
}

// Mend: the kept colour list's Cancel returns to its last Done.
TEST(ColorPicker, CancelReturnsToTheLastDone)
{
    ColorState c(3);
    EXPECT_EQ(c.markedRow(), 2);
    c.select(9);    // Done with colour 10
    c.setIsModified(false);   // folded by the owner
    c.reopen();
    c.select(20);
    c.cancel();
    EXPECT_EQ(c.colorIdx(), 10);
    EXPECT_FALSE(c.isModified());
}
