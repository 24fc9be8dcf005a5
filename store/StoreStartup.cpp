#include "store/StoreStartup.h"

#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "store/DBAccess.h"

#include <QFileInfo>

bool storeStartNeedsOverlay()
{
    if (!QFileInfo::exists(DataHome::quiloFolder()))
        return true;
    return gDBAccess && gDBAccess->needsUpgrade();
}

bool createSharedStore(QString* errorText)
{
    if (gDBAccess)
        return true;
    gDBAccess = DBAccess::create(errorText).release();
    return gDBAccess != nullptr;
}

bool DBUpdate(QString* errorText)
{
    if (!gDBAccess) {
        if (errorText)
            *errorText = LocalizedString(QStringLiteral("0_03"));
        return false;
    }
    // The list indexes only speed queries up; their absence never stops a start.
    return gDBAccess->runUpgrade(errorText) && (gDBAccess->ensureNoteListIndexes(), true);
}

void destroySharedStore()
{
    delete gDBAccess;
    gDBAccess = nullptr;
}
