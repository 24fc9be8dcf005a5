#pragma once
// Failure injection for store changes. Every row the store writes (insert,
// update or delete, in any table) is counted, and the one numbered failAt is
// refused as a full disk would refuse it; the writes after it go through, so
// the code under test must notice the one failure itself. Also: the whole
// store as text (for "as before" comparisons) and the picture files that
// notes name but that are missing.

#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "store/NoteAttachColumns.h"

#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <mutex>

class StoreFaults {
public:
    explicit StoreFaults(DBAccess& store) : store_(store)
    {
        std::lock_guard lock(store_.lock());
        sqlite3* db = store_.handle();
        sqlite3_create_function(db, "vq_fault_tick", 0, SQLITE_UTF8, this, &StoreFaults::tick, nullptr, nullptr);
        for (const QString& table : tables(db)) {
            for (const char* op : {"INSERT", "UPDATE", "DELETE"}) {
                const QString sql = QStringLiteral("CREATE TEMP TRIGGER vq_fault_%1_%2 BEFORE %2 ON main.%1 "
                                                   "WHEN vq_fault_tick() BEGIN SELECT RAISE(ABORT, 'injected'); END")
                                        .arg(table, QLatin1String(op));
                triggers_ << QStringLiteral("vq_fault_%1_%2").arg(table, QLatin1String(op));
                sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
            }
        }
    }
    ~StoreFaults()
    {
        std::lock_guard lock(store_.lock());
        for (const QString& t : triggers_)
            sqlite3_exec(store_.handle(), QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(t).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        sqlite3_create_function(store_.handle(), "vq_fault_tick", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    }
    StoreFaults(const StoreFaults&) = delete;
    StoreFaults& operator=(const StoreFaults&) = delete;

    // Counting starts again; the write numbered n (from 1) fails, 0: none.
    void failAt(int n)
    {
        seen_ = 0;
        failAt_ = n;
    }
    int writesSeen() const { return seen_; }
    bool fired() const { return failAt_ > 0 && seen_ >= failAt_; }

    // Every row of every table, in a stable order, as text.
    static QString snapshot(DBAccess& store)
    {
        std::lock_guard lock(store.lock());
        sqlite3* db = store.handle();
        QString out;
        for (const QString& table : tables(db)) {
            out += QStringLiteral("## %1\n").arg(table);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM main.%1 ORDER BY 1,2,3").arg(table).toUtf8().constData(),
                               -1, &st, nullptr);
            if (!st) {
                // Fewer than three columns.
                sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM main.%1 ORDER BY 1").arg(table).toUtf8().constData(),
                                   -1, &st, nullptr);
            }
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    out += text ? QString::fromUtf8(text) : QStringLiteral("<null>");
                    out += QLatin1Char('\t');
                }
                out += QLatin1Char('\n');
            }
            sqlite3_finalize(st);
        }
        return out;
    }

    // The pictures (and map pictures, drawings) that notes name and that are
    // not on disk, as "note idx: path".
    static QStringList missingNamedFiles(DBAccess& store)
    {
        std::lock_guard lock(store.lock());
        sqlite3* db = store.handle();
        QStringList missing;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT idx, image, draw, map FROM note", -1, &st, nullptr);
        const QString root = DataHome::quiloFolder() + QLatin1Char('/');
        auto text = [&](int c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            return t ? QString::fromUtf8(t) : QString();
        };
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList paths;
            for (const QString& n : NoteAttachColumns::fileNames(text(1)))
                paths << root + QStringLiteral("image/") + n;
            for (const QString& n : NoteAttachColumns::fileNames(text(2)))
                paths << root + QStringLiteral("draw/") + n;
            const QString map = NoteAttachColumns::mapInfo(text(3)).fileName;
            if (!map.isEmpty())
                paths << root + QStringLiteral("map/") + map;
            for (const QString& p : paths)
                if (!QFile::exists(p))
                    missing << QStringLiteral("%1: %2").arg(sqlite3_column_int(st, 0)).arg(p);
        }
        sqlite3_finalize(st);
        return missing;
    }

private:
    static QStringList tables(sqlite3* db)
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
    static void tick(sqlite3_context* ctx, int, sqlite3_value**)
    {
        auto* self = static_cast<StoreFaults*>(sqlite3_user_data(ctx));
        const int n = ++self->seen_;
        sqlite3_result_int(ctx, self->failAt_ > 0 && n == self->failAt_ ? 1 : 0);
    }

    DBAccess& store_;
    QStringList triggers_;
    int seen_ = 0;
    int failAt_ = 0;
};
