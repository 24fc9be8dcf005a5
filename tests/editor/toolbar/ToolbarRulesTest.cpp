// The tool bar's rules as tables: priority, fonts, papers and button looks,
// kinds and kind menus, the info panel's answers, the kind button's fades.

#include "editor/toolbar/ToolbarRules.h"

#include <gtest/gtest.h>

using namespace ToolbarRules;

// Steps from 0, which is no priority, up to 5 and back to 0. A value outside that range, such as 9
// or -3, moves on to 1 as if it had been none.
TEST(ToolbarRules, PriorityCyclesOneToFiveThenNone)
{
    const struct { int from, to; } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {9, 1}, {-3, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPriority(c.from), c.to) << c.from;
    EXPECT_EQ(priorityPicture(3), "check_priority_3.png");
    EXPECT_EQ(priorityPicture(0), "check_priority_0.png");
    // An unknown priority borrows the picture for none, and below it gets the same faint 0.4.
    EXPECT_EQ(priorityPicture(9), "check_priority_0.png");
    EXPECT_DOUBLE_EQ(priorityAlpha(5), 1.0);
    EXPECT_DOUBLE_EQ(priorityAlpha(0), 0.4);
    EXPECT_DOUBLE_EQ(priorityAlpha(6), 0.4);
}

// Index and size are checked separately, and a bad one falls back to its default, not to the
// nearest bound. Indexes 0 to 138 and sizes 10 to 128 stand; 129 becomes 16, not 128, and the
// index 5 beside it is kept.
TEST(ToolbarRules, FontIndexAndSizeClamp)
{
    const struct { int idx, size; FontChoice want; } cases[] = {
        {0, 16, {0, 16}},     {138, 128, {138, 128}}, {139, 20, {0, 20}}, {-1, 20, {0, 20}},
        {5, 9, {5, 16}},      {5, 129, {5, 16}},      {5, 10, {5, 10}},   {200, 300, {0, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampFont(c.idx, c.size), c.want) << c.idx << "/" << c.size;
}

TEST(ToolbarRules, PapersAndButtonLooks)
{
    // Four different colours, so that a look taking the plain white where the pure white belongs,
    // or the reverse, is noticed.
    LookColors colors;
    colors.white = QColor(250, 250, 250);
    colors.black = QColor(20, 20, 20);
    colors.tint = QColor(0, 100, 200);
    colors.pureWhite = QColor(255, 255, 255);
    // paper, dark, back/add type, tools type
    const struct { int bg; bool dark; int backAdd; int tools; } cases[] = {
        {0, false, 1, 1},  {1, false, 1, 1},  {2, false, 2, 1},  {3, false, 1, 1},  {4, false, 2, 1},
        {5, false, 1, 1},  {6, false, 1, 1},  {7, true, 2, 2},   {8, false, 1, 1},  {9, true, 2, 2},
        {10, true, 2, 2},  {11, true, 2, 2},  {12, false, 1, 1}, {13, false, 1, 1}, {14, false, 2, 1},
        {15, true, 2, 2},  {16, false, 1, 1}, {17, false, 1, 1}, {18, false, 1, 1}, {-1, false, 1, 1},
    };
    // Dark papers have type 2 for both button groups. Papers 2, 4 and 14 are not dark, yet have
    // type 2 for back and add alone.
    for (const auto& c : cases) {
        const ButtonLook look = buttonLook(c.bg, colors);
        EXPECT_EQ(look.dark, c.dark) << c.bg;
        EXPECT_EQ(isDarkPaper(c.bg), c.dark) << c.bg;
        EXPECT_EQ(look.backAndAdd, c.backAdd) << c.bg;
        EXPECT_EQ(look.tools, c.tools) << c.bg;
        // The lock's normal and highlighted colours swap on a dark paper, while the selected one
        // is the tint on every paper.
        EXPECT_EQ(look.lockNormal, c.dark ? colors.white : colors.black) << c.bg;
        EXPECT_EQ(look.lockHighlighted, c.dark ? colors.black : colors.white) << c.bg;
        EXPECT_EQ(look.lockSelected, colors.tint) << c.bg;
        EXPECT_EQ(look.tagIcons, c.dark ? colors.pureWhite : colors.black) << c.bg;
    }
    // Drawn as its flat tone, without the band of its picture, a paper with a
    // dark band has dark back and add buttons.
    for (int bg : {2, 4, 14}) {
        EXPECT_EQ(buttonLook(bg, colors, false).backAndAdd, 1) << bg;
        EXPECT_EQ(buttonLook(bg, colors, true).backAndAdd, 2) << bg;
    }
    // Paper 7 is dark in itself, so leaving out its picture changes nothing.
    EXPECT_EQ(buttonLook(7, colors, false).backAndAdd, 2);
    // 17 is the last paper kept; 18 falls back to paper 0, and its picture follows.
    EXPECT_EQ(normalizedPaper(18), 0);
    EXPECT_EQ(normalizedPaper(17), 17);
    EXPECT_EQ(paperPicture(18), "bg_doc0.png");
    EXPECT_EQ(paperPicture(11), "bg_doc11.png");
}

// Rows and kinds are numbered differently, so a row must never be used as a kind: row 1 is kind 4
// and row 3 is kind 1. The settings' menu stops after four rows, and a row that a menu lacks gives
// -1.
TEST(ToolbarRules, KindRowsOfTheMenus)
{
    // row -> kind in the settings' kind menu (17), the new note's (18) and the add menu (11)
    const struct { int row, k17, k18, k11; } cases[] = {
        {0, 0, 0, 0}, {1, 4, 4, 4}, {2, 3, 3, 3}, {3, 1, 1, 1}, {4, -1, 7, 7}, {5, -1, 2, 2}, {-1, -1, -1, -1}, {6, -1, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kindForRow(KindMenu, c.row), c.k17) << c.row;
        EXPECT_EQ(kindForRow(NewNoteKindMenu, c.row), c.k18) << c.row;
        EXPECT_EQ(kindForRow(AddMenu, c.row), c.k11) << c.row;
    }
    // Goes from kind to row and back for every kind that the new note's menu offers, so the two
    // tables cannot drift apart.
    for (int kind : {0, 1, 2, 3, 4, 7})
        EXPECT_EQ(kindForRow(NewNoteKindMenu, rowForKind(kind)), kind);
}

// Filter and result both use one hex digit per entry, but in different orders. In the result, row
// n is the digit n places from the right, so 0x1000 is row 3.
TEST(ToolbarRules, EnabledRowsFollowTheFolderAndGrants)
{
    const Grants none{7.0, 0, 0};
    const Grants both{7.0, 1, 1};
    const Grants old{4.0, 1, 1};
    // With both grants, 0x1000000 in the filter turns on row 4 and 0x10000 turns on row 5, so
    // these two cross over. The old grants hold both permissions and still lose both rows, because
    // their first number is too low.
    const struct { int filter; Grants g; int mask; } cases[] = {
        {0x1111, none, 0x1111},
        {0x1, none, 0x1},
        {0x10, none, 0x1000},          // to-do -> row 3
        {0x100, none, 0x10},           // diary -> row 1
        {0x1000, none, 0x100},         // anniversary -> row 2
        {0x1111, both, 0x1111},        // no event or reminder bit in the filter
        {0x10000, none, 0},            // events without calendar access
        {0x10000, both, 0x100000},
        {0x1000000, both, 0x10000},
        {0x1011111, both, 0x111111},
        {0x1011111, old, 0x1111},      // before the events and reminders came
    };
    for (const auto& c : cases)
        EXPECT_EQ(enabledRows(AddMenu, c.filter, c.g), c.mask) << std::hex << c.filter;
    EXPECT_EQ(enabledRows(NewNoteKindMenu, 0x10000, both), 0x100000);
    // The settings' kind menu pays no heed to the filter or the grants: its four rows are on in
    // both cases.
    EXPECT_EQ(enabledRows(KindMenu, 0x1, none), 0x1111);
    EXPECT_EQ(enabledRows(KindMenu, 0x1011111, both), 0x1111);
}

// Leaving the plain kind 0 happens at once; leaving another kind asks first, even when going back
// to plain. The same kind again, or the -1 of a row that does not exist, does nothing.
TEST(ToolbarRules, KindChangeAsksUnlessPlain)
{
    const struct { int current, wanted; KindChange want; } cases[] = {
        {0, 0, KindChange::Nothing}, {0, 1, KindChange::AtOnce}, {0, 4, KindChange::AtOnce},
        {4, 1, KindChange::Ask},     {1, 0, KindChange::Ask},    {3, 3, KindChange::Nothing},
        {1, -1, KindChange::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindChange(c.current, c.wanted), c.want) << c.current << "->" << c.wanted;
}

// The note is changed in place: what belongs to its old kind is reset, while the title stays.
TEST(ToolbarRules, ChangingKindResetsTheKindsFields)
{
    Data_Note todo;
    todo.setNoteType(1);
    todo.setTitle(QStringLiteral("Buy milk"));
    todo.setPriority(3);
    todo.setRepeatmode(2);
    todo.setDuedate(1781000000.0);
    changeKind(todo, 4);
    // The reference is a note brought to kind 4 from plain by the setters, so the test follows
    // whatever defaults they give instead of spelling them out.
    Data_Note fresh;
    fresh.setNoteType(0);
    fresh.setNoteType(4);
    EXPECT_EQ(todo.notetype(), 4);
    EXPECT_EQ(todo.repeatmode(), fresh.repeatmode());
    EXPECT_EQ(todo.duedate(), fresh.duedate());
    EXPECT_EQ(todo.title(), QStringLiteral("Buy milk"));   // not a kind field

    changeKind(todo, 0);
    EXPECT_EQ(todo.notetype(), 0);
}

// Rows 0 to 3 make a note here. Rows 4 and 5, the kinds 7 and 2, are handed to the host with a
// code, and the codes run against the rows: 14 for row 4, 13 for row 5.
TEST(ToolbarRules, NewNoteChoices)
{
    using A = NewNoteChoice::Action;
    const struct { int type, row; A action; int kind, code; } cases[] = {
        {AddMenu, 0, A::NewNote, 0, 0},         {AddMenu, 1, A::NewNote, 4, 0},
        {AddMenu, 2, A::NewNote, 3, 0},         {AddMenu, 3, A::NewNote, 1, 0},
        {AddMenu, 4, A::AskHost, 0, 14},        {AddMenu, 5, A::AskHost, 0, 13},
        {AddMenu, -1, A::Nothing, 0, 0},        {NewNoteKindMenu, 4, A::AskHost, 0, 14},
        {NewNoteKindMenu, 5, A::AskHost, 0, 13},{NewNoteKindMenu, 3, A::NewNote, 1, 0},
    };
    for (const auto& c : cases) {
        const NewNoteChoice n = newNoteChoice(c.type, c.row);
        EXPECT_EQ(n.action, c.action) << c.type << "/" << c.row;
        // The kind counts only for a new note and the code only when the host is asked; the zeros
        // elsewhere in the table are fillers and are not compared.
        if (c.action == A::NewNote) {
            EXPECT_EQ(n.kind, c.kind) << c.row;
        }
        if (c.action == A::AskHost) {
            EXPECT_EQ(n.hostCode, c.code) << c.row;
        }
    }
}

// A code from the panel becomes a set of flags. Only code 4 asks for the lock check, code 2 shows
// the panel without saving, and the unknown code 9 sets no flag at all.
TEST(ToolbarRules, InfoPanelAnswers)
{
    // code: lock check, modified, show panel, to plain, save, open options
    const struct { int code; bool lock, modified, show, plain, save, options; } cases[] = {
        {0, false, true, false, false, true, false},
        {1, false, true, true, false, true, false},
        {2, false, false, true, false, false, false},
        {3, false, false, false, true, true, false},
        {4, true, false, false, false, true, true},
        {9, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const InfoAnswer a = infoAnswer(c.code);
        EXPECT_EQ(a.checkLock, c.lock) << c.code;
        EXPECT_EQ(a.markModified, c.modified) << c.code;
        EXPECT_EQ(a.showPanel, c.show) << c.code;
        EXPECT_EQ(a.toPlainNote, c.plain) << c.code;
        EXPECT_EQ(a.save, c.save) << c.code;
        EXPECT_EQ(a.openOptions, c.options) << c.code;
    }
}

// A fade needs two things: the button shown, which a new note brings, and the permission, which
// comes once the keyboard has been shown and waited for.
TEST(ToolbarRules, KindButtonFadesOnlyWhenAllowedAndShown)
{
    KindButtonFade f;
    // Starting a note shows the button but gives no permission, so neither a scroll nor a pass
    // through fades it yet.
    f.newNoteStarted();
    EXPECT_FALSE(f.bodyScrolled());      // not yet allowed
    EXPECT_FALSE(f.passedThrough());
    EXPECT_TRUE(f.isShown());
    f.keyboardShownAndWaited();
    EXPECT_TRUE(f.passedThrough());      // fades, and the permission is used up
    EXPECT_FALSE(f.isShown());
    EXPECT_FALSE(f.isAllowed());

    KindButtonFade g;
    // Permission without a shown button. The pass through uses it up all the same, so it has to be
    // given again after the next note starts.
    g.keyboardShownAndWaited();
    EXPECT_FALSE(g.passedThrough());     // not shown: no fade, permission still cleared
    EXPECT_FALSE(g.isAllowed());
    g.newNoteStarted();
    g.keyboardShownAndWaited();
    EXPECT_TRUE(g.bodyScrolled());
    // The first scroll has already faded the button, so a second one reports no fade and the
    // animation is not started twice.
    EXPECT_FALSE(g.bodyScrolled());
}
