/*
 * Picks each text colour from gFunction at the moment of the call and falls back to a fixed colour
 * while that object is null.
 */
#include "settings/passcode/PasscodeLook.h"

#include "toolkit/Function.h"

namespace PasscodeLook {
QColor darkText() { return gFunction ? gFunction->blackButtonTextColor : QColor(63, 63, 63); }
QColor darkGrey() { return gFunction ? gFunction->darkGrayColor : QColor(85, 85, 85); }
QColor lightGrey() { return gFunction ? gFunction->lightGrayColor : QColor(170, 170, 170); }
QColor red() { return gFunction ? gFunction->redColor : QColor(220, 40, 40); }
} // namespace PasscodeLook
