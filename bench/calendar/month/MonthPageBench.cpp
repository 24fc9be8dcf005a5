// Month pages at 100,000 notes (mixed kinds, 200 folders) and 5,000 device
// events: a page built as the user sees it (store load, layout, painted into
// an image) and a swipe (three pages), each beside its floor, the store's
// month request alone for the same pages.

#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/monthlayout/MonthPages.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/CalendarDataObj.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"
#include "store/holidays/Holidays.h"
#include "support/BenchCalendars.h"
#include "toolkit/Function.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>

#include <random>

namespace {

// Fills a store with generated notes and calendar events, then times month pages drawn from it.
// setUp() builds everything once, in an order that matters: folders and settings first, then the
// fixed clock, the store, its rows and finally access to the events. buildPage() takes a page
// through a real view into an image, while storeOnly() makes just the store request for the same
// dates. The benchmarks share the one store and differ only in which of the two they call and for
// how many pages.
constexpr int kNotes = 100000;
constexpr int kFolders = 200;
constexpr int kEvents = 5000;
// Equals 0x111111. The folders inserted below carry 1052945, which is 0x101111, the same bits
// without 0x10000.
constexpr int kMonthFilter = 0x101111 | 0x10000;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Owns the store; gDBAccess only points to it, so both have to be cleared together at the end.
std::unique_ptr<DBAccess> g_store;

// Needs gFunction and the fixed clock, so it can't be called before setUp() has set both.
double todayBegin() { return gFunction->getDayBegin(Clock::now()); }

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void fillNotes(sqlite3* db)
{
    std::mt19937 rng(20260609);
    // Gives 0 to n - 1. All draws come from one seeded sequence, so the notes are the same in
    // every run, and adding, removing or moving a pick() changes all the values drawn after it.
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    // One transaction around all the inserts spares a commit to disk for each of the 100,000 rows.
    exec(db, "BEGIN");
    exec(db, "DELETE FROM note");
    exec(db, "DELETE FROM notefolder");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO notefolder (idx, title, regdate, orderidx, iconidx, theme, themetype, fontidx, "
                       "fontsize, bgidx, listviewmode, listorder, listorder2, lock, sync, type, itemcount, desc, "
                       "calfilter) VALUES (?, ?, 0, ?, 0, ?, 0, 0, 16, 0, 0, 0, 0, 0, 1, 0, 0, '', 1052945)",
                       -1, &st, nullptr);
    for (int f = 1; f <= kFolders; ++f) {
        const std::string title = "Folder " + std::to_string(f);
        sqlite3_bind_int(st, 1, f);
        sqlite3_bind_text(st, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, f);
        sqlite3_bind_int(st, 4, f % 18);
        sqlite3_step(st);
        // A statement has to be reset before it can be bound and run again.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO note (title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, "
                       "settitle, createdate, duedate, notetype, priority, checked, nodate, editlock, html, "
                       "repeatmode, alarm, alarmvalunit, alarmvalcount, status, extraint1, extraint2, tagids) "
                       "VALUES (?, ?, ?, ?, ?, 0, 16, 0, 0, ?, ?, ?, 1, ?, ?, 0, 0, 0, 0, 1, 0, 0, ?, 0, '')",
                       -1, &st, nullptr);
    const double t0 = todayBegin();
    // The repeats are weights out of 15: about a third of the notes are kind 0, a third kind 1,
    // two fifteenths kind 3 and a fifth kind 4.
    const int kinds[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 3, 3, 4, 4, 4};
    for (int i = 0; i < kNotes; ++i) {
        const int kind = kinds[pick(15)];
        const std::string title = "note " + std::to_string(i);
        // A random second in the 1,000 days before today, so no note is created today or later.
        const double created = t0 - 86400.0 * 1000 + pick(86400 * 1000);
        double due = 0;
        int nodate = 1;
        // Only kinds 1 and 3 get a due time, on a full hour from 365 days before today to 364 days
        // after it. One in ten of them is still marked as having no date; the other kinds always
        // are.
        if (kind == 1 || kind == 3) {
            nodate = pick(10) == 0 ? 1 : 0;
            due = t0 + 86400.0 * (pick(730) - 365) + 3600.0 * pick(24);
        }
        sqlite3_bind_text(st, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, pick(kFolders + 1));
        sqlite3_bind_double(st, 3, created);
        sqlite3_bind_text(st, 4, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 6, created);
        sqlite3_bind_double(st, 7, due);
        sqlite3_bind_int(st, 8, kind);
        sqlite3_bind_int(st, 9, kind == 1 && pick(3) == 0 ? 1 : 0);
        sqlite3_bind_int(st, 10, nodate);
        sqlite3_bind_int(st, 11, kind == 1 || kind == 3 ? pick(2) : 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
}

bool setUp()
{
    DataHome::init(workDir().filePath(QStringLiteral("home")));
    QDir().mkpath(DataHome::quiloFolder());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    gFunction = new Function();
    Clock::setFixed(double(QDateTime(QDate(2026, 6, 9), QTime(10, 0)).toSecsSinceEpoch()));
    gFunction->resetToday();
    const QString root = BenchCalendars::writeVdir(workDir().filePath(QStringLiteral("calendars")), kEvents,
                                                   Clock::now());
    UserDefaults::standard().setString(QString::fromLatin1(CalendarStore::EventStore::kRootKey), root);
    QString error;
    g_store = DBAccess::create(&error);
    if (!g_store || !g_store->runUpgrade(&error)) {
        fprintf(stderr, "store: %s\n", qPrintable(error));
        return false;
    }
    gDBAccess = g_store.get();
    fillNotes(g_store->handle());
    if (!g_store->ensureNoteListIndexes())
        qFatal("the note list indexes were not made");
    // The rows were written straight through the SQLite handle, so the store is told to load its
    // folders and tags again.
    g_store->reloadFolderList();
    g_store->resetTagDic();
    g_store->setHolidayLoader([](double b, double e) { return Holidays::loadHoliday(*gFunction, b, e); });
    QSemaphore granted;
    // The observer is added before the request, so the notice can't slip past. It holds a
    // reference to the local semaphore and is therefore removed before this function returns.
    NotificationCenter::defaultCenter().addObserver(&granted, QStringLiteral("NOTI_INITEVENTANDREMINDER"),
                                                    [&granted](const Notification&) { granted.release(); });
    g_store->requestInitEventAndReminder();
    granted.tryAcquire(1, 60000);
    NotificationCenter::defaultCenter().removeObserver(&granted);
    gSettings.OPT_CALFILTER = kMonthFilter;
    return true;
}

// The month of the clock fixed in setUp(), so this page contains today.
const int kJune2026 = MonthPages::pageOf(2026, 6);

// One page as the calendar builds it: request, notice, layout, drawing.
int buildPage(int page, QImage& canvas)
{
    const MonthPages::YearMonth ym = MonthPages::yearMonthOf(page);
    MonthCalendarSubView view(0, ym.year, ym.month, page, QRect(0, 0, canvas.width(), canvas.height()));
    view.loadScheduleData();
    // Both waits are needed before drawing: drain() lets the query finish, and with no event loop
    // running here the notice would otherwise stay in the queue and the view would be drawn
    // without it.
    StoreWriter::shared().drain();          // the page's query runs on the store's worker
    QCoreApplication::sendPostedEvents();   // the queued notice
    QPainter painter(&canvas);
    view.render(painter);
    return int(view.items().size());
}

// The store's month request alone for a page, as the page asks for it.
int storeOnly(int page)
{
    const MonthPages::YearMonth ym = MonthPages::yearMonthOf(page);
    const MonthGrid grid = MonthGrid::make(ym.year, ym.month, 1);
    const QDate first = grid.firstCellDate();
    const double begin = gFunction->getDateFromDay(first.year(), first.month(), first.day(), 0, 0).value_or(0);
    const QDate after = first.addDays(grid.cellCount());
    // The last second of the last cell: a grid of 35 cells from 31 May has 5 July as the day
    // after, so the range ends on 4 July at 23:59:59.
    const double end = gFunction->getDateFromDay(after.year(), after.month(), after.day(), 0, 0).value_or(0) - 1;
    g_store->requestCalItems(0, page, begin, end);
    const DBAccess::CalPageRef items = g_store->getCalItemsByPageNumber(page);
    // Dropped so that the next round asks the store again instead of finding this page kept. The
    // reference taken above is still read afterwards.
    g_store->removeCalItemsByPageNumber(page);
    // Counts the first cell's day only, and a day without a list gives 0, so this number can't be
    // compared with the item count of buildPage().
    const QList<Data_Note>* list = items ? items->objectForDate(begin) : nullptr;
    return list ? int(list->size()) : 0;
}

void BM_MonthPageBuilt(benchmark::State& state)
{
    // Created outside the loop, so allocating the image is not part of the time.
    QImage canvas(768, 560, QImage::Format_ARGB32_Premultiplied);
    int items = 0;
    for (auto _ : state)
        items = buildPage(kJune2026, canvas);
    state.counters["items"] = items;
}
void BM_Floor_MonthPageBuilt(benchmark::State& state)
{
    int items = 0;
    for (auto _ : state)
        items = storeOnly(kJune2026);
    state.counters["items"] = items;
}

void BM_MonthSwipe(benchmark::State& state)
{
    QImage canvas(768, 560, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // May, June and July 2026, so one iteration is three pages; divide by three to compare
        // with the single page.
        for (int p = kJune2026 - 1; p <= kJune2026 + 1; ++p)
            benchmark::DoNotOptimize(buildPage(p, canvas));
    }
}
void BM_Floor_MonthSwipe(benchmark::State& state)
{
    for (auto _ : state) {
        for (int p = kJune2026 - 1; p <= kJune2026 + 1; ++p)
            benchmark::DoNotOptimize(storeOnly(p));
    }
}

BENCHMARK(BM_Floor_MonthPageBuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthPageBuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_MonthSwipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthSwipe)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    MemoryTuning::tuneAllocatorForLargeLists();
    // Qt reads this when the application object is created, so it must be set before that. A
    // platform chosen by the caller is kept, otherwise no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!setUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The store is closed while the application object still exists, rather than during static
    // destruction.
    g_store.reset();
    gDBAccess = nullptr;
    return 0;
}
