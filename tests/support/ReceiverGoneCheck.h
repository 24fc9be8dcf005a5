#pragma once
// Work run off the UI thread whose answer is for an object deleted while the
// work runs: no call may reach that object. The answer touches the object, so
// under AddressSanitizer one that got through reads freed memory.

#include "Eventually.h"

#include "platform/core/Background.h"

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>

#include <atomic>
#include <functional>
#include <memory>

// Runs work off the UI thread, then done for context on its thread.
using OffUiRun = std::function<void(QObject* context, std::function<void()> work, std::function<void()> done)>;

class AnswerReceiver : public QObject {
public:
    int answers = 0;
};

// What the answers of a helper reached: the receiver kept or deleted.
struct ReceiverOutcome {
    int answers = 0;        // calls that ran
    bool workRan = false;
};

// Runs one piece of work through run; the receiver is deleted while the work
// waits (when deleteReceiver), then the work ends and its answer has time to
// travel. Returns what reached the receiver.
inline ReceiverOutcome answerWithReceiver(const OffUiRun& run, bool deleteReceiver)
{
    struct Gate {
        QSemaphore entered, open;
        std::atomic<bool> ran{false};
    };
    auto gate = std::make_shared<Gate>();
    auto answers = std::make_shared<std::atomic<int>>(0);
    auto* receiver = new AnswerReceiver;
    run(
        receiver,
        [gate] {
            gate->entered.release();
            gate->open.acquire();
            gate->ran = true;
        },
        [receiver, answers] {
            ++receiver->answers;   // freed memory, should the receiver be gone
            ++*answers;
        });
    ReceiverOutcome out;
    if (!gate->entered.tryAcquire(1, kEventuallyMs)) {
        ADD_FAILURE() << "the work never began";
        delete receiver;
        return out;
    }
    if (deleteReceiver)
        delete receiver;
    gate->open.release();
    (void)QTest::qWaitFor([&] { return gate->ran.load() && Background::pending() == 0; }, kEventuallyMs);
    // The answer, queued by now, gets the event loop a few times.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    out.answers = answers->load();
    out.workRan = gate->ran.load();
    if (!deleteReceiver)
        delete receiver;
    return out;
}

// The check itself: with the receiver kept the answer arrives once; deleted
// while the work runs, nothing reaches it.
inline void expectNoAnswerAfterTheReceiverGoes(const OffUiRun& run)
{
    const ReceiverOutcome kept = answerWithReceiver(run, false);
    EXPECT_TRUE(kept.workRan);
    EXPECT_EQ(kept.answers, 1);
    const ReceiverOutcome gone = answerWithReceiver(run, true);
    EXPECT_TRUE(gone.workRan);
    EXPECT_EQ(gone.answers, 0);
}
