// What a question answers when it is left without one of its buttons: an
// action sheet always goes, answering its cancel button or that nothing was
// chosen; an alert goes only by Escape, and only with a cancel button.

#include "platform/ui/AlertLeaving.h"

#include "QuestionCase.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kNothing = AlertQuestion::kNothingChosen;

} // namespace

TEST(AlertLeaving, ASheetAlwaysGoesAnAlertOnlyByItsCancel)
{
    using Style = AlertQuestion::Style;
    struct Case : QuestionCase {
        std::optional<int> escape;
        std::optional<int> clickOutside;
    };
    const Case cases[] = {
        {{"share sheet: mail or print, no cancel", Style::ActionSheet, {"Mail", "Print"}, -1}, kNothing, kNothing},
        {{"one-button sheet without cancel", Style::ActionSheet, {"Erase"}, -1}, kNothing, kNothing},
        {{"delete sheet with cancel", Style::ActionSheet, {"Delete", "Cancel"}, 1}, 1, 1},
        {{"sheet with its cancel first", Style::ActionSheet, {"Cancel", "Delete", "Keep notes"}, 0}, 0, 0},
        {{"sheet whose cancel is past its buttons", Style::ActionSheet, {"Mail"}, 3}, kNothing, kNothing},
        {{"alert with cancel", Style::Alert, {"Cancel", "Send"}, 0}, 0, std::nullopt},
        {{"lone OK alert", Style::Alert, {"OK"}, 0}, 0, std::nullopt},
        {{"alert without cancel", Style::Alert, {"Retry", "Quit"}, -1}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AlertQuestion q = c.question();
        EXPECT_EQ(AlertLeaving::byEscape(q), c.escape);
        EXPECT_EQ(AlertLeaving::byClickOutside(q), c.clickOutside);
    }
}
