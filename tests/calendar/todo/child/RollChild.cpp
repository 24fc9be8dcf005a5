// Rolls repeating notes forward in its own process, for the kill test.
//   calendar_todo_roll_child <home> <clock seconds> stmt <n> <marker>
//       writes the marker as the n-th statement starts (with the open
//       transaction's pages pushed into the file) and waits to be killed;
//       finishes the run when there are fewer
//   calendar_todo_roll_child <home> <clock seconds> copy <n> <marker>
//       the same at the n-th file copy, after the file was written
// Prints the number of statements (or copies) and exits 0 after a full run.

#include "calendar/todo/TodoManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/dates/FunctionDates.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

int g_target = 0;
int g_count = 0;
QString g_marker;

[[noreturn]] void markAndWait()
{
    sqlite3_db_cacheflush(gDBAccess->handle());
    QFile f(g_marker);
    f.open(QIODevice::WriteOnly);
    f.write("here");
    f.close();
    for (;;)
        QThread::sleep(1);
}

int onTrace(unsigned, void*, void*, void*)
{
    if (++g_count == g_target)
        markAndWait();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6)
        return 2;
    DataHome::init(QString::fromLocal8Bit(argv[1]));
    Clock::setFixed(QString::fromLocal8Bit(argv[2]).toDouble());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    const QString mode = QString::fromLocal8Bit(argv[3]);
    g_target = QString::fromLocal8Bit(argv[4]).toInt();
    g_marker = QString::fromLocal8Bit(argv[5]);

    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return 3;
    gDBAccess->setNoteAlarmCanceller([](int) {});
    // A tiny page cache, so that an open transaction's pages reach the file
    // (with the journal beside it) long before its commit.
    if (!gDBAccess->exec(QStringLiteral("PRAGMA cache_size=2")))
        return 3;

    FunctionDates dates(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    TodoManager manager(*gDBAccess, dates);
    if (mode == QLatin1String("stmt")) {
        sqlite3_trace_v2(gDBAccess->handle(), SQLITE_TRACE_STMT, onTrace, nullptr);
    } else {
        manager.setFileCopier([](const QString& from, const QString& to) {
            const bool ok = AttachmentCopy::copyFile(from, to);
            if (++g_count == g_target)
                markAndWait();
            return ok;
        });
    }
    const TodoManager::Report report = manager.checkRepeatTodo();
    sqlite3_trace_v2(gDBAccess->handle(), 0, nullptr, nullptr);
    destroySharedStore();
    fprintf(stdout, "%d\n", g_count);
    return report.notesFailed == 0 ? 0 : 1;
}
