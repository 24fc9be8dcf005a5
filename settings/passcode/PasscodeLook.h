#pragma once
// Colours of the passcode screens, from the toolkit object when it exists.

#include <QColor>

namespace PasscodeLook {
QColor darkText();     // the dark button text colour
QColor darkGrey();
QColor lightGrey();
QColor red();
} // namespace PasscodeLook
