#pragma once
// The check that closing the shared store waits for work off the main thread
// that still holds it. Header only: the tests that use it link the store.

#include "Eventually.h"

#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// What the work off the main thread does: waits until the store starts to
// close, lingers, then reads the folder titles from `store`.
using StoreReadingWork = std::function<QStringList(DBAccess& store)>;

// Opens the shared store (in the caller's temporary home) with one folder
// titled `folder`. `start` must start the work it is given off the main thread
// and return a check that the work's end has been seen where the caller wants
// it (null when starting failed). Then closes the store and expects the work
// to have read the folder before the store went. Call it under
// ASSERT_NO_FATAL_FAILURE when the test goes on afterwards.
inline void expectClosingTheStoreWaitsFor(const QString& folder,
                                          const std::function<std::function<bool()>(StoreReadingWork)>& start)
{
    QString error;
    ASSERT_TRUE(createSharedStore(&error) && DBUpdate(&error)) << error.toStdString();
    ASSERT_GT(gDBAccess->insertFolderWithTitle(folder, QString(), QString(), 1, 2, false, 0, 16, 0, 0, 0, 0, true, 0,
                                               0, 0),
              0);
    // Shared so that a late run of the work, after a failed check, still finds them.
    struct State {
        std::atomic<bool> closing{false};
        std::atomic<bool> readDone{false};
        QStringList titles;   // the work's, read once its end has been seen
    };
    auto state = std::make_shared<State>();
    std::function<bool()> ended = start([state](DBAccess& store) {
        while (!state->closing.load())
            std::this_thread::yield();
        // Give the closing store the time to go, were nothing holding it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QStringList titles;
        for (const DBAccess::FolderRef& f : store.getFolderList())
            titles << f->title();
        state->titles = titles;
        state->readDone = true;
        return titles;
    });
    ASSERT_TRUE(ended) << "the work did not start";
    state->closing = true;
    destroySharedStore();
    EXPECT_TRUE(state->readDone.load()) << "the store went while the work still read it";
    ASSERT_EVENTUALLY(ended());
    EXPECT_TRUE(state->titles.contains(folder)) << state->titles.join(", ").toStdString();
}
