// Folders at realistic sizes: rebuilding the folder cache with 200 folders
// over 100,000 notes, and deleting a folder of 10,000 notes (with its notes,
// or keeping them) when two sync accounts keep rows for every note.

#include "StoreBenchMain.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kFolders = 200;
constexpr int kNotes = 100000;
// The other 90,000 notes are shared by 199 folders, about 452 in each, so folder 1 is some twenty
// times the size of the rest.
constexpr int kBigFolderNotes = 10000;   // all in folder 1

using StoreBench::workDir;

// This file is the template. The benchmarks work on copies of it in the home folder, so a deletion
// does not spoil it for the next pass.
QString pristinePath() { return workDir().filePath(QStringLiteral("pristine.db")); }
QString homeDb() { return DataHome::quiloFolder() + QStringLiteral("/notebase.db"); }

void execAll(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A latest-version database: kFolders folders, kNotes notes (kBigFolderNotes
// of them in folder 1, the rest spread over the others), a Drive and a
// note-service account with a row for every folder and note (half of the
// notes uploaded), and the note service's no-folder row.
bool makePristine()
{
    static bool made = false;
    static bool ok = false;
    if (made)
        return ok;
    // The flag is set before the work starts, so a failed attempt is not repeated. ok stays false
    // until the final copy has succeeded.
    made = true;
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return false;
    destroySharedStore();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(homeDb()).constData(), &db);
    execAll(db, "BEGIN");
    // The folders and notes below are inserted with explicit idx values from 1 up, so rows left by
    // the store's own setup have to go first or they could clash.
    execAll(db, "DELETE FROM notefolder");
    execAll(db, "DELETE FROM note");
    // The useridx values tie the sync rows below to their account: 1 for the google tables, 2 for
    // the ever tables.
    execAll(db, "INSERT INTO syncuserinfo (username, useridx, syncsite) VALUES ('drive', 1, 1), ('notes', 2, 2)");
    sqlite3_stmt* folder = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO notefolder (idx, title, regdate, orderidx, iconidx, theme, themetype, fontidx, fontsize, bgidx, "
        "listviewmode, listorder, listorder2, lock, sync, type, itemcount, desc) "
        "VALUES (?, ?, 1.78e9, ?, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 1, 0, 0, '')", -1, &folder, nullptr);
    for (int i = 1; i <= kFolders; ++i) {
        const std::string title = "Folder " + std::to_string(i);
        sqlite3_bind_int(folder, 1, i);
        sqlite3_bind_text(folder, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(folder, 3, i);
        sqlite3_step(folder);
        sqlite3_reset(folder);
    }
    sqlite3_finalize(folder);
    // The sync rows are derived from the folders just inserted, so this has to come after the
    // loop. Folder 7 gets the server id 'g7' here and 'e7' in the next statement.
    execAll(db, "INSERT INTO syncfolder_google (servfolderid, localfolderid, belocalupdated, dosync, useridx) "
                "SELECT 'g' || idx, idx, 0, 1, 1 FROM notefolder");
    execAll(db, "INSERT INTO syncfolder_ever (servfolderid, localfolderid, belocalupdated, dosync, useridx) "
                "SELECT 'e' || idx, idx, 0, 1, 2 FROM notefolder");
    execAll(db, "INSERT INTO syncfolder_ever (servfolderid, localfolderid, belocalupdated, dosync, useridx) "
                "VALUES ('e0', 0, 0, 1, 2)");

    sqlite3_stmt* note = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO note (idx, title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, settitle, "
        "createdate, duedate, notetype, priority, checked, nodate, editlock, html, repeatmode, alarm, alarmvalunit, "
        "alarmvalcount, tagids) VALUES (?, ?, ?, 1.7e9, ?, ?, 0, 16, 0, 0, 1.7e9, 0, ?, 0, 0, 1, 0, 0, 0, 0, 0, 14, '')",
        -1, &note, nullptr);
    std::string text;
    for (int i = 1; i <= kNotes; ++i) {
        // The modulo gives 0 to 198, so the result runs from 2 to 200 and folder 1 gets nothing
        // beyond its share. Note 10001 leaves 51 and lands in folder 53.
        const int folderIdx = i <= kBigFolderNotes ? 1 : 2 + (i % (kFolders - 1));
        const std::string title = "Note " + std::to_string(i);
        // The body is the title line and then 200 to 499 copies of one letter, so lengths vary but
        // repeat from run to run. Note 1 gets 237 times the letter b.
        text = title + "\n" + std::string(200 + (i * 37) % 300, char('a' + i % 26));
        sqlite3_bind_int(note, 1, i);
        sqlite3_bind_text(note, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(note, 3, folderIdx);
        sqlite3_bind_text(note, 4, text.c_str(), -1, SQLITE_TRANSIENT);
        // The summary is the first 80 bytes of the text. The text has more than 200 bytes, so the
        // length stays inside the buffer, and it is plain ASCII, so the cut cannot split a
        // character.
        sqlite3_bind_text(note, 5, text.c_str(), 80, SQLITE_TRANSIENT);
        // Every fifth note is a to-do (kind 1); all of them are undated.
        sqlite3_bind_int(note, 6, i % 5 == 0 ? 1 : 0);
        sqlite3_step(note);
        sqlite3_reset(note);
    }
    sqlite3_finalize(note);
    // Even notes count as uploaded and odd ones as still waiting. Note 2 gets the server id 'gn2'
    // and belocalupdated 0, note 1 an empty id and belocalupdated 1.
    execAll(db, "INSERT INTO syncnote_google (servnoteid, localnoteid, servparentfid, localparentfid, belocalupdated, "
                "useridx) SELECT CASE WHEN idx % 2 = 0 THEN 'gn' || idx ELSE '' END, idx, 'g' || folderidx, folderidx, "
                "CASE WHEN idx % 2 = 0 THEN 0 ELSE 1 END, 1 FROM note");
    execAll(db, "INSERT INTO syncnote_ever (servnoteid, localnoteid, servparentfid, localparentfid, belocalupdated, "
                "useridx) SELECT CASE WHEN idx % 2 = 0 THEN 'en' || idx ELSE '' END, idx, 'e' || folderidx, folderidx, "
                "CASE WHEN idx % 2 = 0 THEN 0 ELSE 1 END, 2 FROM note");
    execAll(db, "COMMIT");
    sqlite3_close(db);
    // The copy is taken after the commit and the close, when the connection has finished with the
    // file.
    ok = QFile::copy(homeDb(), pristinePath());
    return ok;
}

bool openFreshCopy()
{
    // The old store goes first because it works on the file that is about to be replaced.
    destroySharedStore();
    // QFile::copy does not overwrite an existing file, so the previous copy has to be removed or
    // the copying would fail.
    QFile::remove(homeDb());
    if (!QFile::copy(pristinePath(), homeDb()))
        return false;
    QString error;
    return createSharedStore(&error);
}

void BM_ReloadFolderList(benchmark::State& state)
{
    // The order matters: the fresh copy is made from the template that makePristine writes.
    if (!makePristine() || !openFreshCopy()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        gDBAccess->reloadFolderList();
        benchmark::DoNotOptimize(gDBAccess->getFolderList().size());
    }
    state.counters["folders"] = kFolders;
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_ReloadFolderList)->Unit(benchmark::kMillisecond);

void deleteBigFolder(benchmark::State& state, bool alsoDelNote)
{
    if (!makePristine()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        // A deletion uses up its database, so each pass needs a new copy. Copying and reopening
        // happen with the timer stopped, so only the deletion is measured.
        state.PauseTiming();
        if (!openFreshCopy()) {
            state.SkipWithError("could not copy the database");
            break;
        }
        // The folder is fetched anew in each pass because the store it came from has been
        // replaced. The local reference keeps the object alive during the deletion.
        auto folder = gDBAccess->getFolderWithIdx(1);
        state.ResumeTiming();
        if (!gDBAccess->deleteFolderByData(folder.get(), alsoDelNote)) {
            state.SkipWithError("the deletion failed");
            break;
        }
    }
    state.counters["notes"] = kBigFolderNotes;
}

void BM_DeleteFolderWithItsNotes(benchmark::State& state) { deleteBigFolder(state, true); }
// The count is fixed because the untimed copying costs real time in each pass, and an
// automatically chosen count could make the run very long.
BENCHMARK(BM_DeleteFolderWithItsNotes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteFolderKeepingNotes(benchmark::State& state) { deleteBigFolder(state, false); }
BENCHMARK(BM_DeleteFolderKeepingNotes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv);
}
