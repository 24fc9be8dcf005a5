// Lunar conversions at the month calendar's and the holiday list's scale, and
// the stepping of a daily repeat over ten years (the roll-forward's pattern:
// one occurrence at a time, and one jump over the whole gap).

#include "platform/core/Clock.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/dates/LunarCal.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SolarToLunar_1M(benchmark::State& state)
{
    for (auto _ : state) {
        long sum = 0;
        // 1,000,000 dates spread over the whole table: years 1841..2043.
        for (int i = 0; i < 1000000; ++i) {
            const int year = 1842 + i % 202;
            const int month = 1 + (i / 202) % 12;
            const int day = 1 + (i / (202 * 12)) % 28;
            LunarCal c;
            c.SolarToLunar(year, month, day);
            sum += c.lunarDay();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_SolarToLunar_1M)->Unit(benchmark::kMillisecond);

void BM_LunarToSolar_1M(benchmark::State& state)
{
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < 1000000; ++i) {
            LunarCal c;
            c.LunarToSolar(1841 + i % 203, 1 + (i / 203) % 12, 1 + (i / (203 * 12)) % 29, false);
            sum += c.sunDay();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LunarToSolar_1M)->Unit(benchmark::kMillisecond);

Data_Note dailyTodo(double due)
{
    Data_Note n;
    n.setNotetypeOnly(1);
    n.setDuedate(due);
    n.setRepeatmode(1);
    n.setRepeatunit(0);
    n.setRepeatcount(1);
    return n;
}

// Every occurrence of ten years, one step each (as the roll-forward copies them).
void BM_DailyRepeat_TenYears_EachOccurrence(benchmark::State& state)
{
    FunctionDates dates(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    const double start = *dates.getDateFromDay(2003, 1, 1, 10, 0);
    const double end = *dates.getDateFromDay(2013, 1, 1, 10, 0);
    long steps = 0;
    for (auto _ : state) {
        Data_Note n = dailyTodo(start);
        while (*n.duedate() < end) {
            Clock::setFixed(*n.duedate() + 1);
            dates.resetDuedateForRepeat(n);
            ++steps;
        }
        benchmark::DoNotOptimize(n.duedate());
    }
    Clock::reset();
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_DailyRepeat_TenYears_EachOccurrence)->Unit(benchmark::kMillisecond);

// A to-do ten years overdue brought up to date in one call.
void BM_DailyRepeat_TenYears_OneCall(benchmark::State& state)
{
    FunctionDates dates(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
    const double start = *dates.getDateFromDay(2003, 1, 1, 10, 0);
    Clock::setFixed(*dates.getDateFromDay(2013, 1, 1, 12, 0));
    for (auto _ : state) {
        Data_Note n = dailyTodo(start);
        dates.resetDuedateForRepeat(n);
        benchmark::DoNotOptimize(n.duedate());
    }
    Clock::reset();
}
BENCHMARK(BM_DailyRepeat_TenYears_OneCall)->Unit(benchmark::kMicrosecond);

// Day bounds as the store's queries ask for them.
void BM_DayBegin(benchmark::State& state)
{
    FunctionDates dates(QStringLiteral("America/New_York"), QStringLiteral("en_US"));
    double t = *dates.getDateFromDay(2013, 1, 1, 10, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dates.getDayBegin(t));
        t += 3700;
    }
}
BENCHMARK(BM_DayBegin);

} // namespace

BENCHMARK_MAIN();
