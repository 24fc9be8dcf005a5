#pragma once
// The titles the title field shows as a grey hint in an empty field rather
// than as text: a new note's placeholder ("New") and the automatic title of a
// note without words ("No title"). Typing then starts in an empty field, and
// reading the field back gives the hint, so the save rules see the same
// title as before.

#include <QString>

namespace TitleHint {

// Empty, the placeholder title or the automatic "No title".
bool isHint(const QString& title);

struct Shown {
    QString text;   // what the field holds
    QString hint;   // its placeholder
};
Shown shown(const QString& title);

// The title the field stands for: its text, or its hint when empty.
QString read(const QString& text, const QString& hint);

} // namespace TitleHint
