/*
 * Turns a question's style and cancel index into the answer for leaving it; a click outside is
 * first narrowed to sheets, then decided as Escape is.
 */
#include "platform/ui/AlertLeaving.h"

namespace AlertLeaving {

namespace {

bool hasCancel(const AlertQuestion& q)
{
    // An index past the last button counts as none.
    return q.cancelIndex >= 0 && q.cancelIndex < q.buttons.size();
}

} // namespace

std::optional<int> byEscape(const AlertQuestion& question)
{
    if (hasCancel(question))
        return question.cancelIndex;
    if (question.style == AlertQuestion::Style::ActionSheet)
        return AlertQuestion::kNothingChosen;
    return std::nullopt;
}

std::optional<int> byClickOutside(const AlertQuestion& question)
{
    if (question.style != AlertQuestion::Style::ActionSheet)
        return std::nullopt;
    return byEscape(question);
}

} // namespace AlertLeaving
