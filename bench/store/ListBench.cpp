// The note list, month page and badge count at 100,000 notes (mixed kinds, 200 folders,
// 1,000 tags) plus 5,000 device events, each beside its floor: the bare SQL
// of the same statement stepped through the SQLite C API, every column read.
//
//   Floor_<name>  the statement alone
//   <name>        the store's request, up to its notice (items built, events
//                 merged and sorted where the view merges them)

#include "StoreBenchMain.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/CalendarDataObj.h"
#include "store/DBAccess.h"
#include "store/NoteListQuery.h"
#include "store/holidays/Holidays.h"
#include "toolkit/Function.h"

#include "../support/BenchNotes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

using BenchNotes::kNotes;
using BenchNotes::kFolders;
using BenchNotes::kTags;
constexpr int kEvents = 5000;
constexpr int kOneFolder = 57;
const char* const kSearchWord = "99";

using StoreBench::workDir;

double now() { return Clock::now(); }
// This needs both gFunction and the fixed clock, so setUp puts them in place before anything is
// dated.
double todayBegin() { return gFunction->getDayBegin(now()); }

using BenchNotes::exec;
using BenchNotes::kWords;

void fillNotes(sqlite3* db) { BenchNotes::fill(db, todayBegin()); }

// 5,000 events over two years around today in one device calendar.
void writeEvents(const QString& root)
{
    const QString folder = root + QStringLiteral("/work");
    QDir().mkpath(folder);
    QFile name(folder + QStringLiteral("/displayname"));
    if (name.open(QIODevice::WriteOnly))
        name.write("Work");
    // A fixed seed gives the same events in every run, which keeps timings comparable.
    std::mt19937 rng(7);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(qint64(todayBegin())).addDays(-365);
    for (int i = 0; i < kEvents; ++i) {
        // The day falls between 365 days before today and 364 after, and the start between 8 and
        // 17 hours after midnight. Draws of 0 and 9 put an event on the first day at 17:00.
        const QDateTime start = base.addDays(int(rng() % 730)).addSecs(3600 * (8 + int(rng() % 10)));
        const QDateTime end = start.addSecs(3600);
        QFile f(folder + QStringLiteral("/ev%1.ics").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            continue;
        // The first arg call fills both places marked %1, the UID and the summary. The second call
        // then fills %2 to %4 in one go, so a percent sign inside a value is not taken for a
        // marker. The lines end in CRLF, as iCalendar requires, and the times are converted to UTC
        // to match their trailing Z.
        const QString body =
            QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\nBEGIN:VEVENT\r\nUID:ev%1\r\n"
                           "DTSTAMP:20260101T000000Z\r\nDTSTART:%2\r\nDTEND:%3\r\nSUMMARY:%4 event %1\r\n"
                           "END:VEVENT\r\nEND:VCALENDAR\r\n")
                .arg(i)
                .arg(start.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
                     end.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
                     QString::fromUtf8(kWords[i % 20]));
        f.write(body.toUtf8());
    }
}

// This pointer owns the store. gDBAccess only points to the same object and has to be cleared when
// the store goes.
std::unique_ptr<DBAccess> g_store;

bool setUp()
{
    DataHome::init(workDir().filePath(QStringLiteral("home")));
    QDir().mkpath(DataHome::quiloFolder());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    // It has to exist before writeEvents and fillNotes, which both ask it for the start of today.
    // The holiday loader uses it later on.
    gFunction = new Function();
    Clock::setFixed(double(QDateTime(QDate(2026, 6, 9), QTime(10, 0)).toSecsSinceEpoch()));

    const QString root = workDir().filePath(QStringLiteral("calendars"));
    writeEvents(root);
    // The root is set before the store is created, so that the store finds the events just
    // written.
    UserDefaults::standard().setString(QString::fromLatin1(CalendarStore::EventStore::kRootKey), root);

    QString error;
    g_store = DBAccess::create(&error);
    if (!g_store || !g_store->runUpgrade(&error)) {
        fprintf(stderr, "store: %s\n", qPrintable(error));
        return false;
    }
    gDBAccess = g_store.get();
    // The notes go straight into the database through the store's handle, past the store's own
    // caches. That is why the folder list and the tags are reloaded below.
    fillNotes(g_store->handle());
    // The run stops here if the indexes are missing, because timings taken without them would not
    // describe the real list. They are asked for after the fill, when the rows are in.
    if (!g_store->ensureNoteListIndexes())
        qFatal("the note list indexes were not made");
    g_store->reloadFolderList();
    g_store->resetTagDic();
    g_store->setHolidayLoader([](double b, double e) { return Holidays::loadHoliday(*gFunction, b, e); });

    QSemaphore granted;
    // The observer is added before the request so that an early notice is kept as a permit. The
    // semaphore's own address is the key for removing it.
    NotificationCenter::defaultCenter().addObserver(&granted, QStringLiteral("NOTI_INITEVENTANDREMINDER"),
                                                    [&granted](const Notification&) { granted.release(); });
    g_store->requestInitEventAndReminder();
    // The wait lasts at most a minute. The observer is removed right after it, because its
    // callback refers to the local semaphore.
    granted.tryAcquire(1, 60000);
    NotificationCenter::defaultCenter().removeObserver(&granted);

    // Views as a user leaves them: all notes by change date (the default kinds,
    // holidays on, no device items), Today by kind and due date with events;
    // no reminder lists in this data. The month page adds the events.
    gSettings.OPT_CALFILTER = 0x101111;
    gSettings.OPT_TODAYCALFILTER = 0x111111;
    gSettings.OPT_LISTORDER = 0;
    gSettings.OPT_TODAYLISTORDER = 3;
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    return true;
}

// ---- The floor ------------------------------------------------------------------------

int floorRows(const NoteListQuery::Statement& statement)
{
    // The statement runs on the store's own connection, so the floor works with the same
    // connection settings as the request it is compared with.
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_prepare_v2(g_store->handle(), sql.constData(), -1, &st, nullptr);
    // SQLITE_STATIC tells SQLite not to copy the text, so the bytes must outlive the stepping. The
    // list holds them until the function returns; when it grows, the arrays move but their buffers
    // stay where they are.
    QList<QByteArray> binds;
    for (int i = 0; i < statement.binds.size(); ++i) {
        binds << statement.binds.at(i).toUtf8();
        // The list counts from 0 and SQLite parameters from 1, hence i + 1.
        sqlite3_bind_text(st, i + 1, binds.last().constData(), -1, SQLITE_STATIC);
    }
    int rows = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // Each value is really fetched, since SQLite decodes a column only when asked. A NULL
            // takes the second branch and reads as 0.
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_double(st, c));
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

NoteListQuery::ListRequest requestFor(int folderIdx, int tab, int filter, const QString& search = {})
{
    // The view mode and sort order come from the folder itself, so the floor sorts as the list
    // does. folderIdx must be one the store knows, because the result is used directly.
    const DBAccess::FolderRef f = g_store->getFolderWithIdx(folderIdx);
    NoteListQuery::ListRequest r;
    r.folderIdx = folderIdx;
    r.tab = tab;
    r.filter = filter;
    r.listviewmode = f->listviewmode();
    r.listorder = f->listorder();
    r.listorder2 = f->listorder2();
    r.searchWord = search;
    r.todayBegin = todayBegin();
    return r;
}

void runFloor(benchmark::State& state, const NoteListQuery::Statement& statement)
{
    int rows = 0;
    // The SQL text is built once by the caller and is not timed. Preparing, binding and stepping
    // are repeated in each pass.
    for (auto _ : state)
        rows = floorRows(statement);
    state.counters["rows"] = rows;
}

// ---- The store ------------------------------------------------------------------------

void runList(benchmark::State& state, int folderIdx, int tab, int filter, const QString& search = {})
{
    int items = 0;
    for (auto _ : state) {
        g_store->requestNoteListByFolderIdx(folderIdx, tab, filter, search, {}, {}, {});
        // A missing list counts as empty, so an item count of 0 can also mean that the request
        // left no list.
        items = int(g_store->getNoteList().value_or(QList<Data_Note>()).size());
    }
    state.counters["items"] = items;
}

void BM_AllNotes(benchmark::State& s) { runList(s, 0, 0, gSettings.OPT_CALFILTER); }
void BM_Floor_AllNotes(benchmark::State& s)
{
    runFloor(s, *NoteListQuery::listStatement(requestFor(0, 0, gSettings.OPT_CALFILTER)));
}
// 1052945 is 0x101111 in decimal, the same value setUp gives OPT_CALFILTER. The floor below has to
// use the same number to stay comparable.
void BM_OneFolder(benchmark::State& s) { runList(s, kOneFolder, 0, 1052945); }
void BM_Floor_OneFolder(benchmark::State& s)
{
    runFloor(s, *NoteListQuery::listStatement(requestFor(kOneFolder, 0, 1052945)));
}
void BM_TodayTab(benchmark::State& s) { runList(s, -2, 1, gSettings.OPT_TODAYCALFILTER); }
void BM_Floor_TodayTab(benchmark::State& s)
{
    runFloor(s, *NoteListQuery::listStatement(requestFor(-2, 1, gSettings.OPT_TODAYCALFILTER)));
}
void BM_SearchKeystroke(benchmark::State& s)
{
    runList(s, 0, 0, gSettings.OPT_CALFILTER, QString::fromLatin1(kSearchWord));
}
void BM_Floor_SearchKeystroke(benchmark::State& s)
{
    runFloor(s, *NoteListQuery::listStatement(
                    requestFor(0, 0, gSettings.OPT_CALFILTER, QString::fromLatin1(kSearchWord))));
}

double pageBegin() { return double(QDateTime(QDate(2026, 5, 31), QTime(0, 0)).toSecsSinceEpoch()); }
// The end is the last second of the page. From 31 May, a Sunday, 42 days lead to 11 July at
// 23:59:59.
double pageEnd() { return pageBegin() + 42 * 86400 - 1; }

// The added bit brings in the device events and makes the filter 0x111111.
constexpr int kMonthFilter = 0x101111 | 0x10000;

void BM_MonthPage(benchmark::State& state)
{
    // The setting is global and the all-notes and search benchmarks read it too, so the usual
    // value is put back after the loop.
    gSettings.OPT_CALFILTER = kMonthFilter;
    int items = 0;
    for (auto _ : state) {
        g_store->requestCalItems(0, 1, pageBegin(), pageEnd());
        const DBAccess::CalPageRef page = g_store->getCalItemsByPageNumber(1);
        // This counts only the first day of the page, while the floor counts the rows of the whole
        // statement. The two counters are therefore not meant to be equal.
        items = page ? int(page->objectForDate(pageBegin())->size()) : 0;
        // The page is dropped in each pass so that the next request has to build it again and
        // cannot find it ready.
        g_store->removeCalItemsByPageNumber(1);
    }
    gSettings.OPT_CALFILTER = 0x101111;
    state.counters["items"] = items;
}
void BM_Floor_MonthPage(benchmark::State& s)
{
    runFloor(s, *NoteListQuery::monthStatement(0, kMonthFilter, pageBegin(), pageEnd()));
}

// The badge count (badge mode 0: to-dos due before tomorrow, anniversaries of
// today); the Today filter has no reminders, so it ends with the statement.
void BM_BadgeCount(benchmark::State& state)
{
    gSettings.OPT_BADGEMODE = 0;
    int badge = 0;
    for (auto _ : state) {
        g_store->requestOverdueCountIncludeToday();
        badge = g_store->getBadgeOverdueCount();
    }
    state.counters["badge"] = badge;
}
void BM_Floor_BadgeCount(benchmark::State& state)
{
    const double t0 = todayBegin();
    int badge = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(g_store->handle(),
                           "SELECT count(*) FROM note WHERE checked=0 AND duedate!= ? AND nodate!=1 AND "
                           "((duedate<? AND notetype=1) OR (notetype=3 AND duedate>=? AND duedate<?))",
                           -1, &st, nullptr);
        // Rows with exactly this due date are left out of the count.
        sqlite3_bind_double(st, 1, 10000000000.0);
        // With the clock at 9 June, t0 is that day's midnight. A to-do due on 3 May counts, since
        // it has only the upper bound, but an anniversary on 3 May does not, as it must fall on or
        // after t0.
        sqlite3_bind_double(st, 2, t0 + 86400);
        sqlite3_bind_double(st, 3, t0);
        sqlite3_bind_double(st, 4, t0 + 86400);
        badge = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
    }
    state.counters["badge"] = badge;
}

// Each floor is registered just before its request, so the two stand next to each other in the
// output.
BENCHMARK(BM_Floor_AllNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_OneFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_TodayTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_MonthPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_BadgeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BadgeCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // This comes before the application object and the data are made, so that the large
    // allocations happen under the tuned settings.
    MemoryTuning::tuneAllocatorForLargeLists(); // as the app does
    QCoreApplication app(argc, argv);
    // All the data is made here, before the benchmarks start, so none of it enters a timing.
    if (!setUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The store is destroyed while the application object still exists, and the plain pointer is
    // cleared so that it does not dangle.
    g_store.reset();
    gDBAccess = nullptr;
    return 0;
}
