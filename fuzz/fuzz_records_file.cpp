// The notification records file as the scheduler reads it at start, and the
// next occurrence of every record it keeps.

#include "FuzzSupport.h"

#include "platform/notifications/NotificationFile.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    const QString path = fuzz::scratchFile(data, size, QStringLiteral("local-notifications.json"));
    NotificationFileState state;
    QString error;
    int skipped = 0;
    if (!NotificationFile::read(path, &state, &error, &skipped))
        return 0;
    for (const ScheduledRecord& r : state.records) {
        (void)nextOccurrenceAfter(r.notification, r.handledUntil);
        (void)nextOccurrenceAfter(r.notification, 1797044400.0);
        LocalNotification back;
        (void)LocalNotification::fromJson(r.notification.toJson(), &back);
    }
    return 0;
}
