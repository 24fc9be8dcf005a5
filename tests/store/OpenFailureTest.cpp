// A database that cannot be read at a start: the words name what happened
// (a full disk, a refused folder, a file this user may not read, a file that
// is no database, a damaged one), the file is left as it was, and a start
// with the cause gone opens it with every note.

#include "StoreTestSupport.h"

#include "store/DBAccess.h"
#include "store/StoreOpenWords.h"
#include "store/StoreStartup.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A file system that refuses as a full disk or a read-only folder does:
// wraps the default one and fails where the machine would.
enum class Refusal { None, DiskFull, FolderReadOnly };
// What the shim refuses at the moment. It stays None outside a RefusalScope, and then each call
// passes through.
std::atomic<Refusal> gRefusal{Refusal::None};
// The system error of the latest refusal, handed to SQLite by shimLastError in place of a real
// one.
std::atomic<int> gLastErrno{0};
// The file system that was the default before the shim. Non-null also means that the shim is
// installed.
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gShim;
sqlite3_io_methods gShimMethods;
// Null until the first file opens; shimOpen then fills gShimMethods, once for the process.
const sqlite3_io_methods* gRealMethods = nullptr;

// SQLite allocates szOsFile bytes per file and sees them as an sqlite3_file, so base must come
// first. The real file's own object lies right behind it, in the same block.
struct ShimFile {
    sqlite3_file base;   // methods: gShimMethods
    // the real file follows, szOsFile bytes
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real(); }

// SQLite maps the shared memory of a write-ahead log through this call, so a full disk shows here
// even for a start that only reads. A database that is not on such a log would not meet the
// refusal.
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    if (gRefusal == Refusal::DiskFull) {
        gLastErrno = ENOSPC;
        return SQLITE_IOERR_SHMSIZE;
    }
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    // SQLite may pass no name for a temporary file, so name is tested first. Only the files beside
    // the database are refused; the database itself still opens.
    const bool side = name && (std::strstr(name, "-wal") || std::strstr(name, "-shm") || std::strstr(name, "-journal"));
    if (side && gRefusal == Refusal::FolderReadOnly) {
        gLastErrno = EROFS;
        // Null methods tell SQLite that nothing was opened and that xClose must not be called.
        f->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    ShimFile* s = reinterpret_cast<ShimFile*>(f);
    // The real xOpen gets its own file system and its own file object, since it works on the
    // fields of both.
    const int rc = gReal->xOpen(gReal, name, s->real(), flags, outFlags);
    if (rc != SQLITE_OK || !s->real()->pMethods) {
        f->pMethods = nullptr;
        return rc;
    }
    if (!gRealMethods) {
        gRealMethods = s->real()->pMethods;
        // Copying the table first keeps its version number and any entry not replaced below.
        gShimMethods = *gRealMethods;
        // Every other call goes to the real file.
        auto* m = &gShimMethods;
        // Each forward looks up the methods of the file at hand and not gRealMethods, so files
        // with different method tables still reach their own.
        m->xClose = [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); };
        m->xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); };
        m->xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
        };
        m->xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return realOf(f)->pMethods->xTruncate(realOf(f), n); };
        m->xSync = [](sqlite3_file* f, int fl) { return realOf(f)->pMethods->xSync(realOf(f), fl); };
        m->xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return realOf(f)->pMethods->xFileSize(realOf(f), n); };
        m->xLock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); };
        m->xUnlock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); };
        m->xCheckReservedLock = [](sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); };
        m->xFileControl = [](sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); };
        m->xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
        m->xDeviceCharacteristics = [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); };
        m->xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); };
        m->xShmUnmap = [](sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); };
        m->xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); };
        m->xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); };
        m->xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
        m->xShmMap = shimShmMap;
    }
    f->pMethods = &gShimMethods;
    return SQLITE_OK;
}

// SQLite asks here for the system error behind a failure. During a refusal no real call has
// failed, so the error noted by the shim is given out.
int shimLastError(sqlite3_vfs*, int n, char* out)
{
    if (gRefusal != Refusal::None)
        return gLastErrno;
    return gReal->xGetLastError ? gReal->xGetLastError(gReal, n, out) : 0;
}

void installShim()
{
    // A second run would find the shim as the default and make it forward to itself.
    if (gReal)
        return;
    gReal = sqlite3_vfs_find(nullptr);
    gShim = *gReal;
    gShim.zName = "vq-refusing";
    gShim.szOsFile = int(sizeof(ShimFile)) + gReal->szOsFile;
    gShim.xOpen = shimOpen;
    gShim.xGetLastError = shimLastError;
    gShim.pAppData = nullptr;
    // The 1 makes the shim the default, so connections opened without naming a file system go
    // through it. It stays registered for later tests of the process, passing their calls through.
    sqlite3_vfs_register(&gShim, 1);
}

// Limits a refusal to a block: the destructor lifts it, so that the later start of the same row
// meets the real file system.
struct RefusalScope {
    explicit RefusalScope(Refusal r) { gRefusal = r; }
    ~RefusalScope() { gRefusal = Refusal::None; }
};

} // namespace

// The rule on its own, over every kind of failed read.
TEST(StoreOpenWords, EachFailureIsToldAsWhatHappened)
{
    using R = StoreOpenWords::Reason;
    struct Row {
        const char* name;
        StoreOpenWords::Failure failure;
        R reason;
        const char* words;
    };
    // The code alone does not decide. SQLITE_CANTOPEN is the folder's fault with EROFS but the
    // file's with EACCES and the last flag false; with the errno lost, SQLITE_IOERR_SHMSIZE still
    // counts as a full disk, there with the flag before it true.
    const Row rows[] = {
        {"no database", {SQLITE_NOTADB, 0, "file is not a database", false, true}, R::Foreign, "is not a database"},
        {"damaged", {SQLITE_CORRUPT, 0, "database disk image is malformed", false, true}, R::Damaged, "is damaged"},
        {"full on a write", {SQLITE_FULL, ENOSPC, "database or disk is full", false, true}, R::DiskFull, "disk is full"},
        {"full on the shared memory", {SQLITE_IOERR_SHMSIZE, ENOSPC, "disk I/O error", false, true}, R::DiskFull, "disk is full"},
        {"full, errno lost", {SQLITE_IOERR_SHMSIZE, 0, "disk I/O error", true, true}, R::DiskFull, "disk is full"},
        {"over the quota", {SQLITE_IOERR_WRITE, EDQUOT, "disk I/O error", false, true}, R::DiskFull, "disk is full"},
        {"read-only file system", {SQLITE_CANTOPEN, EROFS, "unable to open database file", false, true}, R::FolderNotWritable, "read-only"},
        {"folder not allowed", {SQLITE_IOERR_SHMOPEN, EACCES, "disk I/O error", false, true}, R::FolderNotWritable, "read-only"},
        {"read-only answer", {SQLITE_READONLY_CANTINIT, 0, "attempt to write a readonly database", false, true}, R::FolderNotWritable, "read-only"},
        {"file not readable", {SQLITE_CANTOPEN, EACCES, "unable to open database file", false, false}, R::FileNotReadable, "may not read"},
        {"other input error", {SQLITE_IOERR_READ, EIO, "disk I/O error", false, true}, R::Other, "could not be read (disk I/O error)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StoreOpenWords::reasonOf(row.failure), row.reason);
        const QString text = StoreOpenWords::text(QStringLiteral("/home/u/notebase.db"), row.failure);
        EXPECT_TRUE(text.contains(QLatin1String(row.words))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("/home/u/notebase.db")));
        EXPECT_TRUE(text.contains(QLatin1String("left unchanged")));
        if (row.reason != R::Foreign)
            EXPECT_FALSE(text.contains(QLatin1String("not a database"))) << text.toStdString();
    }
}

// A start on each machine fault and each bad file: the words, the file as it
// was, and (for the machine's faults) a later start that opens it.
TEST_F(StoreTest, AStartThatCannotReadTheDatabaseSaysWhyAndLeavesItForTheNextStart)
{
    installShim();
    // The first two come from the shim, the others from changing the file or its mode.
    enum class Cause { DiskFull, FolderReadOnly, NotReadable, Truncated, Foreign };
    struct Row {
        const char* name;
        Cause cause;
        const char* words;
        bool opensLater;   // once the cause is gone
    };
    const Row rows[] = {
        {"a full disk", Cause::DiskFull, "the disk is full", true},
        {"a read-only folder", Cause::FolderReadOnly, "read-only", true},
        {"a file this user may not read", Cause::NotReadable, "may not read", true},
        {"a truncated file", Cause::Truncated, "damaged", false},
        {"a foreign file", Cause::Foreign, "not a database", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.cause == Cause::NotReadable && ::geteuid() == 0)
            continue;   // the file's mode does not hold for root
        // A home with notes, closed cleanly.
        ASSERT_TRUE(QDir(quilo()).removeRecursively() || !QDir(quilo()).exists());
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();   // the latest layout, on its write-ahead log
        const int notes = gDBAccess->getNoteCountByFolderIdx(0);
        // A clean close folds the log into the file, so the file alone holds every note before it
        // is cut or overwritten below.
        destroySharedStore();
        if (row.cause == Cause::Truncated) {
            QFile f(dbPath());
            // Half the file keeps its header, so it still counts as a database, but a damaged one.
            ASSERT_TRUE(f.resize(f.size() / 2));
        } else if (row.cause == Cause::Foreign) {
            QFile f(dbPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The first bytes are no SQLite header, so the file is told as foreign and not as
            // damaged.
            f.write(QByteArray(8192, 'x'));
        } else if (row.cause == Cause::NotReadable) {
            ASSERT_TRUE(QFile::setPermissions(dbPath(), QFileDevice::WriteOwner));
        }
        const QByteArray before = TestDB::bytes(dbPath());
        {
            // Only the failing start runs under the refusal. Causes that live in the file need
            // none.
            RefusalScope refusal(row.cause == Cause::DiskFull        ? Refusal::DiskFull
                                 : row.cause == Cause::FolderReadOnly ? Refusal::FolderReadOnly
                                                                      : Refusal::None);
            error.clear();
            EXPECT_FALSE(createSharedStore(&error));
            EXPECT_EQ(gDBAccess, nullptr);
            EXPECT_TRUE(error.contains(QLatin1String(row.words))) << error.toStdString();
            if (row.cause != Cause::Foreign)
                EXPECT_FALSE(error.contains(QLatin1String("not a database"))) << error.toStdString();
        }
        if (row.cause == Cause::NotReadable)
            QFile::setPermissions(dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(TestDB::bytes(dbPath()), before);
        if (row.opensLater) {
            error.clear();
            // No DBUpdate here: the first start of the row already brought the file to the latest
            // layout, so the count must match what was read then.
            ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
            EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), notes);
            // Closed before the next row deletes the home.
            destroySharedStore();
        }
    }
}
