// The drawing dialog of the running app: the shape menu shows what each
// cell places; a drawing opened again stands where it was drawn, at the top
// of the canvas and above the tool bar.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/content/NoteContent.h"
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/DrawDlgLayout.h"
#include "editor/drawing/ShapeArt.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/popover/Popover.h"
#include "shell/main/MainChildren.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/appearance/GlyphArt.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QAbstractTextDocumentLayout>
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QWindow>

namespace {

class EditorPictures : public AppFixture {
protected:
    QWidget* top() const { return window()->window(); }
    void tap(QWidget* control, QPoint at = QPoint(-1, -1))
    {
        ASSERT_TRUE(control && control->isVisible());
        if (at == QPoint(-1, -1))
            at = control->rect().center();
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, control->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    SingleViewBody* body() const { return static_cast<SingleViewBody*>(editor()->body()); }
    // The top of the first line of the body, in the viewport.
    int firstLineTop() const { return bodyEdit()->cursorRect(QTextCursor(bodyEdit()->document())).top(); }
    // The words of the first line stand on their own line, as high as a line
    // of text; the picture starts below them.
    void expectTheWordsKeepTheirLine(int top)
    {
        EXPECT_EQ(firstLineTop(), top) << "the words stay on the ruled line they had";
        const QTextBlock first = bodyEdit()->document()->firstBlock();
        const QTextLine words = first.layout()->lineForTextPosition(0);
        ASSERT_TRUE(words.isValid());
        EXPECT_LT(words.height(), 1.5 * QFontMetricsF(bodyEdit()->document()->defaultFont()).height())
            << "a line of text, not a picture's";
        const int object = int(first.text().indexOf(QChar(NoteContent::kObject)));
        ASSERT_GT(object, 0);
        const QTextLine card = first.layout()->lineForTextPosition(object);
        EXPECT_GE(card.y(), words.y() + words.height()) << "the picture goes below the words";
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(top()->windowHandle(), k, mods);
        QCoreApplication::processEvents();
    }
    // The caret to the end of the first line: a tap on its words, then End.
    void caretToTheEndOfTheFirstLine()
    {
        tap(bodyEdit()->viewport(), bodyEdit()->cursorRect(QTextCursor(bodyEdit()->document())).center() + QPoint(8, 0));
        key(Qt::Key_End);
    }
    // A photo attached, as the user does, at the end of the first line of the
    // open note: the caret there, the key bar's attach key, the menu's Photo,
    // and the picture picked.
    void attachAPhotoAtTheEndOfTheFirstLine(const QString& file, int lineLength)
    {
        caretToTheEndOfTheFirstLine();
        ASSERT_EQ(body()->cursorPosition(), lineLength);
        ASSERT_TRUE(body()->hasFocus());
        tap(editor()->keyBar()->key(KeyBar::Attach));
        auto* rows = shownPopover() ? qobject_cast<PopupMenuCtrl*>(shownPopover()->content()) : nullptr;
        ASSERT_NE(rows, nullptr);
        tap(rows->button(0));
        QFileDialog* picker = nullptr;
        ASSERT_EVENTUALLY((picker = top()->findChild<QFileDialog*>()) != nullptr && picker->isVisible());
        emit picker->fileSelected(file);
        picker->close();
        ASSERT_EVENTUALLY(editor() && body()->pictureFileNames().size() == 1);
        QCoreApplication::processEvents();
    }
    static QString savedPhoto(const QTemporaryDir& dir)
    {
        const QString file = dir.filePath(QStringLiteral("hut.png"));
        QImage hut(600, 400, QImage::Format_RGB32);
        hut.fill(QColor(90, 140, 200));
        return hut.save(file) ? file : QString();
    }
    // The middle of the first picture card, in the body's viewport.
    QPoint cardMiddle() const
    {
        const QString text = bodyEdit()->document()->toPlainText();
        const int pos = int(text.indexOf(QChar(NoteContent::kObject)));
        QTextCursor c(bodyEdit()->document());
        c.setPosition(pos);
        const QRect a = bodyEdit()->cursorRect(c);
        c.setPosition(pos + 1);
        const QRect b = bodyEdit()->cursorRect(c);
        return QPoint((a.left() + b.left()) / 2, a.top() + a.height() / 2);
    }
    // The rows of the dialog's picture (above its tool bar) that hold ink:
    // first and last, -1 when none.
    std::pair<int, int> inkRows(DrawDlg* dlg) const
    {
        const QImage shown = dlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int barTop = DrawDlgLayout::frame(DrawDlgLayout::Background, dlg->isVertical()).top();
        int first = -1, last = -1;
        for (int y = 0; y < std::min(barTop, shown.height()); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            for (int x = 40; x < shown.width() - 40; ++x) {
                if (qGray(row[x]) < 100) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
            }
        }
        return {first, last};
    }
};

using EditorPicturesTurned = InBothOrientations<EditorPictures>;

} // namespace

// Each cell of the shape menu shows the page shape its tap places.
TEST_F(EditorPictures, TheShapeMenuShowsWhatEachCellPlaces)
{
    Data_Note note = typedItem(0, QStringLiteral("Shapes"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Shapes")));
    DrawDlg* dlg = openDrawing();
    ASSERT_NE(dlg, nullptr);
    tap(dlg->button(DrawDlgLayout::Shape));
    Popover* pop = nullptr;
    ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
    auto* shapes = qobject_cast<PopupMenuCtrl*>(pop->content());
    ASSERT_NE(shapes, nullptr);
    shot(QStringLiteral("drawing-shape-menu"));
    const QImage sheet = shapes->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int k = 0; k < 14; ++k) {
        SCOPED_TRACE(ShapeArt::shapeName(k).toStdString());
        const QRect cell = shapes->shapeButton(k + 1)->geometry();
        // The picture in the cell: the page shape k, drawn small.
        const QRect icon(cell.x() + 20, cell.y() + 25, 60, 60);
        const QImage expected = GlyphArt::pageShapeIcon(k, icon.size(), QColor(90, 90, 90), 2.0);
        ASSERT_FALSE(expected.isNull());
        // Where the page shape has ink, the cell has ink, and the other way round.
        const QImage placed = ShapeArt::shape(k).scaled(icon.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int both = 0, iconOnly = 0;
        for (int y = 2; y < icon.height() - 2; ++y)
            for (int x = 2; x < icon.width() - 2; ++x) {
                const bool inCell = qGray(sheet.pixel(icon.x() + x, icon.y() + y)) < 200;
                bool inShape = false;
                for (int dy = -2; dy <= 2 && !inShape; ++dy)
                    for (int dx = -2; dx <= 2 && !inShape; ++dx)
                        inShape = qAlpha(placed.pixel(x + dx, y + dy)) > 8;
                both += inCell && inShape;
                iconOnly += inCell && !inShape;
            }
        EXPECT_GT(both, 20);
        EXPECT_LT(iconOnly, both / 5) << "ink in the cell where the placed shape has none";
    }
    // A tap on a cell places that shape.
    tap(shapes->shapeButton(4));
    ASSERT_EVENTUALLY(shownPopover() == nullptr);
    tap(dlg->button(DrawDlgLayout::Cancel));
}

// A drawing saved into the note (cut to its ink) and opened again from its
// card shows at the top of the canvas, whole, above the tool bar: not
// centred low on the page, partly under the bar.
TEST_P(EditorPicturesTurned, AnExistingDrawingOpensAtTheTopOfTheCanvas)
{
    Data_Note note = typedItem(0, QStringLiteral("Sketches"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Sketches")));
    DrawDlg* dlg = openDrawing();
    ASSERT_NE(dlg, nullptr);
    // Two lines across, 80 and 380 points below the canvas's top.
    CanvasView* canvas = dlg->canvas();
    QWindow* win = top()->windowHandle();
    for (const int y : {80, 380}) {
        QTest::mousePress(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(200, y)));
        for (int x = 220; x <= 600; x += 20)
            QTest::mouseMove(win, canvas->mapTo(top(), QPoint(x, y)));
        QTest::mouseRelease(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(600, y)));
        QCoreApplication::processEvents();
    }
    const auto drawn = inkRows(dlg);
    ASSERT_GE(drawn.first, 0) << "the line was drawn";
    shot(QStringLiteral("drawing-new-line"));
    tap(dlg->button(DrawDlgLayout::Done));
    ASSERT_EVENTUALLY(drawing() == nullptr);
    ASSERT_EVENTUALLY(bodyEdit()->document()->toPlainText().contains(QChar(NoteContent::kObject)));
    shot(QStringLiteral("drawing-in-note"));

    // Opened again from the middle of its card.
    QTest::mouseClick(win, Qt::LeftButton, {}, bodyEdit()->viewport()->mapTo(top(), cardMiddle()));
    ASSERT_EVENTUALLY((dlg = drawing()) != nullptr && dlg->isVisible());
    QCoreApplication::processEvents();
    const auto shown = inkRows(dlg);
    shot(QStringLiteral("drawing-opened-again"));
    ASSERT_GE(shown.first, 0) << "the drawing shows";
    const int barTop = DrawDlgLayout::frame(DrawDlgLayout::Background, dlg->isVertical()).top();
    EXPECT_LT(shown.first, 24) << "at the top of the canvas";
    EXPECT_NEAR(shown.second - shown.first, drawn.second - drawn.first, 6) << "whole, at its size";
    EXPECT_LT(shown.second, barTop) << "above the tool bar";
    tap(dlg->button(DrawDlgLayout::Cancel));
    ASSERT_EVENTUALLY(drawing() == nullptr);
}

// A photo attached at the end of a line of text goes below the words: they
// keep the ruled line they stood on, in the editor and when the note is
// opened again, and the text is stored as it always was.
TEST_P(EditorPicturesTurned, APhotoAttachedAtTheEndOfALineGoesBelowItsWords)
{
    QTemporaryDir dir;
    const QString file = savedPhoto(dir);
    ASSERT_FALSE(file.isEmpty());
    const QString words = QStringLiteral("Trip plans");
    Data_Note note = typedItem(0, QStringLiteral("Trip"));
    ASSERT_TRUE(openStored(note, words + QStringLiteral("\nSecond line\n")));
    const int wordsTop = firstLineTop();
    attachAPhotoAtTheEndOfTheFirstLine(file, int(words.size()));
    ASSERT_FALSE(HasFatalFailure());
    shot(QStringLiteral("photo-after-words"));
    expectTheWordsKeepTheirLine(wordsTop);
    const QString obj(QChar(NoteContent::kObject));
    EXPECT_EQ(body()->content().text, words + obj + QStringLiteral("\n\n\nSecond line\n"));

    // Closed (saved) and opened again.
    tap(editor()->button(QStringLiteral("back")));
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    ASSERT_EVENTUALLY(gDBAccess->getNoteAttachInfo(note.idx()) == QStringLiteral("IMAGE|10"));
    // The stored text holds the words and line breaks alone (the picture is
    // named by its place), exactly as it always was.
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(note.idx()), words + QStringLiteral("\n\n\nSecond line\n"));
    list()->responseClickNote(note.idx());
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && body()->pictureFileNames().size() == 1);
    QCoreApplication::processEvents();
    shot(QStringLiteral("photo-after-words-reopened"));
    expectTheWordsKeepTheirLine(wordsTop);
    EXPECT_EQ(body()->content().text, words + obj + QStringLiteral("\n\n\nSecond line\n"));
    EXPECT_EQ(body()->cursorPosition(), 0);
}

// Delete at the end of words a photo follows takes the photo, as it does
// everywhere else, and Undo brings it back below the words; Backspace right
// after the photo asks before taking it, as always.
TEST_F(EditorPictures, DeleteAndBackspaceNextToAPhotoAfterWordsTakeThePhoto)
{
    QTemporaryDir dir;
    const QString file = savedPhoto(dir);
    ASSERT_FALSE(file.isEmpty());
    const QString words = QStringLiteral("Trip plans");
    const QString obj(QChar(NoteContent::kObject));
    const QString withPhoto = words + obj + QStringLiteral("\n\n\nSecond line\n");
    const QString withoutPhoto = words + QStringLiteral("\n\n\nSecond line\n");
    struct Case {
        const char* what;
        QList<Qt::Key> toThePlace;   // after the caret is at the end of the words
        int caret;                   // the caret's place in the text before the key
        Qt::Key key;
        bool asks;                   // the deletion is asked about first
    };
    const QList<Case> cases = {
        {"Delete at the end of the words", {}, int(words.size()), Qt::Key_Delete, false},
        {"Backspace right after the photo", {Qt::Key_Right}, int(words.size()) + 1, Qt::Key_Backspace, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window active again, as the user finds it after the last case's dialogs.
        top()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top()));
        Data_Note note = typedItem(0, QString::fromLatin1(c.what));
        ASSERT_TRUE(openStored(note, words + QStringLiteral("\nSecond line\n")));
        const int wordsTop = firstLineTop();
        attachAPhotoAtTheEndOfTheFirstLine(file, int(words.size()));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(body()->content().text, withPhoto);

        caretToTheEndOfTheFirstLine();
        for (Qt::Key k : c.toThePlace)
            key(k);
        ASSERT_EQ(body()->cursorPosition(), c.caret);
        key(c.key);
        if (c.asks) {
            ASSERT_EQ(alerts.count(), 1);
            alerts.answer(0);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(alerts.isEmpty());
        EXPECT_EQ(body()->content().text, withoutPhoto);
        EXPECT_TRUE(body()->pictureFileNames().isEmpty());
        EXPECT_EQ(bodyEdit()->document()->toPlainText(), withoutPhoto) << "no break of the view is left";
        EXPECT_EQ(firstLineTop(), wordsTop);

        if (!c.asks) {
            // Undo: the photo is back below the words, the text as it was.
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(body()->content().text, withPhoto);
            EXPECT_EQ(body()->pictureFileNames().size(), 1);
            expectTheWordsKeepTheirLine(wordsTop);
            // Delete again takes it again.
            caretToTheEndOfTheFirstLine();
            ASSERT_EQ(body()->cursorPosition(), c.caret);
            key(c.key);
            EXPECT_EQ(body()->content().text, withoutPhoto);
        }
        tap(editor()->button(QStringLiteral("back")));
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    }
}

// A copy of a selection over a photo that follows words carries the text as
// it is stored, with no line break of the view's own and no mark where the
// photo stands, and a paste of it gives that text back.
TEST_F(EditorPictures, ACopyOverAPhotoAfterWordsCarriesNoExtraLineBreak)
{
    QTemporaryDir dir;
    const QString file = savedPhoto(dir);
    ASSERT_FALSE(file.isEmpty());
    const QString words = QStringLiteral("Trip plans");
    const QString obj(QChar(NoteContent::kObject));
    Data_Note note = typedItem(0, QStringLiteral("Trip"));
    ASSERT_TRUE(openStored(note, words + QStringLiteral("\nSecond line\n")));
    attachAPhotoAtTheEndOfTheFirstLine(file, int(words.size()));
    ASSERT_FALSE(HasFatalFailure());
    const QString text = body()->content().text;
    ASSERT_EQ(text, words + obj + QStringLiteral("\n\n\nSecond line\n"));

    // From the start of the words to the end of the note: Ctrl+Home, then
    // Ctrl+Shift+End; copied with Ctrl+C.
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(bodyEdit()->textCursor().hasSelection());
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QString(text).remove(obj));
    ASSERT_TRUE(copied->hasHtml());
    // The page form names no picture: it holds the words and line breaks alone.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(copied->html()).toPlainText(), QString(text).remove(obj));

    // Pasted at the end of the note: the copied text is added as it was.
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    const QString after = body()->content().text;
    EXPECT_EQ(after.count(QLatin1Char('\n')), 2 * text.count(QLatin1Char('\n')));
    EXPECT_EQ(after, text + QString(text).remove(obj));
}

VQ_IN_BOTH_ORIENTATIONS(EditorPicturesTurned);
