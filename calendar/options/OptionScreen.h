#pragma once
// What the option screens share: popping themselves the way the animation
// setting says, and the fonts and colours of their controls.

#include <QColor>
#include <QFont>

class NavScreen;
class QLabel;

namespace OptionScreen {
// Pops screen when it is the top of a stack; nothing otherwise.
void popSelf(NavScreen* screen);
bool animated();
QColor tintColor();
QColor darkTextColor();
QFont boldFont(double size);
QFont font(double size);
}
