#pragma once
// The tool bar's look applied to its buttons: the note's font, and the
// button colours and lock pictures on a paper (ToolbarRules decide).

#include "editor/toolbar/ToolbarRules.h"

#include <QColor>
#include <QFont>
#include <QImage>

class DrawnButton;

namespace ToolbarLook {

// The font of a note (index 0: the system font), after the clamps.
QFont noteFont(int fontidx, int fontsize);

// The toolkit's colours for the looks.
ToolbarRules::LookColors colors();

struct Buttons {
    DrawnButton* back = nullptr;
    DrawnButton* add = nullptr;
    DrawnButton* previous = nullptr;
    DrawnButton* next = nullptr;
    DrawnButton* share = nullptr;
    DrawnButton* attach = nullptr;
    DrawnButton* settings = nullptr;
    DrawnButton* lock = nullptr;
};
void apply(const Buttons& buttons, const ToolbarRules::ButtonLook& look);

// The paper picture of a background: its art when there is some, else the
// background's plain colour (dark for the dark papers). The body draws the
// rules at its own line spacing (paperRuleColor).
QImage paperImage(int bgidx, const QSize& size);
QColor paperRuleColor(int bgidx);

} // namespace ToolbarLook
