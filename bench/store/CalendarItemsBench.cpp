// Device events as list items at a realistic size: 5,000 events in four
// calendars, a third of them repeating, some with a moved occurrence, turned
// into list items over the calendar view's 360-day window (360 days before
// and after now) and over a month page.

#include "StoreBenchMain.h"
#include "bench/support/BenchCalendars.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEvents = 5000;
constexpr double kDay = 86400.0;
// 2026-12-12 03:00 UTC; a fixed now keeps runs comparable.
constexpr double kNow = 1797044400.0;

using StoreBench::workDir;

QString writeVdir()
{
    return BenchCalendars::writeVdir(workDir().filePath(QStringLiteral("Calendars")), kEvents, kNow,
                                     QStringLiteral("회의 자료를 미리 읽어 오세요. 장소는 본관 3층입니다."));
}

// The store with its access flow done, once per process.
DBAccess* store()
{
    // The lambda runs on the first call only, and its result is kept. A null from a failed setup
    // is kept as well, so each benchmark then skips.
    static DBAccess* db = [] {
        // The calendar root is set before the store is made and asked for its events, so that it
        // reads the generated calendars.
        UserDefaults::standard().setString(QString::fromLatin1(CalendarStore::EventStore::kRootKey), writeVdir());
        QString error;
        if (!createSharedStore(&error) || !DBUpdate(&error))
            return static_cast<DBAccess*>(nullptr);
        // The bit is added with OR, which leaves the other filter bits as they were.
        gSettings.OPT_CALFILTER |= 0x10000;   // events shown in the views spanning all folders
        QSemaphore done;
        int owner = 0;
        // The observer is in place before the request goes out, so a notice sent at once is not
        // missed. The address of owner serves only as the key for removing the observer later.
        NotificationCenter::defaultCenter().addObserver(&owner, QStringLiteral("NOTI_INITEVENTANDREMINDER"),
                                                        [&](const Notification&) { done.release(); });
        gDBAccess->requestInitEventAndReminder();
        // The semaphore keeps its permit, so this returns even if the notice came before the wait
        // began.
        done.acquire();
        // The callback refers to the local semaphore, so it has to be removed before the lambda
        // returns.
        NotificationCenter::defaultCenter().removeObserver(&owner);
        return gDBAccess;
    }();
    return db;
}

void BM_CalendarViewItemsIn360DayWindow(benchmark::State& state)
{
    DBAccess* db = store();
    if (!db) {
        state.SkipWithError("store did not open");
        return;
    }
    // The folder is looked up once, outside the loop, so only the making of the items is timed.
    const auto view = db->getRootFolder(-3);
    qsizetype items = 0;
    for (auto _ : state) {
        // With no begin and end given, the range is the view's own 360 days on either side of now.
        auto found = db->getEventByFolder(view, std::nullopt, std::nullopt, 0, QString());
        // A null result counts as no items, so a counter of 0 can also mean that no list came
        // back.
        items = found ? found->size() : 0;
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_CalendarViewItemsIn360DayWindow)->Unit(benchmark::kMillisecond);

void BM_ListItemsWithSearch(benchmark::State& state)
{
    DBAccess* db = store();
    if (!db) {
        state.SkipWithError("store did not open");
        return;
    }
    const auto all = db->getRootFolder(0);
    qsizetype items = 0;
    for (auto _ : state) {
        // The search word is Korean for "moved". The range is again left open, so the search
        // covers the whole window and not one page.
        auto found = db->getEventByFolder(all, std::nullopt, std::nullopt, 1, QStringLiteral("옮긴"));
        items = found ? found->size() : 0;
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_ListItemsWithSearch)->Unit(benchmark::kMillisecond);

void BM_MonthPageItems(benchmark::State& state)
{
    DBAccess* db = store();
    if (!db) {
        state.SkipWithError("store did not open");
        return;
    }
    const auto view = db->getRootFolder(-3);
    qsizetype items = 0;
    for (auto _ : state) {
        // The range is 42 days, the six weeks of a month page: from 5 December 2026 to 16 January
        // 2027, both at 03:00 UTC. Its edges follow kNow and so do not lie on midnight.
        auto found = db->getEventByFolder(view, kNow - 7 * kDay, kNow + 35 * kDay, 0, QString());
        items = found ? found->size() : 0;
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_MonthPageItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The clock has to be fixed before the store is used, because the open-ended range is measured
    // from now and the events are written around the same kNow.
    return StoreBench::runMain(argc, argv, [] { Clock::setFixed(kNow); });
}
