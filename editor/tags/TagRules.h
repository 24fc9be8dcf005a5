#pragma once
// A note's tags in the editor: the tags string and the rules for adding and
// comparing tag names. Pure functions.
//
// The tags string: "%05d|name" pairs joined by "|", the number being the
// store's id of a tag with that name (00000 for a name the store does not
// know yet); "" for no tags. Example: 00012|work|00000|trip. Names never hold
// "|" or ",": they are removed or split before a name becomes a token.

#include <QString>
#include <QStringList>

#include <functional>

namespace TagRules {

// The names of a tags string (the parts at odd positions 1, 3, 5, ...).
QStringList namesOf(const QString& tags);
// The number of pairs: the "|"-separated parts divided by 2; 0 for "".
int pairCount(const QString& tags);

struct AddResult {
    QStringList tokens;
    bool clearTyped = false;   // the field's typed text is cleared
    QStringList refused;       // new names past the bound, not added
};
// Adds s to the tokens: a lone backquote or an empty s is ignored; every "|"
// is removed; a text with "," is split and each piece added in order; the
// piece is trimmed of spaces and tabs; a name that is a token's tag (the same
// TagText::nameKey) is dropped; a new name is refused once there are
// TagText::kMaxTagsPerNote tokens (a note carries no more).
AddResult addTag(const QStringList& tokens, const QString& s);
// What the field shows when names were refused: the bound and the first
// refused name. Empty when none was.
QString refusalHint(const QStringList& refused);

// A name as a token may hold it: every "|" and "," removed, then trimmed.
QString tokenSafe(const QString& name);
// The first line of a text, trimmed (the text left in the field when editing ends).
QString cleanName(const QString& text);

// The tags string of the tokens, ids from idOf (0 when unknown). Names are
// written as they stand, never through a format (a "%" stays a "%").
QString write(const QStringList& tokens, const std::function<int(const QString&)>& idOf);

// True when the tokens differ from the tags string: another count, or a
// token whose tag is not in it (by TagText::nameKey, in any order).
bool isUpdateTag(const QStringList& tokens, const QString& tags);

} // namespace TagRules
