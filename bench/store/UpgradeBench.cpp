// Opening and upgrading a version-8 database of 100,000 notes, next to the
// floor: the bare ALTER TABLE statements of the upgrade run through the
// SQLite C API on a copy of the same file, in one transaction.

#include "StoreBenchMain.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/TemplateDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kNotes = 100000;

using StoreBench::workDir;

// Both benchmarks start from copies of this file, which is not itself upgraded.
QString pristinePath() { return workDir().filePath(QStringLiteral("pristine-v8.db")); }

// A version-8 database with kNotes notes of a few hundred characters each.
void makePristine()
{
    // Whichever benchmark runs first builds the file; the next one finds the flag set and reuses
    // it.
    static bool made = false;
    if (made)
        return;
    made = true;
    TemplateDatabase::create(pristinePath());
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(pristinePath()).constData(), &db);
    // One transaction around all the inserts; without it SQLite would commit every row by itself,
    // and preparing the file would take far longer.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO note (title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, settitle, "
        "createdate, duedate, notetype, priority, checked, nodate, editlock, html, repeatmode, alarm, "
        "alarmvalunit, alarmvalcount) VALUES (?, 1, ?, ?, ?, 0, 16, 0, 0, ?, 0, ?, 0, 0, 1, 0, 0, 0, 0, 0, 14)",
        -1, &st, nullptr);
    std::string text;
    for (int i = 0; i < kNotes; ++i) {
        const std::string title = "Note number " + std::to_string(i);
        // The filler runs from 200 to 599 characters and its letter changes with i. For i = 27 it
        // is 200 + 999 % 400 = 399 times 'b'.
        text = title + "\n" + std::string(200 + (i * 37) % 400, char('a' + i % 26));
        sqlite3_bind_text(st, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 2, 1.7e9 + i);
        sqlite3_bind_text(st, 3, text.c_str(), -1, SQLITE_TRANSIENT);
        // The summary is the first 80 bytes of the text. The text is always longer than 200 bytes
        // and plain ASCII, so the length is there and no character is cut.
        sqlite3_bind_text(st, 4, text.c_str(), 80, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, 1.7e9 + i);
        sqlite3_bind_int(st, 6, i % 5 == 0 ? 1 : 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The connection must be closed before freshCopy copies the file.
    sqlite3_close(db);
}

QString homeDb()
{
    return DataHome::quiloFolder() + QStringLiteral("/notebase.db");
}

// Needed before every pass, because a pass leaves the file upgraded. The old file is removed
// first, as QFile::copy will not overwrite, and no connection may still be open on it.
void freshCopy()
{
    QFile::remove(homeDb());
    QFile::copy(pristinePath(), homeDb());
}

// Run in this order, which is also the order the new columns get within each table. ADD of such a
// column changes the stored schema and leaves existing rows as they are, so the cost hardly
// depends on the number of notes. A column that already exists makes its statement fail, hence the
// fresh version-8 copy for each pass.
const char* const kAlterStatements[] = {
    "ALTER TABLE note ADD tagids TEXT",
    "ALTER TABLE note ADD extratext3 TEXT",
    "ALTER TABLE note ADD status INTEGER DEFAULT '0'",
    "ALTER TABLE note ADD extraint1 INTEGER DEFAULT '0'",
    "ALTER TABLE note ADD extraint2 INTEGER DEFAULT '0'",
    "ALTER TABLE note ADD extraint3 INTEGER DEFAULT '0'",
    "ALTER TABLE notefolder ADD showtodotab INTEGER DEFAULT '1'",
    "ALTER TABLE note ADD alarmeveryday INTEGER DEFAULT '0'",
    "ALTER TABLE notefolder ADD defaultcalendar VCHAR(128)",
    "ALTER TABLE notefolder ADD calfilter INTEGER DEFAULT '1052945'",
    "ALTER TABLE syncfolder_ever ADD belocalupdated INTEGER DEFAULT 0",
    "ALTER TABLE syncfolder_ever ADD beservupdated INTEGER DEFAULT 0",
    "ALTER TABLE syncfolder_ever ADD dosync INTEGER DEFAULT 1",
    "ALTER TABLE syncnote_ever ADD belocalupdated INTEGER DEFAULT 0",
    "ALTER TABLE syncnote_ever ADD beservupdated INTEGER DEFAULT 0",
    "ALTER TABLE notefolder ADD defaultreminderlist VCHAR(128)",
    "ALTER TABLE syncfolder_ever ADD useridx INTEGER DEFAULT 0",
    "ALTER TABLE syncnote_ever ADD useridx INTEGER DEFAULT 0",
    "ALTER TABLE syncfolder_google ADD belocalupdated INTEGER DEFAULT 0",
    "ALTER TABLE syncfolder_google ADD beservupdated INTEGER DEFAULT 0",
    "ALTER TABLE syncfolder_google ADD dosync INTEGER DEFAULT 1",
    "ALTER TABLE syncfolder_google ADD useridx INTEGER DEFAULT 0",
    "ALTER TABLE syncnote_google ADD belocalupdated INTEGER DEFAULT 0",
    "ALTER TABLE syncnote_google ADD beservupdated INTEGER DEFAULT 0",
    "ALTER TABLE syncnote_google ADD useridx INTEGER DEFAULT 0",
    "ALTER TABLE notefolder ADD calendarmode INTEGER DEFAULT 0",
    "ALTER TABLE notefolder ADD showcalendar INTEGER DEFAULT 0",
};

void BM_OpenAndUpgradeV8(benchmark::State& state)
{
    makePristine();
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        state.ResumeTiming();
        QString error;
        auto store = DBAccess::create(&error);
        // The upgrade is tried only if the store opened; whichever step fails, its message is the
        // one reported.
        if (!store || !store->runUpgrade(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        // Keeps the version read from being dropped as an unused result.
        benchmark::DoNotOptimize(store->dbVersion());
        store.reset();   // closing is part of a start
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_OpenAndUpgradeV8)->Unit(benchmark::kMillisecond)->Iterations(20);

// Times open, alter, commit and close, the same span as BM_OpenAndUpgradeV8 and with the same
// number of passes. The difference between the two is what DBAccess adds on top of the bare
// statements.
void BM_BareAlterStatementsFloor(benchmark::State& state)
{
    makePristine();
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        // Without the CREATE flag SQLite opens just an existing file and does not make an empty
        // one in its place.
        sqlite3_open_v2(QFile::encodeName(homeDb()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Takes the lock at once and lets all the statements share a single commit.
        sqlite3_exec(db, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr);
        for (const char* sql : kAlterStatements)
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
        // Closing is inside the timed part, as store.reset() is in the other benchmark.
        sqlite3_close(db);
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_BareAlterStatementsFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv);
}
