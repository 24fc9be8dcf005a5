#include "editor/content/SharedNoteFlags.h"

int editingNoteIdx = -1;
bool noteDataChanged = false;
