// Note writes at realistic sizes: 100,000 notes inserted in one bulk change
// (spread over 100 folders, every tenth with a tag, two sync accounts), and
// saving one note with five tags in a store of 100,000 notes and 1,000 tags.

#include "StoreBenchMain.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/StoreStartup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kNotes = 100000;
constexpr int kFolders = 100;
constexpr int kTags = 1000;

using StoreBench::workDir;

// Worked out on each call because the data home is set by DataHome::init inside runMain; a
// namespace-level constant would be computed before that, ahead of main.
QString homeDb() { return DataHome::quiloFolder() + QStringLiteral("/notebase.db"); }

// A started store on a fresh template database with the folders and accounts.
bool freshStore()
{
    // The shared store is shut down before its file is removed, so that createSharedStore starts
    // from no file and nothing still holds the old one. DBUpdate then runs before any row is
    // written.
    destroySharedStore();
    QFile::remove(homeDb());
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return false;
    gDBAccess->setNoteAlarmCanceller([](int) {});
    {
        StoreChange change(*gDBAccess, "bench_folders");
        if (!change.started())
            return false;
        for (int f = 1; f <= kFolders; ++f) {
            // arg() replaces every %1, so f = 1 gives idx 101, title 'Folder 101' and orderidx
            // 101. The offset of 100 has to match the 101 in noteNumber, or the notes would point
            // at folders that were not made here.
            if (!gDBAccess->exec(QStringLiteral("INSERT INTO notefolder (idx, title, orderidx, itemcount, lock, sync, type) "
                                                "VALUES (%1, 'Folder %1', %1, 0, 0, 1, 0)").arg(f + 100)))
                qFatal("store set-up");
        }
        if (!change.commit())
            return false;
    }
    for (int site : {1, 2}) {
        Data_SyncUser user;
        user.setUsername(QStringLiteral("user%1").arg(site));
        user.setSyncsite(site);
        if (!gDBAccess->insertSyncUser(user))
            return false;
    }
    return true;
}

// Everything follows from i, so each run writes the same notes. Note 70 gets type 1 (a multiple of
// 7), folder 101 + 70 = 171 and the tag "tag70". Tagged notes are multiples of ten, so i % kTags
// yields just 100 different names, tag0 to tag990.
Data_Note noteNumber(int i)
{
    Data_Note note;
    note.setNoteType(i % 7 == 0 ? 1 : 0);
    note.setFolderidx(101 + i % kFolders);
    note.setTitle(QStringLiteral("Note number %1").arg(i));
    note.setRegdate(1.7e9 + i);
    if (i % 10 == 0)
        note.setTags(QStringLiteral("00000|tag%1").arg(i % kTags));
    return note;
}

// False when the store refused any of it.
bool insertAll(int count)
{
    StoreChange change(*gDBAccess, "bench_notes");
    if (!change.started())
        return false;
    const QString text = QString(300, QLatin1Char('x'));
    bool ok = true;
    // The first refused insert clears ok and ends the loop, and the commit below is then not
    // reached.
    for (int i = 0; i < count && ok; ++i) {
        Data_Note note = noteNumber(i);
        ok = gDBAccess->insertNoteWithNoteData(note, text, text).has_value();
    }
    return ok && change.commit();   // refused: rolls back as it leaves
}

void BM_Insert100000NotesInOneBulkChange(benchmark::State& state)
{
    for (auto _ : state) {
        // Rebuilding the store stays off the clock, which leaves the inserts and their commit as
        // the measured work.
        state.PauseTiming();
        if (!freshStore()) {
            state.SkipWithError("no store");
            break;
        }
        state.ResumeTiming();
        if (!insertAll(kNotes)) {
            state.SkipWithError("inserts refused");
            break;
        }
    }
    state.counters["notes"] = kNotes;
    // The invariant rate multiplies kNotes by the iterations before dividing by the measured time,
    // so one pass of 4 seconds shows 25,000 notes/s.
    state.counters["notes/s"] = benchmark::Counter(kNotes, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Insert100000NotesInOneBulkChange)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveNoteWithFiveTags(benchmark::State& state)
{
    if (!freshStore()) {
        state.SkipWithError("no store");
        return;
    }
    if (!insertAll(kNotes)) {
        state.SkipWithError("inserts refused");
        return;
    }
    // 1,000 tags in all (the inserts made them from the every-tenth tags).
    {
        StoreChange change(*gDBAccess, "bench_tags");
        if (!change.started()) {
            state.SkipWithError("no transaction");
            return;
        }
        // Names all of tag0 to tag999, as the inserts used just the multiples of ten. The saves
        // below pick from this range.
        for (int t = 0; t < kTags; ++t) {
            if (gDBAccess->addTag(QStringLiteral("tag%1").arg(t), true) < 0) {
                state.SkipWithError("tags refused");
                return;
            }
        }
        if (!change.commit()) {
            state.SkipWithError("tags refused");
            return;
        }
    }

    std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(kNotes / 2);
    if (!note) {
        state.SkipWithError("no note");
        return;
    }
    // Even rounds use tags 0, 97, 194, 291 and 388, odd rounds 5, 102, 199, 296 and 393. The sets
    // share no tag, and the highest number stays below kTags.
    int round = 0;
    for (auto _ : state) {
        // Alternate two sets of five tags so that every save really changes them.
        const int base = (round++ % 2) * 5;
        QStringList pairs;
        for (int t = 0; t < 5; ++t)
            pairs << QStringLiteral("00000|tag%1").arg(base + t * 97);
        // The pairs become one flat list, "00000|tag0|00000|tag97|..." in the first round.
        note->setTags(pairs.join(QLatin1Char('|')));
        if (!gDBAccess->updateNoteWithNoteDataAndText(*note, QStringLiteral("edited text"),
                                                      QStringLiteral("edited text"), false)) {
            state.SkipWithError("save refused");
            break;
        }
    }
    state.counters["notes"] = kNotes;
    state.counters["tags"] = kTags;
}
BENCHMARK(BM_SaveNoteWithFiveTags)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv);
}
