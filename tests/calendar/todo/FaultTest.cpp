// Failures in the middle of a roll-forward: the note in hand is rolled back
// with its copied files, the others go on, and a second run makes exactly the
// missing copies.

#include "Scenario.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Answers 1 (fail) on the target-th call; counts every call.
struct Fault {
    int target = 0;
    int calls = 0;
};

void faultFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* f = static_cast<Fault*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, ++f->calls == f->target ? 1 : 0);
}

// Where a statement is made to fail.
struct FaultPoint {
    const char* name;
    const char* trigger;   // the trigger's event and table
};

const FaultPoint kPoints[] = {
    {"NoteInsert", "INSERT ON main.note"},
    {"DriveRowInsert", "INSERT ON main.syncnote_google"},
    {"NoteServiceRowInsert", "INSERT ON main.syncnote_ever"},
    // Rule, alarm and attachment writes (not the tag index, which the store
    // rewrites on every insert and whose failure it passes over).
    {"NoteUpdate", "UPDATE OF repeatmode, alarm, image, draw, map, attachinfo ON main.note"},
};

class Faults : public ScenarioTest, public ::testing::WithParamInterface<FaultPoint> {
protected:
    void install(Fault* fault)
    {
        ASSERT_EQ(sqlite3_create_function(gDBAccess->handle(), "vq_fault", 0, SQLITE_UTF8, fault, faultFunction,
                                          nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("CREATE TEMP TRIGGER vq_fault_trigger BEFORE %1 WHEN vq_fault() "
                                                   "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                                        .arg(QLatin1String(GetParam().trigger))));
    }
    void uninstall() { ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DROP TRIGGER vq_fault_trigger"))); }
};

} // namespace

TEST_P(Faults, TheNthStatementFailsAndASecondRunMakesTheRest)
{
    seed();
    savePristine();

    // The clean result, and how often the statement runs in it.
    Fault counter{-1, 0};
    install(&counter);
    const TodoManager::Report clean = run();
    uninstall();
    EXPECT_EQ(clean.copiesStored, 8);
    EXPECT_EQ(clean.notesFailed, 0);
    const QStringList expected = snapshot();
    EXPECT_EQ(strayFiles(), QStringList());
    ASSERT_GT(counter.calls, 0);

    for (int n = 1; n <= counter.calls; ++n) {
        SCOPED_TRACE(QStringLiteral("%1 #%2 of %3").arg(GetParam().name).arg(n).arg(counter.calls).toStdString());
        restorePristine();
        Fault fault{n, 0};
        install(&fault);
        const TodoManager::Report first = run();
        uninstall();
        EXPECT_EQ(first.notesFailed, 1);
        EXPECT_LT(first.copiesStored, 8);
        EXPECT_EQ(rolledOrUntouched(), QString());
        EXPECT_EQ(strayFiles(), QStringList());

        const TodoManager::Report second = run();
        EXPECT_EQ(second.notesFailed, 0);
        EXPECT_EQ(first.copiesStored + second.copiesStored, 8);
        EXPECT_EQ(snapshot(), expected);
        EXPECT_EQ(strayFiles(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(RollForward, Faults, ::testing::ValuesIn(kPoints),
                         [](const ::testing::TestParamInfo<FaultPoint>& i) { return std::string(i.param.name); });

// A file that cannot be copied is only left out of its copy; nothing is
// rolled back and a second run has nothing left to do.
TEST_F(ScenarioTest, TheNthFileCopyFailsAndOnlyThatFileIsMissing)
{
    seed();
    savePristine();
    int total = 0;
    run([&](const QString& from, const QString& to) {
        ++total;
        return AttachmentCopy::copyFile(from, to);
    });
    const QStringList expected = snapshot();
    ASSERT_EQ(total, 3 + 3 * 4);

    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE(n);
        restorePristine();
        int calls = 0;
        const TodoManager::Report first = run([&](const QString& from, const QString& to) {
            if (++calls == n) {
                // A half-written file must not stay behind.
                QFile half(to);
                half.open(QIODevice::WriteOnly);
                half.write("half");
                return false;
            }
            return AttachmentCopy::copyFile(from, to);
        });
        EXPECT_EQ(first.notesFailed, 0);
        EXPECT_EQ(first.copiesStored, 8);
        EXPECT_EQ(strayFiles(), QStringList());
        // One copy lacks one file; without attachments written, its sync
        // rows keep their first marks too.
        const QStringList got = snapshot();
        ASSERT_EQ(got.size(), expected.size());
        QStringList differing;
        for (int i = 0; i < got.size(); ++i)
            if (got[i] != expected[i])
                differing << got[i];
        ASSERT_FALSE(differing.isEmpty());
        const QString copy = differing[0].section(' ', 0, 3);
        int fileLines = 0;
        for (const QString& line : differing) {
            EXPECT_EQ(line.section(' ', 0, 3), copy) << line.toStdString();
            fileLines += line.contains(QStringLiteral(" files ")) ? 1 : 0;
        }
        EXPECT_EQ(fileLines, 1) << differing.join('\n').toStdString();
        EXPECT_EQ(run().copiesStored, 0);
    }
}

// An exception while copying a file rolls the whole note back.
TEST_F(ScenarioTest, AnExceptionRollsTheNoteBackWithItsFiles)
{
    seed();
    savePristine();
    run();
    const QStringList expected = snapshot();

    for (int n : {1, 2, 5, 9, 15}) {
        SCOPED_TRACE(n);
        restorePristine();
        int calls = 0;
        const TodoManager::Report first = run([&](const QString& from, const QString& to) -> bool {
            const bool ok = AttachmentCopy::copyFile(from, to);
            if (++calls == n)
                throw std::runtime_error("disk went away");
            return ok;
        });
        EXPECT_EQ(first.notesFailed, 1);
        EXPECT_EQ(rolledOrUntouched(), QString());
        EXPECT_EQ(strayFiles(), QStringList());
        run();
        EXPECT_EQ(snapshot(), expected);
        EXPECT_EQ(strayFiles(), QStringList());
    }
}
