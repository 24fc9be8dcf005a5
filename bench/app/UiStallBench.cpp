// The longest stall of the UI thread at 100,000 notes while a screen changes
// the store: a 1 ms timer pings on the main thread and the longest gap
// between two pings is the stall ("stall_ms"; one frame is 16 ms). Each
// BM_Stall_<name> runs a screen's own path until its result is back on the
// UI thread; BM_Floor_Stall_<name> pings as long with no work at all.
//
//   deleting from the editor     TextEditor: the delete sheet answered
//   dropping on the trash        the drop's store step as ListDrag submits it
//   paging the month calendar    three month pages loaded from the store
//   saving with three pictures   TextEditor: a typed line saved at closing,
//                                 the note carrying a photo, a drawing and a map
//   restoring to-dos with alarms the File Backup screen's restore (BackupJob)
//                                 of 3,000 to-dos, each with its alarm later
//                                 today, until its result is back
//   a sync bringing to-dos        500 to-dos with alarms written as a sync
//                                 writes them (one change each, on its own
//                                 thread), then the sync's end reset of the
//                                 alarms, until it is done

#include "calendar/month/MonthCalendarSubView.h"
#include "calendar/monthlayout/MonthPages.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "backup/BackupFunction.h"
#include "backup/BackupJob.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"
#include "platform/core/NotificationCenter.h"
#include "platform/notifications/NotificationScheduler.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/NoteDeletion.h"
#include "store/StoreAlarmQueries.h"
#include "store/StoreChange.h"
#include "store/ports/BackupStore.h"
#include "store/StoreWriter.h"
#include "support/BenchAlarmTodo.h"
#include "support/BenchNotes.h"
#include "support/UiStall.h"
#include "toolkit/Function.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

std::unique_ptr<DBAccess> g_store;
int g_nextIdx = 1;   // the next stored note a delete takes

using BenchUi::stallWhile;
using BenchUi::floorFor;

void report(benchmark::State& state, double longest) { state.counters["stall_ms"] = longest; }

class Host : public EditorHost {
public:
    int responseTextEditor(int code, int) override
    {
        codes << code;
        return code == EditorCode::PreviousIdx || code == EditorCode::NextIdx ? -1 : 0;
    }
    QList<int> codes;
};

constexpr int kRestoredTodos = 3000;
constexpr int kSyncedTodos = 500;
QString g_alarmArchive;   // the backup of kRestoredTodos to-dos with alarms
std::unique_ptr<NotificationScheduler> g_scheduler;

// A to-do due later today, its alarm at the due time.
Data_Note alarmTodo(int i)
{
    return benchAlarmTodo(QStringLiteral("call back %1").arg(i), Clock::now() + 3600.0 + 4.0 * i);
}

// The File Backup of kRestoredTodos to-dos with alarms, made in the empty
// store before it is filled; the alarm planning is wired as the app wires it,
// over a running scheduler of our own.
bool makeAlarmArchive()
{
    const QString text = QStringLiteral("call back\nbefore noon");
    {
        StoreChange change(*g_store, "bench_todos");
        for (int i = 0; i < kRestoredTodos; ++i) {
            Data_Note n = alarmTodo(i);
            if (!g_store->insertNoteWithNoteData(n, text, text))
                return false;
        }
        if (!change.commit())
            return false;
    }
    BackupFunction maker{BackupStore(*g_store)};
    g_alarmArchive = maker.startBackup(0, {});
    if (g_alarmArchive.isEmpty() || !g_store->exec(QStringLiteral("DELETE FROM note")))
        return false;
    g_scheduler = std::make_unique<NotificationScheduler>(workDir().filePath(QStringLiteral("alarms.json")));
    g_scheduler->cancelAllLocalNotifications();
    g_scheduler->start();
    gFunction->setNotificationScheduler(g_scheduler.get());
    installStoreAlarmQueries();
    return true;
}

// The notes a run added go, and with them their alarms (straight, so that
// the next run starts where this one did).
void dropNotesAbove(int idx)
{
    if (!g_store->exec(QStringLiteral("DELETE FROM note WHERE idx>%1").arg(idx)))
        qFatal("the added notes could not be removed");
    g_scheduler->cancelAllLocalNotifications();
}

int maxNoteIdx()
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(g_store->handle(), "SELECT max(idx) FROM note", -1, &st, nullptr);
    const int idx = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    return idx;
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
    QString error;
    g_store = DBAccess::create(&error);
    if (!g_store || !g_store->runUpgrade(&error)) {
        fprintf(stderr, "store: %s\n", qPrintable(error));
        return false;
    }
    gDBAccess = g_store.get();
    if (!makeAlarmArchive())
        return false;
    BenchNotes::fill(g_store->handle(), gFunction->getDayBegin(Clock::now()));
    // The filled notes ring nothing: the alarms planned are the runs' own.
    if (!g_store->exec(QStringLiteral("UPDATE note SET alarm=0")))
        return false;
    if (!g_store->ensureNoteListIndexes())
        qFatal("the note list indexes were not made");
    if (!g_store->ensureNoteIndexes())
        qFatal("the note indexes were not made");
    g_store->reloadFolderList();
    g_store->resetTagDic();
    gSettings.animateTransitions = false;
    gSettings.OPT_CALFILTER = 0x101111;
    return true;
}

// The next note still stored (earlier iterations deleted some).
std::optional<Data_Note> nextNote()
{
    while (g_nextIdx <= BenchNotes::kNotes) {
        if (auto n = g_store->getNoteWithIdx(g_nextIdx++))
            return n;
    }
    return std::nullopt;
}

// ---- Deleting from the editor -----------------------------------------------------

qint64 g_editorDeleteMs = 1;

void BM_Stall_EditorDelete(benchmark::State& state)
{
    Host host;
    TextEditor editor(&host);
    ScriptedAlerts alerts;
    alerts.setAutoAnswer(0);   // the sheet's delete button
    double longest = 0;
    for (auto _ : state) {
        const std::optional<Data_Note> n = nextNote();
        if (!n) {
            state.SkipWithError("no notes left");
            break;
        }
        editor.loadNote(n->idx(), n->folderidx(), false, false);
        QCoreApplication::processEvents();
        host.codes.clear();
        QElapsedTimer t;
        t.start();
        longest = std::max(longest, stallWhile([&] { editor.OnDelete(); },
                                               [&] { return host.codes.contains(EditorCode::Deleted); }));
        g_editorDeleteMs = std::max<qint64>(1, t.elapsed());
    }
    report(state, longest);
}
void BM_Floor_Stall_EditorDelete(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, floorFor(g_editorDeleteMs));
    report(state, longest);
}

// ---- Dropping on the trash ----------------------------------------------------------

qint64 g_trashMs = 1;

void BM_Stall_TrashDrop(benchmark::State& state)
{
    QObject list;   // the drop's context: the list's drag controller
    double longest = 0;
    for (auto _ : state) {
        const std::optional<Data_Note> n = nextNote();
        if (!n) {
            state.SkipWithError("no notes left");
            break;
        }
        bool back = false;
        QElapsedTimer t;
        t.start();
        longest = std::max(longest, stallWhile(
                                        [&] {
                                            const Data_Note note = *n;
                                            StoreWriter::shared().submit<DeleteOutcome>(
                                                &list,
                                                [note](DBAccess& db) { return NoteDeletion::deleteItems(db, {note}); },
                                                [&back](DeleteOutcome) { back = true; });
                                        },
                                        [&] { return back; }));
        g_trashMs = std::max<qint64>(1, t.elapsed());
    }
    report(state, longest);
}
void BM_Floor_Stall_TrashDrop(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, floorFor(g_trashMs));
    report(state, longest);
}

// ---- Paging the month calendar ------------------------------------------------------

qint64 g_monthMs = 1;

void BM_Stall_MonthPaging(benchmark::State& state)
{
    const int june = MonthPages::pageOf(2026, 6);
    double longest = 0;
    for (auto _ : state) {
        QList<MonthCalendarSubView*> pages;
        QObject counter;
        int arrived = 0;
        NotificationCenter::defaultCenter().addObserver(&counter, QStringLiteral("NOTI_LOADCALITEMS"),
                                                        [&arrived](const Notification&) { ++arrived; });
        QElapsedTimer t;
        t.start();
        longest = std::max(longest, stallWhile(
                                        [&] {
                                            for (int p = june - 1; p <= june + 1; ++p) {
                                                const MonthPages::YearMonth ym = MonthPages::yearMonthOf(p);
                                                auto* view = new MonthCalendarSubView(0, ym.year, ym.month, p,
                                                                                      QRect(0, 0, 768, 560));
                                                view->loadScheduleData();
                                                pages << view;
                                            }
                                        },
                                        [&] { return arrived >= 3; }));
        g_monthMs = std::max<qint64>(1, t.elapsed());
        NotificationCenter::defaultCenter().removeObserver(&counter);
        qDeleteAll(pages);
    }
    report(state, longest);
}
void BM_Floor_Stall_MonthPaging(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, floorFor(g_monthMs));
    report(state, longest);
}

// ---- Saving a note with three pictures ------------------------------------------------

qint64 g_saveMs = 1;

void BM_Stall_SaveWithThreePictures(benchmark::State& state)
{
    Host host;
    TextEditor editor(&host);
    double longest = 0;
    int line = 0;
    for (auto _ : state) {
        const std::optional<Data_Note> n = nextNote();
        if (!n) {
            state.SkipWithError("no notes left");
            break;
        }
        const int idx = n->idx();
        if (!g_store->updateNoteAttachWithImageArray({QStringLiteral("photo.jpg")}, idx, false) ||
            !g_store->updateNoteAttachWithDrawArray({QStringLiteral("draw.png")}, idx, false) ||
            !g_store->updateNoteAttachWithMapInfo(QStringLiteral("37.5|127.0|Seoul|map.png"), idx, false)) {
            state.SkipWithError("attachments not stored");
            break;
        }
        editor.loadNote(idx, n->folderidx(), false, false);
        QCoreApplication::processEvents();
        auto* body = static_cast<SingleViewBody*>(editor.body());
        QTextCursor c(body->textEdit()->document());
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("\nline %1").arg(++line));
        host.codes.clear();
        QElapsedTimer t;
        t.start();
        longest = std::max(longest, stallWhile([&] { editor.OnUserClose(); },
                                               [&] { return host.codes.contains(EditorCode::Close); }));
        g_saveMs = std::max<qint64>(1, t.elapsed());
    }
    report(state, longest);
}
void BM_Floor_Stall_SaveWithThreePictures(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, floorFor(g_saveMs));
    report(state, longest);
}

// ---- Restoring to-dos with alarms --------------------------------------------------------

qint64 g_restoreMs = 1;

void BM_Stall_RestoreTodosWithAlarms(benchmark::State& state)
{
    QObject screen;   // the File Backup screen
    double longest = 0;
    double planned = 0;
    for (auto _ : state) {
        const int before = maxNoteIdx();
        BackupJob job{BackupStore(*g_store)};
        bool back = false;
        int result = -1;
        QElapsedTimer t;
        t.start();
        longest = std::max(longest, stallWhile(
                                        [&] {
                                            job.loadBackupFile(0, g_alarmArchive, &screen, [](double) {},
                                                               [&](int r, const BackupReport&) {
                                                                   result = r;
                                                                   back = true;
                                                               });
                                        },
                                        [&] { return back; }));
        g_restoreMs = std::max<qint64>(1, t.elapsed());
        planned = double(g_scheduler->scheduledLocalNotifications().size());
        dropNotesAbove(before);
        if (result != BackupFunction::kMerged || planned != kRestoredTodos) {
            state.SkipWithError("the restore did not plan every alarm");
            break;
        }
    }
    report(state, longest);
    state.counters["planned"] = planned;
}
void BM_Floor_Stall_RestoreTodosWithAlarms(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, floorFor(g_restoreMs));
    report(state, longest);
}

// ---- A sync bringing to-dos with alarms ------------------------------------------------

qint64 g_syncMs = 1;

void BM_Stall_SyncBringsTodosWithAlarms(benchmark::State& state)
{
    double longest = 0;
    double planned = 0;
    for (auto _ : state) {
        const int before = maxNoteIdx();
        std::atomic<bool> back{false};
        std::thread engine;
        QElapsedTimer t;
        t.start();
        longest = std::max(longest, stallWhile(
                                        [&] {
                                            engine = std::thread([&back] {
                                                const QString text = QStringLiteral("from the service");
                                                for (int i = 0; i < kSyncedTodos; ++i) {
                                                    StoreChange change(*g_store, "download_note");
                                                    Data_Note n = alarmTodo(i);
                                                    if (!g_store->insertNoteWithNoteDataForSync(n, text, text) ||
                                                        !change.commit())
                                                        break;
                                                }
                                                // The sync's end: the full reset of the alarms, where
                                                // the sync controller runs it (off the UI thread).
                                                gFunction->resetAllAlarmAndBadge(false);
                                                back = true;
                                            });
                                        },
                                        [&] { return back.load(); }));
        engine.join();
        g_syncMs = std::max<qint64>(1, t.elapsed());
        QCoreApplication::sendPostedEvents();
        planned = 0;
        for (const LocalNotification& n : g_scheduler->scheduledLocalNotifications())
            if (!n.todoEvent().isEmpty() && n.todoEvent().toInt() > before)
                ++planned;
        dropNotesAbove(before);
        if (planned != kSyncedTodos) {
            state.SkipWithError("the sync did not plan every alarm");
            break;
        }
    }
    report(state, longest);
    state.counters["planned"] = planned;
}
void BM_Floor_Stall_SyncBringsTodosWithAlarms(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, floorFor(g_syncMs));
    report(state, longest);
}

BENCHMARK(BM_Stall_EditorDelete)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Stall_EditorDelete)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stall_TrashDrop)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Stall_TrashDrop)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stall_MonthPaging)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Stall_MonthPaging)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stall_SaveWithThreePictures)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Stall_SaveWithThreePictures)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stall_RestoreTodosWithAlarms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Stall_RestoreTodosWithAlarms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stall_SyncBringsTodosWithAlarms)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Stall_SyncBringsTodosWithAlarms)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    MemoryTuning::tuneAllocatorForLargeLists();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!setUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StoreWriter::shared().drain();
    gFunction->setNotificationScheduler(nullptr);
    g_scheduler.reset();
    g_store.reset();
    gDBAccess = nullptr;
    return 0;
}
