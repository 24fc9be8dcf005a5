// A restore whose store change fails at any one of its writes: the note that
// failed leaves nothing behind (no row, no file), every note names files
// that are there, and the restore says it failed.

#include "ArchiveItems.h"
#include "BackupFixture.h"
#include "StoreFaults.h"

#include "platform/core/DataHome.h"

#include <QDir>

namespace {

// Breaks a restore at its first write, then at its second and so on, until a run passes with no
// fault fired. The store begins with one note and its picture, and archive() builds notes that
// each bring three pictures and a text, so that rows and files both have something to lose. After
// each run the test compares both directions: files that notes name but that are missing, and
// files on disk that no note names. The merged notes and their files are then removed, so that the
// next run meets the same store.
class MergeFaultTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
        // The local picture shows that a failed restore leaves earlier files alone.
        putFile("image", "kept.jpg", "a picture of a note already here");
        Data_Note here;
        here.setTitle("Here");
        here.setHtml(0x10);
        const int idx = addNote(here, "here");
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"kept.jpg"}, idx, false));
    }
    // Gives names such as "image/kept.jpg", sorted, so that two listings can be compared directly.
    static QStringList pictureFiles()
    {
        QStringList all;
        for (const char* folder : {"image", "draw", "map"})
            for (const QString& f : QDir(DataHome::quiloFolder() + "/" + folder).entryList(QDir::Files))
                all << QString::fromLatin1(folder) + "/" + f;
        all.sort();
        return all;
    }
    // Pictures on disk that no note names.
    static QStringList unnamedPictures()
    {
        QStringList out;
        const QString all = StoreFaults::snapshot(*gDBAccess);
        // The folder is cut off before the search: "image/p1.jpg" is looked up as "p1.jpg" in the
        // text of the whole store.
        for (const QString& f : pictureFiles())
            if (!all.contains(f.section('/', 1)))
                out << f;
        return out;
    }
    // For one note the entries are p1.jpg, d1.jpg, m1.jpg, text_1.txt and noteinfo.xml. The titles
    // begin with "Note ", which the cleanup below matches on; the local note "Here" does not.
    QList<std::pair<QString, QByteArray>> archive(int notes) const
    {
        QList<std::pair<QString, QByteArray>> entries;
        QStringList items;
        for (int i = 1; i <= notes; ++i) {
            const QString n = QString::number(i);
            entries.append({"p" + n + ".jpg", "photo " + n.toLatin1()});
            entries.append({"d" + n + ".jpg", "drawing " + n.toLatin1()});
            entries.append({"m" + n + ".jpg", "map " + n.toLatin1()});
            entries.append({"text_" + n + ".txt", "body " + n.toLatin1()});
            items << noteItem(i, 0, "Note " + n,
                              "<imageinfo>p" + n + ".jpg</imageinfo><drawinfo>d" + n + ".jpg</drawinfo>"
                              "<mapinfo>1.5|2.5|Addr|m" + n + ".jpg</mapinfo><attachinfo>IMAGE|0|DRAW|1|MAP|2</attachinfo>");
        }
        entries.append({"noteinfo.xml", indexXml({}, items)});
        return entries;
    }
};

} // namespace

TEST_F(MergeFaultTest, ANoteWhoseChangeFailsAtAnyWriteLeavesNothingAndTheOthersKeepTheirFiles)
{
    // One note shows that a failure leaves the store untouched; three show that notes merged
    // before it stay.
    for (int notes : {1, 3}) {
        ASSERT_TRUE(makeArchive(documentsFile("f.qlb"), archive(notes), kDefaultPassword));
        StoreFaults faults(*gDBAccess);
        int failurePoints = 0;
        // The loop ends by the break at the first run without a fault; 200 is just an upper bound.
        for (int failAt = 1; failAt < 200; ++failAt) {
            const QString store = StoreFaults::snapshot(*gDBAccess);
            const QStringList files = pictureFiles();
            faults.failAt(failAt);
            const int result = restore(0, "f.qlb");
            // Read before failAt(0) disarms the fault, which must not strike the test's own
            // statements further down.
            const bool fired = faults.fired();
            faults.failAt(0);
            const std::string at = std::to_string(notes) + " notes, write " + std::to_string(failAt);
            EXPECT_TRUE(StoreFaults::missingNamedFiles(*gDBAccess).isEmpty())
                << at << ": " << StoreFaults::missingNamedFiles(*gDBAccess).join(", ").toStdString();
            EXPECT_TRUE(unnamedPictures().isEmpty()) << at << ": " << unnamedPictures().join(", ").toStdString();
            EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/backup/temp")) << at;
            if (!fired) {
                EXPECT_EQ(result, BackupFunction::kMerged) << at;
                // The local note plus those of the archive, so 2 or 4.
                EXPECT_EQ(noteCount(), 1 + notes) << at;
                break;
            }
            ++failurePoints;
            EXPECT_EQ(result, BackupFunction::kFailed) << at;
            EXPECT_EQ(engine->report().failure, BackupReport::Failure::StoreWriteFailed) << at;
            // The notes merged before the failure stay; the one that failed
            // is not there. One note: the store is as it was.
            if (notes == 1) {
                EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), store) << at;
                EXPECT_EQ(pictureFiles(), files) << at;
            }
            // With three notes and a failure in the second, notesMerged is 1 and the store holds 2
            // notes.
            EXPECT_EQ(noteCount(), 1 + engine->report().notesMerged) << at;
            // The next attempt starts again from the store as it was.
            ASSERT_TRUE(gDBAccess->exec("DELETE FROM note WHERE title LIKE 'Note %'"));
            // The rows have to go first, since a picture counts as unnamed once no note mentions
            // it. Files left behind would clash with the names in the next run.
            for (const QString& f : unnamedPictures())
                QFile::remove(DataHome::quiloFolder() + "/" + f);
        }
        // At least 4 failure points for one note and 12 for three. A fault that never fired would
        // end the loop in its first run, and this catches it.
        EXPECT_GE(failurePoints, notes * 4) << notes;
        // The run that succeeded left the loop before the cleanup in it, so its notes and files
        // are removed here, ahead of the next archive.
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note WHERE title LIKE 'Note %'"));
        for (const QString& f : unnamedPictures())
            QFile::remove(DataHome::quiloFolder() + "/" + f);
    }
}
