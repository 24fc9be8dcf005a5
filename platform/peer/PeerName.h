#pragma once
// A peer's name as the network gave it, made fit to show: any computer may
// call itself anything, line breaks and invisible marks included, to make a
// question say what it wants.

#include <QString>

namespace PeerName {

// The longest name shown, in characters as a reader counts them; a longer
// one is cut there and ends in an ellipsis.
constexpr int kShownLength = 40;

// One line: control and format characters (bidirectional overrides and
// other invisible marks) dropped, line and paragraph breaks and any other
// white space made single spaces, trimmed, at most kShownLength characters.
// The joiners that shape emoji and scripts are kept.
QString shown(const QString& fromNetwork);

} // namespace PeerName
