// The writer: the index's exact form, progress, stops and failures that
// leave no archive behind.

#include "ArchiveItems.h"
#include "BackupFixture.h"

#include "platform/core/DataHome.h"
#include "toolkit/text/ZipArchive.h"
#include "store/ports/BackupStore.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Empties the note and folder tables after the base setup, so that whatever it put there is gone
// and the progress steps, index order and note counts depend on the test's own rows alone.
class WriterTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM notefolder"));
    }
    // Numbers from 0 on each call, so a second call repeats titles and picture names. The number
    // ties a note together: number 4 has the title "note 004", the picture p4.jpg and the bytes
    // testBytes(2000, 4), which lets a test work out the expected picture from the title.
    void addNotes(int n)
    {
        for (int i = 0; i < n; ++i) {
            Data_Note note;
            note.setTitle(QStringLiteral("note %1").arg(i, 3, 10, QLatin1Char('0')));
            note.setRegdate(1780000000.0);
            const int idx = addNote(note, QStringLiteral("text %1").arg(i));
            putFile("image", QStringLiteral("p%1.jpg").arg(i), testBytes(2000, quint32(i)));
            ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({QStringLiteral("p%1.jpg").arg(i)}, idx, false));
        }
    }
    // Looks in both places an archive can be, Documents and the backup folder, and lists files of
    // any name, so a leftover .part file counts as well.
    QStringList archives() const
    {
        QStringList all;
        for (const QString& dir : {DataHome::documents(), DataHome::quiloFolder() + "/backup"})
            all += QDir(dir).entryList(QDir::Files);
        return all;
    }
    // The password must be set before the entry is read. The checks are EXPECTs because a function
    // that returns a value cannot use ASSERT; if reading fails, the caller goes on with whatever
    // xml holds.
    QByteArray index(const QString& path)
    {
        ZipReader r;
        EXPECT_TRUE(r.open(path));
        r.setPassword(kDefaultPassword);
        QByteArray xml;
        EXPECT_TRUE(r.readEntry("noteinfo.xml", &xml));
        return xml;
    }
};

} // namespace

TEST_F(WriterTest, TheIndexHoldsFoldersInDescendingOrderAndEscapedValues)
{
    const int a = addFolder("First & <one>");
    addFolder("Second", false, false);
    addMirrorFolder("Mirror");
    Data_Note n;
    n.setTitle("Tom & Jerry");
    n.setFolderidx(a);
    n.setRegdate(1780000000.25);
    n.setTags("00000|<b>");
    // Text that already looks escaped. It must be escaped once more, to &amp;lt;, so that reading
    // the index gives back the four characters and not a single "<".
    n.setExtratext3("&lt;");
    const int idx = addNote(n, "t");
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1|2|A & B|m.jpg|extra", idx, false));
    putFile("map", "m.jpg", "map");
    const QString name = backup(0);
    ASSERT_FALSE(name.isEmpty());
    const QString xml = QString::fromUtf8(index(documentsFile(name)));
    EXPECT_TRUE(xml.startsWith("<velvetquilobackup><packversion>1</packversion><folder><folderitem><idx>"));
    // Titles are percent-encoded first and XML-escaped after: the spaces and angle brackets become
    // %20, %3C and %3E, while & is left by the first step and turned into &amp; by the second.
    // Tags and map places get the XML step alone.
    EXPECT_LT(xml.indexOf("<title>Second</title>"), xml.indexOf("<title>First%20&amp;%20%3Cone%3E</title>"));
    EXPECT_FALSE(xml.contains("Mirror"));
    EXPECT_TRUE(xml.contains("<sync>0</sync>"));
    EXPECT_TRUE(xml.contains("<title>Tom%20&amp;%20Jerry</title>"));
    EXPECT_TRUE(xml.contains("<regdate>1780000000.250000</regdate>"));
    EXPECT_TRUE(xml.contains("<mapinfo>1|2|A &amp; B|m.jpg</mapinfo>"));
    EXPECT_TRUE(xml.contains("<tags>&lt;b&gt;</tags>"));
    EXPECT_TRUE(xml.contains("<extratext3>&amp;lt;</extratext3>"));
    EXPECT_TRUE(xml.contains("<alarmvalcount>14</alarmvalcount><status>0</status><editlock>0</editlock>"
                             "<alarmeveryday>0</alarmeveryday></noteitem></note></velvetquilobackup>"));
    ZipReader r;
    ASSERT_TRUE(r.open(documentsFile(name)));
    // The text entry carries the note's idx in its name, which keeps the texts of several notes
    // apart in one archive. The index comes last.
    EXPECT_EQ(r.entryNames(), (QStringList{"m.jpg", QStringLiteral("text_%1.txt").arg(idx), "noteinfo.xml"}));
}

TEST_F(WriterTest, ProgressRunsFromZeroToOneAndASingleNoteShowsOne)
{
    addNotes(1);
    QList<double> progress;
    ASSERT_FALSE(backup(1, &progress).isEmpty());
    EXPECT_EQ(progress, (QList<double>{0.0, 1.0}));

    addNotes(4);   // five now
    progress.clear();
    ASSERT_FALSE(backup(1, &progress).isEmpty());
    // A 0 at the start, then one value for each note, its position divided by the count less one:
    // 0/4, 1/4 up to 4/4 for five notes. With one note that would divide by zero, so it reports 1.
    EXPECT_EQ(progress, (QList<double>{0.0, 0.0, 0.25, 0.5, 0.75, 1.0}));
}

TEST_F(WriterTest, AStopMidwayLeavesNoArchive)
{
    addNotes(6);
    engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
    BackupFunction* e = engine.get();
    // With six notes the values rise by 0.2, so the stop is asked for at 0.4, from inside the
    // callback while the backup is running, with entries already written.
    const QString name = e->startBackup(0, [e](double f) {
        if (f >= 0.4)
            e->stopProcess();
    });
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(e->report().failure, BackupReport::Failure::Stopped);
    EXPECT_TRUE(archives().isEmpty()) << archives().join(",").toStdString();
}

TEST_F(WriterTest, AFailedEntryWriteFailsTheBackupAndLeavesNothing)
{
    addNotes(3);
    // Fails at two points: at the text entries, whose names start with "text_", and at the index,
    // when everything else is already in the archive. Each round takes a new engine with its own
    // filter.
    for (const char* failing : {"text_", "noteinfo.xml"}) {
        engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
        engine->setEntryWriteFilter([failing](const QString& entry) { return !entry.startsWith(failing); });
        EXPECT_TRUE(engine->startBackup(0, {}).isEmpty()) << failing;
        EXPECT_EQ(engine->report().failure, BackupReport::Failure::EntryNotWritten) << failing;
        EXPECT_TRUE(archives().isEmpty()) << failing;
    }
}

// The archive's disk is full (its file is the device that is always full):
// the failure says so, and nothing is left behind.
TEST_F(WriterTest, ABackupOnAFullDiskSaysSoAndLeavesNothing)
{
    addNotes(3);
    const QString name = backup(1);   // the name a backup of this second gets
    ASSERT_FALSE(name.isEmpty());
    const QString scratch = DataHome::quiloFolder() + "/backup";
    // Frees the name again, so that the coming failures can be due to the full device alone and
    // not to a file already there.
    ASSERT_TRUE(QFile::remove(scratch + "/" + name));
    const QString part = scratch + "/" + name + ".part";
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), part));
    // Type 0 ends in Documents and type 1 stays in the backup folder, but both write to the same
    // .part file first, so one link serves both.
    for (int type : {0, 1}) {
        EXPECT_TRUE(backup(type).isEmpty()) << type;
        EXPECT_EQ(engine->report().failure, BackupReport::Failure::NoSpace) << type;
        EXPECT_TRUE(archives().isEmpty()) << archives().join(",").toStdString();
        EXPECT_FALSE(QFileInfo(part).isSymLink()) << "the part file goes";
        // The failed backup has removed the link, so it is made again for the next round; the one
        // left by the last round is deleted after the loop.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), part));
    }
    QFile::remove(part);
}

TEST_F(WriterTest, AMissingPictureIsPassedOverButAFailedMoveIntoDocumentsFails)
{
    addNotes(2);
    QFile::remove(folderPath("image") + "/p0.jpg");
    const QString name = backup(0);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(engine->report().skippedNames.contains("p0.jpg"));

    // The same second again: Documents has that name, so this backup fails whole.
    const QByteArray first = TestDB::bytes(documentsFile(name));
    EXPECT_TRUE(backup(0).isEmpty());
    EXPECT_EQ(engine->report().failure, BackupReport::Failure::NotMoved);
    EXPECT_EQ(archives(), QStringList{name});
    EXPECT_EQ(TestDB::bytes(documentsFile(name)), first);
}

TEST_F(WriterTest, AStoppedRestoreKeepsWhatItMergedWithFiles)
{
    addNotes(6);
    const QString name = backup(0);
    ASSERT_FALSE(name.isEmpty());
    // Rows and pictures both go, so what is found after the restore can only have come out of the
    // archive.
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    for (int i = 0; i < 6; ++i)
        QFile::remove(folderPath("image") + QStringLiteral("/p%1.jpg").arg(i));

    engine = std::make_unique<BackupFunction>(BackupStore(*gDBAccess));
    BackupFunction* e = engine.get();
    QList<double> seen;
    EXPECT_EQ(e->loadBackupFile(0, name,
                                [e, &seen](double f) {
                                    seen << f;
                                    if (seen.size() == 3)   // 0, then two notes merged
                                        e->stopProcess();
                                }),
              BackupFunction::kFailed);
    EXPECT_EQ(e->report().failure, BackupReport::Failure::Stopped);
    EXPECT_EQ(e->report().notesMerged, 2);
    EXPECT_EQ(noteCount(), 2);
    // Just two notes were merged, so the lowest and the highest idx are those two, whichever notes
    // the restore took first.
    const QStringList titles = {TestDB::scalar(dbPath(), "SELECT title FROM note ORDER BY idx LIMIT 1"),
                                TestDB::scalar(dbPath(), "SELECT title FROM note ORDER BY idx DESC LIMIT 1")};
    for (const QString& title : titles) {
        const QString photo = TestDB::scalar(dbPath(), QStringLiteral("SELECT image FROM note WHERE title='%1'").arg(title));
        // Skips the five characters of "note ", so "note 004" gives 4 and the picture must be
        // p4.jpg with the bytes made for 4.
        const int i = title.mid(5).toInt();
        EXPECT_EQ(photo, QStringLiteral("p%1.jpg").arg(i));
        EXPECT_EQ(fileBytes("image", photo), testBytes(2000, quint32(i)));
    }
    // A stop halfway must still clear the folder the archive was unpacked into.
    EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/backup/temp"));
}
