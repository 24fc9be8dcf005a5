/*
 * Checks the main screen's geometry as plain functions, with no window: numbers go in, and page
 * numbers, rectangles or opacities come out. Most expectations come in a portrait and a landscape
 * form, and many depend on whether the editor is open. The functions share no state here, so the
 * tests can run in any order.
 */
#include "shell/main/MainLayout.h"

#include <gtest/gtest.h>

using namespace MainLayout;

TEST(MainLayout, PageOffsetsPerOrientation)
{
    // Indexed by page number. In portrait the last two pages share offset 768, while in landscape
    // each page has its own. A page outside 0 to 3 gives -1.
    const int portrait[] = {0, 254, 768, 768};
    const int landscape[] = {0, 251, 506, 640};
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(pageOffset(page, true), portrait[page]);
        EXPECT_EQ(pageOffset(page, false), landscape[page]);
    }
    EXPECT_EQ(pageOffset(4, true), -1);
}

TEST(MainLayout, TheEditorsPagesAreTakenOnlyWhileTheEditorIsShown)
{
    for (int page : {0, 1})
        EXPECT_TRUE(takesPage(page, false)) << page;
    for (int page : {0, 1, 2, 3})
        EXPECT_TRUE(takesPage(page, true)) << page;
    for (int page : {2, 3})
        EXPECT_FALSE(takesPage(page, false)) << page;
    // Page numbers outside 0 to 3 are refused even with the editor open.
    EXPECT_FALSE(takesPage(4, true));
    EXPECT_FALSE(takesPage(-1, true));
}

TEST(MainLayout, CheckPosModeNamesThePageOfAnOffset)
{
    struct Case { double offset; bool portrait; bool editor; int current; int page; };
    // An offset that matches no page keeps the current one: landscape 300 with current page 1
    // stays 1. The match is exact, so 251.5 isn't taken for 251. Landscape 640 means page 3
    // without the editor but page 2 with it.
    const Case cases[] = {
        {0, true, false, 2, 0},   {254, true, true, 0, 1},  {768, true, true, 0, 2},
        {640, true, true, 1, 1},  {100, true, false, 1, 1}, {-30, true, true, 2, 2},
        {0, false, true, 2, 0},   {251, false, true, 0, 1}, {506, false, true, 0, 2},
        {640, false, true, 2, 2}, {640, false, false, 0, 3}, {506, false, false, 0, 2},
        {640, false, true, 0, 2}, {640, false, true, 1, 2},
        {300, false, true, 1, 1}, {251.5, false, true, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkPosMode(c.offset, c.portrait, c.editor, c.current), c.page)
            << c.offset << " portrait " << c.portrait << " editor " << c.editor;
}

TEST(MainLayout, OverscrollAlphaFormula)
{
    struct Case { double offset; double alpha; };
    // The values fit dropping the fraction, then halving 200 minus the distance in whole numbers,
    // as hundredths: -51 gives 149 / 2 = 74, so 0.74, and -100.7 counts as -100 and gives 0.5.
    // From -199 on, the result stays 0.
    const Case cases[] = {
        {0, 1.0}, {-1, 0.99}, {-1.9, 0.99}, {-2, 0.99}, {-3, 0.98}, {-50, 0.75}, {-51, 0.74},
        {-100.7, 0.5}, {-199, 0.0}, {-200, 0.0}, {-201, 0.0}, {-400, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(overscrollAlpha(c.offset), c.alpha) << c.offset;
}

TEST(MainLayout, ClosingEditorFollowsTwiceTheOffset)
{
    // 2 x offset + begin x + |int(2 x begin offset)| - 8
    EXPECT_EQ(closingEditorX(-60, 754, -60), int(2 * -60 + 754 + 120 - 8));
    // Fractions are cut twice: 2 x -55.75 = -111.5 becomes 111, and the sum -60.5 + 700 + 111 - 8
    // = 742.5 becomes 742.
    EXPECT_EQ(closingEditorX(-30.25, 700, -55.75), int(2 * -30.25 + 700 + 111 - 8));
}

TEST(MainLayout, FramesOfBothOrientations)
{
    const Frames p = resetScrollView(true, false);
    EXPECT_EQ(p.scroll, QRect(0, 0, 768, 1024));
    EXPECT_EQ(p.content, QSize(1022, 1004));
    EXPECT_EQ(p.list, QRect(329, 12, 446, 1020));
    EXPECT_FALSE(p.editor.has_value());
    // Opening the editor widens the content, here from 1022 to 1538, and fills in the editor
    // frame, which is otherwise empty.
    const Frames pe = resetScrollView(true, true);
    EXPECT_EQ(pe.content, QSize(1538, 1004));
    EXPECT_EQ(pe.editor, QRect(760, 12, 784, 1020));
    const Frames l = resetScrollView(false, false);
    EXPECT_EQ(l.scroll, QRect(0, 0, 1024, 768));
    EXPECT_EQ(l.content, QSize(1024, 748));
    EXPECT_EQ(l.list, QRect(324, 12, 446, 764));
    EXPECT_EQ(l.fade, QRect(0, 20, 1024, 748));
    const Frames le = resetScrollView(false, true);
    EXPECT_EQ(le.content, QSize(1530, 748));
    EXPECT_EQ(le.editor, QRect(754, 12, 784, 764));
}

TEST(MainLayout, PinnedPanelsKeepTheirPlaceOnScreen)
{
    for (bool portrait : {true, false}) {
        for (double x0 : {-120.0, 0.0, 251.0, 506.0, 768.0}) {
            const Pinned p = lockPos(portrait, x0);
            // The frames are in content coordinates, so moving them back by the offset must give
            // the same screen place each time: at offset 506 the folder panel lies at 510, which
            // is 4 on screen.
            EXPECT_EQ(p.folder.translated(-int(x0), 0), QRect(4, 20, 324, portrait ? 1004 : 748));
            EXPECT_EQ(p.recent.translated(-int(x0), 0),
                      portrait ? QRect(520, 20, 246, 1004) : QRect(772, 20, 246, 748));
            EXPECT_EQ(p.fade.translated(-int(x0), 0), QRect(0, 0, 1024, 768));
        }
    }
}

TEST(MainLayout, TheListFollowsTheScrollWithTheEditorOpen)
{
    struct Case { bool portrait; double offset; int editorX; std::optional<QRect> frame; bool animated; };
    // At its page and beyond, the list keeps a fixed distance from the offset: 254 + 75 = 329 and
    // 768 + 75 = 843 in portrait, 251 + 74 = 325 in landscape. Landscape 120 gives no frame, and
    // of these cases only offset 0 asks for animation.
    const Case cases[] = {
        {true, 254, 760, QRect(329, 12, 446, 1020), false},
        {true, 768, 760, QRect(843, 12, 446, 1020), false},
        {true, 100, 760, QRect(330, 12, 446, 1020), false},
        {false, 251, 754, QRect(325, 12, 446, 764), false},
        {false, 506, 754, QRect(580, 12, 446, 764), false},
        {false, 120, 754, std::nullopt, false},
        {false, 0, 754, QRect(326, 12, 446, 764), true},
        {false, -40, 754, QRect(286, 12, 446, 764), false},
    };
    for (const Case& c : cases) {
        const auto m = listFrameWhileScrolling(c.portrait, c.offset, c.editorX);
        // Checked first, so the expected frame is only read when it exists.
        ASSERT_EQ(m.has_value(), c.frame.has_value()) << c.offset;
        if (m) {
            EXPECT_EQ(m->frame, *c.frame) << c.offset;
            EXPECT_EQ(m->animated, c.animated) << c.offset;
        }
    }
}

TEST(MainLayout, KeyboardSizeFromItsEndFrame)
{
    // The pair holds height first, then width. A 352 x 1024 frame lies sideways, so its sides are
    // swapped; 768 x 264 is taken as it is, and 500 x 300 gives no size.
    struct Case { QRect frame; std::optional<std::pair<double, double>> size; };
    const Case cases[] = {
        {QRect(416, 0, 352, 1024), std::pair(352.0, 1024.0)},
        {QRect(0, 760, 768, 264), std::pair(264.0, 768.0)},
        {QRect(0, 0, 500, 300), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto s = keyboardSizeFromEndFrame(c.frame);
        ASSERT_EQ(s.has_value(), c.size.has_value());
        if (s) {
            EXPECT_EQ(s->height, c.size->first);
            EXPECT_EQ(s->width, c.size->second);
        }
    }
}
