// The quick entry while another thread holds the store (a restore's or a
// sync's long write): Return in Today, All notes and No folder answers at
// once, and the line is stored under the default folder once the store is
// free. A default naming a folder the store does not hold files the line
// under No folder and goes back to none.

#include "AppFixture.h"
#include "Eventually.h"

#include "list/quick/QuickNoteView.h"
#include "list/view/ListView.h"
#include "list/view/QuickEntry.h"
#include "model/settingsblock/SettingsBlock.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSemaphore>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Far longer than a Return that does not wait; the hold ends by itself after
// it, so a Return that waits for the store comes back (late) instead of hanging.
constexpr int kHoldMs = 3000;
constexpr int kAtOnceMs = 1000;

// Holds the store's lock on a thread of its own, as a long transaction does,
// until released or kHoldMs have passed.
class StoreHeld {
public:
    StoreHeld()
        : thread_([this] {
              std::unique_lock lock(gDBAccess->lock());
              held_.release();
              outlasted_ = !open_.tryAcquire(1, kHoldMs);
          })
    {
        held_.acquire();
    }
    ~StoreHeld() { release(); }
    // True when the hold ran its whole time (someone waited for it).
    bool release()
    {
        if (thread_.joinable()) {
            open_.release();
            thread_.join();
        }
        return outlasted_;
    }

private:
    QSemaphore held_, open_;
    std::atomic<bool> outlasted_{false};
    std::thread thread_;
};

class QuickEntryBusyStore_ : public AppFixture {
protected:
    void SetUp() override
    {
        saved = gSettings;
        AppFixture::SetUp();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        gSettings = saved;
    }
    QLineEdit* field() const
    {
        QuickNoteView* bar = list()->quickEntry() ? list()->quickEntry()->bar() : nullptr;
        return bar ? bar->textField() : nullptr;
    }
    void key(Qt::Key k, const QString& text)
    {
        QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), k, text, Qt::NoModifier);
    }
    SettingsBlock saved;
};

class QuickEntryBusyStore : public InBothOrientations<QuickEntryBusyStore_> {};

} // namespace

TEST_P(QuickEntryBusyStore, ReturnAnswersAtOnceAndTheLineIsStoredOnceTheStoreIsFree)
{
    const int garden = gDBAccess->insertFolderWithTitle(QStringLiteral("Garden Plans"), {}, {}, 0, 2, false, 0, 16, 0,
                                                        0, 0, 0, true, 0, 0, 0x1111);
    ASSERT_GT(garden, 0);
    constexpr int kNoFolderThere = 4242;
    struct Case {
        const char* where;
        int shown;
        int today, standard;             // OPT_TODAYNOTEFOLDER, OPT_DEFAULTNOTEFOLDER
        int filed;                       // the folder the line is stored under
        int todayAfter, standardAfter;
    };
    const Case cases[] = {
        {"Today", -2, garden, 0, garden, garden, 0},
        {"All notes", 0, 0, garden, garden, 0, garden},
        {"No folder", -1, 0, garden, garden, 0, garden},
        {"Today, its default gone", -2, kNoFolderThere, garden, 0, 0, garden},
        {"All notes, its default gone", 0, garden, kNoFolderThere, 0, garden, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        gSettings.OPT_TODAYNOTEFOLDER = c.today;
        gSettings.OPT_DEFAULTNOTEFOLDER = c.standard;
        main()->showFolder(c.shown);
        ASSERT_EVENTUALLY(list()->folderIdx() == c.shown && !list()->isLoading() && field());
        tap(field());
        ASSERT_TRUE(field()->hasFocus());
        const QString line = QStringLiteral("Line%1").arg(++n);
        for (QChar ch : line)
            key(Qt::Key(ch.toUpper().unicode()), QString(ch));
        QCoreApplication::processEvents();
        ASSERT_EQ(field()->text(), line);
        const int before = gDBAccess->getNoteCountByFolderIdx(c.filed == 0 ? -1 : c.filed);

        bool waited = false;
        qint64 returnMs = 0;
        {
            StoreHeld held;
            QElapsedTimer t;
            t.start();
            key(Qt::Key_Return, QStringLiteral("\r"));
            returnMs = t.elapsed();
            waited = held.release();
        }
        EXPECT_LT(returnMs, kAtOnceMs) << "Return waited for the store";
        EXPECT_FALSE(waited) << "Return waited for the store";

        ASSERT_EVENTUALLY(gDBAccess->getNoteCountByFolderIdx(c.filed == 0 ? -1 : c.filed) == before + 1);
        ASSERT_EVENTUALLY(gSettings.OPT_TODAYNOTEFOLDER == c.todayAfter &&
                          gSettings.OPT_DEFAULTNOTEFOLDER == c.standardAfter);
        ASSERT_EVENTUALLY(!list()->isLoading());
    }
    shot(QStringLiteral("quick-entry-busy-store"));
}

VQ_IN_BOTH_ORIENTATIONS(QuickEntryBusyStore);
