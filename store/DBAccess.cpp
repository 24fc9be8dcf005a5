#include "store/DBAccess.h"

#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "store/DBStatement.h"

#include <sqlite3.h>

#include <QFileInfo>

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
    // The calendar stores' completions run on their workers and use this
    // object: they finish before any member goes.
    drainCalendarStores();
    QMutexLocker lock(&mutex_);
    if (db_) {
        if (transactionDepth_ > 0)
            sqlite3_exec(db_, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool DBAccess::openDatabase(QString* errorText)
{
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
        setError(errorText, LocalizedString(QStringLiteral("90_02")).arg(path, tables.errorText()));
        return false;
    }
    for (const char* table : kTemplateTables) {
        if (!names.contains(QLatin1String(table))) {
            setError(errorText, LocalizedString(QStringLiteral("90_03")).arg(path, QLatin1String(table)));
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

bool DBAccess::beginTransaction()
{
    QMutexLocker lock(&mutex_);
    if (transactionDepth_ == 0 && !exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")))
        return false;
    ++transactionDepth_;
    return true;
}

bool DBAccess::endTransaction()
{
    QMutexLocker lock(&mutex_);
    if (transactionDepth_ == 0)
        return false;
    if (--transactionDepth_ > 0)
        return true;
    const bool committed = exec(QStringLiteral("COMMIT TRANSACTION"));
    // A commit that failed leaves the transaction open; end it cleanly.
    if (!committed)
        exec(QStringLiteral("ROLLBACK TRANSACTION"));
    // Notes deleted inside the transaction lose their files and alarms now
    // that their rows are really gone (a rolled-back delete keeps them).
    lock.unlock();
    removeFilesOfDeletedNotes();
    return committed;
}

void DBAccess::rollbackTransaction()
{
    QMutexLocker lock(&mutex_);
    if (transactionDepth_ == 0)
        return;
    transactionDepth_ = 0;
    exec(QStringLiteral("ROLLBACK TRANSACTION"));
}

int DBAccess::transactionDepth() const
{
    QMutexLocker lock(&mutex_);
    return transactionDepth_;
}

bool DBAccess::vacuumDB()
{
    QMutexLocker lock(&mutex_);
    return exec(QStringLiteral("VACUUM;"));
}
