// What a backup and a restore cost the screens: a store read as the UI
// thread makes it (a note by its index, through the store lock) timed again
// and again while a full backup, or the restore of such a backup, runs on a
// thread of its own; beside it the same reads with nothing else running.
// Two stores: 20,000 notes of half a kilobyte, and 2,000 notes of 100 KB.
//
// Counters: "max_wait_ms", the longest single read (one frame is 16 ms);
// "peak_rss_growth_mb", how far the process's peak resident memory rose
// above where it stood when the run began (VmHWM, reset first through
// /proc/self/clear_refs); "run_s", the backup's or restore's own time;
// "wal", whether the store kept a write-ahead log.

#include "BackupCorpus.h"
#include "StoreBenchMain.h"
#include "backup/BackupFunction.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "store/ports/BackupStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr double kNow = 1781000000.0;

using SteadyClock = std::chrono::steady_clock;

using BackupCorpus::quilo;

QByteArray noteText(int i, int bytes)
{
    const QByteArray head = QStringLiteral("Note %1: ").arg(i).toUtf8();
    const QByteArray line("The quick brown fox jumps over the lazy dog; ");
    return head + line.repeated(qMax(1, (bytes - int(head.size())) / int(line.size())));
}

// The shared store filled with `notes` notes of about `textBytes` each,
// every twentieth with a picture. Made once per shape.
void fillStore(int notes, int textBytes)
{
    static std::pair<int, int> made{0, 0};
    if (made == std::pair(notes, textBytes))
        return;
    destroySharedStore();
    QDir(DataHome::quiloFolder()).removeRecursively();
    QDir().mkpath(DataHome::quiloFolder());
    BackupCorpus::fill(notes, [textBytes](int i) { return noteText(i, textBytes); }, 20);
    made = {notes, textBytes};
}

// Kilobytes of a line of /proc/self/status ("VmHWM", "VmRSS").
qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Lets the peak resident memory start again from the present.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// One read as the UI thread makes it: a note through the store lock. The
// longest in ms.
struct UiReads {
    int notes = 0;
    int next = 1;
    double longestMs = 0;
    qint64 count = 0;
    void once()
    {
        const auto t0 = SteadyClock::now();
        const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(next);
        const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
        benchmark::DoNotOptimize(note);
        longestMs = std::max(longestMs, ms);
        ++count;
        next = next % notes + 1;
        // A screen reads now and then, not in a tight loop.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
};

// How long the last run of each kind took, for its floor.
double g_lastSeconds = 2.0;

// Runs `work` on a thread of its own while the UI-style reads go on; sets
// the counters. False when the work failed.
bool timeBeside(benchmark::State& state, int notes, const std::function<bool()>& work, const std::function<void()>& between)
{
    double longest = 0;
    qint64 growthKb = 0;
    double seconds = 0;
    bool ok = true;
    for (auto _ : state) {
        UiReads reads{notes};
        resetPeak();
        const qint64 rssAtStart = statusKb("VmRSS");
        std::atomic<bool> done{false};
        const auto t0 = SteadyClock::now();
        std::thread worker([&] {
            ok = work() && ok;
            done = true;
        });
        while (!done.load())
            reads.once();
        worker.join();
        seconds += std::chrono::duration<double>(SteadyClock::now() - t0).count();
        growthKb = std::max(growthKb, statusKb("VmHWM") - rssAtStart);
        longest = std::max(longest, reads.longestMs);
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
    g_lastSeconds = seconds / double(state.iterations());
    state.counters["max_wait_ms"] = longest;
    state.counters["peak_rss_growth_mb"] = double(growthKb) / 1024.0;
    state.counters["run_s"] = g_lastSeconds;
    state.counters["wal"] = gDBAccess->writeAheadLogOn() ? 1 : 0;
    return ok;
}

void BM_BackupUiRead(benchmark::State& state)
{
    const int notes = int(state.range(0));
    fillStore(notes, int(state.range(1)));
    QString name;
    const bool ok = timeBeside(
        state, notes,
        [&name] {
            BackupFunction engine{BackupStore(*gDBAccess)};
            name = engine.startBackup(1, {});
            return !name.isEmpty();
        },
        [&name] {
            QFile::remove(quilo("backup/") + name);
            Clock::advance(1);
        });
    if (!ok)
        state.SkipWithError("backup failed");
}

// A restore of the whole store's backup into the store emptied of notes.
void BM_RestoreUiRead(benchmark::State& state)
{
    const int notes = int(state.range(0));
    fillStore(notes, int(state.range(1)));
    BackupFunction maker{BackupStore(*gDBAccess)};
    const QString archive = maker.startBackup(0, {});
    Clock::advance(1);
    auto empty = [] {
        if (!gDBAccess->exec(QStringLiteral("DELETE FROM note")))
            qFatal("store set-up");
    };
    empty();
    const bool ok = timeBeside(
        state, notes,
        [&archive, notes] {
            BackupFunction engine{BackupStore(*gDBAccess)};
            return engine.loadBackupFile(0, archive, {}) == BackupFunction::kMerged
                && engine.report().notesMerged == notes;
        },
        empty);
    QFile::remove(DataHome::documents() + QLatin1Char('/') + archive);
    if (!ok)
        state.SkipWithError("restore failed");
}

// The same reads for as long as the last run took, with nothing beside them.
void BM_Floor_UiRead(benchmark::State& state)
{
    const int notes = int(state.range(0));
    fillStore(notes, int(state.range(1)));
    const double seconds = g_lastSeconds;
    timeBeside(
        state, notes,
        [seconds] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            return true;
        },
        [] {});
}

// Each shape's floor right after it, on the same store.
BENCHMARK(BM_BackupUiRead)->Args({20000, 512})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_UiRead)->Args({20000, 512})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupUiRead)->Args({2000, 100 * 1024})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_UiRead)->Args({2000, 100 * 1024})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreUiRead)->Args({20000, 512})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_UiRead)->Args({20000, 512})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreUiRead)->Args({2000, 100 * 1024})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_UiRead)->Args({2000, 100 * 1024})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv, [] { Clock::setFixed(kNow); });
}
