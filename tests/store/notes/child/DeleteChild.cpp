// Runs a bulk delete of the notes of folder 7 in its own process, for the
// crash test.
//   store_notes_delete_child <home> stmt <n> <marker>
//       writes the marker as the n-th statement of the delete starts and
//       waits to be killed (finishes the delete when there are fewer)
//   store_notes_delete_child <home> cleanup <n> <marker>
//       the same at the n-th alarm cancelled, after the commit
// Exits 0 when the delete finished, 1 when it failed; prints the count.

#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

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
    if (argc < 5)
        return 2;
    DataHome::init(QString::fromLocal8Bit(argv[1]));
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    const QString mode = QString::fromLocal8Bit(argv[2]);
    g_target = QString::fromLocal8Bit(argv[3]).toInt();
    g_marker = QString::fromLocal8Bit(argv[4]);

    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return 3;
    // A tiny page cache, so that the open transaction's pages reach the file
    // (with the journal beside it) long before the commit.
    if (!gDBAccess->exec(QStringLiteral("PRAGMA cache_size=2")))
        return 3;

    QList<int> idxs;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(gDBAccess->handle(), "SELECT idx FROM note WHERE folderidx=7", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            idxs << sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }

    if (mode == QLatin1String("stmt")) {
        sqlite3_trace_v2(gDBAccess->handle(), SQLITE_TRACE_STMT, onTrace, nullptr);
        gDBAccess->setNoteAlarmCanceller([](int) {});
    } else {
        gDBAccess->setNoteAlarmCanceller([](int) {
            if (++g_count == g_target)
                markAndWait();
        });
    }
    const bool ok = gDBAccess->deleteNotesByIdx(idxs);
    sqlite3_trace_v2(gDBAccess->handle(), 0, nullptr, nullptr);
    destroySharedStore();
    // How many statements (or alarms) there were, for the caller to aim at.
    fprintf(stdout, "%d\n", g_count);
    return ok ? 0 : 1;
}
