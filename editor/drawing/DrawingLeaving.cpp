/*
 * Decides whether Escape closes at once or asks first, and builds the question whose answer
 * discards interprets.
 */
#include "DrawingLeaving.h"

#include "CanvasModel.h"

#include "platform/core/Strings.h"

namespace DrawingLeaving {

Step byEscape(bool changed, int activeEntries)
{
    // The same condition under which DrawingFiles::saveOnClose writes; keep the two in step.
    return changed && activeEntries > 0 ? Step::Ask : Step::Close;
}

Step byEscape(const CanvasModel& canvas)
{
    return byEscape(canvas.isChange(), canvas.currentPaintCount());
}

AlertQuestion question()
{
    AlertQuestion q;
    q.title = LocalizedString(QStringLiteral("draw_discard_title"));
    q.message = LocalizedString(QStringLiteral("draw_discard_message"));
    // The order must match Button, whose values index this list.
    q.buttons = {LocalizedString(QStringLiteral("draw_discard")), LocalizedString(QStringLiteral("draw_go_on"))};
    q.destructiveIndex = Discard;
    q.cancelIndex = GoOnDrawing;
    return q;
}

bool discards(int answer) { return answer == Discard; }

} // namespace DrawingLeaving
