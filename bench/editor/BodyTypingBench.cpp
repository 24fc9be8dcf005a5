// Typing one character in the middle of a 50 KB note with 20 pictures in the
// editor's body, beside the floor: a plain QTextEdit holding the same text.
// Goal: within 2x of the floor.

#include "editor/content/NoteContent.h"
#include "editor/screen/SingleViewBody.h"
#include "platform/core/DataHome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWidget>

namespace {

// Times one key press, together with the event handling it sets off, in SingleViewBody and in a
// bare QTextEdit. Both take their text from one fixture, built on first use before any timing, and
// use the same window size and a caret in the middle. Typed characters stay in, so the text grows
// by one with each iteration.
struct Note {
    NoteContent::Body body;
    QString plain;
};

const Note& fixture()
{
    static Note note = [] {
        // Static so that the picture files outlive this lambda; the directory is deleted when the
        // object is destroyed at exit.
        static QTemporaryDir dir;
        DataHome::init(dir.path());
        const QString images = DataHome::quiloFolder() + "/image";
        QDir().mkpath(images);
        QString text;
        QStringList pairs, names;
        for (int i = 0; i < 20; ++i) {
            QImage img(1024, 768, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i * 17 % 360, 120, 200));
            const QString name = QStringLiteral("img_%1.jpg").arg(i);
            img.save(images + "/" + name, "JPG", 80);
            names << name;
        }
        int line = 0;
        // Lines are 62 to 64 characters long, so 783 of them reach 50,002.
        while (text.size() < 50000) {
            text += QStringLiteral("Line %1 of ordinary note text that fills the body of the note.\n").arg(line++);
            if (line % 35 == 0 && pairs.size() < 20)
                pairs << QStringLiteral("IMAGE|%1").arg(text.size());
        }
        Note n;
        n.plain = text;
        n.body = NoteContent::loadBody(text, pairs.join("|"), names.join("|"), {}, {}, 0x1);
        return n;
    }();
    return note;
}

void typeOne(QWidget* target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &press);
}

void BM_TypeInTheMiddle(benchmark::State& state)
{
    const Note& n = fixture();
    QWidget parent;
    parent.resize(768, 900);
    SingleViewBody body(&parent);
    body.widget()->setGeometry(0, 0, 768, 900);
    body.setContent(n.body);
    parent.show();
    body.setCursorPosition(int(n.body.text.size() / 2));
    // Works off the show and first layout events, so they do not fall into the first timed pass.
    QApplication::processEvents();
    for (auto _ : state) {
        typeOne(body.textEdit());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_Floor_TypeInTheMiddle(benchmark::State& state)
{
    const Note& n = fixture();
    QWidget parent;
    parent.resize(768, 900);
    QTextEdit edit(&parent);
    edit.setGeometry(0, 0, 768, 900);
    edit.setPlainText(n.plain);
    parent.show();
    QTextCursor c = edit.textCursor();
    c.setPosition(int(n.plain.size() / 2));
    // textCursor() returns a copy, so moving it has no effect on the editor until it is set back.
    edit.setTextCursor(c);
    QApplication::processEvents();
    for (auto _ : state) {
        typeOne(&edit);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Floor_TypeInTheMiddle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
