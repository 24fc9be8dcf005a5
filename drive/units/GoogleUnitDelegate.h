#pragma once
// What a work unit reports to the engine besides its completion: the outcome
// of the folder listing (type 35), of a whole-folder sync (type 36) and of a
// create-local-note unit that linked a split to-do (type 12). Called on the
// unit's thread; code 1 is success (no error), code 0 failure (the error).

#include "drive/model/DriveError.h"

class GoogleUnitProcess;

class GoogleUnitDelegate {
public:
    virtual ~GoogleUnitDelegate() = default;
    // Declared for the engine; no unit sends it.
    virtual void unitCompleted(GoogleUnitProcess* unit) { (void)unit; }
    virtual void responseDelegate(GoogleUnitProcess* unit, int type, int code, const DriveError& error) = 0;
};
