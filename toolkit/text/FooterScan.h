#pragma once
// The pieces of a note's footer, found by hand exactly where the footer
// patterns find them ("\s" and "\d" as the patterns have them: Unicode white
// space and decimal digits; "." stopping at line ends), in one scan each
// instead of a compiled pattern per key.

#include <QString>
#include <QStringView>

namespace vqtext {

struct FooterField {
    bool found = false;
    QString value;
};

// The first "|", blanks, Key (its first letter in either case), blanks, ":",
// blanks, then anything up to the next "|" on that line; the value is that
// stretch without any "|" and without any "blanks Key blanks : blanks" in it.
// The pattern: "\|\s*[Kk]ey\s*:\s*.*?\|", then "\s*[Kk]ey\s*:\s*" taken out.
FooterField footerField(QStringView text, QStringView key);

// What follows a field's colon and blanks when a field is taken out: the
// value up to the next "|" (at least one character: "[^\|]+"), or the value
// through the "|" that ends it on its line and the line breaks after it
// (".*?\|\n*").
enum class FieldEnd { BeforeBar, ThroughBar };

// text with every "[\n]|", blanks, Key (its first letter in either case),
// blanks, ":", blanks and the value taken out, left to right, as the pattern
// "\n?\|\s*[Kk]ey\s*:\s*" followed by the end's pattern takes them (the
// line break before the "|" only when withBreak).
QString withoutFooterField(QStringView text, QStringView key, bool withBreak, FieldEnd end);

// text with every footer field taken out, as the footer's patterns take
// them one after the other: "\n?\|\s*[Cc]reated\s*:\s*[^\|]+" (and so
// Priority and Tags), "\n?\|\s*[Ss]tyle\s*:\s*.*?\|\n*", then without
// the line break Due date, Repeat, Status, Extraint1 to 3, Extratext3 and
// Alarm, and last "\|\s*[Tt]o-do\s*:\s*.*?\|\n*".
QString withoutFooterFields(const QString& text);

// s without white space ("\s+" taken out).
QString withoutWhiteSpace(QStringView s);

// s with only its decimal digits, "^" and "," ("[^\d^,]*" taken out).
QString digitsCommasAndCarets(QStringView s);

} // namespace vqtext
