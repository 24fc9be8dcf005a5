// Runs the store's start-up upgrade in its own process, for the kill-safety test.
//   store_upgrade_child <home> pause <marker>  writes the marker after step 14
//       (with the transaction's pages pushed into the file) and waits to be killed
//   store_upgrade_child <home> stmt <n> <marker>  the same just before the n-th
//       upgrade statement (1-based); upgrades to the end when there are fewer
//   store_upgrade_child <home> run             upgrades and exits 0 on success
//   store_upgrade_child <home> commit <marker>  upgrades, commits one note titled
//       "committed", writes the marker and waits to be killed

#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    DataHome::init(QString::fromLocal8Bit(argv[1]));
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    const QString mode = QString::fromLocal8Bit(argv[2]);

    QString error;
    if (!createSharedStore(&error))
        return 3;
    if (mode == QLatin1String("pause") && argc > 3) {
        const QString marker = QString::fromLocal8Bit(argv[3]);
        gDBAccess->setUpgradeStepObserver([marker](int step) {
            if (step != 14)
                return;
            sqlite3_db_cacheflush(gDBAccess->handle());
            QFile f(marker);
            f.open(QIODevice::WriteOnly);
            f.write("14");
            f.close();
            for (;;)
                QThread::sleep(1);
        });
    }
    if (mode == QLatin1String("stmt") && argc > 4) {
        const int target = QString::fromLocal8Bit(argv[3]).toInt();
        const QString marker = QString::fromLocal8Bit(argv[4]);
        auto count = std::make_shared<int>(0);
        gDBAccess->setUpgradeStatementFilter([=](const QString& sql) {
            if (++*count == target) {
                sqlite3_db_cacheflush(gDBAccess->handle());
                QFile f(marker);
                f.open(QIODevice::WriteOnly);
                f.write(sql.toUtf8());
                f.close();
                for (;;)
                    QThread::sleep(1);
            }
            return sql;
        });
    }
    if (!DBUpdate(&error))
        return 4;
    if (mode == QLatin1String("commit") && argc > 3) {
        if (!gDBAccess->beginTransaction())
            return 5;
        if (!gDBAccess->exec(QStringLiteral("INSERT INTO note (title, text) VALUES ('committed', 'kept')")))
            return 7;
        if (!gDBAccess->endTransaction())
            return 6;
        QFile f(QString::fromLocal8Bit(argv[3]));
        f.open(QIODevice::WriteOnly);
        f.write("committed");
        f.close();
        for (;;)
            QThread::sleep(1);
    }
    return 0;
}
