#include "store/StoreStartup.h"

#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "store/StoreWriter.h"

#include <QFileInfo>

bool storeStartNeedsOverlay()
{
    if (!QFileInfo::exists(DataHome::quiloFolder()))
        return true;
    return gDBAccess && gDBAccess->needsUpgrade();
}

namespace {

// The store whose indexes were made (one check per opened store, not per call).
const DBAccess* g_indexedStore = nullptr;

// The indexes only speed queries up and change no result; their absence never
// stops a start. They need the latest schema (the tables they cover may be
// missing before the upgrade), so an older file gets them after DBUpdate.
bool ensureIndexes(DBAccess& store)
{
    if (store.needsUpgrade())
        return false;
    const bool syncRows = store.ensureSyncRowIndexes();
    const bool lists = store.ensureNoteListIndexes();
    const bool notes = store.ensureNoteIndexes();
    if (!syncRows || !lists || !notes)
        qCWarning(lcStore) << "store indexes missing; lookups are slower";
    // Only a file at the latest version: a refused or rolled-back upgrade
    // leaves the file byte for byte as it was.
    if (!store.useWriteAheadLog())
        qCWarning(lcStore) << "the store keeps its rollback journal";
    return true;
}

void ensureIndexesOnce()
{
    if (!gDBAccess || g_indexedStore == gDBAccess)
        return;
    if (ensureIndexes(*gDBAccess))
        g_indexedStore = gDBAccess;
}

} // namespace

bool createSharedStore(QString* errorText)
{
    if (gDBAccess)
        return true;
    gDBAccess = DBAccess::create(errorText).release();
    // A file at the latest version is opened without DBUpdate.
    ensureIndexesOnce();
    return gDBAccess != nullptr;
}

OpenedStore openExistingStore()
{
    OpenedStore opened;
    if (!QFileInfo::exists(DataHome::quiloFolder()) || !QFileInfo::exists(DBAccess::databasePath()))
        return opened;
    opened.attempted = true;
    opened.store = DBAccess::create(&opened.error);
    if (opened.store)
        ensureIndexes(*opened.store);
    return opened;
}

bool adoptSharedStore(std::unique_ptr<DBAccess> store)
{
    if (!store || gDBAccess)
        return false;
    const bool indexed = !store->needsUpgrade();
    gDBAccess = store.release();
    if (indexed)
        g_indexedStore = gDBAccess;
    return true;
}

bool DBUpdate(QString* errorText)
{
    if (!gDBAccess) {
        if (errorText)
            *errorText = LocalizedString(QStringLiteral("0_03"));
        return false;
    }
    if (!gDBAccess->runUpgrade(errorText))
        return false;
    ensureIndexesOnce();
    return true;
}

void destroySharedStore()
{
    // The compaction the run's deletions asked for runs on the writer's
    // thread, after the writes still queued; they reach the file before it closes.
    if (gDBAccess && gDBAccess->compactionRequested())
        StoreWriter::shared().submit<bool>(nullptr, [](DBAccess& db) { return db.vacuumDB(); }, [](bool) {});
    StoreWriter::shared().drain();
    delete gDBAccess;
    gDBAccess = nullptr;
    g_indexedStore = nullptr;
}
