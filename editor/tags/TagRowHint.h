#pragma once
// A short grey text inside the tag line's row, after the typed word, that
// taps go through: the suggestions' status and the tag field's refusals
// look and sit alike.

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace TagRowHint {

// The room between the typed text and the hint.
inline constexpr int kGap = 12;

// A hidden hint, a child of parent.
QLabel* make(QWidget* parent);
// Shows text in the row of line (the line's place when it is a child of the
// hint's parent, else the parent's whole area), after the line's typed text.
void show(QLabel* hint, const QLineEdit& line, const QString& text);

} // namespace TagRowHint
