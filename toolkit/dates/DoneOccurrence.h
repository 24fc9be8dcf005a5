#pragma once
// Which occurrence a tick completes. A repeating to-do marked done completes
// the occurrence it is due at, wherever the tick is made (the list, the
// editor and its to-do panel, a drop): its due date stays, and the roll-forward
// later makes the next occurrence, open, with the rule and the alarm. Only an
// open repeating to-do (or an anniversary) has its passed due date moved
// forward by a save.

#include "model/Data_Note.h"

namespace DoneOccurrence {

// True when a save may move the note's passed due date to its next
// occurrence: a repeating to-do not marked done, or a repeating anniversary.
bool movesForwardOnSave(const Data_Note& note);

} // namespace DoneOccurrence
