/*
 * Exercises the two quick pads, one for text and one for drawing: what they keep when closed, what
 * they save into a note and what the user is told. The first group runs on an in-memory store that
 * answers inside the call, so results can be checked on the next line. The second runs on a real
 * database whose writer is held back, and where a trigger can refuse a write. Saving into a note
 * goes through a scripted alert that the test must answer before the store is asked. The clock is
 * fixed, which makes the names of saved pictures predictable.
 */
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/QuickPads.h"
#include "editor/textview/UITextViewEX.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Alerts.h"
#include "store/StoreStartup.h"
#include "toolkit/controls/PopupMsg.h"
#include "StoreTestSupport.h"
#include "TempHome.h"
#include "WriterGate.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

namespace {

// Keeps the memo and the notes in plain members and calls each callback before returning, so tests
// on it need no event loop to see a result.
struct FakePadStore : PadStore {
    std::optional<QString> row;   // nullopt: no memo row
    struct Note { Data_Note note; QString text; QStringList draws; QString attach; };
    QList<Note> notes;
    // Counted apart from the text, because a write of unchanged text would leave the row looking
    // the same.
    int memoWrites = 0;
    bool failInsert = false;
    Data_Note memo() override { return Data_Note(); }
    QString memoText() override { return row ? *row : QString(); }
    // Answers at once, as a store with an idle writer soon would.
    void saveMemo(QObject*, const Data_Note&, const QString& text, std::function<void(bool)> done) override {
        row = text;
        ++memoWrites;
        done(true);
    }
    void insertNote(QObject*, const NewNote& n, std::function<void(std::optional<int>)> done) override {
        // A refused insert answers with nullopt and leaves the list as it was.
        if (failInsert) return done(std::nullopt);
        notes.append({n.note, n.text, n.drawings, n.attachInfo});
        // The number handed back is the note's position in the list: the first note gets 0, the
        // second 1.
        done(int(notes.size()) - 1);
    }
};

// What a text pad's close answered (nullopt: not yet).
struct Closed {
    std::optional<bool> saved;
    // The callback holds a pointer to this object, so a Closed must live until the pad has
    // answered.
    std::function<void(bool)> callback() { return [this](bool s) { saved = s; }; }
};

// An unreadable file gives an empty digest. Check for that before comparing, since two missing
// files would otherwise count as equal.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// The confirmation bubbles shown over a pad.
QStringList bubbles(const QWidget& pad) {
    QStringList out;
    for (const PopupMsg* m : pad.findChildren<PopupMsg*>()) out << m->message();
    return out;
}

// Draws a zigzag of 20 moves, 12 to the right each time, with y switching between 30 below the
// start and level with it. From (40, 100) it passes (52, 130) and (64, 100) and ends at (280,
// 100).
void scribble(CanvasView* c, QPointF from) {
    c->beginStroke(from);
    for (int i = 1; i <= 20; ++i) c->moveStroke(from + QPointF(i * 12, (i % 2) * 30));
    c->endStroke(from + QPointF(240, 0));
}

struct QuickPadsTest : ::testing::Test {
    // Declared first, so it is built before the alerts and the store and destroyed after them.
    TempHome home;
    ScriptedAlerts alerts;
    FakePadStore store;
    void SetUp() override {
        UserDefaults::standard().open();
        QDir().mkpath(DrawingFiles::drawFolder());
        // Picture names are made from the clock's second, so the fixed time gives
        // draw_1700000200.jpg.
        Clock::setFixed(1700000200);
    }
    // The fixed time is shared by the whole process and would reach into later tests if it were
    // left set.
    void TearDown() override { Clock::reset(); }
};

} // namespace

TEST_F(QuickPadsTest, PadPensArePlainIndexes) {
    QuickDrawView pad(store);
    EXPECT_EQ(pad.pens().penSizeIdx, 0);    // missing key: index 0, a 1-point pen
    EXPECT_EQ(pad.pens().penColorIdx, 0);
    EXPECT_EQ(pad.penBarRect(), QRect(179, 430, 14, 2));
    // The second and third numbers are the size and colour indexes. They are looked up in the
    // defaults after OnClose, with no conversion to points or colour values.
    pad.Response_PenMenuCtrl(1, 2, 5);
    EXPECT_TRUE(pad.OnClose());
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_MEMOPENSIZE"), 2);
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_MEMOPENCOLOR"), 5);
    // The menu's answer changed one pair of keys; this one still reads 0.
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_MEMOHIGHPENSIZE"), 0);
}

TEST_F(QuickPadsTest, TwoSavesMakeTwoNotesAndLeavePadFile) {
    {
        // The first pad leaves a file behind when it closes. Its digest is the baseline for
        // showing that saving into a note does not touch it.
        QuickDrawView first(store);
        scribble(first.canvas(), {40, 100});
        ASSERT_TRUE(first.OnClose());
    }
    const QByteArray before = digest(QuickDrawView::padFile());
    ASSERT_FALSE(before.isEmpty());
    QuickDrawView pad(store);
    int answers = 0;
    // Adds 1 for code 0 and nothing for other codes.
    QObject::connect(&pad, &QuickDrawView::answered, [&](int code, int) { answers += code == 0; });
    scribble(pad.canvas(), {40, 200});
    pad.OnSaveToNote();
    alerts.answer(0);
    EXPECT_EQ(bubbles(pad), QStringList{LocalizedString("06_01")});
    // 0.2 s later the clock is still in second 1700000200, so the second picture would get the
    // first one's name. It must get the suffix _1 instead of overwriting it.
    Clock::advance(0.2);   // same second
    pad.OnSaveToNote();
    alerts.answer(0);
    ASSERT_EQ(store.notes.size(), 2);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(store.notes[0].attach, "DRAW|0");
    EXPECT_EQ(store.notes[0].note.html(), 0x100);
    EXPECT_EQ(store.notes[0].draws, QStringList{"draw_1700000200.jpg"});
    EXPECT_EQ(store.notes[1].draws, QStringList{"draw_1700000200_1.jpg"});
    // The canvas had a new stroke when it was saved into the notes, yet the pad's own file still
    // holds what the first pad closed with.
    EXPECT_EQ(digest(QuickDrawView::padFile()), before);
    // The saved picture is the whole pad, not cropped.
    EXPECT_EQ(QImage(DrawingFiles::drawFolder() + "/draw_1700000200.jpg").size(), QSize(860, 776));
    // Saving copies the drawing out: the stroke stays on the pad and can still be undone.
    EXPECT_TRUE(pad.canvas()->model().canUndo());
}

TEST_F(QuickPadsTest, TextPadKeepsNewlineAndEmptiedPadSavesNothing) {
    store.row = QStringLiteral("shopping\n");
    QuickTextView pad(store);
    EXPECT_EQ(pad.textView()->toPlainText(), "shopping\n");
    pad.textView()->setPlainText("milk");
    // The pad puts back a final newline when its text is replaced without one.
    EXPECT_EQ(pad.textView()->toPlainText(), "milk\n");
    pad.OnSaveToNote();
    alerts.answer(0);
    ASSERT_EQ(store.notes.size(), 1);
    EXPECT_EQ(bubbles(pad), QStringList{LocalizedString("06_01")});
    // The title comes without the newline that the stored text keeps.
    EXPECT_EQ(store.notes[0].note.title(), "milk");
    EXPECT_EQ(store.notes[0].text, "milk\n");
    pad.OnEraser();
    alerts.answer(0);
    // An erased pad still holds its final newline, so a check for an empty string alone would take
    // it for a pad with text.
    EXPECT_EQ(pad.textView()->toPlainText(), "\n");
    pad.OnSaveToNote();
    alerts.answer(0);
    EXPECT_EQ(store.notes.size(), 1);
    EXPECT_EQ(bubbles(pad).size(), 1);   // nothing saved, nothing confirmed
    Closed closed;
    pad.OnClose(closed.callback());
    ASSERT_EQ(closed.saved, true);
    // Closing differs from saving into a note here: the emptied pad is written, so the old list
    // does not come back next time.
    EXPECT_EQ(store.row, QStringLiteral("\n"));
}

TEST_F(QuickPadsTest, UnchangedTextWritesNothingAndMissingRowIsCreated) {
    store.row = QStringLiteral("kept\n");
    {
        QuickTextView pad(store);
        Closed closed;
        pad.OnClose(closed.callback());
        ASSERT_EQ(closed.saved, true);
        // The text equals the stored row, so closing reports success without a write.
        EXPECT_EQ(store.memoWrites, 0);
    }
    // From here there is no memo row at all, which the store reports as empty text; closing has to
    // create the row.
    store.row.reset();
    QuickTextView fresh(store);
    fresh.textView()->setPlainText("new text");
    Closed closed;
    fresh.OnClose(closed.callback());
    ASSERT_EQ(closed.saved, true);
    EXPECT_EQ(store.row, QStringLiteral("new text\n"));
    // Leading spaces do not settle the direction: this text starts with two of them and still
    // counts as right-to-left.
    EXPECT_TRUE(QuickTextView::startsRightToLeft(QString::fromUtf8("  \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")));
    EXPECT_FALSE(QuickTextView::startsRightToLeft("12 abc"));
}

TEST_F(QuickPadsTest, AFailedSaveIntoANoteIsNotConfirmed) {
    store.failInsert = true;
    store.row = QStringLiteral("a list\n");
    QuickTextView text(store);
    QuickDrawView draw(store);
    scribble(draw.canvas(), {40, 100});
    int answers = 0;
    // The slots take no arguments, so an answer with any code would be counted.
    QObject::connect(&text, &QuickTextView::answered, [&] { ++answers; });
    QObject::connect(&draw, &QuickDrawView::answered, [&] { ++answers; });
    text.OnSaveToNote();
    // The first answer accepts the question about saving. The insert then fails inside that call,
    // which puts up the error answered next.
    alerts.answer(0);
    alerts.answer(0);   // the error message
    draw.OnSaveToNote();
    alerts.answer(0);
    alerts.answer(0);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(bubbles(text).isEmpty());
    EXPECT_TRUE(bubbles(draw).isEmpty());
    EXPECT_EQ(text.textView()->toPlainText(), "a list\n");   // the pad keeps its text
}

// Letters typed into an empty pad stay on their line: the newline kept at
// the end follows them.
TEST_F(QuickPadsTest, TypingStaysOnItsLine) {
    QuickTextView pad(store);
    // The pad starts with just its kept newline and the cursor before it, so the letters push the
    // newline along.
    QTest::keyClicks(pad.textView(), "buy eggs");
    EXPECT_EQ(pad.textView()->toPlainText(), "buy eggs\n");
    QTest::keyClick(pad.textView(), Qt::Key_Return);
    QTest::keyClicks(pad.textView(), "milk");
    // Return adds a line break of its own in front of the kept newline, and "milk" goes between
    // the two.
    EXPECT_EQ(pad.textView()->toPlainText(), "buy eggs\nmilk\n");
}

TEST_F(QuickPadsTest, TextPadIsTheEditorsTextView) {
    store.row = QStringLiteral("notes\n");
    QuickTextView pad(store);
    ASSERT_TRUE(qobject_cast<UITextViewEX*>(pad.textView()));
    QTextCursor c = pad.textView()->textCursor();
    // The end lies after the kept newline, so pasted text starts a line of its own and a new final
    // newline has to follow it.
    c.movePosition(QTextCursor::End);
    pad.textView()->setTextCursor(c);
    // A pasted picture adds nothing to a pad of text; pasted text goes in.
    auto* picture = new QMimeData;
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    picture->setImageData(img);
    // The clipboard takes ownership of the mime data, so neither object is deleted here.
    QGuiApplication::clipboard()->setMimeData(picture);
    pad.textView()->paste();
    EXPECT_EQ(pad.textView()->toPlainText(), "notes\n");
    auto* words = new QMimeData;
    // Both forms are offered; the check below reads the plain text, where the bold markup must
    // leave no trace.
    words->setHtml("<b>more</b>");
    words->setText("more");
    QGuiApplication::clipboard()->setMimeData(words);
    pad.textView()->paste();
    EXPECT_EQ(pad.textView()->toPlainText(), "notes\nmore\n");
    EXPECT_TRUE(pad.undoButton()->isEnabled());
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
    // A vertical stroke at x = 150 from y = 60 to 210. It crosses the scribble, which covers x 60
    // to 300 and y 120 to 150, so the picture shows what a stroke does after OnEraser.
    draw->canvas()->beginStroke({150, 60});
    for (int i = 1; i <= 30; ++i) draw->canvas()->moveStroke({150, 60.0 + i * 5});
    draw->canvas()->endStroke({150, 210});
    dash.show();
    dash.grab().save(out + "/pads.png");
    text->grab().save(out + "/pad-text.png");
    draw->grab().save(out + "/pad-draw.png");

    // Saved into a note: the confirmation over the pad.
    EXPECT_NE(LocalizedString("06_01"), "06_01");
    text->OnSaveToNote();
    EXPECT_EQ(alerts.last().buttons.first(), LocalizedString("06_02"));
    alerts.answer(0);
    const QList<PopupMsg*> shown = text->findChildren<PopupMsg*>();
    ASSERT_EQ(shown.size(), 1);
    // The bubble may be deleted while events are processed, and the guarded pointer then turns
    // null instead of dangling.
    QPointer<PopupMsg> bubble = shown.first();
    QElapsedTimer t;
    // The loop below runs events until the bubble is almost at full opacity, so the picture does
    // not catch it half faded in. The limit of 5 s ends the wait if it never gets there.
    t.start();
    while (bubble && bubble->opacity() < 0.89 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(bubble);
    text->grab().save(out + "/pad-text-saved.png");
}

// ---- The pads on a real store ----------------------------------------------------

namespace {

// Runs the pads against a database made anew in SetUp. Results are read back with SQL from the
// database path, so they show what was stored and not what a pad believes.
class QuickPadsStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        QString error;
        // The store has to exist before DBUpdate can work on it, and the fatal checks keep a test
        // from running on a half-made one.
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        QDir().mkpath(DrawingFiles::drawFolder());
    }
    int noteCount() const { return TestDB::scalar(dbPath(), "SELECT COUNT(*) FROM note").toInt(); }
    QString memoText() const { return TestDB::scalar(dbPath(), "SELECT text FROM memo WHERE idx=0"); }
    // Makes one kind of write fail by a trigger that aborts it; the text passed in is the
    // trigger's moment and table. The trigger has a fixed name, so it must be dropped before the
    // next one is made. A failed assertion here leaves this helper, not the test that called it.
    void refuse(const char* when) {
        ASSERT_TRUE(gDBAccess->exec(
            QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(QLatin1String(when))));
    }
    ScriptedAlerts alerts;
    StorePadStore store;
};

} // namespace

// Each pad's write, stored or refused by the store. The pad never waits for
// the store; refused, the user is told, nothing of it is stored and the pad
// keeps its content.
TEST_F(QuickPadsStoreTest, WritesAreStoredOrRefusedWithTheContentKept) {
    struct Case {
        const char* name;
        const char* refuse;   // the trigger's moment, or null
        bool drawing;         // the drawing pad, else the text pad
        bool close;           // the text pad's close, else "save into a note"
    };
    const Case cases[] = {
        {"text into a note", nullptr, false, false},
        {"text into a note, refused", "BEFORE INSERT ON note", false, false},
        {"drawing into a note", nullptr, true, false},
        {"drawing into a note, refused", "BEFORE INSERT ON note", true, false},
        {"drawing refused after its note", "BEFORE UPDATE OF draw ON note", true, false},
        {"text pad closing", nullptr, false, true},
        {"text pad closing, refused", "BEFORE UPDATE ON memo", false, true},
        {"text pad closing without a row, refused", "BEFORE INSERT ON memo", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM memo"));
        // The words "without a row" in a case's name choose the set-up, so renaming that case
        // changes what it tests.
        if (!QString(c.name).contains("without a row")) {
            ASSERT_TRUE(gDBAccess->exec("INSERT INTO memo (idx, text, fontidx, fontsize) VALUES (0, 'old\n', 0, 0)"));
        }
        const QString before = memoText();
        const int notesBefore = noteCount();
        QuickTextView text(store);
        QuickDrawView draw(store);
        QWidget* pad = c.drawing ? static_cast<QWidget*>(&draw) : &text;
        int answers = 0;
        QObject::connect(&text, &QuickTextView::answered, [&] { ++answers; });
        QObject::connect(&draw, &QuickDrawView::answered, [&] { ++answers; });
        // Both pads get content in each case, though one of them is used, so the text check at the
        // end of the loop holds for the drawing cases too.
        text.textView()->setPlainText("milk");
        scribble(draw.canvas(), {40, 100});
        // Installed after the memo row was inserted; any earlier, a trigger on memo inserts could
        // refuse the set-up itself.
        if (c.refuse) refuse(c.refuse);
        Closed closed;
        {
            // Holds the store's writer until the end of this block. The pad's calls must return
            // all the same, with the write still open and nothing reported yet.
            WriterGate busy;
            if (c.close) {
                text.OnClose(closed.callback());
                // The optional is still empty here: no answer yet, neither true nor false.
                EXPECT_FALSE(closed.saved);
            } else {
                c.drawing ? draw.OnSaveToNote() : text.OnSaveToNote();
                alerts.answer(0);
            }
            EXPECT_TRUE(bubbles(*pad).isEmpty());   // nothing confirmed before it is stored
        }
        // Lets the held write finish and its answer reach the pad; the checks below depend on
        // that.
        writesSettled();
        if (c.refuse) {
            ASSERT_EQ(alerts.count(), 1);
            EXPECT_EQ(alerts.last().title, LocalizedString(c.close ? "draw_pad_not_saved" : "draw_save_failed"));
            alerts.answer(0);
            // In the case refused on updating draw, the insert of the note itself gets past the
            // trigger. An unchanged count shows that this note does not stay behind without its
            // drawing.
            EXPECT_EQ(noteCount(), notesBefore);
            EXPECT_EQ(memoText(), before);
            EXPECT_EQ(answers, 0);
            EXPECT_TRUE(bubbles(*pad).isEmpty());
            if (c.close) {
                // A refused close answers false, so its caller can tell it from one that has not
                // answered.
                EXPECT_EQ(closed.saved, false);
            }
            // The database lives on through the loop, and a trigger left in place would refuse the
            // writes of later cases.
            ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));
        } else if (c.close) {
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_EQ(closed.saved, true);
            EXPECT_EQ(memoText(), "milk\n");
        } else {
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_EQ(noteCount(), notesBefore + 1);
            EXPECT_EQ(answers, 1);
            EXPECT_EQ(bubbles(*pad), QStringList{LocalizedString("06_01")});
            // The placeholder takes a column name; the highest idx is the note just added.
            const QString last = "SELECT %1 FROM note ORDER BY idx DESC LIMIT 1";
            if (c.drawing) {
                EXPECT_TRUE(TestDB::scalar(dbPath(), last.arg("draw")).startsWith("draw_"));
                EXPECT_EQ(TestDB::scalar(dbPath(), last.arg("attachinfo")), "DRAW|0");
            } else {
                EXPECT_EQ(TestDB::scalar(dbPath(), last.arg("title")), "milk");
            }
        }
        EXPECT_EQ(text.textView()->toPlainText(), "milk\n");   // the pad keeps its text either way
        // Moves on by a second, so the next drawing's name is built from a different time.
        Clock::advance(1);
    }
}
