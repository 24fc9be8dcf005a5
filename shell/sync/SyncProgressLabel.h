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

namespace SelectDefaultSyncGeometry {

// The chooser's parts for a frame (x, y, w, h), as laid out around its centre.
struct Frames {
    int dim[4];
    int picture[4];
    int title[4];
    int evernote[4];
    int google[4];
    int cancel[4];
};
Frames resetUI(int x, int y, int w, int h);

} // namespace SelectDefaultSyncGeometry
