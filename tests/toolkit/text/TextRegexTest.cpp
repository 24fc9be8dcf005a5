// Compiled patterns are kept and shared: the answers stay those of a fresh
// compile, on any thread, for many patterns, and a bad pattern keeps failing.

#include "toolkit/text/TextRegex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vqtext;

TEST(TextRegexTest, ASharedPatternAnswersTheSameOnEveryThread)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                const QString text = QStringLiteral("a%1b  c%2").arg(t).arg(i);
                bool ok = true;
                if (regexReplaceAll(text, QStringLiteral("\\s+"), QStringLiteral("_"), &ok) !=
                        QStringLiteral("a%1b_c%2").arg(t).arg(i) || !ok)
                    ++wrong;
                if (regexFirstMatch(text, QStringLiteral("c\\d+")).text != QStringLiteral("c%1").arg(i))
                    ++wrong;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(TextRegexTest, ManyPatternsAndABadOne)
{
    // More distinct patterns than are kept: each still answers as its own.
    for (int i = 0; i < 600; ++i) {
        const QString pattern = QStringLiteral("x%1y").arg(i);
        EXPECT_EQ(regexReplaceAll(QStringLiteral("ax%1yb").arg(i), pattern, QStringLiteral("-")), "a-b") << i;
    }
    for (int round = 0; round < 3; ++round) {
        bool ok = true;
        EXPECT_EQ(regexReplaceAll(QStringLiteral("keep"), QStringLiteral("(unclosed"), QStringLiteral("-"), &ok), "keep");
        EXPECT_FALSE(ok) << round;
        ok = true;
        EXPECT_FALSE(regexFirstMatch(QStringLiteral("keep"), QStringLiteral("[z-a]"), 0, &ok).found());
        EXPECT_FALSE(ok) << round;
    }
}
