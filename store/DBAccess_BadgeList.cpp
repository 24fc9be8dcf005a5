// The badge list's receiver (kept apart from the note list so that each pulls
// in only what it uses).

#include "store/DBAccess.h"

#include "platform/core/NotificationCenter.h"

void DBAccess::completeRequestBadgeNoteList(std::optional<QList<Data_Note>> items)
{
    if (items && !items->isEmpty())
        appendBadgeUpdateItems(*items);   // takes the store lock itself
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_LOADBADGENOTELIST"));
}
