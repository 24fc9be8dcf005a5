#pragma once
// The rules of the note popovers, apart from their widgets: font size steps,
// the kind names of the settings menu, the attachment menu's buttons, the
// theme grid and the font list's row heights, and the date the date popover
// answers.
#include <QList>
#include <QRectF>
#include <QString>
#include <QTimeZone>

namespace PopoverRules {

inline constexpr int kMinFontSize = 10;
inline constexpr int kMaxFontSize = 128;
inline constexpr int kThemeCount = 18;

// "A-": from 11 up, an even size goes one down and an odd one two down,
// never below 10. Below 11 the size stays.
int smallerFontSize(int size);
// "A+": up to 127, an even size goes two up and an odd one one up, never above
// 128. Above 127 the size stays.
int largerFontSize(int size);

// The string key naming a note kind in the settings menu.
QString noteKindKey(int kind);

// One button of the attachment menu: its text key and the code it answers.
struct MenuButton {
    QString key;
    int code = 0;
};
// The buttons for kind 1 photo, 2 map, 3 drawing, top to bottom; empty otherwise.
QList<MenuButton> menuButtons(int kind);
// Button i's frame within the menu overlay for the given rectangle.
QRect menuButtonFrame(const QRectF& menuRect, int i);

// Theme button t (0..17) on the theme page.
QRectF themeButtonFrame(int theme);
// Height of row r of the font list.
int fontRowHeight(int row);

// The date popover's answer: the day of `dateWheel` and the hour and minute of
// `timeWheel` (seconds since 1970), second 0, in the given zone.
double combineDateAndTime(double dateWheel, double timeWheel, const QTimeZone& zone);

} // namespace PopoverRules
