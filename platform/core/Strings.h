#pragma once
// The application's string table: user-visible texts by key ("31_06").
// Texts come from resources/strings/en.strings and one file per screen area
// under resources/strings/en/ (a key in two files: the later file wins),
// compiled into the binary.
// A key the table lacks comes back as the key itself, so gaps show on screen.

#include <QString>

QString LocalizedString(const QString& key);

namespace Strings {
// Replaces the table (tests; a translation). Format of the text: one entry a
// line, `key = text`, `#` starts a comment line, `\n` and `\\` are escapes.
void loadFrom(const QString& tableText);
// Re-reads the built-in table.
void loadDefault();
}
