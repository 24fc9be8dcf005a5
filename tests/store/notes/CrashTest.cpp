// A bulk delete killed between its statements: on reopening either every
// note or none is gone, and no surviving note misses a picture.

#include "NotesFixture.h"

#include "store/StoreStartup.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {
constexpr int kNotes = 500;
}

class CrashTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        addFolder(7, "Bulk");
        for (int i = 0; i < kNotes; ++i) {
            Data_Note note = makeNote(i % 2, 7, QStringLiteral("n%1").arg(i), i % 10 == 0 ? "00000|t" : "");
            note.setHtml(0x1);
            const int idx = gDBAccess->insertNoteWithNoteData(note, "text", "text")->idx();
            EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({QStringLiteral("img_%1.jpg").arg(idx)}, idx, true));
            idxs << idx;
        }
        addAccount("alice|us", 2);
        destroySharedStore();
        pristine = home->file("pristine.db");
        ASSERT_TRUE(QFile::copy(dbPath(), pristine));
    }

    void restore()
    {
        QFile::remove(dbPath());
        QFile::remove(dbPath() + "-journal");
        // A killed child leaves its log; it must not be replayed over the copy.
        QFile::remove(dbPath() + "-wal");
        QFile::remove(dbPath() + "-shm");
        ASSERT_TRUE(QFile::copy(pristine, dbPath()));
        for (int idx : idxs)
            touch("image", QStringLiteral("img_%1.jpg").arg(idx));
    }

    // Runs the child; true when it was killed at the marker, false when it
    // finished on its own.
    bool runChild(const QString& mode, int n, int* exitCode, int* count = nullptr)
    {
        const QString marker = home->file(QStringLiteral("%1-%2.marker").arg(mode).arg(n));
        QProcess child;
        child.start(STORE_NOTES_DELETE_CHILD, {home->path(), mode, QString::number(n), marker});
        EXPECT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        bool exited = false;
        while (!QFile::exists(marker) && !exited && waited.elapsed() < 120000)
            exited = child.waitForFinished(5);
        if (QFile::exists(marker)) {
            child.kill();
            child.waitForFinished();
            return true;
        }
        *exitCode = child.exitCode();
        if (count)
            *count = child.readAllStandardOutput().trimmed().toInt();
        return false;
    }

    // Every surviving note still has its picture and thumbnail.
    void expectWholeOrGone(const QString& when)
    {
        const int left = scalarInt("SELECT count(*) FROM note WHERE folderidx=7");
        EXPECT_TRUE(left == 0 || left == kNotes) << when.toStdString() << ": " << left << " notes left";
        int missing = 0;
        for (int idx : idxs) {
            if (scalarInt(QStringLiteral("SELECT count(*) FROM note WHERE idx=%1").arg(idx)) == 0)
                continue;
            const QString name = QStringLiteral("img_%1.jpg").arg(idx);
            if (!exists("image", name) || !exists("image", "thumb_" + name))
                ++missing;
        }
        EXPECT_EQ(missing, 0) << when.toStdString();
        if (left == kNotes) {
            EXPECT_EQ(scalarInt("SELECT itemcount FROM notefolder WHERE idx=7"), kNotes) << when.toStdString();
        } else {
            EXPECT_EQ(scalarInt("SELECT count(*) FROM syncnote_ever"), 0) << when.toStdString();
        }
    }

    QList<int> idxs;
    QString pristine;
};

TEST_F(CrashTest, KilledBetweenStatementsEveryNoteOrNoneIsGone)
{
    // A first run counts the statements of the whole delete.
    restore();
    int exitCode = -1;
    int total = 0;
    ASSERT_FALSE(runChild("stmt", 1 << 30, &exitCode, &total));
    EXPECT_EQ(exitCode, 0);
    expectWholeOrGone("finished");
    EXPECT_EQ(scalarInt("SELECT count(*) FROM note WHERE folderidx=7"), 0);
    ASSERT_GT(total, 10 * kNotes);

    // Then kills before the first, early and middle statements (inside the
    // transaction: every note survives) and late ones (after the commit, while
    // the files are checked and removed: every note is gone).
    for (int n : {1, 3, total / 7, total / 2, total - 2, total}) {
        restore();
        ASSERT_TRUE(runChild("stmt", n, &exitCode)) << "statement " << n << " of " << total;
        expectWholeOrGone(QStringLiteral("statement %1 of %2").arg(n).arg(total));
        if (n <= total / 2)
            EXPECT_EQ(scalarInt("SELECT count(*) FROM note WHERE folderidx=7"), kNotes) << "statement " << n;
        else
            EXPECT_EQ(scalarInt("SELECT count(*) FROM note WHERE folderidx=7"), 0) << "statement " << n;
    }
}

TEST_F(CrashTest, KilledWhileRemovingFilesAllRowsAreGone)
{
    restore();
    int exitCode = -1;
    ASSERT_TRUE(runChild("cleanup", 100, &exitCode));
    expectWholeOrGone("during the file removal");
    EXPECT_EQ(scalarInt("SELECT count(*) FROM note WHERE folderidx=7"), 0);
}
