// First start, the older layout under Documents, recreated folders, and the
// databases the store refuses to run on.

#include "StoreTestSupport.h"

#include "platform/core/DataHome.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/CleanCloseStamp.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "store/StoreStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <future>

namespace {
const QStringList kFolders = {"image", "voice", "map", "backup", "draw"};
const QStringList kPictures = {"image/img_1.jpg", "image/thumb_img_1.jpg", "map/map_1.jpg",
                               "draw/draw_1.jpg", "draw/thumb_draw_1.jpg"};
}

TEST_F(StoreTest, FirstStartCreatesFoldersDatabasePicturesAndSignsOut)
{
    signInBoth();
    ASSERT_TRUE(storeStartNeedsOverlay());
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();

    for (const QString& f : kFolders)
        EXPECT_TRUE(QFileInfo(quilo(f)).isDir()) << f.toStdString();
    EXPECT_TRUE(QFile::exists(dbPath()));
    EXPECT_FALSE(QFile::exists(dbPath() + ".new"));
    const QString lookAt = testOutputDir(QStringLiteral("store"));
    for (const QString& p : kPictures) {
        QImage img(quilo(p), "JPEG");
        EXPECT_FALSE(img.isNull()) << p.toStdString();
        img.save(lookAt + "/" + QFileInfo(p).completeBaseName() + ".png");
    }
    EXPECT_LT(QImage(quilo("image/thumb_img_1.jpg")).width(), QImage(quilo("image/img_1.jpg")).width());
    EXPECT_FALSE(googleSignedIn());
    EXPECT_FALSE(evernoteSignedIn());
    EXPECT_EQ(gSettings.OPT_CALFILTER, 1052945);
    EXPECT_EQ(gSettings.OPT_TODAYCALFILTER, 17895697);

    // The template is at version 8 with memo row 0; the upgrade takes it to 17.
    EXPECT_EQ(gDBAccess->dbVersion(), 8);
    EXPECT_TRUE(storeStartNeedsOverlay());
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    EXPECT_EQ(gDBAccess->dbVersion(), 17);
    EXPECT_EQ(TestDB::version(dbPath()), 17);
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM memo WHERE idx=0"), "1");
    EXPECT_FALSE(storeStartNeedsOverlay());
}

TEST_F(StoreTest, OlderLayoutUnderDocumentsMoves)
{
    const QString docs = DataHome::documents();
    ASSERT_TRUE(QDir().mkpath(docs + "/image"));
    ASSERT_TRUE(QDir().mkpath(docs + "/draw"));
    ASSERT_TRUE(writeV8(docs + "/notebase.db"));
    ASSERT_TRUE(TestDB::exec(docs + "/notebase.db", "UPDATE note SET title='mine'"));
    QFile photo(docs + "/image/img_7.jpg");
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("jpeg");
    photo.close();
    signInBoth();

    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(docs + "/notebase.db"));
    EXPECT_FALSE(QFileInfo::exists(docs + "/image"));
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT title FROM note"), "mine");
    EXPECT_TRUE(QFile::exists(quilo("image/img_7.jpg")));
    for (const QString& f : kFolders)
        EXPECT_TRUE(QFileInfo(quilo(f)).isDir()) << f.toStdString();
    // Nothing from the first start: the database was already there.
    EXPECT_FALSE(QFile::exists(quilo("image/img_1.jpg")));
    EXPECT_TRUE(QDir(quilo("map")).isEmpty());
    EXPECT_TRUE(googleSignedIn());
    EXPECT_TRUE(evernoteSignedIn());
}

TEST_F(StoreTest, DeletedAttachmentFolderIsRecreatedAndNothingElseTouched)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error));
    ASSERT_TRUE(DBUpdate(&error));
    destroySharedStore();
    ASSERT_TRUE(QDir(quilo("draw")).removeRecursively());
    const QByteArray before = TestDB::bytes(dbPath());
    signInBoth();
    gSettings.OPT_CALFILTER = 1;

    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(quilo("draw")).isDir());
    EXPECT_TRUE(QDir(quilo("draw")).isEmpty());
    EXPECT_EQ(TestDB::bytes(dbPath()), before);
    EXPECT_TRUE(googleSignedIn());
    EXPECT_TRUE(evernoteSignedIn());
    EXPECT_EQ(gSettings.OPT_CALFILTER, 1);
    EXPECT_FALSE(storeStartNeedsOverlay());
}

struct RefusedCase {
    const char* name;
    const char* sql;          // applied to a version-8 file; null: write garbage instead
    const char* errorPart;    // expected in the error text
    bool damageNotes = false; // overwrite the note table's first page with garbage
};

// Garbage over the root page of the note table: the file still opens and
// lists its tables, but reading notes fails.
void damageNoteTable(const QString& path)
{
    const int page = TestDB::scalar(path, "PRAGMA page_size").toInt();
    const int root = TestDB::scalar(path, "SELECT rootpage FROM sqlite_master WHERE name='note'").toInt();
    ASSERT_GT(page, 0);
    ASSERT_GT(root, 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(root - 1) * page));
    f.write(QByteArray(page, '\xA5'));
}

class RefusedDatabase : public StoreTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDatabase, ClearErrorAndFileUntouched)
{
    const RefusedCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(quilo()));
    if (c.sql) {
        ASSERT_TRUE(writeV8(dbPath()));
        ASSERT_TRUE(TestDB::exec(dbPath(), QString::fromUtf8(c.sql)));
        if (c.damageNotes)
            damageNoteTable(dbPath());
    } else {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QByteArray before = TestDB::bytes(dbPath());

    QString error;
    EXPECT_FALSE(createSharedStore(&error));
    EXPECT_EQ(gDBAccess, nullptr);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << error.toStdString();
    EXPECT_TRUE(error.contains(dbPath())) << error.toStdString();
    EXPECT_EQ(TestDB::bytes(dbPath()), before);

    // Opened on a thread beside the launch: the same text for the user, the
    // file as it was, nothing made shared.
    OpenedStore opened = std::async(std::launch::async, [] { return openExistingStore(); }).get();
    EXPECT_TRUE(opened.attempted);
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_EQ(opened.error, error);
    EXPECT_EQ(gDBAccess, nullptr);
    EXPECT_EQ(TestDB::bytes(dbPath()), before);
    QString upgradeError;
    EXPECT_FALSE(DBUpdate(&upgradeError));
    EXPECT_FALSE(upgradeError.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Store, RefusedDatabase,
    ::testing::Values(
        RefusedCase{"Version9", "UPDATE dbinfo SET version=9", "version 9"},
        RefusedCase{"Version18", "UPDATE dbinfo SET version=18", "newer version"},
        RefusedCase{"NoDbinfoRow", "DELETE FROM dbinfo", "version 0"},
        RefusedCase{"NoMemoTable", "DROP TABLE memo", "\"memo\""},
        RefusedCase{"NoSyncNoteGoogle", "DROP TABLE syncnote_google", "\"syncnote_google\""},
        RefusedCase{"Garbage", nullptr, "not a database"},
        RefusedCase{"DamagedNoteTable", "SELECT 1", "damaged", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, UnusableDatabasePathIsAnError)
{
    // A folder in place of the database file.
    ASSERT_TRUE(QDir().mkpath(dbPath() + "/x"));
    QString error;
    EXPECT_FALSE(createSharedStore(&error));
    EXPECT_FALSE(error.isEmpty());
}

// The full integrity scan reads the whole file; it is skipped only while the
// file is exactly as the last clean close left it.
TEST_F(StoreTest, IntegrityScanIsSkippedOnlyForAFileUnchangedSinceACleanClose)
{
    const QString stamp = CleanCloseStamp::pathFor(dbPath());
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    EXPECT_TRUE(gDBAccess->integrityScanned()) << "a file never closed by us";
    destroySharedStore();
    ASSERT_TRUE(QFile::exists(stamp));

    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    EXPECT_FALSE(gDBAccess->integrityScanned());
    // Gone while open: a run that never closes cleanly leaves no stamp.
    EXPECT_FALSE(QFile::exists(stamp));
    destroySharedStore();

    // Written by someone else after the clean close: scanned, and refused.
    damageNoteTable(dbPath());
    EXPECT_FALSE(createSharedStore(&error));
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(stamp));
}

// A store opened on a thread beside the launch is the store createSharedStore
// would have made; a start with nothing to open yet is left to that call.
TEST_F(StoreTest, AStoreOpenedOnAnotherThreadIsTheOneAStartWouldOpen)
{
    auto openElsewhere = [] { return std::async(std::launch::async, [] { return openExistingStore(); }).get(); };

    // A new data home, or a folder without its file: nothing opened, nothing made.
    OpenedStore none = openElsewhere();
    EXPECT_FALSE(none.attempted);
    EXPECT_EQ(none.store, nullptr);
    EXPECT_FALSE(QFileInfo::exists(quilo()));
    ASSERT_TRUE(QDir().mkpath(quilo()));
    EXPECT_FALSE(openElsewhere().attempted);
    EXPECT_FALSE(QFileInfo::exists(dbPath()));

    // An older file opens as it is (no indexes, no log mode); the upgrade follows on the shared store.
    ASSERT_TRUE(writeV8(dbPath()));
    const QByteArray v8 = TestDB::bytes(dbPath());
    OpenedStore old = openElsewhere();
    ASSERT_TRUE(old.attempted);
    ASSERT_NE(old.store, nullptr) << old.error.toStdString();
    EXPECT_TRUE(old.store->needsUpgrade());
    EXPECT_EQ(TestDB::bytes(dbPath()), v8);
    DBAccess* oldStore = old.store.get();
    ASSERT_TRUE(adoptSharedStore(std::move(old.store)));
    EXPECT_EQ(gDBAccess, oldStore);
    QString error;
    ASSERT_TRUE(createSharedStore(&error));
    EXPECT_EQ(gDBAccess, oldStore);   // kept, not opened again
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    EXPECT_EQ(TestDB::version(dbPath()), 17);
    destroySharedStore();

    // At the latest version: indexed and in log mode, as createSharedStore leaves it.
    OpenedStore latest = openElsewhere();
    ASSERT_NE(latest.store, nullptr) << latest.error.toStdString();
    EXPECT_FALSE(latest.store->needsUpgrade());
    EXPECT_EQ(TestDB::scalar(dbPath(), "PRAGMA journal_mode"), "wal");
    const QString indexes = "SELECT count(*) FROM sqlite_master WHERE type='index'";
    const QString indexCount = TestDB::scalar(dbPath(), indexes);
    ASSERT_TRUE(adoptSharedStore(std::move(latest.store)));
    // A second store is never made shared over the first.
    OpenedStore second = openElsewhere();
    ASSERT_NE(second.store, nullptr);
    EXPECT_FALSE(adoptSharedStore(std::move(second.store)));
    destroySharedStore();
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    EXPECT_EQ(TestDB::scalar(dbPath(), indexes), indexCount);
}

// The open takes the stamp away at once; the file it moved to goes later,
// on the start's count thread or at the close, and a crash's leftover is
// never read as a stamp.
TEST_F(StoreTest, TheStampTakenAwayAtTheOpenLeavesNoFileBehind)
{
    const QString stamp = CleanCloseStamp::pathFor(dbPath());
    const QString quiloDir = QFileInfo(dbPath()).absolutePath();
    auto stampFiles = [&] {
        return QDir(quiloDir).entryList({QFileInfo(stamp).fileName() + QStringLiteral("*")}, QDir::Files);
    };
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    destroySharedStore();
    ASSERT_EQ(stampFiles(), QStringList{QFileInfo(stamp).fileName()});

    struct Case {
        const char* what;
        bool countThread;
    };
    for (const Case& c : {Case{"with the start's count thread", true}, Case{"without it", false}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        EXPECT_FALSE(gDBAccess->integrityScanned());
        EXPECT_FALSE(QFile::exists(stamp));
        if (c.countThread) {
            gDBAccess->startOverduePrecount();
            gDBAccess->waitForOverduePrecount();
            EXPECT_TRUE(stampFiles().isEmpty()) << stampFiles().join(' ').toStdString();
        }
        destroySharedStore();
        EXPECT_EQ(stampFiles(), QStringList{QFileInfo(stamp).fileName()});
    }

    // A moved stamp left by a run that crashed is not a stamp: scanned.
    ASSERT_TRUE(QFile::rename(stamp, stamp + QStringLiteral("-old")));
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    EXPECT_TRUE(gDBAccess->integrityScanned());
    destroySharedStore();
    EXPECT_EQ(stampFiles(), QStringList{QFileInfo(stamp).fileName()});
}

TEST_F(StoreTest, TheNoteCountKeptWithTheStampHoldsOnlyWhileTheFileIsUnchanged)
{
    const QString stamp = CleanCloseStamp::pathFor(dbPath());
    const QString addNote = QStringLiteral("INSERT INTO note (title, folderidx) VALUES ('n', 0)");
    auto stampText = [&] {
        QFile f(stamp);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    auto notesLine = [](int n) { return QStringLiteral("notes %1\n").arg(n); };
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    ASSERT_TRUE(gDBAccess->exec(addNote));
    const int n = TestDB::scalar(dbPath(), QStringLiteral("SELECT count(*) FROM note")).toInt();
    destroySharedStore();
    ASSERT_TRUE(stampText().endsWith(notesLine(n))) << stampText().toStdString();

    // The open takes the count from the stamp rather than counting again.
    QString kept = stampText();
    kept.replace(notesLine(n), notesLine(999));
    {
        QFile f(stamp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kept.toUtf8());
    }
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    EXPECT_FALSE(gDBAccess->integrityScanned());
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), 999);
    ASSERT_TRUE(gDBAccess->exec(addNote));   // any change: counted afresh
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), n + 1);
    destroySharedStore();
    EXPECT_TRUE(stampText().endsWith(notesLine(n + 1))) << stampText().toStdString();

    // Written by someone else after the close: the stamp and its count are void.
    ASSERT_TRUE(TestDB::exec(dbPath(), addNote));
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    EXPECT_TRUE(gDBAccess->integrityScanned());
    EXPECT_EQ(gDBAccess->getNoteCountByFolderIdx(0), n + 2);
    destroySharedStore();
}

TEST_F(StoreTest, DamageFoundWhileOpenLeavesNoStamp)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    destroySharedStore();
    // Opened without the scan, so the note table's pages are not read yet.
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_FALSE(gDBAccess->integrityScanned());
    damageNoteTable(dbPath());
    const quint64 before = StoreErrorCheck::damageCount();
    StoreErrorCheck check;
    EXPECT_FALSE(gDBAccess->exec(QStringLiteral("SELECT * FROM note")));
    EXPECT_TRUE(check.failed());
    EXPECT_GT(StoreErrorCheck::damageCount(), before);
    destroySharedStore();

    EXPECT_FALSE(QFile::exists(CleanCloseStamp::pathFor(dbPath())));
    EXPECT_FALSE(createSharedStore(&error));
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
}
