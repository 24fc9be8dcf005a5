// From a folder switch to the sections being ready for the table, at 100,000
// notes (mixed kinds, 200 folders, 1,000 tags), for three views, each beside
// its floor: the store's list request alone for the same view.
//
//   Floor_<view>  requestNoteListByFolderIdx up to its notice, and the list taken
//   <view>        NoteListLoader: folder read and settled, the request on the
//                 loader's thread, the sections built, the result back on this
//                 (UI) thread. Counter ui_stall_ms: the longest time this thread
//                 was held up while waiting for the load (its event loop turning).
//   FirstScreenful_AllNotes  a folder tap through the loader with its first
//                 rows read apart, to the first frame of the note table painted
//                 with them (the rest still loading); its floor is the store's
//                 whole all-notes request alone (Floor_FirstScreenful_AllNotes).
//   TableReload_AllNotes  the same request, then the list shown in the note
//                 table: content set, reloaded, the first frame's rows measured
//                 and painted (heights of the shown rows included).

#include "list/model/NoteListLoader.h"
#include "list/view/DrawnRowPainter.h"
#include "list/view/NoteTable.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"

#include "../support/BenchNotes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <random>

namespace {

using BenchNotes::kNotes;
using BenchNotes::kFolders;
using BenchNotes::kTags;
constexpr int kOneFolder = 57;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

double now() { return Clock::now(); }
double todayBegin() { return gFunction->getDayBegin(now()); }

using BenchNotes::exec;
using BenchNotes::kWords;

void fillNotes(sqlite3* db) { BenchNotes::fill(db, todayBegin()); }

std::unique_ptr<DBAccess> g_store;

bool setUp()
{
    DataHome::init(workDir().filePath(QStringLiteral("home")));
    QDir().mkpath(DataHome::quiloFolder());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    gFunction = new Function();
    Clock::setFixed(double(QDateTime(QDate(2026, 6, 9), QTime(10, 0)).toSecsSinceEpoch()));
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
    g_store->reloadFolderList();
    g_store->resetTagDic();
    // All notes grouped by folder (list mode), Today by due date; no device items.
    gSettings.OPT_CALFILTER = 0x101111;
    gSettings.OPT_TODAYCALFILTER = 0x111111;
    gSettings.OPT_LISTORDER = 0;
    gSettings.OPT_LISTVIEWMODE = 1;
    gSettings.OPT_TODAYLISTORDER = 3;
    gSettings.OPT_TODAYMODE = 0;
    // The one folder in the to-do mode, so that its sections are built too.
    exec(g_store->handle(), "UPDATE notefolder SET listviewmode=2, listorder=3 WHERE idx=57");
    g_store->reloadFolderList();
    return true;
}

struct View {
    int folderIdx;
    int tab;
};
const View kAllNotes{0, 0};
const View kOneFolderView{kOneFolder, 0};
const View kToday{-2, 0};

// ---- The floor: the store's request alone -----------------------------------------------

void floorRequest(benchmark::State& state, View v)
{
    DBAccess::FolderRef folder = g_store->getFolderWithIdx(v.folderIdx);
    const int filter = folder->filter() ? folder->filter() : 0x1111;
    int done = 0;
    NotificationCenter::defaultCenter().addObserver(&done, QStringLiteral("NOTI_LOADNOTELIST"),
                                                    [&done](const Notification&) { ++done; });
    qsizetype rows = 0;
    for (auto _ : state) {
        g_store->requestNoteListByFolderIdx(v.folderIdx, v.tab, filter, {}, {}, std::nullopt, std::nullopt);
        rows = g_store->getNoteList().value_or(QList<Data_Note>()).size();
        benchmark::DoNotOptimize(rows);
    }
    NotificationCenter::defaultCenter().removeObserver(&done);
    state.counters["rows"] = double(rows);
}

// ---- The folder switch through the loader ----------------------------------------------------

void folderSwitch(benchmark::State& state, View v)
{
    NoteListLoader loader;
    std::optional<ListResult> got;
    QObject::connect(&loader, &NoteListLoader::loaded, &loader, [&got](const ListResult& r) { got = r; });
    qint64 longestStall = 0;
    for (auto _ : state) {
        got.reset();
        ListJob job;
        job.folderIdx = v.folderIdx;
        if (v.folderIdx < 1)
            job.folder = g_store->getFolderWithIdx(v.folderIdx);
        job.input.todayTab = v.tab;
        job.now = now();
        loader.request(std::move(job));
        // The UI thread waits in its event loop; a 1 ms timer shows how long
        // it was held up at most.
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QElapsedTimer since;
        since.start();
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longestStall = std::max(longestStall, since.nsecsElapsed() - 1000000);
            since.restart();
        });
        QObject::connect(&loader, &NoteListLoader::loaded, &loop, &QEventLoop::quit);
        tick.start(1);
        if (!got)
            loop.exec();
        benchmark::DoNotOptimize(got->sections.rowCount());
    }
    state.counters["rows"] = got ? double(got->items.size()) : 0;
    state.counters["sections"] = got ? double(got->sections.sectionCount()) : 0;
    state.counters["ui_stall_ms"] = double(longestStall) / 1e6;
}

void BM_Floor_FolderSwitch_AllNotes(benchmark::State& s) { floorRequest(s, kAllNotes); }
void BM_FolderSwitch_AllNotes(benchmark::State& s) { folderSwitch(s, kAllNotes); }
void BM_Floor_FolderSwitch_OneFolder(benchmark::State& s) { floorRequest(s, kOneFolderView); }
void BM_FolderSwitch_OneFolder(benchmark::State& s) { folderSwitch(s, kOneFolderView); }
void BM_Floor_FolderSwitch_Today(benchmark::State& s) { floorRequest(s, kToday); }
void BM_FolderSwitch_Today(benchmark::State& s) { folderSwitch(s, kToday); }

BENCHMARK(BM_Floor_FolderSwitch_AllNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderSwitch_AllNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_FolderSwitch_OneFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderSwitch_OneFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_FolderSwitch_Today)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderSwitch_Today)->Unit(benchmark::kMillisecond);
void BM_TableReload_AllNotes(benchmark::State& state)
{
    DBAccess::FolderRef folder = g_store->getFolderWithIdx(0);
    const int filter = folder->filter() ? folder->filter() : 0x1111;
    NoteTable table;
    table.setRowPainter(std::make_shared<DrawnRowPainter>());
    table.resize(430, 844);
    QImage frame(430, 844, QImage::Format_ARGB32_Premultiplied);
    QList<Data_Note> items;
    qint64 measured = 0;
    for (auto _ : state) {
        g_store->requestNoteListByFolderIdx(0, 0, filter, {}, {}, std::nullopt, std::nullopt);
        items = g_store->getNoteList().value_or(QList<Data_Note>());
        table.setContent(&items, nullptr, 1);
        table.reloadData();
        table.viewport()->render(&frame);
        measured = table.measuredRowCount();
    }
    state.counters["rows"] = double(items.size());
    state.counters["measured"] = double(measured);
}
BENCHMARK(BM_TableReload_AllNotes)->Unit(benchmark::kMillisecond);

void BM_Floor_FirstScreenful_AllNotes(benchmark::State& s) { floorRequest(s, kAllNotes); }

void BM_FirstScreenful_AllNotes(benchmark::State& state)
{
    NoteListLoader loader;
    NoteTable table;
    table.setRowPainter(std::make_shared<DrawnRowPainter>());
    table.resize(430, 844);
    QImage frame(430, 844, QImage::Format_ARGB32_Premultiplied);
    std::optional<ListResult> first;
    bool whole = false;
    QObject::connect(&loader, &NoteListLoader::loaded, &loader, [&](const ListResult& r) {
        if (!first)
            first = r;
        whole = !r.partial;
    });
    QList<Data_Note> items;
    ListSections sections;
    qsizetype firstRows = 0;
    for (auto _ : state) {
        first.reset();
        whole = false;
        ListJob job;
        job.folderIdx = 0;
        job.folder = g_store->getFolderWithIdx(0);
        job.now = now();
        job.headRows = NoteListLoader::kFirstScreenRows;
        loader.request(std::move(job));
        while (!first)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        items = first->items;
        sections = first->sections;
        table.setContent(&items, first->mode == SectionMode::None ? nullptr : &sections,
                         first->folder ? first->folder->listviewmode() : 1);
        table.reloadData();
        table.viewport()->render(&frame);
        firstRows = items.size();
        // The rest arrives outside the measure, so that the next tap finds the worker idle.
        state.PauseTiming();
        while (!whole)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.ResumeTiming();
    }
    state.counters["first_rows"] = double(firstRows);
    state.counters["measured"] = double(table.measuredRowCount());
}
BENCHMARK(BM_Floor_FirstScreenful_AllNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenful_AllNotes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    MemoryTuning::tuneAllocatorForLargeLists(); // as the app does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!setUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_store.reset();
    gDBAccess = nullptr;
    return 0;
}
