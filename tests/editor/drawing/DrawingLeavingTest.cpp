/*
 * Checks when Escape closes the drawing page at once and when it asks first, and what that
 * question offers. The first test plays short stroke histories on a canvas model and compares the
 * resulting step with the expected one. The second takes the question's button numbers through
 * discards, so that the text, the order and the meaning of the buttons are held together.
 */
#include "editor/drawing/CanvasModel.h"
#include "editor/drawing/DrawingLeaving.h"

#include "platform/core/Strings.h"
#include "platform/ui/AlertLeaving.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Step = DrawingLeaving::Step;

PointArray line()
{
    PointArray a;
    // Steps of 4 from 100 to 300 give 51 points, all at y = 120.
    for (int x = 100; x <= 300; x += 4)
        a.addPoint(QPointF(x, 120));
    return a;
}

} // namespace

// Escape asks exactly when Done would keep something: strokes drawn and not
// all undone. A page never touched, or undone back to nothing, closes at once.
TEST(DrawingLeaving, EscapeAsksOnlyWhileStrokesWouldBeDropped)
{
    struct Case {
        const char* name;
        std::function<void(CanvasModel&)> draw;
        Step expected;
    };
    const Case cases[] = {
        {"nothing drawn", [](CanvasModel&) {}, Step::Close},
        {"one line", [](CanvasModel& m) { m.commitStroke(line()); }, Step::Ask},
        {"two lines, one undone", [](CanvasModel& m) { m.commitStroke(line()); m.commitStroke(line()); m.undo(); },
         Step::Ask},
        {"a line undone", [](CanvasModel& m) { m.commitStroke(line()); m.undo(); }, Step::Close},
        {"a line undone and redone", [](CanvasModel& m) { m.commitStroke(line()); m.undo(); m.redo(); }, Step::Ask},
        {"the page cleared", [](CanvasModel& m) { m.clear(); }, Step::Ask},
        {"a shape placed", [](CanvasModel& m) { m.setShape(3); }, Step::Ask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case keeps one case's strokes and undo steps out of the next.
        CanvasModel model(QSizeF(768, 1004), false, true, std::nullopt);
        c.draw(model);
        EXPECT_EQ(DrawingLeaving::byEscape(model), c.expected);
        // The overload taking the change flag and the paint count must reach the same step as the
        // one taking the model.
        EXPECT_EQ(DrawingLeaving::byEscape(model.isChange(), model.currentPaintCount()), c.expected);
    }
}

// The question offers dropping the strokes or drawing on; leaving it by
// Escape, or by its default button, draws on.
TEST(DrawingLeaving, TheQuestionDropsOnlyByItsDiscardButton)
{
    const AlertQuestion q = DrawingLeaving::question();
    EXPECT_EQ(q.style, AlertQuestion::Style::Alert);
    ASSERT_EQ(q.buttons.size(), 2);
    // The enumerators serve as button positions, so buttons and enumerators have to be reordered
    // together.
    EXPECT_EQ(q.buttons[DrawingLeaving::Discard], LocalizedString(QStringLiteral("draw_discard")));
    EXPECT_EQ(q.buttons[DrawingLeaving::GoOnDrawing], LocalizedString(QStringLiteral("draw_go_on")));
    EXPECT_NE(q.buttons[0], QStringLiteral("draw_discard")) << "the text is in the string table";
    EXPECT_FALSE(q.title.isEmpty());
    EXPECT_FALSE(q.message.isEmpty());
    EXPECT_EQ(q.destructiveIndex, int(DrawingLeaving::Discard));

    EXPECT_TRUE(DrawingLeaving::discards(DrawingLeaving::Discard));
    EXPECT_FALSE(DrawingLeaving::discards(DrawingLeaving::GoOnDrawing));
    EXPECT_FALSE(DrawingLeaving::discards(AlertQuestion::kNothingChosen));
    const std::optional<int> escape = AlertLeaving::byEscape(q);
    // The fatal check ends the test before an empty optional could be dereferenced below.
    ASSERT_TRUE(escape.has_value());
    EXPECT_FALSE(DrawingLeaving::discards(*escape));
}
