#pragma once
// The two text forms of a note's tags, as pure functions.
//
// Stored form (note.tagids, and the tags of a note read from the store): the
// five-digit tag numbers, "%05d||" for each tag and "%05d|" for the last, so
// tags 1, 12 and 7 are "00001||00012||00007|". The empty text: no tags.
// Tag-info form (editor, restore, transfer): "%05d|name" pairs joined by "|";
// number 00000 marks a tag known only by its name.
// Both read as "|"-separated (number, name) pairs; in the stored form every
// name is empty.

#include <QList>
#include <QString>

namespace TagText {

// The most tags one note carries: the editor's tag field takes no more, and a
// note read from a backup or a transfer keeps its first this many. The note
// service takes no more on a note, and each tag costs the store a row and
// its counts.
inline constexpr int kMaxTagsPerNote = 100;

// A tag name as the store compares names (SQLite's NOCASE): ASCII letters in
// lower case, every other character as it is. "Tag" and "tag" give one key,
// "Été" and "été" two, as they are two tags in the store.
QString nameKey(QStringView name);

struct Pair {
    int number = 0;   // the integer value of the first part (0 when not a number)
    QString name;     // the second part; empty in the stored form
};

// Splits a tag text of either form into its pairs, in order. A trailing lone
// number (the stored form's last "%05d|") is a pair with an empty name.
QList<Pair> pairs(const QString& text);

// The stored form of these numbers; the empty text for none.
QString storedForm(const QList<int>& numbers);

// The tag numbers of a text of either form, in order (0s kept).
QList<int> numbers(const QString& text);

// True when the text holds exactly this tag number (never a longer number
// that merely contains its five digits).
bool containsNumber(const QString& text, int number);

} // namespace TagText
