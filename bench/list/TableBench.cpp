// The note table's drawing, each beside its floor.
//
//   PaintFrame_<mode>       one full frame (430 x 844) of the drawn rows of a mode
//   Floor_PaintFrame_<mode> the same number of rows in a QListView whose
//                           QStyledItemDelegate draws their titles
//   ScrollTodos             5,000 to-dos scrolled 20 points a frame to the end;
//                           counters: the slowest frame beside the median (ms)

#include "list/sections/ListSections.h"
#include "list/view/DrawnRowPainter.h"
#include "list/view/NoteTable.h"
#include "platform/core/Clock.h"
#include "toolkit/Function.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Paints note lists into an offscreen image and times the frames. For each display mode,
// paintFrame() draws made-up notes from items() through the real table, and floorFrame() draws
// about as many plain rows through a QListView. The scroll benchmark instead steps down one long
// list and times every frame by itself, so that single slow frames show. The clock is fixed in
// main() before the benchmarks run.
constexpr int kW = 430, kH = 844;

// Local time in June 2026; d must be 1 to 30.
double at(int d, int h) { return double(QDateTime(QDate(2026, 6, d), QTime(h, 0)).toSecsSinceEpoch()); }

// The remainders mix the row kinds in a repeatable way. Note 14 is of kind 1 (14 % 4 is 2), due on
// the 15th at 13:00, with priority 4 and a repeat, but no summary or picture. Note 7 is of kind 0
// and gets no due date.
QList<Data_Note> items(int count)
{
    QImage thumb(122, 122, QImage::Format_RGB32);
    thumb.fill(QColor(120, 160, 200));
    QList<Data_Note> out;
    for (int i = 0; i < count; ++i) {
        Data_Note n;
        const int kind = i % 4 == 3 ? 0 : 1;
        n.setNoteType(kind);
        n.setIdx(i + 1);
        n.setTitle(QStringLiteral("할 일 %1 — 장보기와 회의 준비").arg(i));
        n.setSummary(i % 3 == 0 ? QStringLiteral("우유, 달걀, 빵, 커피 원두") : QString());
        n.setCreatedate(at(1, 9));
        n.setRegdate(at(2, 9));
        if (kind == 1) {
            n.setNodate(0);
            n.setDuedate(at(1 + i % 28, 9 + i % 10));
            n.setPriority(i % 5);
            n.setRepeatmode(i % 7 == 0 ? 1 : 0);
        }
        if (i % 5 == 0) {
            n.setHtml(0x1);
            n.setThumbImage(thumb);
        }
        n.setSettitle(1);
        n.setBgidx(i % 18);
        out.append(n);
    }
    return out;
}

void paintFrame(benchmark::State& state, int mode)
{
    QList<Data_Note> list = items(60);
    NoteTable table;
    table.setRowPainter(std::make_shared<DrawnRowPainter>());
    table.resize(kW, kH);
    table.setContent(&list, nullptr, mode);
    table.reloadData();
    QImage frame(kW, kH, QImage::Format_ARGB32_Premultiplied);
    // One frame is drawn before the timing, so work done only on the first paint is not counted.
    // The visible rows are read after it.
    table.viewport()->render(&frame);
    const int rows = int(table.visibleRows().size());
    for (auto _ : state)
        table.viewport()->render(&frame);
    state.counters["rows"] = rows;
}

void floorFrame(benchmark::State& state, int mode)
{
    // As many rows as the drawn table shows in that mode.
    const int rowH = mode == 0 || mode == 5 ? 172 : mode == 3 ? 90 : mode == 4 ? 83 : mode == 2 ? 60 : 55;
    // Rounded up, so that a partly visible last row counts: 844 / 55 gives 16 rows, 844 / 172
    // gives 5.
    const int rows = (kH + rowH - 1) / rowH;
    QStandardItemModel model;
    const QList<Data_Note> list = items(rows);
    for (const Data_Note& n : list) {
        auto* it = new QStandardItem(n.title());
        it->setSizeHint(QSize(kW, rowH));
        model.appendRow(it);
    }
    QListView view;
    // The view does not take ownership of a delegate; its parent pointer is what deletes it.
    view.setItemDelegate(new QStyledItemDelegate(&view));
    view.setModel(&model);
    view.resize(kW, kH);
    view.show();   // lays the items out
    QApplication::processEvents();
    QImage frame(kW, kH, QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&frame);
    for (auto _ : state)
        view.viewport()->render(&frame);
    state.counters["rows"] = rows;
}

// The mode number goes to the table and also picks the row height in floorFrame(). A new mode
// needs its height there, or it falls through to 55.
#define MODE_BENCH(name, mode)                                                                  \
    void BM_Floor_PaintFrame_##name(benchmark::State& s) { floorFrame(s, mode); }               \
    void BM_PaintFrame_##name(benchmark::State& s) { paintFrame(s, mode); }                     \
    BENCHMARK(BM_Floor_PaintFrame_##name)->Unit(benchmark::kMicrosecond);                       \
    BENCHMARK(BM_PaintFrame_##name)->Unit(benchmark::kMicrosecond);

MODE_BENCH(Tile, 0)
MODE_BENCH(List, 1)
MODE_BENCH(Todo, 2)
MODE_BENCH(Diary, 3)
MODE_BENCH(Detail, 4)
MODE_BENCH(Photo, 5)

void BM_ScrollTodos(benchmark::State& state)
{
    QList<Data_Note> list = items(5000);
    NoteTable table;
    table.setRowPainter(std::make_shared<DrawnRowPainter>());
    table.resize(kW, kH);
    table.setContent(&list, nullptr, 2);
    table.reloadData();
    QImage frame(kW, kH, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        table.scrollToTop();
        QElapsedTimer t;
        // The loop normally ends at the scroll bar's maximum, and the fixed count only bounds it.
        // With rows of 60 points, 5,000 of them take about 15,000 steps of 20.
        for (int i = 0; i < 100000; ++i) {
            t.start();
            table.setContentOffset(table.contentOffset() + 20);
            table.viewport()->render(&frame);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            if (table.contentOffset() >= table.verticalScrollBar()->maximum())
                break;
        }
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["frames"] = double(ms.size());
    // With an even number of frames this is the upper of the two middle values.
    state.counters["median_ms"] = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    state.counters["slowest_ms"] = sorted.empty() ? 0 : sorted.back();
}
BENCHMARK(BM_ScrollTodos)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The 9th at 10:00 lies inside the range of due dates from items(), so the rows include both
    // past and coming ones.
    Clock::setFixed(at(9, 10));
    gFunction = new Function();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
