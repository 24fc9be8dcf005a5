// Another program that never pauses: the watcher still reads the folder again
// soon after its first change, rather than waiting for a quiet moment that
// never comes.

#include "platform/calendarstore/FolderWatcher.h"

#include "CalendarFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>

using namespace CalendarStore;
using namespace CalendarStoreTest;

namespace {

enum class Writer { ReplacedByRename, NewFileEachTime };

class RestlessWriter : public ::testing::TestWithParam<Writer> {};

// What the other program writes every 50 ms, far more often than the watcher's pause.
void writeOnce(const QString& dir, int n, Writer how)
{
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n% " + QByteArray::number(n);
    if (how == Writer::NewFileEachTime) {
        writeFile(dir + QStringLiteral("/item-%1.ics").arg(n), text);
        return;
    }
    const QString tmp = dir + QStringLiteral("/.item.tmp");
    writeFile(tmp, text);
    ASSERT_EQ(std::rename(QFile::encodeName(tmp).constData(),
                          QFile::encodeName(dir + QStringLiteral("/item.ics")).constData()), 0);
}

TEST_P(RestlessWriter, TheFolderIsReadAgainWhileTheWritesGoOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::atomic<int> notices{0};
    FolderWatcher watcher([] { return true; }, [&] { ++notices; });
    watcher.setPaths({dir.path()});
    // Watching starts with one read of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.load() > 0; }, 5000));
    notices = 0;

    constexpr int kWrites = 200;   // ten seconds of writing
    int n = 0;
    for (; n < kWrites && notices.load() == 0; ++n) {
        ASSERT_NO_FATAL_FAILURE(writeOnce(dir.path(), n, GetParam()));
        QTest::qWait(50);
    }
    EXPECT_GT(notices.load(), 0) << "not read again in " << kWrites << " writes";
    EXPECT_LT(n, kWrites);
}

INSTANTIATE_TEST_SUITE_P(Table, RestlessWriter, ::testing::Values(Writer::ReplacedByRename, Writer::NewFileEachTime),
                         [](const auto& info) {
                             return std::string(info.param == Writer::ReplacedByRename ? "ReplacedByRename"
                                                                                       : "NewFileEachTime");
                         });

} // namespace
