#pragma once
// How the drawing dialog is left by Escape. Cancel drops what was drawn at
// once; Escape is pressed by mistake more easily, so while the canvas holds
// strokes that Done would keep it asks first (drop them, or go on drawing).
// An unchanged canvas, or one undone back to nothing, closes at once.

#include "platform/ui/Alerts.h"

class CanvasModel;

namespace DrawingLeaving {

enum class Step { Close, Ask };

// changed: the canvas was drawn on since it opened; activeEntries: the
// entries not undone (what Done would write).
Step byEscape(bool changed, int activeEntries);
Step byEscape(const CanvasModel& canvas);

// The buttons of the question.
enum Button { Discard = 0, GoOnDrawing = 1 };
// The question before the strokes are dropped; Escape on it goes on drawing.
AlertQuestion question();
// Whether an answer to the question drops the strokes.
bool discards(int answer);

} // namespace DrawingLeaving
