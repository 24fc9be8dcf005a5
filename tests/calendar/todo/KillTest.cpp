// A roll-forward killed in the middle: on reopening, each note is either
// rolled forward completely or untouched, and the next run completes the rest.

#include "Scenario.h"

#include "platform/core/Clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace {

class KillTest : public ScenarioTest {
protected:
    // Runs the child; true when it was killed at the marker, false when it
    // finished on its own (then *count holds what it counted).
    bool runChild(const QString& mode, int n, int* count = nullptr)
    {
        const QString marker = home->file(QStringLiteral("%1-%2.marker").arg(mode).arg(n));
        QFile::remove(marker);
        QProcess child;
        child.start(CALENDAR_TODO_ROLL_CHILD, {home->path(), QString::number(Clock::now(), 'f', 0), mode,
                                               QString::number(n), marker});
        EXPECT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        bool exited = false;
        while (!QFile::exists(marker) && !exited && waited.elapsed() < 120000)
            exited = child.waitForFinished(5);
        if (QFile::exists(marker)) {
            child.kill();
            child.waitForFinished();
            return true;
        }
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        if (count)
            *count = child.readAllStandardOutput().trimmed().toInt();
        return false;
    }
};

} // namespace

TEST_F(KillTest, KilledAnywhereEachNoteIsRolledForwardOrUntouched)
{
    seed();
    savePristine();
    // The clean result, from a child that is never stopped.
    closeStore();
    int statements = 0;
    ASSERT_FALSE(runChild(QStringLiteral("stmt"), 1 << 30, &statements));
    openStore();
    const QStringList expected = snapshot();
    EXPECT_EQ(rolledOrUntouched(), QString());
    ASSERT_GT(statements, 20);

    QList<int> points;
    for (int k = 1; k <= 12; ++k)
        points << std::max(1, statements * k / 13);
    points << 1 << statements;
    int rolledSome = 0;
    for (int n : points) {
        SCOPED_TRACE(QStringLiteral("statement %1 of %2").arg(n).arg(statements).toStdString());
        restorePristine();
        closeStore();
        ASSERT_TRUE(runChild(QStringLiteral("stmt"), n));
        openStore();
        EXPECT_EQ(rolledOrUntouched(), QString());
        for (const Seeded& s : seeded)
            rolledSome += s.copies > 0 && note(s.idx).repeatmode() == 0 ? 1 : 0;
        run();
        EXPECT_EQ(snapshot(), expected);
    }
    // Some kills came after the first note's commit.
    EXPECT_GT(rolledSome, 0);
}

TEST_F(KillTest, KilledWhileCopyingFilesLeavesTheNoteUntouched)
{
    seed();
    savePristine();
    run();
    const QStringList expected = snapshot();

    for (int n : {1, 4, 10, 15}) {
        SCOPED_TRACE(n);
        restorePristine();
        closeStore();
        ASSERT_TRUE(runChild(QStringLiteral("copy"), n));
        openStore();
        EXPECT_EQ(rolledOrUntouched(), QString());
        run();
        EXPECT_EQ(snapshot(), expected);
    }
}
