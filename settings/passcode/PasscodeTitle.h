#pragma once
// The keypad's title line: the title centred over the pad and clear of the
// Cancel button at the line's right end while that is shown.

#include <QRect>

#include <functional>

namespace PasscodeTitle {

inline constexpr QRect kLine{5, 5, 320, 30};
inline constexpr QRect kCancel{264, 5, 60, 30};
inline constexpr int kFontSize = 20;
inline constexpr int kSmallestFontSize = 14;

// The title's frame: the whole line, or with the Cancel shown the line less
// the Cancel's place on both sides, so that the title stays centred.
QRect frame(bool cancelShown);
// The title's font size: 20, less (down to 14) while the title measured at
// a size by `widthAt` is wider than `frameWidth`.
int fontSize(const std::function<double(int size)>& widthAt, int frameWidth);

} // namespace PasscodeTitle
