// Planning the alarms of the to-dos a commit brings (a restore's group, a
// sync, an import) into the store of 100,000 notes the other benchmarks
// read (none of them ringing), over 10,000 alarms already planned: BM_PlanArrivingAlarms
// times the commit and its hand-over until every arriving alarm is planned
// and the alarm file written, 1,000 and 10,000 arriving rows. Its floor,
// BM_Floor_PlanArrivingAlarms, does the same work the plainest way: the rows
// read, their records made, put with the planned ones into one list sorted
// by fire date, and the file written once.
//
// BM_CancelDeletedAlarms times the other way: 1,000 and 3,000 of those
// to-dos, planned, deleted in one change (the list's delete of the rows
// chosen) until their alarms are gone and the file written; its floor,
// BM_Floor_CancelDeletedAlarms, deletes the same rows with the alarms left
// alone, then filters the records in one pass and writes the file once.
//
// The machine's own zone stays as it is (TZ unset, as the app runs).
// Counters: "planned", the records after the run (planned + arriving, or
// what the delete left).

#include "StoreBenchMain.h"
#include "../support/BenchAlarmTodo.h"
#include "../support/BenchNotes.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/notifications/NotificationFile.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/DBAccess.h"
#include "store/StoreAlarmQueries.h"
#include "store/StoreChange.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"
#include "toolkit/alarms/AlarmPlan.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kPlanned = 10000;
int g_lastStored = 0;   // the last idx of the stored notes; the arriving rows come after it

QString seedPath() { return StoreBench::workDir().filePath(QStringLiteral("planned.json")); }
QString livePath() { return StoreBench::workDir().filePath(QStringLiteral("local-notifications.json")); }

double now() { return Clock::now(); }

// The alarms planned before the rows arrive: notes that are not in the
// store, ringing over the coming month.
bool writeSeed()
{
    NotificationFileState state;
    state.records.reserve(kPlanned);
    for (int i = 0; i < kPlanned; ++i) {
        ScheduledRecord r;
        r.notification.setFireDate(now() + 3600.0 + 263.0 * i);
        r.notification.alertBody = QStringLiteral("planned %1\n\nlater").arg(i);
        r.notification.soundName = QStringLiteral("alert_43.aif");
        r.notification.userInfo.insert(QStringLiteral("todoEvent"), QString::number(900000 + i));
        state.records.append(r);
    }
    QString error;
    return NotificationFile::write(seedPath(), state, &error);
}

bool ready()
{
    static const bool ok = [] {
        Clock::setFixed(double(QDateTime(QDate(2026, 6, 9), QTime(10, 0)).toSecsSinceEpoch()));
        gFunction = new Function();
        gFunction->resetToday();
        QString error;
        if (!createSharedStore(&error) || !DBUpdate(&error))
            return false;
        BenchNotes::fill(gDBAccess->handle(), gFunction->getDayBegin(Clock::now()));
        // The stored notes ring nothing: the planned alarms are the seed's.
        if (!gDBAccess->exec(QStringLiteral("UPDATE note SET alarm=0")))
            return false;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(gDBAccess->handle(), "SELECT max(idx) FROM note", -1, &st, nullptr);
        g_lastStored = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        if (g_lastStored <= 0)
            return false;
        installStoreAlarmQueries();
        return writeSeed();
    }();
    return ok;
}

// The arriving rows go, the stored notes stay.
bool dropArrived()
{
    return gDBAccess->exec(QStringLiteral("DELETE FROM note WHERE idx>%1").arg(g_lastStored));
}

// A to-do due later today or in the coming days, its alarm at the due time.
Data_Note todo(int i)
{
    return benchAlarmTodo(QStringLiteral("arriving %1").arg(i), now() + 1800.0 + 97.0 * i);
}

// The arriving rows written inside the open change; their idxs.
QList<int> writeRows(int count)
{
    QList<int> idxs;
    const QString text = QStringLiteral("arriving\nits text");
    for (int i = 0; i < count; ++i) {
        Data_Note n = todo(i);
        if (const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteDataForSync(n, text, text))
            idxs << stored->idx();
    }
    return idxs;
}

// A scheduler over a fresh copy of the planned records, running.
std::unique_ptr<NotificationScheduler> freshScheduler()
{
    QFile::remove(livePath());
    QFile::copy(seedPath(), livePath());
    auto s = std::make_unique<NotificationScheduler>(livePath());
    s->start();
    gFunction->setNotificationScheduler(s.get());
    return s;
}

// The shared set-up, or the benchmark skipped when it failed.
bool readyOrSkip(benchmark::State& state)
{
    if (ready())
        return true;
    state.SkipWithError("set-up failed");
    return false;
}

// The scheduler unhooked from the toolkit object and gone.
void retire(std::unique_ptr<NotificationScheduler>& scheduler)
{
    gFunction->setNotificationScheduler(nullptr);
    scheduler.reset();
}

void BM_PlanArrivingAlarms(benchmark::State& state)
{
    if (!readyOrSkip(state))
        return;
    const int arriving = int(state.range(0));
    qsizetype planned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NotificationScheduler> scheduler = freshScheduler();
        bool ok = true;
        {
            auto change = std::make_unique<StoreChange>(*gDBAccess, "arriving");
            ok = change->started() && writeRows(arriving).size() == arriving;
            state.ResumeTiming();
            ok = change->commit() && ok;
            change.reset();
            // The hand-over's own turn of the main thread.
            QCoreApplication::sendPostedEvents();
            state.PauseTiming();
        }
        planned = scheduler->scheduledLocalNotifications().size();
        retire(scheduler);
        ok = dropArrived() && ok;
        state.ResumeTiming();
        if (!ok || planned != kPlanned + arriving) {
            state.SkipWithError("not every alarm was planned");
            break;
        }
    }
    state.counters["planned"] = double(planned);
}

void BM_Floor_PlanArrivingAlarms(benchmark::State& state)
{
    if (!readyOrSkip(state))
        return;
    const int arriving = int(state.range(0));
    NotificationFileState seed;
    QString error;
    NotificationFile::read(seedPath(), &seed, &error);
    const QString action = LocalizedString(QStringLiteral("22_64"));
    qsizetype planned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<int> idxs;
        {
            StoreChange change(*gDBAccess, "arriving");
            idxs = writeRows(arriving);
            if (!change.commit())
                idxs.clear();
        }
        NotificationFileState out = seed;
        state.ResumeTiming();
        for (const int idx : std::as_const(idxs)) {
            const std::optional<Data_Note> row = gDBAccess->getNoteWithIdx(idx);
            if (!row)
                continue;
            if (std::optional<LocalNotification> n = AlarmPlan::notificationForNote(*gFunction, *row, now(), action)) {
                ScheduledRecord r;
                r.notification = *n;
                out.records.append(r);
            }
        }
        std::vector<std::pair<double, qsizetype>> order;
        order.reserve(size_t(out.records.size()));
        for (qsizetype i = 0; i < out.records.size(); ++i)
            order.emplace_back(out.records[i].notification.fireDate(), i);
        std::stable_sort(order.begin(), order.end());
        NotificationFileState sorted;
        sorted.records.reserve(out.records.size());
        for (const auto& [at, i] : order)
            sorted.records.append(out.records[i]);
        NotificationFile::write(livePath(), sorted, &error);
        state.PauseTiming();
        planned = sorted.records.size();
        const bool emptied = dropArrived();
        state.ResumeTiming();
        if (!emptied || planned != kPlanned + arriving) {
            state.SkipWithError("the rows were not all planned");
            break;
        }
    }
    state.counters["planned"] = double(planned);
}

// The arriving rows of one change, planned as they came; their idxs.
QList<int> plannedRows(int count)
{
    QList<int> idxs;
    StoreChange change(*gDBAccess, "arriving");
    if (!change.started())
        return {};
    idxs = writeRows(count);
    if (!change.commit())
        return {};
    QCoreApplication::sendPostedEvents();
    return idxs;
}

void BM_CancelDeletedAlarms(benchmark::State& state)
{
    if (!readyOrSkip(state))
        return;
    const int deleted = int(state.range(0));
    qsizetype left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NotificationScheduler> scheduler = freshScheduler();
        const QList<int> idxs = plannedRows(deleted);
        bool ok = idxs.size() == deleted && scheduler->scheduledLocalNotifications().size() == kPlanned + deleted;
        state.ResumeTiming();
        ok = gDBAccess->deleteNotesByIdx(idxs) && ok;
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        left = scheduler->scheduledLocalNotifications().size();
        retire(scheduler);
        state.ResumeTiming();
        if (!ok || left != kPlanned) {
            state.SkipWithError("the deleted notes' alarms did not all go");
            break;
        }
    }
    state.counters["planned"] = double(left);
}

void BM_Floor_CancelDeletedAlarms(benchmark::State& state)
{
    if (!readyOrSkip(state))
        return;
    const int deleted = int(state.range(0));
    qsizetype left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NotificationScheduler> scheduler = freshScheduler();
        const QList<int> idxs = plannedRows(deleted);
        retire(scheduler);
        gDBAccess->setNoteAlarmCanceller([](int) {});
        bool ok = idxs.size() == deleted;
        state.ResumeTiming();
        ok = gDBAccess->deleteNotesByIdx(idxs) && ok;
        QSet<QString> gone;
        for (const int idx : idxs)
            gone.insert(QString::number(idx));
        NotificationFileState kept;
        QString error;
        ok = NotificationFile::read(livePath(), &kept, &error) && ok;
        kept.records.removeIf([&](const ScheduledRecord& r) { return gone.contains(r.notification.todoEvent()); });
        ok = NotificationFile::write(livePath(), kept, &error) && ok;
        state.PauseTiming();
        gDBAccess->setNoteAlarmCanceller({});
        left = kept.records.size();
        state.ResumeTiming();
        if (!ok || left != kPlanned) {
            state.SkipWithError("the deleted notes' alarms did not all go");
            break;
        }
    }
    state.counters["planned"] = double(left);
}

BENCHMARK(BM_PlanArrivingAlarms)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_PlanArrivingAlarms)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelDeletedAlarms)->Arg(1000)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_CancelDeletedAlarms)->Arg(1000)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv);
}
