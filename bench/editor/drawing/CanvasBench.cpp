// Undo (a full replay of the history) and save of a canvas holding 3,000
// strokes of 300 points, each beside its floor: the same polylines drawn
// straight with QPainter, and the same image written with QImageWriter.

#include "editor/drawing/CanvasModel.h"
#include "editor/drawing/DrawingFiles.h"

#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr int kStrokes = 3000, kPoints = 300;

PointArray makeStroke(int i) {
    PointArray s;
    s.style = i % 5 == 0 ? PointArray::Highlighter : PointArray::Pen;
    s.size = s.style == PointArray::Pen ? 2 : 8;
    s.red = (i * 37) % 256; s.green = (i * 91) % 256; s.blue = (i * 53) % 256;
    const QPointF o(20 + (i * 13) % 700, 20 + (i * 29) % 940);
    for (int k = 0; k < 3; ++k) s.addPoint(o);
    for (int k = 1; k < kPoints - 2; ++k)
        s.addPoint(o + QPointF(k * 0.5, 30 * std::sin(k * 0.05 + i)));
    return s;
}

CanvasModel& bigCanvas() {
    static CanvasModel* m = [] {
        auto* c = new CanvasModel({768, 1004}, false, true, std::nullopt);
        for (int i = 0; i < kStrokes; ++i) c->commitStroke(makeStroke(i));
        return c;
    }();
    return *m;
}

void BM_Undo(benchmark::State& state) {
    CanvasModel& m = bigCanvas();
    for (auto _ : state) {
        m.undo();
        state.PauseTiming();
        m.redo();   // back to the full history; its replay is not timed
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Floor_Undo(benchmark::State& state) {
    QList<QPolygonF> lines;
    for (int i = 0; i < kStrokes - 1; ++i) {
        QPolygonF poly;
        for (const QPointF& p : makeStroke(i).points) poly << p * 2;
        lines << poly;
    }
    for (auto _ : state) {
        QImage img(1536, 2008, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < lines.size(); ++i) {
            p.setPen(QPen(QColor(i % 256, 0, 0), i % 5 == 0 ? 16 : 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(lines[i]);
        }
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_Floor_Undo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Save(benchmark::State& state) {
    CanvasModel& m = bigCanvas();
    QTemporaryDir dir;
    DrawingFiles::Underlay under{dir.filePath("draw_1.jpg"), {}};
    // One save first, untimed: the picture writer's first use loads its plugin,
    // which the floor, running later, would not pay.
    DrawingFiles::saveImage(m, under, dir.path());
    for (auto _ : state) {
        const auto r = DrawingFiles::saveImage(m, under, dir.path());
        if (!r.ok) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Floor_Save(benchmark::State& state) {
    const QImage img = DrawingFiles::render(bigCanvas(), {}).convertToFormat(QImage::Format_RGB32);
    QTemporaryDir dir;
    for (auto _ : state) {
        QImageWriter w(dir.filePath("floor.jpg"), "jpeg");
        w.setQuality(100);
        w.write(img);
    }
}
BENCHMARK(BM_Floor_Save)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    MemoryTuning::tuneAllocatorForLargeLists();   // as the app does
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    DataHome::init(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
