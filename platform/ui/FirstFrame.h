#pragma once
// The first frame of a widget that the user can see: its first paint while it
// is visible with alpha above 0 (an alpha fade's first frame counts).

#include <functional>

class QWidget;

namespace FirstFrame {

enum class When {
    AsItPaints,    // inside the paint event, before the widget draws
    AfterPaint,    // from the event loop, once the frame is drawn
};

// Calls done once for w's first visible frame. With fallbackMs >= 0, done is
// also called after that time when no frame came (a hidden or minimized
// window), so work that waits for the frame is never lost. Nothing is called
// once w is gone.
void watch(QWidget* w, When when, std::function<void()> done, int fallbackMs = -1);

} // namespace FirstFrame
