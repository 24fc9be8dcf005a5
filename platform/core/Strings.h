#pragma once
// The application's string table: user-visible texts by key ("31_06").
// Texts come from resources/strings/en.strings and one file per screen area
// under resources/strings/en/ (a key in two files: the later file wins),
// compiled into the binary.
// A key the table lacks comes back as the key itself, so gaps show on screen.

#include <QString>

QString LocalizedString(const QString& key);
// The text of a key that goes with a count: for 1 and 0, the key's "_one"
// and "_zero" forms when the table has them ("1 day before", not "1 days
// before"; "No repeat", not "Every 0 days").
QString LocalizedCountString(const QString& key, int count);

namespace Strings {
// Replaces the table (tests; a translation). Format of the text: one entry a
// line, `key = text`, `#` starts a comment line, `\n` and `\\` are escapes.
void loadFrom(const QString& tableText);
// Re-reads the built-in table.
void loadDefault();
// Reads the built-in table on the calling thread (any thread), unless a table
// is loaded by then; for a start that reads it while the main thread works.
// A text asked for meanwhile waits for this read instead of making its own.
void preload();
}
