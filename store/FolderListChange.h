#pragma once
// The notice that the folders the panel shows changed outside the panel's own
// Edit Folders: a new folder or separator stored, or a device calendar or
// reminder list shown or hidden as a folder. The write posts it with its
// answer, whichever screen asked for it (Edit Folders, the editor's or the
// list's folder chooser), and the main screen lays the folder panel's tiles
// out again at once.

#include "platform/core/NotificationCenter.h"

#include <QString>

namespace FolderListChange {

inline const QString kNotice = QStringLiteral("NOTI_FOLDERLISTCHANGED");

inline void post() { NotificationCenter::defaultCenter().postNotification(kNotice); }

} // namespace FolderListChange
