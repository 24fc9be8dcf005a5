#pragma once
// The colours of the editor on each paper background (0 to 17).

#include <QColor>

namespace EditorTheme {

struct Colors {
    QColor buttonTitle;   // date and folder buttons
    QColor body;          // body text
    QColor title;         // title field text
};

Colors colorsForBackground(int bgidx);
// Backgrounds 7, 9, 10, 11 and 15 are dark.
bool isDark(int bgidx);

} // namespace EditorTheme
