// A restore writes in short groups and gives the store lock back between
// them: a read that queued for the store while a group was open has it as
// soon as that group is committed, before the next group begins.

#include "BackupFixture.h"

#include "store/ports/BackupStore.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;

class RestoreTurnsTest : public BackupTest {};

TEST_F(RestoreTurnsTest, AReadQueuedDuringAGroupHasTheStoreRightAfterThatGroup)
{
    constexpr int kNotes = 40;
    for (int i = 1; i <= kNotes; ++i) {
        Data_Note n;
        n.setTitle(QStringLiteral("Note %1").arg(i));
        addNote(n, QStringLiteral("text %1").arg(i));
    }
    const QString name = backup(0);
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));

    std::atomic<bool> readerGo{false};
    int merged = 0;   // the restore's thread only
    int result = -1;
    std::thread restorer([&] {
        BackupFunction e{BackupStore(*gDBAccess)};
        result = e.loadBackupFile(0, name, [&](double f) {
            if (f <= 0 || ++merged != 1)
                return;
            // The first note is in and its group holds the store: wait for
            // the read to queue, and until the group is old enough to be
            // committed after this note.
            const auto since = std::chrono::steady_clock::now();
            readerGo = true;
            while (gDBAccess->lock().queued() == 0 || std::chrono::steady_clock::now() - since < milliseconds(20))
                std::this_thread::sleep_for(milliseconds(1));
        });
    });
    while (!readerGo)
        std::this_thread::sleep_for(milliseconds(1));
    int seen = -1;
    {
        std::unique_lock held(gDBAccess->lock());   // queues behind the open group
        seen = noteCount();
    }
    restorer.join();
    EXPECT_EQ(result, BackupFunction::kMerged);
    EXPECT_EQ(seen, 1);   // the first group, and nothing of a second
    EXPECT_EQ(noteCount(), kNotes);
}

} // namespace
