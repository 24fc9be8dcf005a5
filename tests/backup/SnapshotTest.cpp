// A backup is one picture of the store: while another thread keeps
// rewriting every note (title, text and folder in one change per
// generation), the archive holds every note as of one generation.

#include "BackupFixture.h"

#include "ArchiveItems.h"
#include "platform/core/DataHome.h"
#include "store/StoreChange.h"
#include "toolkit/text/ZipArchive.h"
#include "store/ports/BackupStore.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class SnapshotTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        clearStore();
        folders[0] = addFolder(QStringLiteral("Even"));
        folders[1] = addFolder(QStringLiteral("Odd"));
        for (int i = 0; i < kNotes; ++i) {
            Data_Note note;
            note.setTitle(QStringLiteral("gen0"));   // plain letters: written as they are
            note.setFolderidx(folders[0]);
            note.setRegdate(1780000000.0);
            notes << addNote(note, QStringLiteral("text of gen 0"));
        }
    }

    // One generation: every note's title, text and folder in one change.
    bool rewriteAll(int generation)
    {
        StoreChange change(*gDBAccess, "test_generation");
        if (!change.started())
            return false;
        for (int idx : std::as_const(notes)) {
            std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx);
            if (!note)
                return false;
            note->setTitle(QStringLiteral("gen%1").arg(generation));
            note->setFolderidx(folders[generation % 2]);
            const QString text = QStringLiteral("text of gen %1").arg(generation);
            if (!gDBAccess->updateNoteWithNoteDataAndText(*note, text, text, false))
                return false;
        }
        return change.commit();
    }

    static constexpr int kNotes = 40;
    int folders[2] = {0, 0};
    QList<int> notes;
};

} // namespace

TEST_F(SnapshotTest, EveryNoteOfTheArchiveIsOfTheSameGeneration)
{
    std::atomic<int> generation{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> writerFailed{false};
    auto nextGeneration = [&] {
        const int g = ++generation;
        if (!rewriteAll(g))
            writerFailed = true;
    };
    // A writer that keeps rewriting while the backup runs.
    std::thread writer([&] {
        while (!stop.load()) {
            nextGeneration();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));   // lets the backup take the store
        }
    });
    // And at least one whole generation lands while the archive is written.
    bool forced = false;
    engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
    engine->setEntryWriteFilter([&](const QString& entry) {
        if (!forced && entry.startsWith(QLatin1String("text_"))) {
            forced = true;
            std::thread once(nextGeneration);
            once.join();
        }
        return true;
    });
    const QString name = engine->startBackup(0, {});
    stop = true;
    writer.join();
    ASSERT_FALSE(writerFailed.load());
    ASSERT_TRUE(forced);
    ASSERT_FALSE(name.isEmpty());

    ZipReader zip;
    ASSERT_TRUE(zip.open(DataHome::documents() + QLatin1Char('/') + name));
    zip.setPassword(kDefaultPassword);
    QByteArray xml;
    ASSERT_TRUE(zip.readEntry(QStringLiteral("noteinfo.xml"), &xml));
    static const QRegularExpression item(QStringLiteral(
        "<noteitem><idx>(\\d+)</idx><folderidx>(-?\\d+)</folderidx>.*?<title>gen(\\d+)</title>"));
    QSet<int> generations;
    int listed = 0;
    for (auto it = item.globalMatch(QString::fromUtf8(xml)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int idx = m.captured(1).toInt();
        const int gen = m.captured(3).toInt();
        ++listed;
        generations.insert(gen);
        EXPECT_EQ(m.captured(2).toInt(), folders[gen % 2]) << "note " << idx;
        QByteArray text;
        ASSERT_TRUE(zip.readEntry(QStringLiteral("text_%1.txt").arg(idx), &text));
        EXPECT_EQ(QString::fromUtf8(text), QStringLiteral("text of gen %1").arg(gen)) << "note " << idx;
    }
    EXPECT_EQ(listed, kNotes);
    EXPECT_EQ(generations.size(), 1) << "the archive mixes generations";
}

namespace {

// The archive's note items: idx -> (title, folderidx, imageinfo), and each text.
struct ArchivedNote {
    QString title;
    int folder = 0;
    QString images;
    QString text;
};

QMap<int, ArchivedNote> archivedNotes(const QString& path, QStringList* entries)
{
    QMap<int, ArchivedNote> out;
    ZipReader zip;
    if (!zip.open(path))
        return out;
    zip.setPassword(kDefaultPassword);
    *entries = zip.entryNames();
    QByteArray xml;
    if (!zip.readEntry(QStringLiteral("noteinfo.xml"), &xml))
        return out;
    static const QRegularExpression item(QStringLiteral(
        "<noteitem><idx>(\\d+)</idx><folderidx>(-?\\d+)</folderidx>.*?<title>([^<]*)</title>.*?"
        "<imageinfo>([^<]*)</imageinfo>.*?</noteitem>"));
    for (auto it = item.globalMatch(QString::fromUtf8(xml)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ArchivedNote note{m.captured(3), m.captured(2).toInt(), m.captured(4), {}};
        QByteArray text;
        if (zip.readEntry(QStringLiteral("text_%1.txt").arg(m.captured(1)), &text))
            note.text = QString::fromUtf8(text);
        out.insert(m.captured(1).toInt(), note);
    }
    return out;
}

} // namespace

// While the backup is under way (paused after its first note), another thread
// finds the store lock free and writes: every note rewritten, one added, and
// the last note's picture replaced, its old file removed after the commit.
// The writes land in the store; the archive keeps the moment the backup began,
// and the picture that went meanwhile is reported, not a failure.
TEST_F(SnapshotTest, WritesGoOnWhileTheBackupReadsAndStayOutOfItsArchive)
{
    ASSERT_TRUE(gDBAccess->writeAheadLogOn());
    const int last = notes.last();
    putFile(QStringLiteral("image"), QStringLiteral("old.jpg"), testBytes(500, 1));
    putFile(QStringLiteral("image"), QStringLiteral("new.jpg"), testBytes(500, 2));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({QStringLiteral("old.jpg")}, last, false));

    bool lockWasFree = false;
    bool written = false;
    int added = -1;
    engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
    engine->setNoteReadHook([&](int read) {
        if (read != 1)
            return;
        std::thread other([&] {
            {
                std::unique_lock lock(gDBAccess->lock(), std::try_to_lock);
                lockWasFree = lock.owns_lock();
            }
            if (!lockWasFree)
                return;   // a write would wait for the whole backup
            Data_Note late;
            late.setTitle(QStringLiteral("late"));
            late.setFolderidx(folders[0]);
            added = addNote(late, QStringLiteral("written during the backup"));
            StoreChange change(*gDBAccess, "test_picture");
            written = rewriteAll(1) && change.started()
                   && gDBAccess->updateNoteAttachWithImageArray({QStringLiteral("new.jpg")}, last, false);
            if (written) {
                gDBAccess->removeFilesAfterCommit({folderPath(QStringLiteral("image")) + QStringLiteral("/old.jpg")});
                written = change.commit();
            }
        });
        other.join();
    });
    const QString name = engine->startBackup(0, {});

    EXPECT_TRUE(lockWasFree) << "the backup held the store lock while it read";
    ASSERT_FALSE(name.isEmpty());
    if (!lockWasFree)
        return;
    ASSERT_TRUE(written);
    ASSERT_GT(added, 0);
    EXPECT_EQ(gDBAccess->getNoteWithIdx(last)->title(), QStringLiteral("gen1"));
    EXPECT_FALSE(QFile::exists(folderPath(QStringLiteral("image")) + QStringLiteral("/old.jpg")));

    QStringList entries;
    const QMap<int, ArchivedNote> archived = archivedNotes(documentsFile(name), &entries);
    EXPECT_EQ(archived.size(), kNotes);
    EXPECT_FALSE(archived.contains(added));
    for (int idx : std::as_const(notes)) {
        ASSERT_TRUE(archived.contains(idx)) << "note " << idx;
        EXPECT_EQ(archived[idx].title, QStringLiteral("gen0")) << "note " << idx;
        EXPECT_EQ(archived[idx].folder, folders[0]) << "note " << idx;
        EXPECT_EQ(archived[idx].text, QStringLiteral("text of gen 0")) << "note " << idx;
    }
    EXPECT_EQ(archived[last].images, QStringLiteral("old.jpg"));
    EXPECT_FALSE(entries.contains(QStringLiteral("new.jpg")));
    EXPECT_TRUE(engine->report().skippedNames.contains(QStringLiteral("old.jpg")));
    EXPECT_EQ(engine->report().notesWritten, kNotes);
}

// Without the write-ahead log a reader would keep the store's commits out, so
// the backup holds the store: a write made meanwhile waits for it, then lands
// whole, and the archive is still one moment.
TEST_F(SnapshotTest, WithTheRollbackJournalWritesWaitForTheBackupInsteadOfFailing)
{
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
    ASSERT_EQ(TestDB::scalar(dbPath(), QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));

    std::thread writer;
    std::atomic<bool> written{false};
    std::atomic<bool> writerStarted{false};
    engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
    engine->setNoteReadHook([&](int read) {
        if (read != 1)
            return;
        writerStarted = true;
        writer = std::thread([&] { written = rewriteAll(1); });
    });
    const QString name = engine->startBackup(0, {});
    ASSERT_TRUE(writerStarted.load());
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(gDBAccess->getNoteWithIdx(notes.first())->title(), QStringLiteral("gen1"));

    ASSERT_FALSE(name.isEmpty());
    QStringList entries;
    const QMap<int, ArchivedNote> archived = archivedNotes(documentsFile(name), &entries);
    EXPECT_EQ(archived.size(), kNotes);
    for (const ArchivedNote& note : archived) {
        EXPECT_EQ(note.title, QStringLiteral("gen0"));
        EXPECT_EQ(note.text, QStringLiteral("text of gen 0"));
    }
}
