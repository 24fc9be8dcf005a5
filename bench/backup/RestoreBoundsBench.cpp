// Restores of archives that hold many tags or many folders, each into an
// empty store, beside its floor: `unzip -P` of the same archive in the same
// run.
//
//  - ManyTags: 5,000 notes of 100 different tags each (500,000 tags), an
//    archive of about 2 MB; TagsAtBound: 200 notes of 100 (20,000 tags).
//  - ManyFolders: 50,000 folder items (an archive of about 300 kB);
//    FoldersAtBound: 5,000.
//
// A restore that is still running after VQ_BENCH_CAP_S seconds (default 60)
// is stopped there. Counters: "notes_in" and "folders_in" what came in,
// "refused" 1 when the archive was refused before anything changed,
// "stopped" 1 when the cap stopped it, "cpu_s" the processor time of one run
// (ours: this process; the floor: the unzip child).

#include "ProcessCpu.h"
#include "StoreBenchMain.h"
#include "backup/BackupFunction.h"
#include "backup/NoteIndexXml.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"
#include "store/DBAccess.h"
#include "store/ports/BackupStore.h"
#include "toolkit/text/ZipArchive.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/resource.h>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

// Generates password-protected archives and times how long the restore engine and the unzip tool
// take over the same file. A kind name such as "ManyTags" links the two sides: archive() turns it
// into a file in Documents at the first request, and the restore and the unzip of that kind both
// read that file. restoreArchive() empties the shared store while timing is paused, then runs the
// engine beside a watcher thread that enforces the cap. The store has to exist before that, so
// main() passes its creation to the benchmark runner.
constexpr double kNow = 1781000000.0;

int capSeconds()
{
    // The conversion gives 0 for an unset or unreadable value, so those end in the default just as
    // zero and negatives do: "abc" gives 60, "5" gives 5.
    const int cap = qEnvironmentVariableIntValue("VQ_BENCH_CAP_S");
    return cap > 0 ? cap : 60;
}

// Writes an archive of these folder and note items (and a text per note) into Documents.
QString writeArchive(const QString& name, const QString& folderItems, int notes,
                     const std::function<QString(int)>& noteChildren)
{
    QDir().mkpath(DataHome::documents());
    ZipWriter zip;
    if (!zip.create(DataHome::documents() + QLatin1Char('/') + name))
        qFatal("archive");
    zip.setPassword(ServiceConfig::backupPassword().toLatin1());
    QString index = QStringLiteral("<velvetquilobackup><packversion>1</packversion><folder>") + folderItems
                  + QStringLiteral("</folder><note>");
    // The number i names the text entry and also goes to noteChildren, which sets it as the note's
    // idx, so note 7 goes with text_7.txt. The two must stay in step.
    for (int i = 1; i <= notes; ++i) {
        if (!zip.addData(QStringLiteral("Note %1").arg(i).toUtf8(), QStringLiteral("text_%1.txt").arg(i)))
            qFatal("entry");
        index += QStringLiteral("<noteitem>") + noteChildren(i) + QStringLiteral("</noteitem>");
    }
    index += QLatin1String("</note></velvetquilobackup>");
    if (!zip.addData(index.toUtf8(), QStringLiteral("noteinfo.xml")) || !zip.close())
        qFatal("index");
    return name;
}

// Tag numbers start at i * tagsEach, so no tag occurs twice in an archive: with 100 each, note 1
// gets tag100 to tag199 and note 2 tag200 to tag299. With tagsEach 0 the tag text is empty.
QString noteWithTags(int i, int tagsEach)
{
    Data_Note note;
    note.setIdx(i);
    note.setTitle(QStringLiteral("Note %1").arg(i));
    QStringList tags;
    for (int t = 0; t < tagsEach; ++t)
        tags << QStringLiteral("tag%1").arg(qint64(i) * tagsEach + t);
    QString out;
    NoteIndexXml::appendNoteChildren(out, note, {}, tags.join(QLatin1Char(',')), true);
    return out;
}

QString folderItems(int n)
{
    QString out;
    for (int i = 1; i <= n; ++i) {
        // One arg() call fills both %1 places, so idx and title share a number: for n = 5000 the
        // first item is 5000 and the last is 1.
        out += QStringLiteral("<folderitem><idx>%1</idx><title>Folder_%1</title><iconidx>0</iconidx><themeidx>0</themeidx>"
                              "<fontidx>0</fontidx><fontsize>16</fontsize><bgidx>0</bgidx><listviewmode>0</listviewmode>"
                              "<listorder>0</listorder><listorder2>0</listorder2><type>0</type><themetype>0</themetype>"
                              "<sync>1</sync></folderitem>")
                   .arg(n + 1 - i);   // descending, as the writer lists them
    }
    return out;
}

// Writes an archive only when its kind is first asked for, so kinds left out by a benchmark filter
// cost nothing. The reference points into the hash and a later insert may move the entry, so
// callers must be done with it before they ask for a new kind.
const QString& archive(const QString& kind)
{
    static QHash<QString, QString> made;
    auto it = made.find(kind);
    if (it != made.end())
        return *it;
    QString name;
    if (kind == QLatin1String("ManyTags"))
        name = writeArchive("tags500k.qlb", {}, 5000, [](int i) { return noteWithTags(i, 100); });
    else if (kind == QLatin1String("TagsAtBound"))
        name = writeArchive("tags20k.qlb", {}, 200, [](int i) { return noteWithTags(i, 100); });
    else if (kind == QLatin1String("ManyFolders"))
        name = writeArchive("folders50k.qlb", folderItems(50000), 1, [](int i) { return noteWithTags(i, 0); });
    else
        name = writeArchive("folders5k.qlb", folderItems(5000), 1, [](int i) { return noteWithTags(i, 0); });
    return *made.insert(kind, name);
}

// The store as it started: its own folders, no notes, no tags.
void emptyStore()
{
    // Evaluated at the first call, before a restore has added folders, and kept from then on. If
    // the store starts with folders 1 to 3, the last statement below deletes from 4 upwards.
    static const int lastOwnFolder = [] {
        int last = 0;
        for (const Data_Folder& f : BackupStore(*gDBAccess).getFolderListForSync())
            last = qMax(last, f.idx());
        return last;
    }();
    for (const QString& sql : {QStringLiteral("DELETE FROM note"), QStringLiteral("DELETE FROM taglist"),
                               QStringLiteral("DELETE FROM foldertaglist"),
                               QStringLiteral("DELETE FROM notefolder WHERE idx > %1").arg(lastOwnFolder)}) {
        if (!gDBAccess->exec(sql))
            qFatal("store set-up");
    }
    gDBAccess->resetTagDic();
}

void restoreArchive(benchmark::State& state, const QString& kind)
{
    const QString& name = archive(kind);
    double cpu = 0;
    int notesIn = 0, foldersIn = 0, refused = 0, stopped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyStore();
        state.ResumeTiming();
        const double cpu0 = processCpu();
        BackupFunction engine{BackupStore(*gDBAccess)};
        // The cap: a watcher stops the restore when it runs past it.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::thread watcher([&] {
            std::unique_lock lock(m);
            // The predicate is tested before sleeping, so a restore that ends before the watcher
            // starts to wait is not missed. The result is false only when the time ran out with
            // done still false, and only then is the engine stopped.
            if (!cv.wait_for(lock, std::chrono::seconds(capSeconds()), [&] { return done; }))
                engine.stopProcess();
        });
        engine.loadBackupFile(0, name, {});
        {
            std::lock_guard lock(m);
            done = true;
        }
        cv.notify_one();
        // The join comes before the report is read and before engine, m and cv go out of scope,
        // because the watcher uses them by reference.
        watcher.join();
        cpu += processCpu() - cpu0;
        const BackupReport& r = engine.report();
        notesIn = r.notesMerged;
        foldersIn = r.foldersCreated;
        stopped = r.failure == BackupReport::Failure::Stopped ? 1 : 0;
        // A failure counts as a refusal only if the cap did not cause it and no note was merged,
        // so stopped must be set first.
        refused = r.failed() && !stopped && r.notesMerged == 0 ? 1 : 0;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["notes_in"] = notesIn;
    state.counters["folders_in"] = foldersIn;
    state.counters["refused"] = refused;
    state.counters["stopped"] = stopped;
}

void unzipFloor(benchmark::State& state, const QString& kind)
{
    const QString& name = archive(kind);
    const QString out = StoreBench::workDir().filePath(QStringLiteral("out-") + kind);
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
        const double cpu0 = childrenCpu();
        // execute() returns once the child has ended and been waited for, which is when its time
        // shows up in childrenCpu(). A tool that can't be started gives a negative code and is
        // reported as a failure too.
        const int rc = QProcess::execute(QStringLiteral("unzip"),
                                         {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"),
                                          ServiceConfig::backupPassword(),
                                          DataHome::documents() + QLatin1Char('/') + name, QStringLiteral("-d"), out});
        if (rc != 0)
            state.SkipWithError("unzip failed");
        cpu += childrenCpu() - cpu0;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
}

void BM_RestoreManyTags(benchmark::State& state) { restoreArchive(state, "ManyTags"); }
void BM_Floor_RestoreManyTags(benchmark::State& state) { unzipFloor(state, "ManyTags"); }
void BM_RestoreTagsAtBound(benchmark::State& state) { restoreArchive(state, "TagsAtBound"); }
void BM_Floor_RestoreTagsAtBound(benchmark::State& state) { unzipFloor(state, "TagsAtBound"); }
void BM_RestoreManyFolders(benchmark::State& state) { restoreArchive(state, "ManyFolders"); }
void BM_Floor_RestoreManyFolders(benchmark::State& state) { unzipFloor(state, "ManyFolders"); }
void BM_RestoreFoldersAtBound(benchmark::State& state) { restoreArchive(state, "FoldersAtBound"); }
void BM_Floor_RestoreFoldersAtBound(benchmark::State& state) { unzipFloor(state, "FoldersAtBound"); }

// Wall time is reported because the floor works in a child process, whose effort this process's
// own CPU time leaves out.
BENCHMARK(BM_RestoreManyTags)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_RestoreManyTags)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreTagsAtBound)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_RestoreTagsAtBound)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreManyFolders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_RestoreManyFolders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreFoldersAtBound)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_RestoreFoldersAtBound)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv, [] {
        // The clock is fixed first, so the store is created and updated at the same time of day in
        // every run.
        Clock::setFixed(kNow);
        QString error;
        if (!createSharedStore(&error) || !DBUpdate(&error))
            qFatal("store");
    });
}
