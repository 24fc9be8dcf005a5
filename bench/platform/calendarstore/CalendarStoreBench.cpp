// The calendar store at a realistic size: 5,000 events in one vdir, a third
// of them repeating (weekly, daily for a while, monthly, yearly), some with a
// changed occurrence, read and expanded over a 360-day window.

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

QString stamp(double seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Writes the vdir once per process.
const QString& vdir()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString r = dir.path() + QStringLiteral("/Calendars");
        const char* names[] = {"work", "home", "family", "sports"};
        for (const char* n : names) {
            QDir().mkpath(r + QLatin1Char('/') + QLatin1String(n));
            QFile f(r + QLatin1Char('/') + QLatin1String(n) + QStringLiteral("/displayname"));
            f.open(QIODevice::WriteOnly);
            f.write(n);
        }
        for (int i = 0; i < kEvents; ++i) {
            // Starts spread over two years around now, on the quarter hour.
            const double start = kNow - 365 * kDay + double((i * 7919) % (730 * 96)) * 900.0;
            QString rule;
            switch (i % 12) {
            case 0: case 1: rule = QStringLiteral("RRULE:FREQ=WEEKLY\n"); break;
            case 2: rule = QStringLiteral("RRULE:FREQ=DAILY;COUNT=30\n"); break;
            case 3: rule = QStringLiteral("RRULE:FREQ=MONTHLY;INTERVAL=1\n"); break;
            case 4: rule = QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH\n"); break;
            case 5: rule = QStringLiteral("RRULE:FREQ=YEARLY\n"); break;
            default: break;
            }
            const QString uid = QStringLiteral("bench-%1@example.com").arg(i);
            QString text = QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//bench//EN\nBEGIN:VEVENT\n"
                                          "UID:%1\nDTSTAMP:%2\nDTSTART:%3\nDTEND:%4\nSUMMARY:일정 %5\n%6END:VEVENT\n")
                               .arg(uid, stamp(kNow), stamp(start), stamp(start + 3600), QString::number(i), rule);
            if (i % 12 == 0) {   // one occurrence moved by a day
                text += QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTAMP:%2\nRECURRENCE-ID:%3\nDTSTART:%4\n"
                                       "DTEND:%5\nSUMMARY:옮긴 일정 %6\nEND:VEVENT\n")
                            .arg(uid, stamp(kNow), stamp(start + 14 * kDay), stamp(start + 15 * kDay),
                                 stamp(start + 15 * kDay + 3600), QString::number(i));
            }
            text += QStringLiteral("END:VCALENDAR\n");
            QFile f(r + QLatin1Char('/') + QLatin1String(names[i % 4]) + QLatin1Char('/') + uid + QStringLiteral(".ics"));
            f.open(QIODevice::WriteOnly);
            f.write(text.toUtf8());
        }
        return r;
    }();
    return root;
}

std::unique_ptr<EventStore> openStore()
{
    EventStore::Options options;
    options.rootFolder = vdir();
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
