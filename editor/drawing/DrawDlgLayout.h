#pragma once
// Frames of the drawing dialog's tool bar by orientation.

#include <QRect>

namespace DrawDlgLayout {

enum Control { Background, Cancel, Shape, Undo, Redo, Pen, HighPen, Eraser, Clear, Done, ControlCount };

QRect frame(Control c, bool portrait);

constexpr QRect kPage{0, 0, 768, 1004};
constexpr double kLandscapeZoom = 1024.0 / 768.0;

// The pen bars inside the tool bar background: bottom at y 29.
QRect penBar(float penWidth, bool portrait);
QRect highPenBar(float highWidth, bool portrait);

} // namespace DrawDlgLayout
