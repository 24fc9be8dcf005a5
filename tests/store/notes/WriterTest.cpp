// The screens' writer: work off the calling thread, in submission order, the
// result back on the context's thread only while the context lives; the one
// deletion of notes (all or none, with an injected failure); compaction left
// to the store's close.

#include "NotesFixture.h"
#include "Eventually.h"

#include "store/NoteDeletion.h"
#include "store/StoreStartup.h"
#include "store/StoreWriter.h"

#include <QThread>

#include <atomic>

class WriterTest : public NotesTest {};

TEST_F(WriterTest, WorkRunsOffTheCallerAndAnswersOnItsThreadInOrder)
{
    QObject context;
    QList<int> order;
    QList<Qt::HANDLE> workThreads;
    Qt::HANDLE answerThread = nullptr;
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) {
        StoreWriter::shared().submit<int>(
            &context, [&workThreads, i](DBAccess&) { workThreads << QThread::currentThreadId(); return i; },
            [&](int v) {
                order << v;
                answerThread = QThread::currentThreadId();
                ++done;
            });
    }
    ASSERT_EVENTUALLY_EQ(done.load(), 5);
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(answerThread, QThread::currentThreadId());
    for (Qt::HANDLE t : workThreads)
        EXPECT_NE(t, QThread::currentThreadId());
}

TEST_F(WriterTest, AGoneContextGetsNoAnswer)
{
    bool answered = false;
    auto context = std::make_unique<QObject>();
    StoreWriter::shared().submit<bool>(context.get(), [](DBAccess&) { return true; },
                                       [&](bool) { answered = true; });
    context.reset();
    StoreWriter::shared().drain();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

TEST_F(WriterTest, InTransactionCommitsOnlyWhatSucceeded)
{
    const int a = insert(0, 0, "a");
    // Work that reports failure after a write: the write is rolled back.
    EXPECT_FALSE(StoreWriter::inTransaction(*gDBAccess, [&] {
        EXPECT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET title='changed' WHERE idx=%1").arg(a)));
        return false;
    }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT title FROM note WHERE idx=%1").arg(a)), "a");
    EXPECT_TRUE(StoreWriter::inTransaction(*gDBAccess, [&] {
        return gDBAccess->exec(QStringLiteral("UPDATE note SET title='changed' WHERE idx=%1").arg(a));
    }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT title FROM note WHERE idx=%1").arg(a)), "changed");
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
}

// A trigger refuses the last of three deletions: none of them happens.
TEST_F(WriterTest, DeletionIsAllOrNothing)
{
    const QList<int> idxs{insert(0, 0, "a"), insert(1, 0, "b"), insert(0, 0, "c")};
    QList<Data_Note> notes;
    for (int idx : idxs)
        notes << *gDBAccess->getNoteWithIdx(idx);
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE DELETE ON note WHEN old.idx=%1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                    .arg(idxs.last())));
    const DeleteOutcome failed = NoteDeletion::deleteItems(*gDBAccess, notes);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.deleted, 0);
    EXPECT_FALSE(failed.error.isEmpty());
    for (int idx : idxs)
        EXPECT_TRUE(gDBAccess->getNoteWithIdx(idx)) << idx;
    EXPECT_FALSE(gDBAccess->compactionRequested());

    ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));
    const DeleteOutcome ok = NoteDeletion::deleteItems(*gDBAccess, notes);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.deleted, 3);
    for (int idx : idxs)
        EXPECT_FALSE(gDBAccess->getNoteWithIdx(idx)) << idx;
    EXPECT_TRUE(gDBAccess->compactionRequested());
}

// Deleting never compacts while the user waits; the close gives the space back.
TEST_F(WriterTest, SpaceFreedByDeletionsIsGivenBackAtClose)
{
    const QString big(20000, QLatin1Char('x'));
    QList<Data_Note> notes;
    for (int i = 0; i < 40; ++i) {
        Data_Note n = makeNote(0, 0, QStringLiteral("n%1").arg(i));
        notes << *gDBAccess->insertNoteWithNoteData(n, big, big);
    }
    ASSERT_TRUE(NoteDeletion::deleteItems(*gDBAccess, notes).ok);
    EXPECT_GT(scalarInt("PRAGMA freelist_count"), 0);   // not compacted yet
    destroySharedStore();
    EXPECT_EQ(scalarInt("PRAGMA freelist_count"), 0);
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
}
