// The calendar store at a realistic size: 5,000 events in one vdir, a third
// of them repeating (weekly, daily for a while, monthly, yearly), some with a
// changed occurrence, read and expanded over a 360-day window.

#include "bench/support/BenchCalendars.h"
#include "platform/calendarstore/EventStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace CalendarStore;

namespace {

constexpr int kEvents = 5000;
constexpr double kDay = 86400.0;
// 2026-12-12 03:00 UTC; a fixed now keeps runs comparable.
constexpr double kNow = 1797044400.0;

// Writes the vdir once per process.
const QString& vdir()
{
    static QTemporaryDir dir;
    static const QString root =
        BenchCalendars::writeVdir(dir.path() + QStringLiteral("/Calendars"), kEvents, kNow);
    return root;
}

// The same 5,000 events with the two files of runaway rules beside them (a
// rule that never matches, a series of a hundred secondly rules).
const QString& hostileVdir()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString r = BenchCalendars::writeVdir(dir.path() + QStringLiteral("/Calendars"), kEvents, kNow);
        for (const char* name : {"ics_secondly_feb30.ics", "ics_100_secondly_rrules.ics"})
            QFile::copy(QStringLiteral(VQ_CALSTORE_HOSTILE "/") + QLatin1String(name),
                        r + QStringLiteral("/work/") + QLatin1String(name));
        return r;
    }();
    return root;
}

std::unique_ptr<EventStore> openStore(const QString& root = vdir())
{
    EventStore::Options options;
    options.rootFolder = root;
    options.watchFolders = false;
    auto store = std::make_unique<EventStore>(options);
    QSemaphore done;
    store->requestAccessToEntityType(EntityType::Event, [&](bool, const QString&) { done.release(); });
    done.acquire();
    return store;
}

void BM_LoadVdir(benchmark::State& state)
{
    vdir();
    for (auto _ : state) {
        auto store = openStore();   // the last store of a root gone, the next reads afresh
        benchmark::DoNotOptimize(store->calendarsForEntityType(EntityType::Event).size());
    }
}
BENCHMARK(BM_LoadVdir)->Unit(benchmark::kMillisecond);

void BM_EventsIn360DayWindow(benchmark::State& state)
{
    auto store = openStore();
    const EventPredicate window =
        EventStore::predicateForEvents(kNow - 360 * kDay, kNow + 360 * kDay, std::nullopt);
    qsizetype found = 0;
    for (auto _ : state) {
        found = store->eventsMatchingPredicate(window).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["occurrences"] = double(found);
}
BENCHMARK(BM_EventsIn360DayWindow)->Unit(benchmark::kMillisecond);

void BM_EventsInOneMonth(benchmark::State& state)
{
    auto store = openStore();
    const EventPredicate month = EventStore::predicateForEvents(kNow, kNow + 31 * kDay, std::nullopt);
    qsizetype found = 0;
    for (auto _ : state) {
        found = store->eventsMatchingPredicate(month).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["occurrences"] = double(found);
}
BENCHMARK(BM_EventsInOneMonth)->Unit(benchmark::kMillisecond);

// BM_EventsIn360DayWindow with the runaway rules in the folder: within 2x of
// it. The first query, which spends the rules' budget and cuts them off, is
// BM_FirstQueryWithHostileRules (against BM_FirstQuery).
void BM_EventsIn360DayWindowWithHostileRules(benchmark::State& state)
{
    auto store = openStore(hostileVdir());
    const EventPredicate window =
        EventStore::predicateForEvents(kNow - 360 * kDay, kNow + 360 * kDay, std::nullopt);
    qsizetype found = 0;
    for (auto _ : state) {
        found = store->eventsMatchingPredicate(window).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["occurrences"] = double(found);
}
BENCHMARK(BM_EventsIn360DayWindowWithHostileRules)->Unit(benchmark::kMillisecond);

void firstQuery(benchmark::State& state, const QString& root)
{
    const EventPredicate window =
        EventStore::predicateForEvents(kNow - 360 * kDay, kNow + 360 * kDay, std::nullopt);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = openStore(root);   // read afresh: nothing cut off yet
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->eventsMatchingPredicate(window).size());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
void BM_FirstQuery(benchmark::State& state) { firstQuery(state, vdir()); }
BENCHMARK(BM_FirstQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_FirstQueryWithHostileRules(benchmark::State& state) { firstQuery(state, hostileVdir()); }
BENCHMARK(BM_FirstQueryWithHostileRules)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});   // the cut-off warnings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
