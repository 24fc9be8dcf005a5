#pragma once
// The desktop pictures behind the main screen: six of our own, drawn as soft
// gradients (values 0 to 5 of "OPT_DEFAULTBACKGROUND"); another value has none.

#include <QImage>
#include <QSize>

namespace DesktopPictures {
inline constexpr int kCount = 6;
QImage picture(int value, const QSize& size);
}
