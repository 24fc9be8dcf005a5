// The worker that reads downloaded exports: deliveries in the order the work
// was handed in, none for a gone context, none after a stop, and what a
// dropped job captured let go of.

#include "drive/units/ExportReadQueue.h"

#include "Eventually.h"
#include "ReceiverGoneCheck.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Counts its own destruction: what a dropped job captured must go.
struct Token {
    std::atomic<int>* gone;
    explicit Token(std::atomic<int>* g) : gone(g) {}
    ~Token() { ++*gone; }
};

} // namespace

TEST(ExportReadQueue, DeliversInTheOrderHandedInWhateverTheWorkTakes)
{
    ExportReadQueue queue;
    QObject context;
    QList<int> delivered;
    std::atomic<int> worked{0};
    for (int i = 0; i < 6; ++i) {
        // The first jobs take longest.
        queue.submit(
            &context,
            [i, &worked] {
                std::this_thread::sleep_for(std::chrono::milliseconds(6 - i));
                ++worked;
            },
            [i, &delivered] { delivered.append(i); });
    }
    ASSERT_EVENTUALLY(delivered.size() == 6);
    EXPECT_EQ(delivered, (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(worked.load(), 6);
    EXPECT_EQ(queue.outstanding(), 0);
}

TEST(ExportReadQueue, AGoneContextGetsNothingAndTheOthersStillDo)
{
    ExportReadQueue queue;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    std::atomic<int> released{0};
    QList<QString> delivered;
    auto token = std::make_shared<Token>(&released);
    queue.submit(&kept, [] {}, [&delivered] { delivered.append(QStringLiteral("first")); });
    queue.submit(gone.get(), [] {}, [&delivered, token] { delivered.append(QStringLiteral("gone")); });
    queue.submit(&kept, [] {}, [&delivered] { delivered.append(QStringLiteral("last")); });
    token.reset();
    gone.reset();
    ASSERT_EVENTUALLY(delivered.size() == 2 && queue.outstanding() == 0);
    EXPECT_EQ(delivered, (QList<QString>{QStringLiteral("first"), QStringLiteral("last")}));
    EXPECT_EQ(released.load(), 1);
}

TEST(ExportReadQueue, AStopWaitsForTheJobUnderWayAndDropsTheRest)
{
    ExportReadQueue queue;
    QObject context;
    std::atomic<bool> begun{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> release{false};
    std::atomic<int> released{0};
    int delivered = 0;
    queue.submit(
        &context,
        [&] {
            begun = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            finished = true;
        },
        [&delivered] { ++delivered; });
    {
        auto token = std::make_shared<Token>(&released);
        queue.submit(&context, [token] {}, [&delivered, token] { ++delivered; });
    }
    ASSERT_EVENTUALLY(begun.load());
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release = true;
    });
    queue.stop();
    // The job under way ran to its end before stop returned.
    EXPECT_TRUE(finished.load());
    releaser.join();
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(queue.outstanding(), 0);
    // Nothing stopped is delivered later.
    QTest::qWait(30);
    EXPECT_EQ(delivered, 0);
    // The queue works on afterwards.
    queue.submit(&context, [] {}, [&delivered] { ++delivered; });
    ASSERT_EVENTUALLY(delivered == 1);
}

// The context deleted while its read runs: the delivery never reaches it.
TEST(ExportReadQueue, AContextDeletedWhileItsReadRunsGetsNothing)
{
    ExportReadQueue queue;
    expectNoAnswerAfterTheReceiverGoes(
        [&queue](QObject* context, std::function<void()> work, std::function<void()> done) {
            queue.submit(context, std::move(work), std::move(done));
        });
    EXPECT_EQ(queue.outstanding(), 0);
}

// The queue deleted while a read runs: it waits for that read, the reads not
// begun never run, and nothing is delivered afterwards.
TEST(ExportReadQueue, DeletedWhileAReadRunsWaitsForItAndDeliversNothing)
{
    QObject context;
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::atomic<int> laterWork{0};
    int delivered = 0;
    auto queue = std::make_unique<ExportReadQueue>();
    queue->submit(
        &context,
        [&] {
            begun = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            finished = true;
        },
        [&delivered] { ++delivered; });
    queue->submit(&context, [&laterWork] { ++laterWork; }, [&delivered] { ++delivered; });
    ASSERT_EVENTUALLY(begun.load());
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release = true;
    });
    queue.reset();
    EXPECT_TRUE(finished.load());
    releaser.join();
    QTest::qWait(30);
    EXPECT_EQ(laterWork.load(), 0);
    EXPECT_EQ(delivered, 0);
}
