#include "store/DBAccess.h"
#include "store/StatementCache.h"

#include "model/EditingNote.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "store/CleanCloseStamp.h"
#include "store/DBStatement.h"
#include "store/SqliteLibrary.h"
#include "store/StoreAlarmPlans.h"
#include "store/StoreError.h"
#include "store/StoreOpenWords.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <utility>

DBAccess* gDBAccess = nullptr;

namespace {

// Tables the template database brings; the store never creates them.
const char* const kTemplateTables[] = {
    "dbinfo", "note", "notefolder", "memo",
    "syncfolder_ever", "syncnote_ever", "syncfolder_google", "syncnote_google",
};

void setError(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

} // namespace

QString DBAccess::databasePath()
{
    return DataHome::quiloFolder() + QStringLiteral("/notebase.db");
}

std::unique_ptr<DBAccess> DBAccess::create(QString* errorText)
{
    // Folders save themselves through the shared store.
    Data_Folder::setSaver([](Data_Folder& folder) {
        return gDBAccess && gDBAccess->updateFolderWithFolderData(folder);
    });
    std::unique_ptr<DBAccess> store(new DBAccess());
    store->createFolderIfNeeded();
    if (!store->createEditableCopyOfDatabaseIfNeeded()) {
        setError(errorText, LocalizedString(QStringLiteral("90_07")).arg(DataHome::quiloFolder()));
        return nullptr;
    }
    if (!store->openDatabase(errorText))
        return nullptr;
    if (!store->checkSchema(errorText))
        return nullptr;
    return store;
}

DBAccess::~DBAccess()
{
    // The calendar stores' completions, the overdue count and the screens'
    // own threads use this object: they finish before any member goes.
    workerHolds_.waitForNone();
    waitForOverduePrecount();
    if (!withdrawnStamp_.isEmpty())
        QFile::remove(std::exchange(withdrawnStamp_, {}));
    drainCalendarStores();
    if (sideAhead_.valid())   // opened ahead, never used (ready: its opener's hold is gone)
        if (sqlite3* unused = sideAhead_.get().db)
            sqlite3_close_v2(unused);
    std::lock_guard listLock(listRequestMutex_);
    if (listDb_) {
        sqlite3_close_v2(listDb_);
        listDb_ = nullptr;
    }
    QMutexLocker lock(&mutex_);
    if (db_) {
        // The app's store outlives the editor: files that waited for it go
        // now unless a note names them.
        if (gDBAccess == this) {
            filesAfterCommit_ += ShownPictures::releaseAll();
            settleFileRemovals();
        }
        // Space freed by deletions during the run is given back here, where
        // no screen waits for it.
        // Not compacted: the file stays larger until a later close does it.
        if (compactionRequested_.load() && transactionDepth_ == 0 && !exec(QStringLiteral("VACUUM;")))
            qCWarning(lcStore) << "the store was not compacted";
        bool clean = knownGood_ && transactionDepth_ == 0 && StoreErrorCheck::damageCount() == damageAtOpen_;
        CleanCloseStamp::Facts facts;
        if (clean) {
            StoreErrorCheck check;
            const int notes = getNoteCountByFolderIdx(0);
            if (!check.failed())
                facts.noteCount = notes;
            clean = StoreErrorCheck::damageCount() == damageAtOpen_;
        }
        if (transactionDepth_ > 0)
            sqlite3_exec(db_, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
        StatementCache::release(db_);
        noteWrites_.watch(nullptr);
        // sqlite3_close (not _v2) fails while a statement is unfinished,
        // so a stamp is only ever written over a file really closed.
        if (sqlite3_close(db_) != SQLITE_OK) {
            clean = false;
            sqlite3_close_v2(db_);
        }
        db_ = nullptr;
        if (clean)
            CleanCloseStamp::write(databasePath(), facts);
    }
    // A transaction left open by this thread still holds the lock.
    for (; transactionDepth_ > 0; --transactionDepth_)
        mutex_.unlock();
}

bool DBAccess::openDatabase(QString* errorText)
{
    SqliteLibrary::configure();
    const QString path = databasePath();
    // No SQLITE_OPEN_CREATE: a missing file is an error, never a new empty database.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
        setError(errorText, LocalizedString(QStringLiteral("90_01")).arg(path, why));
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_rollback_hook(db_, &DBAccess::onRollback, this);
    sqlite3_commit_hook(db_, &DBAccess::onCommit, this);
    StatementCache::attach(db_);
    noteWrites_.watch(db_);
    allNotesStamp_ = {};   // a new connection counts its changes from zero
    return true;
}

bool DBAccess::checkSchema(QString* errorText)
{
    QMutexLocker lock(&mutex_);
    const QString path = databasePath();
    DBStatement tables(db_, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    QStringList names;
    while (tables.next())
        names << tables.columnText(0).toLower();
    if (tables.resultCode() != SQLITE_DONE) {
        // A full disk or a refused folder fails this first read too: the
        // words say which, and only a file SQLite does not know is foreign.
        setError(errorText, StoreOpenWords::text(path, StoreOpenWords::withMachineFacts(
                                                           path, sqlite3_extended_errcode(db_),
                                                           sqlite3_system_errno(db_), tables.errorText())));
        return false;
    }
    for (const char* table : kTemplateTables) {
        if (!names.contains(QLatin1String(table))) {
            setError(errorText, LocalizedString(QStringLiteral("90_03")).arg(path, QLatin1String(table)));
            return false;
        }
    }
    // A damaged file must stop the start: read on, it would show as empty
    // lists and the first writes would go over what is left of it. A file
    // unchanged since a clean close was sound then and is still.
    CleanCloseStamp::Facts facts;
    integrityScanned_ = !CleanCloseStamp::matches(path, &facts);
    withdrawnStamp_ = CleanCloseStamp::withdraw(path);
    if (!integrityScanned_ && facts.noteCount) {
        // Unchanged since the close that counted them.
        allNotesCount_ = *facts.noteCount;
        allNotesStamp_ = contentStamp();
    }
    if (integrityScanned_) {
        DBStatement check(db_, QStringLiteral("PRAGMA quick_check(4)"));
        QStringList findings;
        while (check.next())
            findings << check.columnText(0).trimmed();
        const int scanFailure = check.resultCode() & 0xff;
        if (check.resultCode() != SQLITE_DONE && scanFailure != SQLITE_CORRUPT && scanFailure != SQLITE_NOTADB) {
            // The scan could not run (the disk, the folder): no verdict on the file.
            setError(errorText, StoreOpenWords::text(path, StoreOpenWords::withMachineFacts(
                                                               path, sqlite3_extended_errcode(db_),
                                                               sqlite3_system_errno(db_), check.errorText())));
            return false;
        }
        const QString verdict = check.resultCode() == SQLITE_DONE ? findings.join(QStringLiteral("; ")) : check.errorText();
        if (verdict != QLatin1String("ok")) {
            qCWarning(lcStore, "integrity check failed: %s", qUtf8Printable(verdict.left(200)));
            setError(errorText, LocalizedString(QStringLiteral("90_08")).arg(path, verdict.left(200)));
            return false;
        }
    }
    const int version = checkDBNeedUpdate();
    if (version > getLatestDBVersion()) {
        setError(errorText, LocalizedString(QStringLiteral("90_05")).arg(path).arg(version));
        return false;
    }
    if (version != 8 && (version < 10 || version > getLatestDBVersion())) {
        setError(errorText, LocalizedString(QStringLiteral("90_04")).arg(path).arg(version));
        return false;
    }
    knownGood_ = true;
    damageAtOpen_ = StoreErrorCheck::damageCount();
    return true;
}

int DBAccess::checkDBNeedUpdate()
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT version FROM dbinfo LIMIT 0,1"));
    const int version = st.next() ? st.intNamed("version") : 0;
    dbVersion_.store(version);
    return version;
}

bool DBAccess::exec(const QString& sql)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, sql);
    return st.run();
}

// The lock is taken once more by every begin that succeeds and given back by
// the matching end (or all at once by a rollback): the opening thread holds
// it from the outermost begin to the outermost end, so another thread's
// statements wait for the commit instead of landing inside the transaction.
bool DBAccess::beginTransaction()
{
    mutex_.lock();
    // Inside a transaction SQLite ended: a savepoint would open a new one.
    if (transactionDepth_ > 0 && transactionLost_.load()) {
        mutex_.unlock();
        return false;
    }
    if (transactionDepth_ == 0 && !exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"))) {
        mutex_.unlock();
        return false;
    }
    ++transactionDepth_;
    return true;
}

bool DBAccess::endTransaction()
{
    QMutexLocker lock(&mutex_);
    if (transactionDepth_ == 0)
        return false;
    if (--transactionDepth_ > 0) {
        mutex_.unlock();   // this level's hold; the outer levels keep theirs
        return !transactionLost_.load();
    }
    // Rolled back by SQLite already: nothing is left to commit.
    const bool lost = transactionLost_.exchange(false);
    if (lost)
        qCWarning(lcStore) << "a transaction was rolled back by the database after a failed statement";
    const bool committed = !lost && exec(QStringLiteral("COMMIT TRANSACTION"));
    // A commit that failed leaves the transaction open; end it cleanly.
    if (!lost && !committed && !exec(QStringLiteral("ROLLBACK TRANSACTION")))
        qCWarning(lcStore) << "a failed commit could not be rolled back";
    // This transaction's own rows, taken before another thread's can begin.
    const QSet<int> alarmRows = StoreAlarmPlans::take(*this);
    mutex_.unlock();
    // Notes deleted inside the transaction lose their files and alarms now
    // that their rows are really gone (a rolled-back delete keeps them).
    lock.unlock();
    removeFilesOfDeletedNotes();
    // The alarms of the rows written go to be planned as a saving editor
    // plans them, whichever path wrote them.
    if (committed)
        StoreAlarmPlans::handOver(*this, alarmRows);
    return committed;
}

void DBAccess::rollbackTransaction()
{
    QMutexLocker lock(&mutex_);
    if (transactionDepth_ == 0)
        return;
    const int levels = transactionDepth_;
    transactionDepth_ = 0;
    // When SQLite rolled it back itself there is nothing left to roll back.
    if (!transactionLost_.exchange(false) && !exec(QStringLiteral("ROLLBACK TRANSACTION")))
        qCWarning(lcStore) << "a transaction could not be rolled back";
    // Files handed over inside the change go only if no note names them now.
    settleFileRemovals();
    StoreAlarmPlans::rolledBack(*this);
    for (int i = 0; i < levels; ++i)
        mutex_.unlock();
}

int DBAccess::transactionDepth() const
{
    QMutexLocker lock(&mutex_);
    return transactionDepth_;
}

bool DBAccess::transactionLost() const
{
    return transactionLost_.load();
}

// SQLite's rollback hook, on the thread whose statement ended the
// transaction (it holds the store lock). Our own rollbacks set the depth to 0
// first; any other while a transaction is open is SQLite's own.
void DBAccess::onRollback(void* store)
{
    auto* self = static_cast<DBAccess*>(store);
    if (self->transactionDepth_ > 0)
        self->transactionLost_.store(true);
}

// SQLite's commit hook: a write that would commit on its own (autocommit)
// while the store's transaction is lost is turned into a rollback.
int DBAccess::onCommit(void* store)
{
    return static_cast<DBAccess*>(store)->transactionLost_.load() ? 1 : 0;
}

bool DBAccess::vacuumDB()
{
    QMutexLocker lock(&mutex_);
    if (!exec(QStringLiteral("VACUUM;")))
        return false;
    // VACUUM wrote the compacted pages to the log; the file shrinks only when
    // they are folded back.
    if (walOn_.load())
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    compactionRequested_.store(false);   // done: the close need not do it again
    return true;
}

bool DBAccess::useWriteAheadLog()
{
    QMutexLocker lock(&mutex_);
    if (transactionDepth_ > 0)
        return false;
    QByteArray mode;
    char* message = nullptr;
    const int rc = sqlite3_exec(
        db_, "PRAGMA journal_mode=WAL",
        [](void* out, int, char** values, char**) {
            *static_cast<QByteArray*>(out) = values && values[0] ? QByteArray(values[0]).toLower() : QByteArray();
            return 0;
        },
        &mode, &message);
    if (rc != SQLITE_OK || mode != "wal") {
        qCWarning(lcStore, "write-ahead log not set (%s): the rollback journal stays",
                  message ? message : mode.constData());
        sqlite3_free(message);
        return false;
    }
    // Safe with the log: a power cut may lose the newest commits, never damage the file.
    if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // Each checkpoint waits for the disk twice; a bulk write (a first sync's
    // ten thousand notes, one change each) otherwise pays that every ~1,000
    // pages. The log may grow to about 16 MB between checkpoints.
    if (sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=4000", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    walOn_.store(true);
    return true;
}
