#include "editor/drawing/CanvasView.h"
#include "editor/drawing/QuickPads.h"

#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Alerts.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTextEdit>

namespace {

struct FakePadStore : PadStore {
    std::optional<QString> row;   // nullopt: no memo row
    struct Note { Data_Note note; QString text; QStringList draws; QString attach; };
    QList<Note> notes;
    int memoWrites = 0;
    Data_Note memo() override { return Data_Note(); }
    QString memoText() override { return row ? *row : QString(); }
    bool saveMemo(const Data_Note&, const QString& text) override { row = text; ++memoWrites; return true; }
    std::optional<int> insertNote(Data_Note& note, const QString& text, const QString&) override {
        notes.append({note, text, {}, {}});
        return int(notes.size()) - 1;
    }
    bool setDrawings(int idx, const QStringList& names, const QString& attach) override {
        notes[idx].draws = names;
        notes[idx].attach = attach;
        return true;
    }
};

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

void scribble(CanvasView* c, QPointF from) {
    c->beginStroke(from);
    for (int i = 1; i <= 20; ++i) c->moveStroke(from + QPointF(i * 12, (i % 2) * 30));
    c->endStroke(from + QPointF(240, 0));
}

struct QuickPadsTest : ::testing::Test {
    TempHome home;
    ScriptedAlerts alerts;
    FakePadStore store;
    void SetUp() override {
        UserDefaults::standard().open();
        QDir().mkpath(DrawingFiles::drawFolder());
        Clock::setFixed(1700000200);
    }
    void TearDown() override { Clock::reset(); }
};

} // namespace

TEST_F(QuickPadsTest, PadPensArePlainIndexes) {
    QuickDrawView pad(store);
    EXPECT_EQ(pad.pens().penSizeIdx, 0);    // missing key: index 0, a 1-point pen
    EXPECT_EQ(pad.pens().penColorIdx, 0);
    EXPECT_EQ(pad.penBarRect(), QRect(179, 430, 14, 2));
    pad.Response_PenMenuCtrl(1, 2, 5);
    EXPECT_TRUE(pad.OnClose());
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_MEMOPENSIZE"), 2);
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_MEMOPENCOLOR"), 5);
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_MEMOHIGHPENSIZE"), 0);
}

TEST_F(QuickPadsTest, TwoSavesMakeTwoNotesAndLeavePadFile) {
    {
        QuickDrawView first(store);
        scribble(first.canvas(), {40, 100});
        ASSERT_TRUE(first.OnClose());
    }
    const QByteArray before = digest(QuickDrawView::padFile());
    ASSERT_FALSE(before.isEmpty());
    QuickDrawView pad(store);
    int answers = 0;
    QObject::connect(&pad, &QuickDrawView::answered, [&](int code, int) { answers += code == 0; });
    scribble(pad.canvas(), {40, 200});
    pad.OnSaveToNote();
    alerts.answer(0);
    Clock::advance(0.2);   // same second
    pad.OnSaveToNote();
    alerts.answer(0);
    ASSERT_EQ(store.notes.size(), 2);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(store.notes[0].attach, "DRAW|0");
    EXPECT_EQ(store.notes[0].note.html(), 0x100);
    EXPECT_EQ(store.notes[0].draws, QStringList{"draw_1700000200.jpg"});
    EXPECT_EQ(store.notes[1].draws, QStringList{"draw_1700000200_1.jpg"});
    EXPECT_EQ(digest(QuickDrawView::padFile()), before);
    // The saved picture is the whole pad, not cropped.
    EXPECT_EQ(QImage(DrawingFiles::drawFolder() + "/draw_1700000200.jpg").size(), QSize(860, 776));
    EXPECT_TRUE(pad.canvas()->model().canUndo());
}

TEST_F(QuickPadsTest, TextPadKeepsNewlineAndEmptiedPadSavesNothing) {
    store.row = QStringLiteral("shopping\n");
    QuickTextView pad(store);
    EXPECT_EQ(pad.textView()->toPlainText(), "shopping\n");
    pad.textView()->setPlainText("milk");
    EXPECT_EQ(pad.textView()->toPlainText(), "milk\n");
    pad.OnSaveToNote();
    alerts.answer(0);
    ASSERT_EQ(store.notes.size(), 1);
    EXPECT_EQ(store.notes[0].note.title(), "milk");
    EXPECT_EQ(store.notes[0].text, "milk\n");
    pad.OnEraser();
    alerts.answer(0);
    EXPECT_EQ(pad.textView()->toPlainText(), "\n");
    pad.OnSaveToNote();
    alerts.answer(0);
    EXPECT_EQ(store.notes.size(), 1);
    ASSERT_TRUE(pad.OnClose());
    EXPECT_EQ(store.row, QStringLiteral("\n"));
}

TEST_F(QuickPadsTest, UnchangedTextWritesNothingAndMissingRowIsCreated) {
    store.row = QStringLiteral("kept\n");
    {
        QuickTextView pad(store);
        ASSERT_TRUE(pad.OnClose());
        EXPECT_EQ(store.memoWrites, 0);
    }
    store.row.reset();
    QuickTextView fresh(store);
    fresh.textView()->setPlainText("new text");
    ASSERT_TRUE(fresh.OnClose());
    EXPECT_EQ(store.row, QStringLiteral("new text\n"));
    EXPECT_TRUE(QuickTextView::startsRightToLeft(QString::fromUtf8("  \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")));
    EXPECT_FALSE(QuickTextView::startsRightToLeft("12 abc"));
}

TEST_F(QuickPadsTest, ScreenshotsOfBothPads) {
    const QString out = testOutputDir("drawing");
    QWidget dash;
    dash.resize(1024, 748);
    dash.setStyleSheet("background: rgb(60, 60, 70);");
    store.row = QStringLiteral("Call the bakery\nPick up parcel\n");
    auto* text = new QuickTextView(store, &dash);
    text->move(58, 160);
    auto* draw = new QuickDrawView(store, &dash);
    draw->move(534, 160);
    draw->Response_PenMenuCtrl(1, 2, 12);
    scribble(draw->canvas(), {60, 120});
    draw->OnEraser();
    draw->canvas()->beginStroke({150, 60});
    for (int i = 1; i <= 30; ++i) draw->canvas()->moveStroke({150, 60.0 + i * 5});
    draw->canvas()->endStroke({150, 210});
    dash.show();
    dash.grab().save(out + "/pads.png");
    text->grab().save(out + "/pad-text.png");
    draw->grab().save(out + "/pad-draw.png");
}
