#pragma once
// Waiting for something the event loop brings about, checked with gtest.
// QtTest's QTRY_ macros report through QtTest alone: under gtest a failed one
// only returned from the test, which then passed.

#include <QTest>

#include <gtest/gtest.h>

inline constexpr int kEventuallyMs = 5000;

// Processes events until cond holds (at most ms), then asserts it.
#define ASSERT_EVENTUALLY_WITHIN(cond, ms)                                  \
    do {                                                                    \
        (void)QTest::qWaitFor([&] { return bool(cond); }, ms);              \
        ASSERT_TRUE(cond) << "still false after " << (ms) << " ms";         \
    } while (false)

#define ASSERT_EVENTUALLY(cond) ASSERT_EVENTUALLY_WITHIN(cond, kEventuallyMs)

// Processes events until a == b (at most kEventuallyMs), then asserts it.
#define ASSERT_EVENTUALLY_EQ(a, b)                                          \
    do {                                                                    \
        (void)QTest::qWaitFor([&] { return (a) == (b); }, kEventuallyMs);   \
        ASSERT_EQ(a, b);                                                    \
    } while (false)
