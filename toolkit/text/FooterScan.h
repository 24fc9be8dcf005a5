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

// s without white space ("\s+" taken out).
QString withoutWhiteSpace(QStringView s);

// s with only its decimal digits, "^" and "," ("[^\d^,]*" taken out).
QString digitsCommasAndCarets(QStringView s);

} // namespace vqtext
