// The badge count, the alarm lists, the badge window and the Today count over
// 100,000 notes (two fifths of them dated to-dos and anniversaries around the
// pinned clock), next to the floor: the badge count's bare statement through
// the SQLite C API on its own connection to the same file.

#include "StoreBenchMain.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Four of every ten rows are dated, which gives 40,000 to-dos and anniversaries and 60,000 undated
// rows that the counts have to pass over.
constexpr int kNotes = 100000;
constexpr double kNow = 1781000000.0;   // 2026-06-09

using StoreBench::workDir;

QString homeDb() { return DataHome::quiloFolder() + QStringLiteral("/notebase.db"); }

void execAll(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Kinds by i % 10: 0-2 to-dos, 3 anniversary, the rest notes and diary
// entries. Dated items fall from a year before to a year after now; every
// seventh to-do is done, every eleventh has no date, every thirteenth is due
// some day; most carry an alarm.
bool makeDatabase()
{
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return false;
    // The store is closed before the rows go in through a plain SQLite connection, and it is
    // opened again at the end, when they are committed. The store the benchmarks use is therefore
    // opened on the full table.
    destroySharedStore();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(homeDb()).constData(), &db);
    // One transaction covers the delete and all the inserts. Without it SQLite would commit each
    // of the 100,000 rows separately, and the setup would take far longer.
    execAll(db, "BEGIN");
    execAll(db, "DELETE FROM note");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO note (title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, settitle, createdate, "
        "duedate, notetype, priority, checked, nodate, editlock, html, repeatmode, alarm, alarmvalunit, alarmvalcount, "
        "status, extraint1, alarmeveryday) VALUES (?, 1, 1.7e9, 'text', 'text', 0, 16, 0, 0, 1.7e9, ?, ?, 0, ?, ?, 0, "
        "0, 0, ?, 1, 0, 0, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kNotes; ++i) {
        const int kindSlot = i % 10;
        // Slots 0 to 2 give kind 1, slot 3 gives kind 3, the odd slots 5, 7 and 9 give kind 0 and
        // the even slots 4, 6 and 8 give kind 4.
        const int kind = kindSlot <= 2 ? 1 : kindSlot == 3 ? 3 : (kindSlot % 2 ? 0 : 4);
        const bool dated = kind == 1 || kind == 3;
        const std::string title = "Item " + std::to_string(i);
        // Multiplying by 7919 scatters the dates without a random generator, so each run gets the
        // same rows. For i = 10000 the product 79,190,000 leaves 16,118,000 after the modulo,
        // which is 15,418,000 seconds before now. The largest product, about 792 million, still
        // fits in an int; a much larger kNotes would overflow it.
        double due = kNow + double((i * 7919) % (2 * 365 * 86400)) - 365 * 86400.0;
        int nodate = dated ? 0 : 1;
        // This test and the next are independent, so a to-do can meet both: item 0 has no date and
        // is also due some day.
        if (kind == 1 && i % 11 == 0)
            nodate = 1;
        if (kind == 1 && i % 13 == 0)
            due = kSomeDayDue;
        // SQLITE_TRANSIENT makes SQLite copy the text, because title is destroyed at the end of
        // each pass.
        sqlite3_bind_text(st, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 2, dated ? due : 0);
        sqlite3_bind_int(st, 3, kind);
        sqlite3_bind_int(st, 4, kind == 1 && i % 7 == 0 ? 1 : 0);
        sqlite3_bind_int(st, 5, nodate);
        sqlite3_bind_int(st, 6, dated && i % 4 != 0 ? 1 : 0);
        sqlite3_bind_int(st, 7, kind == 3 ? 1 : 0);
        sqlite3_bind_int(st, 8, kind == 1 && i % 17 == 0 ? 1 : 0);
        sqlite3_step(st);
        // A reset keeps the old bindings. That does no harm here because all eight parameters are
        // bound again for every row.
        sqlite3_reset(st);
    }
    // The statement has to be finalized first, since sqlite3_close refuses to close a connection
    // that still has open statements.
    sqlite3_finalize(st);
    execAll(db, "COMMIT");
    sqlite3_close(db);
    return createSharedStore(&error);
}

bool ready()
{
    // The static runs makeDatabase once, in whichever benchmark asks first. A failure is
    // remembered too, so the later benchmarks skip at once instead of trying again.
    static const bool ok = makeDatabase();
    return ok;
}

void BM_BadgeCount(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        // The request comes first in each pass because the getter only hands back the count.
        gDBAccess->requestOverdueCountIncludeToday();
        benchmark::DoNotOptimize(gDBAccess->getBadgeOverdueCount());
    }
    // The bare statement below reports a counter of the same name. Equal values show that the two
    // timings cover the same result.
    state.counters["badge"] = gDBAccess->getBadgeOverdueCount();
}
BENCHMARK(BM_BadgeCount)->Unit(benchmark::kMicrosecond);

// The floor: the same statement and values, prepared, bound and stepped each
// time on a connection of its own.
void BM_BadgeCountBareSql(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("could not make the database");
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(homeDb()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(qint64(kNow));
    // The day starts at local midnight, not UTC midnight, so the counted rows depend on the time
    // zone of the machine.
    const double begin = double(QDateTime(now.date(), QTime(0, 0)).toSecsSinceEpoch());
    const double limit = begin + 86400;   // badge mode 0
    int count = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
            "SELECT count(*) FROM note WHERE checked=0 AND duedate!= ? AND nodate!=1 AND ((duedate<? AND "
            "notetype=1) OR (notetype=3 AND duedate>=? AND duedate<?))", -1, &st, nullptr);
        // To-dos have no lower bound and anniversaries have one. A to-do due last month counts as
        // overdue, while an anniversary counts only if it falls between today's midnight and the
        // next.
        sqlite3_bind_double(st, 1, kSomeDayDue);
        sqlite3_bind_double(st, 2, limit);
        sqlite3_bind_double(st, 3, begin);
        sqlite3_bind_double(st, 4, begin + 86400);
        // A count(*) query yields exactly one row, even when nothing matches, so the 0 here stands
        // for a step that failed.
        count = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(count);
    }
    sqlite3_close(db);
    state.counters["badge"] = count;
}
BENCHMARK(BM_BadgeCountBareSql)->Unit(benchmark::kMicrosecond);

void BM_BadgeWindow(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        gDBAccess->requestUpdateBadgeCount();
        benchmark::DoNotOptimize(gDBAccess->getNoteListForBadgeUpdate());
        gDBAccess->releaseArrayBadgeUpdate();
    }
}
BENCHMARK(BM_BadgeWindow)->Unit(benchmark::kMicrosecond);

void BM_AlarmListsAndOwners(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gDBAccess->getNoteListForAlarmFromNow());
        benchmark::DoNotOptimize(gDBAccess->getNoteListForOverdueAlarm());
        benchmark::DoNotOptimize(gDBAccess->getAlarmNoteIdxList());
    }
    state.counters["owners"] = double(gDBAccess->getAlarmNoteIdxList().size());
}
BENCHMARK(BM_AlarmListsAndOwners)->Unit(benchmark::kMicrosecond);

void BM_TodayCountWithPasscode(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("could not make the database");
        return;
    }
    // The passcode is set for this benchmark alone and cleared below, so that benchmarks run after
    // it don't inherit it. The counter is read before the clearing, under the same setting as the
    // timed calls.
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    for (auto _ : state)
        benchmark::DoNotOptimize(gDBAccess->getNoteCountWithStatus(1));
    state.counters["today"] = gDBAccess->getNoteCountWithStatus(1);
    gSettings.OPT_PASSCODELOCK.clear();
}
BENCHMARK(BM_TodayCountWithPasscode)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv, [] {
        // The store's idea of today has to match kNow, because the due dates are laid out around
        // it.
        Clock::setFixed(kNow);
        gSettings.OPT_TODAYCALFILTER = 0x1111111;
    });
}
