// A backup is one picture of the store: while another thread keeps
// rewriting every note (title, text and folder in one change per
// generation), the archive holds every note as of one generation.

#include "BackupFixture.h"

#include "ArchiveItems.h"
#include "platform/core/DataHome.h"
#include "store/StoreChange.h"
#include "toolkit/text/ZipArchive.h"
#include "store/ports/BackupStore.h"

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
