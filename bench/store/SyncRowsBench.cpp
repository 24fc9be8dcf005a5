// Sync bookkeeping at a realistic size: seeding a newly signed-in account on a
// store of 100,000 notes, and the engines' lookups of notes by server id, with
// and without the index that ensureSyncRowIndexes adds.

#include "StoreBenchMain.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

constexpr int kNotes = 100000;
constexpr int kFolders = 100;
constexpr int kTags = 500;

using StoreBench::workDir;

// Lives in the process-long temporary folder, so the benchmarks here can share one prepared file.
QString pristinePath() { return workDir().filePath(QStringLiteral("pristine-v17.db")); }
QString homeDb() { return DBAccess::databasePath(); }

// A reset statement can be stepped again but keeps its bound values, so callers bind every
// parameter anew for each row.
void run(sqlite3* db, sqlite3_stmt* st)
{
    sqlite3_step(st);
    sqlite3_reset(st);
    (void)db;
}

// A store at the latest version with kNotes notes in kFolders folders, kTags
// tags and one older account (useridx 1) whose rows are all uploaded.
void makePristine()
{
    // Building the store is slow, so the first benchmark to ask does it and later calls return at
    // once, using the file already there.
    static bool made = false;
    if (made)
        return;
    made = true;
    // The store object lives in the block below just long enough to create and upgrade the file;
    // it is closed before the raw connection opens the same file.
    QFile::remove(homeDb());
    {
        QString error;
        auto store = DBAccess::create(&error);
        if (!store || !store->runUpgrade(&error))
            qFatal("cannot make the store: %s", qPrintable(error));
    }
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(homeDb()).constData(), &db);
    // Clears whatever notes and folders the new store came with, so that the count checked in
    // BM_SeedNewAccount is exactly kNotes. The transaction opened here runs until the COMMIT that
    // ends the account script, which spares a commit for each row.
    sqlite3_exec(db, "BEGIN; DELETE FROM note; DELETE FROM notefolder;", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO notefolder (idx, title, regdate, orderidx, sync, type) VALUES (?, 'Folder', ?, ?, 1, 0)",
                       -1, &st, nullptr);
    for (int i = 1; i <= kFolders; ++i) {
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_double(st, 2, 1.7e9 + i);
        sqlite3_bind_int(st, 3, i);
        run(db, st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO note (idx, title, folderidx, regdate, text) VALUES (?, ?, ?, ?, 'text')", -1, &st,
                       nullptr);
    for (int i = 1; i <= kNotes; ++i) {
        const std::string title = "Note " + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        // SQLITE_TRANSIENT makes SQLite copy the text, since title is gone after this pass.
        sqlite3_bind_text(st, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        // Gives 0 to 100, one value more than there are folders: note 100 goes to folder 100, note
        // 101 to 0, which no folder row has, and note 102 to folder 1.
        sqlite3_bind_int(st, 3, i % (kFolders + 1));
        sqlite3_bind_double(st, 4, 1.7e9 + i);
        run(db, st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO taglist (idx, tag, notecount) VALUES (?, ?, 1)", -1, &st, nullptr);
    for (int i = 1; i <= kTags; ++i) {
        const std::string name = "tag " + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        run(db, st);
    }
    sqlite3_finalize(st);
    // The older account, already in step with its server.
    sqlite3_exec(db,
                 "INSERT INTO syncuserinfo (username, useridx, syncsite) VALUES ('old|us', 1, 2);"
                 "INSERT INTO syncnote_ever (servnoteid, localnoteid, servupdate, localupdate, servparentfid, "
                 "  localparentfid, belocalupdated, beservupdated, useridx) "
                 "  SELECT 'srv-' || idx, idx, regdate, regdate, 'sf-' || folderidx, folderidx, 0, 0, 1 FROM note;"
                 "INSERT INTO syncfolder_ever (servfolderid, localfolderid, servupdate, localupdate, belocalupdated, "
                 "  beservupdated, dosync, useridx) SELECT 'sf-' || idx, idx, regdate, regdate, 0, 0, 1, 1 FROM notefolder;"
                 "COMMIT;",
                 nullptr, nullptr, nullptr);
    // Closed before copying, so the copy is taken from a finished file with no connection at work
    // on it.
    sqlite3_close(db);
    QFile::remove(pristinePath());
    QFile::copy(homeDb(), pristinePath());
}

std::unique_ptr<DBAccess> freshStore()
{
    // QFile::copy does not overwrite, so the old file has to go first. Any earlier store on this
    // path must be closed by then. The copy is already upgraded, hence no runUpgrade here.
    QFile::remove(homeDb());
    QFile::copy(pristinePath(), homeDb());
    QString error;
    auto store = DBAccess::create(&error);
    if (!store)
        qFatal("cannot open the store: %s", qPrintable(error));
    return store;
}

// A newly signed-in note-service account: a row for every folder, note and tag.
void BM_SeedNewAccount(benchmark::State& state)
{
    makePristine();
    for (auto _ : state) {
        // Copying the file, opening it and adding the account are left out of the time; seeding
        // alone is measured.
        state.PauseTiming();
        auto store = freshStore();
        Data_SyncUser user;
        user.setUsername(QStringLiteral("new|us"));
        user.setSyncsite(2);
        if (!store->insertSyncUser(user)) {
            state.SkipWithError("account refused");
            return;
        }
        state.ResumeTiming();
        if (!store->syncEvernoteAllData(user)) {
            state.SkipWithError("seeding failed");
            break;
        }
        state.PauseTiming();
        // The older account has 100,000 note rows of its own, so counting both accounts together
        // would give 200,000 and fail here.
        if (store->getNoteListSyncDB(user).size() != kNotes)
            state.SkipWithError("wrong number of note rows");
        // Closes the store off the clock, before the next pass replaces its file.
        store.reset();
        state.ResumeTiming();
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_SeedNewAccount)->Unit(benchmark::kMillisecond)->Iterations(5);

// Refreshing the account that already has rows for everything.
void BM_SeedExistingAccount(benchmark::State& state)
{
    makePristine();
    // One store serves all the passes: the account has its rows from the start, so no fresh copy
    // is needed between them.
    auto store = freshStore();
    // Dereferenced without a check: the name and site must stay the same as in the account row
    // makePristine writes.
    Data_SyncUser user = *store->getUserWithUsername(QStringLiteral("old|us"), 2);
    for (auto _ : state) {
        if (!store->syncEvernoteAllData(user)) {
            state.SkipWithError("seeding failed");
            break;
        }
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_SeedExistingAccount)->Unit(benchmark::kMillisecond)->Iterations(5);

// state.range(0) lookups of random server note ids; range(1) 1 with the index.
void BM_LookupByServerNoteId(benchmark::State& state)
{
    makePristine();
    auto store = freshStore();
    if (state.range(1))
        if (!store->ensureSyncRowIndexes())
            qFatal("store set-up");
    Data_SyncUser user = *store->getUserWithUsername(QStringLiteral("old|us"), 2);
    // A fixed seed gives both variants the same sequence, so the 1,000 ids looked up without the
    // index are also the first 1,000 looked up with it. Later passes go on in the sequence with
    // new ids.
    std::mt19937 random(42);
    // Both ends are included, matching the ids 'srv-1' to 'srv-100000' from makePristine. Each
    // lookup should therefore find a note, which the count below verifies.
    std::uniform_int_distribution<int> pick(1, kNotes);
    const int lookups = int(state.range(0));
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < lookups; ++i)
            found += store->getNoteFromSyncDBByServerNoteIdx(QStringLiteral("srv-%1").arg(pick(random)), user) ? 1 : 0;
        if (found != lookups)
            state.SkipWithError("a lookup failed");
    }
    // Counts lookups, not passes: 5 passes of 10,000 make 50,000 items. This is what makes the two
    // variants comparable despite their different sizes.
    state.SetItemsProcessed(state.iterations() * lookups);
    state.counters["notes"] = kNotes;
}
// Without the index each lookup scans the table, so that run does a tenth of
// the lookups; compare items per second.
BENCHMARK(BM_LookupByServerNoteId)->Args({1000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LookupByServerNoteId)->Args({10000, 1})->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv);
}
