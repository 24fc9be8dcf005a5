#pragma once
// The sync label's table: which progress reports move the shown phase and
// what the label then says. Phases 1, 2, 5 and 20 never move it backwards;
// 0, 3 and 4 always show. State 10 (a stop under way) is the caller's.

#include <QString>

#include <optional>

namespace SyncProgressLabel {

struct Step {
    int state;       // the new phase
    QString label;   // the label's text
};

// The step for a report of phase with percent while state is shown; nothing
// when the report is ignored.
std::optional<Step> next(int state, int phase, int percent);

// "%@ %d%%": the text and the percent, or the text alone at 0.
QString withPercent(const QString& text, int percent);

} // namespace SyncProgressLabel
