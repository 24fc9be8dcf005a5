// Loading a large note into the editor's body (50 KB of text, 20 pictures,
// 200 checkboxes), beside the floor: the same text into a bare document plus
// decoding the same pictures. Goal: within 1.5x of the floor.

#include "editor/content/NoteContent.h"
#include "editor/screen/SingleViewBody.h"
#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

namespace {

struct Note {
    QString text, attachinfo, image;
    QStringList paths;
};

const Note& fixture()
{
    static Note note = [] {
        static QTemporaryDir dir;
        DataHome::init(dir.path());
        const QString images = DataHome::quiloFolder() + "/image";
        QDir().mkpath(images);
        Note n;
        QStringList names;
        for (int i = 0; i < 20; ++i) {
            QImage img(1024, 768, QImage::Format_RGB32);
            QPainter p(&img);
            p.fillRect(img.rect(), QColor::fromHsv(i * 17 % 360, 120, 200));
            p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
            p.end();
            const QString name = QStringLiteral("img_%1.jpg").arg(i);
            img.save(images + "/" + name, "JPG", 80);
            names << name;
            n.paths << images + "/" + name;
        }
        // 200 checkbox lines and plain lines up to 50 KB, a picture every 10 checkbox lines.
        QStringList pairs;
        QString text;
        int boxes = 0;
        while (text.size() < 50000) {
            if (boxes < 200) {
                text += QChar(boxes % 3 ? 0x25FB : 0x2611);
                text += QStringLiteral("item number %1 to do\n").arg(boxes);
                ++boxes;
                if (boxes % 10 == 0 && pairs.size() < 20)
                    pairs << QStringLiteral("IMAGE|%1").arg(text.size());
            } else {
                text += QStringLiteral("A line of ordinary note text that fills the body of the note.\n");
            }
        }
        n.text = text;
        n.attachinfo = pairs.join("|");
        n.image = names.join("|");
        return n;
    }();
    return note;
}

void BM_LoadNoteIntoBody(benchmark::State& state)
{
    const Note& n = fixture();
    QWidget parent;
    SingleViewBody body(&parent);
    for (auto _ : state) {
        const NoteContent::Body b = NoteContent::loadBody(n.text, n.attachinfo, n.image, {}, {}, 0x10001);
        body.setContent(b);
        benchmark::DoNotOptimize(body.hasText());
    }
}
BENCHMARK(BM_LoadNoteIntoBody)->Unit(benchmark::kMillisecond);

// The same load and then the first screen painted: the cards in view are
// decoded and drawn then, the others when they are scrolled to.
void BM_LoadNoteAndPaintFirstScreen(benchmark::State& state)
{
    const Note& n = fixture();
    QWidget parent;
    SingleViewBody body(&parent);
    body.widget()->setGeometry(0, 0, 752, 900);
    QImage screen(752, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const NoteContent::Body b = NoteContent::loadBody(n.text, n.attachinfo, n.image, {}, {}, 0x10001);
        body.setContent(b);
        body.widget()->render(&screen);
        benchmark::DoNotOptimize(screen.bits());
    }
}
BENCHMARK(BM_LoadNoteAndPaintFirstScreen)->Unit(benchmark::kMillisecond);

void BM_Floor_LoadNoteIntoBody(benchmark::State& state)
{
    const Note& n = fixture();
    QTextDocument doc;
    for (auto _ : state) {
        doc.setPlainText(n.text);
        for (const QString& path : n.paths) {
            QImage img(path);
            benchmark::DoNotOptimize(img.width());
        }
    }
}
BENCHMARK(BM_Floor_LoadNoteIntoBody)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MemoryTuning::tuneAllocatorForLargeLists();   // as the app does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
