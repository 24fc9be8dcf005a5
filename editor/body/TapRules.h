#pragma once
// What a tap on the body does when it lands on a checkbox or a picture card.
// Coordinates are the text area's (the view's minus its text insets); the
// caller found the object under the tap.

#include <QPointF>
#include <QRectF>

namespace TapRules {

enum class Action {
    Text,            // the tap goes to the text as usual
    ToggleCheckbox,
    OpenMenu,        // the picture menu (the 54 x 54 corner)
    OpenPicture,     // the viewer, drawing dialog or map dialog
    Swallow,         // taken, nothing happens
};

struct Tap {
    QPointF point;       // the tap, text-area coordinates
    bool checkbox = false;
    bool knownPicture = true;   // a picture found in the body's list
    QRectF object;       // the object's box (checkbox: x and width; y is the line's)
    QRectF line;         // the line fragment holding it
    double viewWidth = 768;
};

Action classify(const Tap& tap);

// The picture menu's anchor for a line ending at lineBottom (editor
// coordinates): x = line x + 36, y = bottom - 128 (- 172 for the map),
// width = line width - 18, height 80.
QRectF menuRect(const QRectF& line, double lineBottom, bool map);

} // namespace TapRules
