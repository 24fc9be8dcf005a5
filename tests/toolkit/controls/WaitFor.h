#pragma once
// Turns the event loop until the condition holds or the limit passes (animations, timers).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

template <typename Cond>
bool waitFor(Cond cond, int limitMs = 3000)
{
    QDeadlineTimer deadline(limitMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}
