/*
 * Loads the bundled SQL script and runs it into a side file that takes the target name only after
 * the script has committed.
 */
#include "store/TemplateDatabase.h"

#include "store/SqliteLibrary.h"

#include <sqlite3.h>

#include <QFile>

namespace TemplateDatabase {

QString sql()
{
    QFile file(QStringLiteral(":/data/notebase.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool create(const QString& path)
{
    const QString text = sql();
    if (text.isEmpty() || QFile::exists(path))
        return false;
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);

    SqliteLibrary::configure();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(temp).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        // The script must hold no BEGIN of its own, as SQLite does not nest transactions.
        const QByteArray script = "BEGIN;\n" + text.toUtf8() + "\nCOMMIT;";
        ok = sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // A failed open can still leave a handle, so closing does not depend on ok.
    if (db)
        sqlite3_close_v2(db);
    if (ok)
        ok = QFile::rename(temp, path);
    if (!ok)
        QFile::remove(temp);
    return ok;
}

} // namespace TemplateDatabase
