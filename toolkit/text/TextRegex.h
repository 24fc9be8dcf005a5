#pragma once
// ICU regular expressions over QString (both are UTF-16, so offsets agree).
// Every match runs under a time limit; a pattern that cannot be compiled or a
// match that runs out of time reports failure instead of hanging.

#include <QList>
#include <QString>

namespace vqtext {

// Replaces every match of pattern by the literal text (no "$1" expansion).
// On failure *ok (when given) becomes false and the text comes back unchanged.
QString regexReplaceAll(const QString& text, const QString& pattern, const QString& literal,
                        bool* ok = nullptr);

struct RegexMatch {
    qsizetype start = -1; // UTF-16 offset; -1 when there is no match
    qsizetype length = 0;
    QString text;
    bool found() const { return start >= 0; }
};

// The first match at or after from.
RegexMatch regexFirstMatch(const QString& text, const QString& pattern, qsizetype from = 0,
                           bool* ok = nullptr);

// Every match, in order of its start: each searched from one past the start
// of the one before, so matches may overlap. One compiled pattern for all.
QList<RegexMatch> regexMatchesByStart(const QString& text, const QString& pattern, bool* ok = nullptr);

} // namespace vqtext
