// The tag list and the folder list editor at 100,000 notes: renaming and
// deleting a tag that 5,000 notes carry, and deleting a folder of 2,000 notes
// with its notes followed by the compaction. Each sits beside its floor: the
// same statements through the sqlite3 C API in one transaction (and VACUUM
// alone for the compaction).

#include "StoreBenchMain.h"
#include "settings/folderlist/FolderListEditor.h"
#include "settings/tags/TagListModel.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>

#include <optional>
#include <string>

namespace {

// Builds one seeded database per process, keeps it as a pristine file and lets each benchmark work
// on copies of it put where the app's store looks. The app benchmarks open such a copy through the
// shared store, hand the change to StoreWriter, then drain the writer and process events so that
// the answer has arrived before it is checked. The floor benchmarks open their copy with sqlite3
// alone. The shared store and a raw connection take turns on the same file, so the shared store is
// closed before the file is replaced or opened raw.
constexpr int kFolders = 50;
constexpr int kNotes = 100000;
// Multiples of 19 from 2,001 to 100,000 number 5,158, enough to reach this cap; the last note
// tagged is 96,995. Raising it above 5,158 would make the tag row's notecount larger than the
// number of notes that carry the tag.
constexpr int kTagged = 5000;          // notes carrying tag 1 ("Bench")
// These are tags 2 to 201. Each falls on exactly 100,000 / 200 = 500 notes, the notecount their
// rows are given.
constexpr int kOtherTags = 200;
constexpr int kBigFolderNotes = 2000;  // all in folder 1

using StoreBench::workDir;

QString pristinePath() { return workDir().filePath(QStringLiteral("pristine.db")); }
// The store opens its database at this path, so a copy placed here is what createSharedStore
// finds.
QString homeDb() { return DataHome::quiloFolder() + QStringLiteral("/notebase.db"); }
void execAll(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Five digits and a bar: tag 7 gives "00007|". The fixed width keeps a search for "00001|" from
// matching tag 201, which is "00201|".
std::string tagText(int tag) { char buf[16]; std::snprintf(buf, sizeof buf, "%05d|", tag); return buf; }

// Folders, notes (every 20th carrying tag 1 and one other tag, the others one
// other tag), the tag rows with their counts and per-folder rows.
bool makePristine()
{
    // The outcome of the first call is kept for the whole process. made is set before the work
    // starts, so a failed set-up is not tried again: later callers get false at once.
    static bool made = false;
    static bool ok = false;
    if (made)
        return ok;
    made = true;
    QString error;
    // No table is created in this function, so the inserts below rely on the store's opening and
    // update having put the schema in place.
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return false;
    destroySharedStore();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(homeDb()).constData(), &db);
    // One transaction around all the inserts; otherwise SQLite would commit each of the 100,000
    // notes on its own.
    execAll(db, "BEGIN");
    execAll(db, "DELETE FROM notefolder");
    execAll(db, "DELETE FROM note");
    execAll(db, "DELETE FROM taglist");
    execAll(db, "DELETE FROM foldertaglist");
    sqlite3_stmt* folder = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO notefolder (idx, title, regdate, orderidx, iconidx, theme, themetype, fontidx, fontsize, bgidx, "
        "listviewmode, listorder, listorder2, lock, sync, type, itemcount, desc) "
        "VALUES (?, ?, 1.78e9, ?, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 1, 0, 0, '')", -1, &folder, nullptr);
    for (int i = 1; i <= kFolders; ++i) {
        const std::string title = "Folder " + std::to_string(i);
        sqlite3_bind_int(folder, 1, i);
        // SQLITE_TRANSIENT makes SQLite take its own copy. A binding survives sqlite3_reset, while
        // title ends with this pass of the loop.
        sqlite3_bind_text(folder, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        // The order index equals idx, so folder 1 comes first; the folder delete benchmark counts
        // on that when it picks row 0.
        sqlite3_bind_int(folder, 3, i);
        sqlite3_step(folder);
        sqlite3_reset(folder);
    }
    sqlite3_finalize(folder);
    sqlite3_stmt* note = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO note (idx, title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, settitle, "
        "createdate, duedate, notetype, priority, checked, nodate, editlock, html, repeatmode, alarm, alarmvalunit, "
        "alarmvalcount, tagids) VALUES (?, ?, ?, 1.7e9, ?, ?, 0, 16, 0, 0, 1.7e9, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 14, ?)",
        -1, &note, nullptr);
    std::string text;
    int taggedSoFar = 0;
    for (int i = 1; i <= kNotes; ++i) {
        // The first 2,000 notes go to folder 1, the others in turn to folders 2 to 50. Note 2,001
        // gives 2001 % 49 = 41 and so folder 43. The 98,000 others fill 49 folders evenly, 2,000
        // each.
        const int folderIdx = i <= kBigFolderNotes ? 1 : 2 + (i % (kFolders - 1));
        const std::string title = "Note " + std::to_string(i);
        // The filler is 200 to 499 letters long and depends on i alone, so each run has the same
        // text. Note 1 gets 200 + 37 = 237 times the letter b.
        text = title + "\n" + std::string(200 + (i * 37) % 300, char('a' + i % 26));
        const int other = 2 + i % kOtherTags;
        // Tag 1 on every 19th note outside folder 1, kTagged in all.
        const bool tagged = i > kBigFolderNotes && i % 19 == 0 && taggedSoFar < kTagged;
        taggedSoFar += tagged ? 1 : 0;
        // Tag 1 stands first, with two bars after it: with tag 7 the text is "00001||00007|",
        // without tag 1 just "00007|". The per-folder count below and the erase in floorDeleteTag
        // both depend on this form.
        std::string tags = tagged ? tagText(1).substr(0, 5) + "||" + tagText(other) : tagText(other);
        sqlite3_bind_int(note, 1, i);
        sqlite3_bind_text(note, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(note, 3, folderIdx);
        sqlite3_bind_text(note, 4, text.c_str(), -1, SQLITE_TRANSIENT);
        // The summary is the first 80 bytes. The text is longer than 200 bytes, so this never
        // reads past its end, and it is plain ASCII, so no character is cut in two.
        sqlite3_bind_text(note, 5, text.c_str(), 80, SQLITE_TRANSIENT);
        sqlite3_bind_text(note, 6, tags.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(note);
        sqlite3_reset(note);
    }
    sqlite3_finalize(note);
    // Folders were inserted with itemcount 0; the true counts can only be taken once the notes are
    // in.
    execAll(db, "UPDATE notefolder SET itemcount = (SELECT COUNT(*) FROM note WHERE folderidx = notefolder.idx)");
    sqlite3_stmt* tag = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO taglist (idx, tag, notecount) VALUES (?, ?, ?)", -1, &tag, nullptr);
    for (int t = 1; t <= kOtherTags + 1; ++t) {
        const std::string name = t == 1 ? "Bench" : "Tag " + std::to_string(t);
        sqlite3_bind_int(tag, 1, t);
        sqlite3_bind_text(tag, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(tag, 3, t == 1 ? kTagged : kNotes / kOtherTags);
        sqlite3_step(tag);
        sqlite3_reset(tag);
    }
    sqlite3_finalize(tag);
    // Tag 1 is at the front wherever it occurs, so the pattern needs no leading wildcard. Folder 1
    // has no tagged note and gets no row.
    execAll(db, "INSERT INTO foldertaglist (tag, notecount, folderidx) "
                "SELECT 'Bench', COUNT(*), folderidx FROM note WHERE tagids LIKE '00001||%' GROUP BY folderidx");
    execAll(db, "COMMIT");
    sqlite3_close(db);
    // Only this one file is copied, so the commit and the close must come first for the copy to
    // hold all the rows.
    ok = QFile::copy(homeDb(), pristinePath());
    return ok;
}

// Puts an untouched database under the shared store. The old store is closed first so that its
// file is not replaced while open. False means that the copy or the opening failed.
bool openFreshCopy()
{
    destroySharedStore();
    // QFile::copy does not overwrite an existing file, so the old one has to go first.
    QFile::remove(homeDb());
    if (!QFile::copy(pristinePath(), homeDb()))
        return false;
    QString error;
    return createSharedStore(&error);
}

// A fresh copy opened with the C API only.
sqlite3* openRawCopy()
{
    destroySharedStore();
    QFile::remove(homeDb());
    if (!QFile::copy(pristinePath(), homeDb()))
        return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(homeDb()).constData(), &db) != SQLITE_OK)
        return nullptr;
    // The caller owns the connection and ends it with sqlite3_close.
    return db;
}

// Counts the notes carrying tag 1 straight from the file, through a connection of its own, so the
// result does not depend on what a model or the store believes. "00001||00007|" matches, "00007|"
// does not.
int taggedCount()
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(homeDb()).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM note WHERE tagids LIKE '%00001|%'", -1, &st, nullptr);
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// ---- Rename ----------------------------------------------------------------

void BM_RenameTag(benchmark::State& state)
{
    // One copy serves all passes, since a rename uses nothing up: the tag keeps its row and its
    // notes, and the next pass renames it again.
    if (!makePristine() || !openFreshCopy()) {
        state.SkipWithError("could not make the database");
        return;
    }
    TagListModel model;
    model.load();
    int n = 0;
    for (auto _ : state) {
        // Row 0 is "Bench" (or its new name), first by name.
        const QString name = QStringLiteral("Bench %1").arg(++n);
        std::optional<TagListModel::Rename> outcome;
        model.rename(0, name, [&](TagListModel::Rename o) { outcome = o; });
        // The writer runs it; its answer comes through the event loop.
        StoreWriter::shared().drain();
        QCoreApplication::processEvents();
        // An empty optional also differs from Renamed, so a rename whose answer never came counts
        // as failed too.
        if (outcome != TagListModel::Rename::Renamed) {
            state.SkipWithError("the rename failed");
            break;
        }
    }
    state.counters["tagged"] = kTagged;
}
BENCHMARK(BM_RenameTag)->Unit(benchmark::kMillisecond);

// Notes refer to a tag by number, so a rename touches none of the 5,000 carrying notes: just the
// tag's own row and its rows in foldertaglist, which hold the name as text.
void BM_Floor_RenameTag(benchmark::State& state)
{
    if (!makePristine()) {
        state.SkipWithError("could not make the database");
        return;
    }
    sqlite3* db = openRawCopy();
    std::string old = "Bench";
    int n = 0;
    for (auto _ : state) {
        const std::string name = "Bench " + std::to_string(++n);
        execAll(db, "BEGIN IMMEDIATE");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT idx, tag FROM taglist ORDER BY tag COLLATE NOCASE", -1, &st, nullptr);
        // Reads the sorted list to its end and keeps nothing, so that the cost of the read is in
        // the floor.
        while (sqlite3_step(st) == SQLITE_ROW) {}
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "UPDATE taglist SET tag=? WHERE idx=?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 1);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "UPDATE foldertaglist SET tag=? WHERE tag = ? COLLATE NOCASE", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, old.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        execAll(db, "COMMIT");
        // The folder rows are found by name, so the next pass must look for the name just written:
        // "Bench" becomes "Bench 1", then "Bench 1" becomes "Bench 2". Without this, passes from
        // the second on would match no folder rows.
        old = name;
    }
    sqlite3_close(db);
    state.counters["tagged"] = kTagged;
}
BENCHMARK(BM_Floor_RenameTag)->Unit(benchmark::kMillisecond);

// ---- Delete a tag ----------------------------------------------------------

void BM_DeleteTag(benchmark::State& state)
{
    if (!makePristine()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A delete uses up its tag, so each pass starts from a new copy; copying, opening and
        // loading stay outside the timing.
        if (!openFreshCopy()) {
            state.SkipWithError("could not copy the database");
            break;
        }
        TagListModel model;
        model.load();
        state.ResumeTiming();
        // Two flags tell an answer of false from no answer at all. The callback holds references
        // to them, so it has to run before this pass ends, which the drain and the event
        // processing below bring about.
        bool answered = false;
        bool deleted = false;
        model.deleteTag(0, [&](bool ok) {
            answered = true;
            deleted = ok;
        });
        // The writer runs it; its answer comes through the event loop.
        StoreWriter::shared().drain();
        QCoreApplication::processEvents();
        if (!answered || !deleted) {
            state.SkipWithError("the delete failed");
            break;
        }
    }
    destroySharedStore();
    // Each pass replaces the file, so this checks the database of the last pass.
    if (taggedCount() != 0)
        state.SkipWithError("notes still carry the tag");
    state.counters["tagged"] = kTagged;
}
// The pass count is fixed because the library would otherwise choose it from the timed part alone,
// leaving out the copying of the whole database before each pass.
BENCHMARK(BM_DeleteTag)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows changed by hand: the tag row, its folder rows, each carrying
// note's tag text and its folder's counts, in one transaction; then VACUUM.
void floorDeleteTag(sqlite3* db)
{
    execAll(db, "BEGIN IMMEDIATE");
    execAll(db, "DELETE FROM taglist WHERE idx=1");
    execAll(db, "DELETE FROM foldertaglist WHERE tag = 'Bench' COLLATE NOCASE");
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT idx, tagids FROM note WHERE tagids LIKE ?", -1, &find, nullptr);
    // The pattern is a literal that lives as long as the program, so SQLite need not copy it.
    sqlite3_bind_text(find, 1, "%00001|%", -1, SQLITE_STATIC);
    sqlite3_stmt* upd = nullptr;
    sqlite3_prepare_v2(db, "UPDATE note SET tagids=? WHERE idx=?", -1, &upd, nullptr);
    // The rows are changed while the same table is being read. A changed row no longer matches the
    // pattern, so it cannot come up a second time.
    while (sqlite3_step(find) == SQLITE_ROW) {
        const int idx = sqlite3_column_int(find, 0);
        // The pointer from sqlite3_column_text holds only until the next step, hence the copy into
        // a string.
        std::string tags(reinterpret_cast<const char*>(sqlite3_column_text(find, 1)));
        // Seven characters go, the five digits and both bars: "00001||00007|" becomes "00007|",
        // the form of a note that never had tag 1.
        const auto at = tags.find("00001||");
        if (at != std::string::npos)
            tags.erase(at, 7);
        sqlite3_bind_text(upd, 1, tags.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(upd, 2, idx);
        sqlite3_step(upd);
        sqlite3_reset(upd);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(upd);
    execAll(db, "COMMIT");
}

void BM_Floor_DeleteTag(benchmark::State& state)
{
    if (!makePristine()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = openRawCopy();
        state.ResumeTiming();
        floorDeleteTag(db);
        // VACUUM cannot run inside a transaction, so it follows the COMMIT that ends
        // floorDeleteTag.
        execAll(db, "VACUUM");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["tagged"] = kTagged;
}
BENCHMARK(BM_Floor_DeleteTag)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Delete a folder with its notes ----------------------------------------

void BM_DeleteFolderWithNotes(benchmark::State& state)
{
    if (!makePristine()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!openFreshCopy()) {
            state.SkipWithError("could not copy the database");
            break;
        }
        FolderListEditor editor = FolderListEditor::makeEditor({}, {});
        state.ResumeTiming();
        editor.beginDelete(0);   // folder 1, first in order
        QString title;
        editor.confirmation(&title);
        if (!editor.deletePending(true)) {
            state.SkipWithError("the delete failed");
            break;
        }
        // The delete is done when the writer has committed it and the store
        // has given the space back (at close), as the floor's VACUUM does.
        StoreWriter::shared().drain();
        QCoreApplication::processEvents();
        // This has to be asked before destroySharedStore, while the store is still there. No store
        // at all counts as a delete that did not commit.
        const bool compacts = gDBAccess && gDBAccess->compactionRequested();
        destroySharedStore();
        if (!compacts) {
            state.SkipWithError("the delete did not commit");
            break;
        }
    }
    state.counters["notes"] = kBigFolderNotes;
}
BENCHMARK(BM_DeleteFolderWithNotes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Floor_DeleteFolderWithNotes(benchmark::State& state)
{
    if (!makePristine()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = openRawCopy();
        state.ResumeTiming();
        execAll(db, "BEGIN IMMEDIATE");
        // Must run before the notes are deleted, or the count would be 0. The printf rebuilds the
        // stored form, '%00007|%' for tag 7. Folder 1 holds ten notes of each of the 200 other
        // tags, so their counts go from 500 to 490, while tag 1 loses none.
        execAll(db, "UPDATE taglist SET notecount = notecount - (SELECT COUNT(*) FROM note WHERE folderidx=1 "
                    "AND tagids LIKE '%' || printf('%05d', taglist.idx) || '|%')");
        execAll(db, "DELETE FROM foldertaglist WHERE folderidx=1");
        execAll(db, "DELETE FROM note WHERE folderidx=1");
        execAll(db, "DELETE FROM notefolder WHERE idx=1");
        // Closes the gap the folder leaves in the order: 2 becomes 1, and so on up to 50, which
        // becomes 49.
        execAll(db, "UPDATE notefolder SET orderidx = orderidx - 1 WHERE orderidx > 1");
        execAll(db, "COMMIT");
        execAll(db, "VACUUM");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["notes"] = kBigFolderNotes;
}
BENCHMARK(BM_Floor_DeleteFolderWithNotes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The compaction alone, on the copy after the folder's rows went.
void BM_Floor_VacuumAlone(benchmark::State& state)
{
    if (!makePristine()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = openRawCopy();
        // The rows go before the timing resumes, so the time holds the VACUUM alone, with the
        // pages of 2,000 notes to give back.
        execAll(db, "DELETE FROM note WHERE folderidx=1");
        state.ResumeTiming();
        execAll(db, "VACUUM");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Floor_VacuumAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv);
}
