#pragma once
// Reading a number out of a text the way the model's by-name setters need:
// the decimal integer at the start of the text (leading blanks and a sign
// allowed), 0 when the text does not start with one; clamped to 32 bits.

#include <QString>

namespace FieldText {
int leadingInt(const QString& text);
}
