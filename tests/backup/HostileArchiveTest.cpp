// Hostile and broken archives: each gives a clear failure or a skipped
// entry, never a file outside its folder, and a failure leaves the store
// as it was.

#include "ArchiveItems.h"
#include "BackupFixture.h"
#include "PeakMemory.h"
#include "StoreFaults.h"

#include "backup/RestoreBudget.h"
#include "platform/core/DataHome.h"
#include "toolkit/text/ZipArchive.h"
#include "store/ports/BackupStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <limits>

namespace {

class HostileArchiveTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    }
    // Puts the bytes into Documents as h.qlb, replacing the archive of an earlier call, and
    // restores from there. The file is closed first so that the engine reads all of it and not
    // what the buffer has let through.
    int restoreBytes(const QByteArray& archive)
    {
        QDir().mkpath(DataHome::documents());
        QFile f(documentsFile("h.qlb"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(archive);
        f.close();
        return restore(0, "h.qlb");
    }
    // Packs the entries in a temporary folder and returns the file's bytes, so a test can cut or
    // patch them before restoring. The folder is gone on return; only the bytes remain.
    static QByteArray archiveBytes(const QList<std::pair<QString, QByteArray>>& entries,
                                   const QByteArray& password = kDefaultPassword)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.zip");
        EXPECT_TRUE(makeArchive(path, entries, password));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

} // namespace

TEST_F(HostileArchiveTest, NamesThatLeaveTheirFolderAreSkipped)
{
    const QStringList hostile = {"../x", "/etc/x", "a/../../x", "C:\\x", "../../notebase.db", "a/b.jpg", "..", "."};
    // Each name is used twice: as an entry of the archive and, further down, in the note's picture
    // list. Both the unpacking and the attachment lookup therefore meet it.
    QList<std::pair<QString, QByteArray>> entries;
    for (const QString& name : hostile)
        entries << std::pair<QString, QByteArray>{name, "evil"};
    // Comes after the refused names in the archive and in the picture list, so its arrival shows
    // that a skipped name does not end the work on the rest.
    entries << std::pair<QString, QByteArray>{"good.jpg", "good"};
    entries << std::pair<QString, QByteArray>{"text_1.txt", "body"};
    entries << std::pair<QString, QByteArray>{
        "noteinfo.xml",
        indexXml({}, {noteItem(1, 0, "n",
                               "<imageinfo>" + NoteIndexXml::escapeText(hostile.join('|')) + "|good.jpg</imageinfo>"
                               "<drawinfo>../../notebase.db</drawinfo>"
                               "<mapinfo>1|2|a|../../notebase.db</mapinfo>")})};
    // Only the first 16 bytes are compared at the end. They are SQLite's fixed header string,
    // which an entry written over the database would replace, while later header fields change
    // with ordinary writes such as the merged note.
    const QByteArray dbBefore = TestDB::bytes(dbPath()).left(100);
    // Taken before the archive is written, which is why h.qlb has to be removed from the list of
    // new files later.
    const QStringList filesBefore = allFiles();

    ASSERT_EQ(restoreBytes(archiveBytes(entries)), BackupFunction::kMerged);
    EXPECT_EQ(noteCount(), 1);
    const int idx = TestDB::scalar(dbPath(), "SELECT idx FROM note").toInt();
    // "." and ".." end nothing: the list goes on to the good name.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "good.jpg");
    EXPECT_TRUE(gDBAccess->getNoteAttachDraw(idx).isNull());
    EXPECT_TRUE(gDBAccess->getNoteAttachMap(idx).isNull());
    for (const QString& name : {QString("../../notebase.db"), QString("../x"), QString("C:\\x")})
        EXPECT_TRUE(engine->report().skippedNames.contains(name)) << name.toStdString();
    // Nothing new anywhere but the picture, the archive and the store's own files.
    QStringList added = allFiles();
    for (const QString& f : filesBefore)
        added.removeAll(f);
    added.removeAll("Documents/h.qlb");
    EXPECT_EQ(added, QStringList{"Library/QuiloFolder/image/good.jpg"});
    EXPECT_FALSE(QFile::exists("/etc/x"));
    EXPECT_EQ(TestDB::bytes(dbPath()).left(16), dbBefore.left(16));
    // From Library/QuiloFolder/image, two steps up lead to Library, so "../../notebase.db" would
    // have landed here if the name had been followed.
    EXPECT_FALSE(QFile::exists(home->file("Library/notebase.db")));
}

TEST_F(HostileArchiveTest, BrokenArchivesAndIndexesFailClearlyAndChangeNothing)
{
    // Expanded, the title is four times "lol", just 12 characters, so the refusal expected below
    // cannot come from the size of the text.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
        "<velvetquilobackup><packversion>1</packversion><folder></folder><note><noteitem><idx>1</idx>"
        "<title>&lol2;</title></noteitem></note></velvetquilobackup>";
    // The sound archive that the truncated cases are cut from. chopped(22) takes exactly the end
    // record; chopped(40) also takes the last 18 bytes of the directory, which lie inside the
    // record for noteinfo.xml, as that has 46 fixed bytes and a 12-byte name.
    const QByteArray good = archiveBytes({{"text_1.txt", QByteArray(100000, 't')},
                                          {"noteinfo.xml", indexXml({}, {noteItem(1, 0, "n")})}});
    // Result and failure are both listed because several failures share one result: a cut archive,
    // a malformed index and a wrong password each give kFailed, and only the report tells them
    // apart.
    const struct {
        const char* label;
        QByteArray archive;
        int result;
        BackupReport::Failure failure;
    } cases[] = {
        {"entity expansion", archiveBytes({{"noteinfo.xml", laughs}}), BackupFunction::kIndexUnreadable,
         BackupReport::Failure::IndexRefused},
        {"truncated", good.left(good.size() / 2), BackupFunction::kFailed, BackupReport::Failure::ArchiveUnreadable},
        // The end record (22 bytes) and the directory before it: cut anywhere, the archive is damaged.
        {"cut by its last byte", good.chopped(1), BackupFunction::kFailed, BackupReport::Failure::ArchiveUnreadable},
        {"cut by its last 10 bytes", good.chopped(10), BackupFunction::kFailed,
         BackupReport::Failure::ArchiveUnreadable},
        {"cut by its end record", good.chopped(22), BackupFunction::kFailed, BackupReport::Failure::ArchiveUnreadable},
        {"cut in its directory", good.chopped(40), BackupFunction::kFailed, BackupReport::Failure::ArchiveUnreadable},
        {"not a zip", QByteArray("PK\x03\x04 garbage garbage garbage"), BackupFunction::kFailed,
         BackupReport::Failure::ArchiveUnreadable},
        {"no index", archiveBytes({{"text_1.txt", "x"}}), BackupFunction::kIndexUnreadable,
         BackupReport::Failure::IndexMissing},
        {"index not UTF-8", archiveBytes({{"noteinfo.xml", "<velvetquilobackup>\xff\xfe</velvetquilobackup>"}}),
         BackupFunction::kIndexUnreadable, BackupReport::Failure::IndexNotText},
        {"index not well-formed", archiveBytes({{"noteinfo.xml", "<velvetquilobackup><note><noteitem>"}}),
         BackupFunction::kFailed, BackupReport::Failure::IndexMalformed},
        {"wrong password", archiveBytes({{"noteinfo.xml", indexXml({}, {noteItem(1, 0, "n")})}}, "another"),
         BackupFunction::kFailed, BackupReport::Failure::WrongPassword},
        {"no password", archiveBytes({{"noteinfo.xml", indexXml({}, {noteItem(1, 0, "n")})}}, {}),
         BackupFunction::kMerged, BackupReport::Failure::None},
    };
    for (const auto& c : cases) {
        // The case without a password is accepted and leaves a note, so the store is emptied each
        // round to keep the counts independent of the order of the cases.
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
        EXPECT_EQ(restoreBytes(c.archive), c.result) << c.label;
        EXPECT_EQ(engine->report().failure, c.failure) << c.label;
        EXPECT_EQ(noteCount(), c.result == BackupFunction::kMerged ? 1 : 0) << c.label;
        // The unpacking folder has to be gone after a failure as well as after a merge.
        EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/backup/temp")) << c.label;
    }
}

TEST_F(HostileArchiveTest, AnEntryDeclaringTwoGigabytesIsSkippedOrRefused)
{
    // The picture goes in first, so its record is the first in the central directory, and that is
    // the one the signature search finds.
    QByteArray archive = archiveBytes({{"big.jpg", QByteArray(1000, 'b')},
                                       {"text_1.txt", "body"},
                                       {"noteinfo.xml", indexXml({}, {noteItem(1, 0, "n", "<imageinfo>big.jpg</imageinfo>")})}});
    // Patch the central directory: big.jpg declares 2 GB uncompressed.
    const qsizetype cd = archive.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(cd, 0);
    // In a central directory record the name starts at byte 46 and the uncompressed size takes the
    // four bytes from 24. Checking the name first makes sure the patch hits the picture and not
    // another entry.
    ASSERT_EQ(archive.mid(cd + 46, 7), "big.jpg");
    // 2147483648, one more than a signed 32-bit number can hold.
    const quint32 twoGb = 0x80000000u;
    // Zip numbers are little-endian: the rounds write 00, 00, 00 and 80. The packed data stays as
    // it was; only the declared size changes.
    for (int i = 0; i < 4; ++i)
        archive[cd + 24 + i] = char((twoGb >> (8 * i)) & 0xff);
    // A picture can be left out: the restore still merges, the note keeps its text, and the report
    // names what was skipped.
    ASSERT_EQ(restoreBytes(archive), BackupFunction::kMerged);
    EXPECT_TRUE(engine->report().skippedNames.contains("big.jpg"));
    const int idx = TestDB::scalar(dbPath(), "SELECT idx FROM note").toInt();
    EXPECT_TRUE(gDBAccess->getNoteAttachImage(idx).isNull());
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), "body");
    EXPECT_FALSE(QFile::exists(folderPath("image") + "/big.jpg"));

    // A note text declaring 2 GB cannot be passed over silently: refused.
    QByteArray text = archiveBytes({{"text_1.txt", "body"}, {"noteinfo.xml", indexXml({}, {noteItem(1, 0, "t")})}});
    // The text is the first entry here, so the first directory record is the one to patch.
    const qsizetype cd2 = text.indexOf(QByteArray("PK\x01\x02", 4));
    for (int i = 0; i < 4; ++i)
        text[cd2 + 24 + i] = char((twoGb >> (8 * i)) & 0xff);
    // Removes the note merged above; otherwise a count of 0 could not show that the refused
    // archive brought nothing in.
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    EXPECT_EQ(restoreBytes(text), BackupFunction::kFailed);
    EXPECT_EQ(noteCount(), 0);
}

TEST_F(HostileArchiveTest, AnArchiveNameThatIsNoPlainFileNameIsRefused)
{
    for (const char* name : {"../h.qlb", "/etc/passwd", "a/b.qlb", ""}) {
        // No archive is written for these names. The report must say BadFileName, so the refusal
        // is for the name itself; /etc/passwd shows this best, as a file of that name does exist.
        engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
        EXPECT_EQ(engine->loadBackupFile(1, name, {}), BackupFunction::kFailed) << name;
        EXPECT_EQ(engine->report().failure, BackupReport::Failure::BadFileName) << name;
    }
    EXPECT_TRUE(QFile::exists("/etc/passwd"));
}

namespace {

// An archive of many entries of one repeated byte: each deflates to about a
// thousandth of its size. entries texts of textBytes each, and an index of
// at least indexBytes (a long title).
QByteArray compressibleArchive(int entries, qsizetype textBytes, qsizetype indexBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bomb.zip");
    {
        // The inner block ends the writer before the file is opened for reading.
        ZipWriter zip;
        EXPECT_TRUE(zip.create(path));
        zip.setPassword(kDefaultPassword);
        const QByteArray text(textBytes, 'a');
        QStringList items;
        for (int i = 1; i <= entries; ++i) {
            EXPECT_TRUE(zip.addData(text, QStringLiteral("text_%1.txt").arg(i)));
            items << noteItem(i, 0, QStringLiteral("n%1").arg(i));
        }
        // This extra note has no text entry of its own; its title alone brings the index to the
        // wanted size.
        if (indexBytes > 0)
            items << noteItem(entries + 1, 0, QString(indexBytes, QLatin1Char('t')));
        const QString index = "<velvetquilobackup><packversion>1</packversion><folder></folder><note>"
            + items.join(QString()) + "</note></velvetquilobackup>";
        EXPECT_TRUE(zip.addData(index.toUtf8(), "noteinfo.xml"));
        EXPECT_TRUE(zip.close());
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST_F(HostileArchiveTest, ArchivesThatUnpackBeyondTheFreeSpaceAreRefusedBeforeAnythingIsRead)
{
    // The texts alone exceed the 200 MB of room in both cases: 115 times 4 MB is 460 MB, and 60
    // times 4 MB is 240 MB before the 100 MB index is counted.
    const struct {
        const char* label;
        int entries;
        qsizetype textBytes;
        qsizetype indexBytes;
    } cases[] = {
        // About 0.5 MB unpacking to 460 MB of note texts.
        {"many large texts", 115, 4 << 20, 0},
        // Texts and an index of 100 MB.
        {"texts and a huge index", 60, 4 << 20, 100 << 20},
    };
    // Room for less than the texts: they would land in the store.
    const qint64 freeSpace = RestoreBudget::kDiskMargin + (200 << 20);
    const QString storeBefore = StoreFaults::snapshot(*gDBAccess);
    const QStringList filesBefore = allFiles();
    for (const auto& c : cases) {
        const QByteArray archive = compressibleArchive(c.entries, c.textBytes, c.indexBytes);
        // Keeps the case meaningful: the archive itself is under 1 MB, so only its unpacked size
        // can be what does not fit.
        EXPECT_LT(archive.size(), 1 << 20) << c.label;
        QDir().mkpath(DataHome::documents());
        QFile f(documentsFile("h.qlb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(archive);
        f.close();

        // Reset only after the archive has been built, because building it takes a lot of memory
        // itself. Where the peak cannot be reset, the growth is not judged.
        const bool measured = PeakMemory::resetPeak();
        const qint64 before = PeakMemory::resident();
        engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
        // The free space has to be set between making the engine and loading, which is why
        // restore() is not used here.
        engine->setFreeSpaceForTesting(freeSpace);
        EXPECT_EQ(engine->loadBackupFile(0, "h.qlb", {}), BackupFunction::kFailed) << c.label;
        // Read before the snapshot and the file list below, whose own memory would otherwise be
        // counted.
        const qint64 grew = PeakMemory::peak() - before;
        EXPECT_EQ(engine->report().failure, BackupReport::Failure::NoSpace) << c.label;
        EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), storeBefore) << c.label;
        QStringList added = allFiles();
        for (const QString& file : filesBefore)
            added.removeAll(file);
        added.removeAll("Documents/h.qlb");
        EXPECT_TRUE(added.isEmpty()) << c.label << ": " << added.join(", ").toStdString();
        if (measured) {
            // 16 MB is the size of four of the texts and far less than the 100 MB index, so
            // unpacking the index or gathering the texts in memory would break this bound.
            EXPECT_LT(grew, 16 << 20) << c.label << ": the peak grew by " << grew << " bytes";
        }
    }
}

TEST_F(HostileArchiveTest, PicturesThatDoNotFitOnTheDiskAreRefusedBeforeAnyIsUnpacked)
{
    // Each note that names the picture comes in with a file of its own.
    const struct {
        const char* label;
        int notes;
        // For one note this is 300000 bytes of picture and 4 of text, 300004. For three notes it
        // is the three copies, 900000, though the archive holds the picture once.
        qint64 landing;   // what must fit on the disk
    } archives[] = {
        {"one note", 1, 300004},                         // the picture and the note's text ("body")
        {"three notes share the picture", 3, 3 * 300000},   // a copy for each
    };
    for (const auto& a : archives) {
        QStringList items;
        QList<std::pair<QString, QByteArray>> entries = {{"p.jpg", QByteArray(300000, 'p')}};
        QStringList titles;
        for (int i = 1; i <= a.notes; ++i) {
            // The label is part of the title because the notes of the first archive stay in the
            // store; the lookup by title must not find one of those.
            titles << QStringLiteral("%1 %2").arg(a.label).arg(i);
            items << noteItem(i, 0, titles.last(), "<imageinfo>p.jpg</imageinfo>");
            entries << std::pair<QString, QByteArray>(QStringLiteral("text_%1.txt").arg(i), "body");
        }
        entries << std::pair<QString, QByteArray>("noteinfo.xml", indexXml({}, items));
        const QByteArray archive = archiveBytes(entries);
        QDir().mkpath(DataHome::documents());
        QFile f(documentsFile("h.qlb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(archive);
        f.close();
        // Taken anew for each archive, since the store already holds the notes of the one before.
        const QString storeBefore = StoreFaults::snapshot(*gDBAccess);
        const int notesBefore = noteCount();
        // One byte too little is refused and an exact fit is accepted. The refusal has to come
        // first: its checks compare with the store and the folder as they were before this archive
        // was merged.
        const struct {
            qint64 free;
            int result;
        } cases[] = {
            {RestoreBudget::kDiskMargin + a.landing - 1, BackupFunction::kFailed},
            {RestoreBudget::kDiskMargin + a.landing, BackupFunction::kMerged},
        };
        for (const auto& c : cases) {
            engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
            engine->setFreeSpaceForTesting(c.free);
            EXPECT_EQ(engine->loadBackupFile(0, "h.qlb", {}), c.result) << a.label << " " << c.free;
            if (c.result == BackupFunction::kFailed) {
                EXPECT_EQ(engine->report().failure, BackupReport::Failure::NoSpace) << a.label;
                EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), storeBefore) << a.label;
                EXPECT_FALSE(QFile::exists(folderPath("image") + "/p.jpg")) << a.label;
                continue;
            }
            EXPECT_EQ(noteCount(), notesBefore + a.notes) << a.label;
            // A set drops repeated names, so its size equals the number of notes only if no two
            // notes share a file. The bytes are compared as well, so each copy is known to be
            // whole.
            QSet<QString> files;
            for (const QString& title : titles) {
                const int stored =
                    TestDB::scalar(dbPath(), QStringLiteral("SELECT idx FROM note WHERE title = '%1'").arg(title)).toInt();
                const QString file = gDBAccess->getNoteAttachImage(stored);
                EXPECT_EQ(fileBytes("image", file), QByteArray(300000, 'p')) << title.toStdString();
                files.insert(file);
            }
            EXPECT_EQ(files.size(), a.notes) << a.label;
        }
        // The next archive finds the picture's name free again.
        for (const QString& file : QDir(folderPath("image")).entryList({"p.jpg", "img_*.jpg"}))
            QFile::remove(folderPath("image") + "/" + file);
    }
}

TEST(RestoreBudget, TheBoundGrowsWithTheArchiveAndCountsOnlyWhatCanBeUnpacked)
{
    EXPECT_EQ(RestoreBudget::totalFor(0), RestoreBudget::kAllowance);
    EXPECT_EQ(RestoreBudget::totalFor(1000), 1000 * RestoreBudget::kExpansion + RestoreBudget::kAllowance);
    // Multiplying the largest size would overflow, so the total has to stop at the largest value
    // instead of wrapping to a small or negative one.
    EXPECT_EQ(RestoreBudget::totalFor(std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::max());
    QList<ZipEntryInfo> entries(3);
    entries[0].size = 10;
    entries[1].size = 20;
    entries[2].size = quint64(1) << 40;   // above every read's bound: never unpacked
    // With a bound of 1000 the huge entry does not count, leaving 10 + 20 = 30.
    EXPECT_EQ(RestoreBudget::declaredTotal(entries, 1000), 30);
    // An entry of exactly the bound still counts: 10 + 20 + 1000 = 1030.
    entries[2].size = 1000;
    EXPECT_EQ(RestoreBudget::declaredTotal(entries, 1000), 1030);
    entries[1].name = "noteinfo.xml";
    // The named entry is left out of the sum: its 20 bytes go, and 10 + 1000 = 1010 remain.
    EXPECT_EQ(RestoreBudget::declaredTotal(entries, 1000, "noteinfo.xml"), 1010);
    // The margin must stay free after unpacking: with 100 bytes beyond it, 100 fit and 101 do not.
    EXPECT_TRUE(RestoreBudget::fitsOnDisk(100, {}, RestoreBudget::kDiskMargin + 100));
    EXPECT_FALSE(RestoreBudget::fitsOnDisk(101, {}, RestoreBudget::kDiskMargin + 100));

    ZipWriter writer;
    ASSERT_TRUE(writer.createInMemory());
    ASSERT_TRUE(writer.addData(QByteArray(10, 'a'), "a"));
    ASSERT_TRUE(writer.close());
    ZipReader zip;
    ASSERT_TRUE(zip.openData(writer.takeData()));
    // The smaller of the caller's limit and the declared size holds: 5 against 10 gives 5, and 64
    // against 10 gives 10. A name the archive lacks has no declared size, so the limit of 64
    // stands.
    EXPECT_EQ(RestoreBudget::readBound(zip, "a", 5), 5);
    EXPECT_EQ(RestoreBudget::readBound(zip, "a", 64), 10);
    EXPECT_EQ(RestoreBudget::readBound(zip, "missing", 64), 64);
}
