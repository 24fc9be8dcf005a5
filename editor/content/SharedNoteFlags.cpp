/*
 * Holds the single definition of the list's reload flag, which starts lowered.
 */
#include "editor/content/SharedNoteFlags.h"

bool noteDataChanged = false;
