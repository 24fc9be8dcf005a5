/*
 * Decides by repeat mode, note type and checked mark; type 3 ignores the mark.
 */
#include "toolkit/dates/DoneOccurrence.h"

namespace DoneOccurrence {

bool movesForwardOnSave(const Data_Note& note)
{
    if (note.repeatmode() == 0)
        return false;
    if (note.notetype() == 3)
        return true;
    return note.notetype() == 1 && note.checked() == 0;
}

} // namespace DoneOccurrence
