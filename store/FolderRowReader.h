#pragma once
// Turning a notefolder result row into a Data_Folder, shared by the folder
// files of the store. Columns are read by name, so any SELECT * works.

#include "store/DBStatement.h"
#include "model/Data_Folder.h"

#include <memory>

namespace FolderRowReader {

// The three readings differ only in a few fields:
//  Cache  - sync reads false for mirror folders (-3/-4), font size 0 reads as
//           16, a reminder-list mirror's itemcount reads -1 (filled in from the
//           device later);
//  ByIdx  - sync and itemcount as stored, font size 0 reads as 16;
//  ByTitle- as ByIdx, but the font size as stored.
enum class Mode { Cache, ByIdx, ByTitle };

std::shared_ptr<Data_Folder> read(const DBStatement& row, Mode mode);

// Mirror folders of the device's calendars (-3) and reminder lists (-4).
inline bool isMirrorType(int type) { return type == -3 || type == -4; }
// A mirror folder switched off in the calendar list.
inline bool isHiddenMirror(int type, int filter) { return isMirrorType(type) && filter == 0; }

} // namespace FolderRowReader
