#pragma once
// Drive note rows only, in the column beservupdated (0 elsewhere; nothing
// older reads it): what the note's document holds of the pictures the note
// came down with, so that only those wait for the document's own copies.
// A row that takes another document drops them.

namespace DriveRowBits {
enum : int {
    OriginalsHere = 0x01,   // the pictures kept here with a "came as" record came down from this document
    MissingTold = 0x02,     // with OriginalsHere: some were no longer in it, and that was told
};
}
