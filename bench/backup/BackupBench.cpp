// Writing and restoring a full backup of 10,000 notes with 2,000 pictures
// (and the restore of 20,000 notes with 4,000 pictures, to show that its
// time grows with the notes, not with their square), each beside its floor:
// `zip -P` and `unzip -P` on the same files in the same run.
//
// Throughput counters: bytes/s of note texts and pictures; "time_per_note"
// (seconds) compares the two restore sizes; "cpu_s" is the processor time of
// one run (ours: this process; the floors: the zip or unzip child), the fair
// comparison on a busy machine.

#include "BackupCorpus.h"
#include "ProcessCpu.h"
#include "StoreBenchMain.h"
#include "backup/BackupFunction.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "store/ports/BackupStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/resource.h>
#include <ctime>

namespace {

constexpr double kNow = 1781000000.0;

using BackupCorpus::quilo;

QByteArray noteText(int i)
{
    return QStringLiteral("Note %1: ").arg(i).toUtf8()
        + QByteArray("The quick brown fox jumps over the lazy dog; ").repeated(10);
}

struct Corpus {
    int notes = 0;
    qint64 bytes = 0;        // texts and pictures
    QString archiveName;     // in Documents
    QString filesDir;        // the same entries as plain files, for the floors
};

// The store filled with `notes` notes, every fifth with a picture; the
// archive written once; the entries as plain files for the floors.
Corpus& corpus(int notes)
{
    static QHash<int, Corpus> made;
    if (made.contains(notes))
        return made[notes];
    Corpus c;
    c.notes = notes;
    c.filesDir = StoreBench::workDir().filePath(QStringLiteral("files-%1").arg(notes));
    QDir().mkpath(c.filesDir);
    BackupCorpus::fill(notes, noteText, 5,
                       [&c](int i, const QByteArray& text, const QString& image, const QByteArray& picture) {
                           c.bytes += text.size();
                           QFile t(c.filesDir + QStringLiteral("/text_%1.txt").arg(i));
                           t.open(QIODevice::WriteOnly);
                           t.write(text);
                           if (image.isEmpty())
                               return;
                           QFile f(c.filesDir + QLatin1Char('/') + image);
                           f.open(QIODevice::WriteOnly);
                           f.write(picture);
                           c.bytes += picture.size();
                       });

    BackupFunction engine{BackupStore(*gDBAccess)};
    c.archiveName = engine.startBackup(0, {});
    Clock::advance(1);   // the next archive gets another name
    // The index as a plain file too, so that the floors handle the same entries.
    QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"),
                                                 ServiceConfig::backupPassword(),
                                                 DataHome::documents() + QLatin1Char('/') + c.archiveName,
                                                 QStringLiteral("noteinfo.xml"), QStringLiteral("-d"), c.filesDir});
    made.insert(notes, c);
    return made[notes];
}

void emptyStore()
{
    if (!gDBAccess->exec(QStringLiteral("DELETE FROM note")))
        qFatal("store set-up");
    for (const QString& f : QDir(quilo("image")).entryList(QDir::Files))
        QFile::remove(quilo("image/") + f);
}

void BM_BackupWrite(benchmark::State& state)
{
    Corpus& c = corpus(int(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        const double cpu0 = processCpu();
        BackupFunction engine{BackupStore(*gDBAccess)};
        const QString name = engine.startBackup(1, {});
        cpu += processCpu() - cpu0;
        if (name.isEmpty())
            state.SkipWithError("backup failed");
        state.PauseTiming();
        QFile::remove(quilo("backup/") + name);
        Clock::advance(1);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["cpu_s"] = cpu / double(state.iterations());
}
BENCHMARK(BM_BackupWrite)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor_BackupWrite(benchmark::State& state)
{
    Corpus& c = corpus(int(state.range(0)));
    const QString archive = StoreBench::workDir().filePath(QStringLiteral("floor.zip"));
    const double cpu0 = childrenCpu();
    for (auto _ : state) {
        QFile::remove(archive);
        // zip reads the names from its standard input, as many as there are.
        QProcess zip;
        zip.setWorkingDirectory(c.filesDir);
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), ServiceConfig::backupPassword(),
                                          archive, QStringLiteral("-@")});
        QStringList names = QDir(c.filesDir).entryList(QDir::Files);
        zip.write(names.join(QLatin1Char('\n')).toUtf8());
        zip.closeWriteChannel();
        zip.waitForFinished(-1);
        if (zip.exitCode() != 0)
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["cpu_s"] = (childrenCpu() - cpu0) / double(state.iterations());
}
BENCHMARK(BM_Floor_BackupWrite)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackupRead(benchmark::State& state)
{
    Corpus& c = corpus(int(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyStore();
        state.ResumeTiming();
        const double cpu0 = processCpu();
        BackupFunction engine{BackupStore(*gDBAccess)};
        if (engine.loadBackupFile(0, c.archiveName, {}) != BackupFunction::kMerged
            || engine.report().notesMerged != c.notes)
            state.SkipWithError("restore failed");
        cpu += processCpu() - cpu0;
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["time_per_note"] =
        benchmark::Counter(double(state.iterations()) * c.notes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BackupRead)->Arg(10000)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor_BackupRead(benchmark::State& state)
{
    Corpus& c = corpus(int(state.range(0)));
    const QString out = StoreBench::workDir().filePath(QStringLiteral("floor-out"));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
        const double cpu0 = childrenCpu();
        const int rc = QProcess::execute(QStringLiteral("unzip"),
                                         {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"),
                                          ServiceConfig::backupPassword(),
                                          DataHome::documents() + QLatin1Char('/') + c.archiveName,
                                          QStringLiteral("-d"), out});
        if (rc != 0)
            state.SkipWithError("unzip failed");
        cpu += childrenCpu() - cpu0;
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["time_per_note"] =
        benchmark::Counter(double(state.iterations()) * c.notes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Floor_BackupRead)->Arg(10000)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv, [] { Clock::setFixed(kNow); });
}
