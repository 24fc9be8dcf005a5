/*
 * Gives each test a started, empty store in a temporary home and the means to fill it, pack
 * archives by hand and run the backup engine on it. Setup creates the shared store, updates it and
 * takes the sample content out; freshStore does the same again in a new home in the middle of a
 * test. A backup or restore leaves its engine in the fixture so that the test can read its report,
 * and teardown drops that engine before the store it was built over.
 */
#include "BackupFixture.h"

#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "store/StoreStartup.h"
#include "toolkit/text/ZipArchive.h"
#include "store/ports/BackupStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

QByteArray testBytes(qsizetype n, quint32 seed)
{
    // The same seed gives the same bytes again, so a test can rebuild its expected content instead
    // of keeping it.
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

void BackupTest::SetUp()
{
    StoreTest::SetUp();
    QString error;
    // The store must exist before its update. A failed ASSERT leaves only the function it stands
    // in, so one inside clearStore does not end this one.
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    gDBAccess->setNoteAlarmCanceller([](int) {});
    clearStore();
}

void BackupTest::clearStore()
{
    // A first start brings sample notes, folders and pictures: tests start empty.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM notefolder")));
    for (const char* folder : {"image", "draw", "map"})
        QDir(folderPath(QLatin1String(folder))).removeRecursively();
}

void BackupTest::TearDown()
{
    engine.reset();
    StoreTest::TearDown();
}

void BackupTest::freshStore()
{
    // The engine was built over *gDBAccess, so it goes before the store, and the store goes before
    // the home that holds its files.
    engine.reset();
    destroySharedStore();
    home.reset();   // before the new one: the old home's end points DataHome elsewhere
    home = std::make_unique<TempHome>();
    UserDefaults::standard().open(home->file(QStringLiteral("Library/Preferences/velvet-quilo.ini")));
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    gDBAccess->setNoteAlarmCanceller([](int) {});
    clearStore();
}

int BackupTest::addFolder(const QString& title, bool lock, bool sync, int type)
{
    return gDBAccess->insertFolderWithTitle(title, QString(), QString(), 2, 3, lock, 1, 18, 4, 1, 2, 1, sync, type, 0,
                                            0x1111);
}

int BackupTest::addMirrorFolder(const QString& title)
{
    // One number serves as both idx and orderidx: with a highest order of 3, both become 103.
    const int idx = gDBAccess->getMaxFolderOrderIdx() + 100;
    EXPECT_TRUE(gDBAccess->exec(QStringLiteral("INSERT INTO notefolder (idx, title, orderidx, type, sync, calfilter) "
                                               "VALUES (%1, '%2', %1, -3, 0, 1)")
                                    .arg(idx)
                                    .arg(title)));
    return idx;
}

int BackupTest::addNote(Data_Note note, const QString& text)
{
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, text, text);
    EXPECT_TRUE(stored.has_value());
    // A failed insert is recorded without stopping the test, and the caller gets -1 as the idx.
    return stored ? stored->idx() : -1;
}

QString BackupTest::folderPath(const QString& folder) const
{
    return DataHome::quiloFolder() + QLatin1Char('/') + folder;
}

void BackupTest::putFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folderPath(folder));
    QFile f(folderPath(folder) + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray BackupTest::fileBytes(const QString& folder, const QString& name) const
{
    QFile f(folderPath(folder) + QLatin1Char('/') + name);
    // A file that cannot be opened reads as empty, the same as one without content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool BackupTest::makeArchive(const QString& path, const QList<std::pair<QString, QByteArray>>& entries,
                             const QByteArray& password)
{
    QDir().mkpath(QFileInfo(path).path());
    ZipWriter zip;
    if (!zip.create(path))
        return false;
    // Set before the first addData so that it covers the entries that follow. The pairs hold the
    // name first, while addData takes the bytes first.
    zip.setPassword(password);
    for (const auto& e : entries) {
        if (!zip.addData(e.second, e.first))
            return false;
    }
    // A zip is complete only once its directory is written at the end, so the result of close
    // decides.
    return zip.close();
}

QString BackupTest::documentsFile(const QString& name) const
{
    return DataHome::documents() + QLatin1Char('/') + name;
}

QByteArray BackupTest::indexXml(const QStringList& folderItems, const QStringList& noteItems)
{
    return ("<velvetquilobackup><packversion>1</packversion><folder>" + folderItems.join(QString()) + "</folder><note>"
            + noteItems.join(QString()) + "</note></velvetquilobackup>")
        .toUtf8();
}

int BackupTest::noteCount()
{
    return TestDB::scalar(dbPath(), QStringLiteral("SELECT count(*) FROM note")).toInt();
}

int BackupTest::folderCount()
{
    return TestDB::scalar(dbPath(), QStringLiteral("SELECT count(*) FROM notefolder")).toInt();
}

QStringList BackupTest::allFiles() const
{
    QStringList files;
    // The iterator promises no order, hence the sort below; hidden files are listed too, since a
    // stray may be one.
    QDirIterator it(home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(home->path()).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString BackupTest::backup(int type, QList<double>* progress)
{
    engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
    return engine->startBackup(type, [progress](double f) {
        if (progress)
            *progress << f;
    });
}

int BackupTest::restore(int source, const QString& name, QList<double>* progress)
{
    engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
    return engine->loadBackupFile(source, name, [progress](double f) {
        if (progress)
            *progress << f;
    });
}
