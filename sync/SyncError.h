#pragma once
// One failure of a sync operation, as the error dialog shows it and the error
// report mails it. Plain value class.

#include <QString>

class SyncError {
public:
    // errortype and erroridx -1, errorDescription empty, the four given values.
    SyncError(int errorCode, const QString& itemTitle, const QString& errorDetail, const QString& extraInfo);

    int errortype = -1;          // -1 not set, 1 a notebook or folder failed, 2 a note failed
    int erroridx = -1;           // -1 not set, else the local idx of the failed note or folder
    QString errorDescription;    // the detail once more, for the error report
    int errorCode = 0;           // the service's code, or the category when there was none
    QString extraInfo;           // what the error is about, usually the item's name
    QString itemTitle;           // the category's message (the entry's heading)
    QString errorDetail;         // the service's detail
};
