// Restoring an archive of 65,535 tiny entries (65,534 one-line notes and the
// index) into an empty store, beside its floor: `unzip -P` of the same
// archive in the same run. Each text is looked up three times (checked,
// compared for duplicates, merged), so the time shows whether a lookup costs
// the same whatever the number of entries.
//
// Counters: "time_per_entry" (seconds); "cpu_s" the processor time of one run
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
#include <ctime>

namespace {

constexpr double kNow = 1781000000.0;
constexpr int kEntries = 65535;
constexpr int kNotes = kEntries - 1;

// The archive in Documents, written once: a text entry per note, then the index.
const QString& archiveName()
{
    static const QString name = [] {
        const QString n = QStringLiteral("tiny.qlb");
        QDir().mkpath(DataHome::documents());
        ZipWriter zip;
        if (!zip.create(DataHome::documents() + QLatin1Char('/') + n))
            qFatal("archive");
        zip.setPassword(ServiceConfig::backupPassword().toLatin1());
        QString index = QStringLiteral("<velvetquilobackup><packversion>1</packversion><folder></folder><note>");
        for (int i = 1; i <= kNotes; ++i) {
            const QString title = QStringLiteral("Entry %1").arg(i);
            if (!zip.addData(title.toUtf8(), QStringLiteral("text_%1.txt").arg(i)))
                qFatal("entry");
            Data_Note note;
            note.setIdx(i);
            note.setTitle(title);
            index += QLatin1String("<noteitem>");
            NoteIndexXml::appendNoteChildren(index, note, {}, {}, true);
            index += QLatin1String("</noteitem>");
        }
        index += QLatin1String("</note></velvetquilobackup>");
        if (!zip.addData(index.toUtf8(), QStringLiteral("noteinfo.xml")) || !zip.close())
            qFatal("index");
        return n;
    }();
    return name;
}

void BM_RestoreTinyEntries(benchmark::State& state)
{
    const QString& name = archiveName();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!gDBAccess->exec(QStringLiteral("DELETE FROM note")))
            state.SkipWithError("store set-up");
        state.ResumeTiming();
        const double cpu0 = processCpu();
        BackupFunction engine{BackupStore(*gDBAccess)};
        if (engine.loadBackupFile(0, name, {}) != BackupFunction::kMerged || engine.report().notesMerged != kNotes)
            state.SkipWithError("restore failed");
        cpu += processCpu() - cpu0;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["time_per_entry"] =
        benchmark::Counter(double(state.iterations()) * kEntries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RestoreTinyEntries)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor_RestoreTinyEntries(benchmark::State& state)
{
    const QString& name = archiveName();
    const QString out = StoreBench::workDir().filePath(QStringLiteral("tiny-out"));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
        const double cpu0 = childrenCpu();
        const int rc = QProcess::execute(QStringLiteral("unzip"),
                                         {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"),
                                          ServiceConfig::backupPassword(),
                                          DataHome::documents() + QLatin1Char('/') + name, QStringLiteral("-d"), out});
        if (rc != 0)
            state.SkipWithError("unzip failed");
        cpu += childrenCpu() - cpu0;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["time_per_entry"] =
        benchmark::Counter(double(state.iterations()) * kEntries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Floor_RestoreTinyEntries)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv, [] {
        Clock::setFixed(kNow);
        QString error;
        if (!createSharedStore(&error) || !DBUpdate(&error))
            qFatal("store");
    });
}
