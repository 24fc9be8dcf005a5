// The body in the editor on a fixture store: keys typed with QTest, the key
// bar, pictures in and out; after each, the saved columns read back through
// the codec. And pictures of the screen with the key bar.

#include "StoreTestSupport.h"
#include "tests/support/editorstandins/EditorStandIns.h"
#include "TempHome.h"
#include "Eventually.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/content/SharedNoteFlags.h"
#include "editor/screen/EditorHost.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"

#include <QApplication>
#include <QScopeGuard>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QImageReader>

#include "editor/popovers/PopupMenu.h"
#include "editor/textview/UITextViewEX.h"
#include "platform/popover/Popover.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"

using NoteContent::Attachment;
using NoteContent::Body;

namespace {

const QString ON = QString(QChar(0x2611));
const QString OFF = QString(QChar(0x25FB));
// In the editor's text one such character stands for each picture, so a picture takes up exactly
// one cursor position. The stored text has none of them; there the positions are kept in the
// attach info column.
const QString OBJ = QString(QChar(0xFFFC));
// The pinned clock also fixes the names of new photos: a picture taken in at this time becomes
// img_1380000000.jpg.
constexpr double T = 1380000000;

// Stands in for the main screen and only records what the editor asks of it, so tests can check a
// request without opening a viewer or a drawing screen.
class FakeHost : public EditorHost {
public:
    int responseTextEditor(int code, int) override
    {
        codes << code;
        return code == EditorCode::PreviousIdx || code == EditorCode::NextIdx ? -1 : 0;
    }
    void showHandWriting(int type, const QString& path, int index, bool overlay) override
    {
        // The four arguments are joined by bars, with overlay as 1 or 0. A request for a new
        // drawing reads "0||-1|0": empty path, no index, no overlay.
        drawings << QStringLiteral("%1|%2|%3|%4").arg(type).arg(path).arg(index).arg(overlay);
    }
    void showPhotoViewer(const QStringList& names, int index) override
    {
        viewer = names;
        viewerIndex = index;
    }
    QList<int> codes;
    QStringList drawings, viewer;
    int viewerIndex = -1;
};

// Answers inside the call itself, so a picked photo or map is already in the body when the
// editor's method returns, and the tests need no waiting.
class FakeCompanions : public StandInCompanions {
public:
    bool cameraAvailable() override { return camera; }
    void pickPhoto(QWidget*, std::function<void(const QImage&)> done) override { done(picked); }
    void takePhoto(QWidget*, std::function<void(const QImage&)> done) override { done(picked); }
    Popover* openMap(QWidget*, const QRect&, const QString& info, const QString& name, bool,
                     std::function<void(bool, const QString&)> answer) override
    {
        mapAsked << info + "#" + name;
        // An empty mapAnswer plays a map that was closed without a choice, because the first
        // argument is then false.
        answer(!mapAnswer.isEmpty(), mapAnswer);
        return nullptr;
    }
    bool camera = false;
    QImage picked;
    QString mapAnswer;
    QStringList mapAsked;
};

QImage photo(int w, int h, QColor sky = QColor(120, 170, 210))
{
    QImage pic(w, h, QImage::Format_RGB32);
    QPainter p(&pic);
    p.fillRect(pic.rect(), sky);
    p.fillRect(QRect(0, h * 2 / 3, w, h / 3), QColor(90, 150, 80));
    p.setBrush(QColor(250, 220, 90));
    p.drawEllipse(QPoint(w * 4 / 5, h / 4), h / 8, h / 8);
    return pic;
}

QImage mapPicture(int w, int h)
{
    QImage pic(w, h, QImage::Format_RGB32);
    QPainter p(&pic);
    p.fillRect(pic.rect(), QColor(236, 232, 220));
    p.setPen(QPen(QColor(255, 255, 255), 10));
    p.drawLine(0, h / 2, w, h / 3);
    p.drawLine(w / 3, 0, w / 2, h);
    p.setPen(QPen(QColor(160, 200, 230), 18));
    p.drawLine(0, h - 30, w, h - 60);
    p.setBrush(QColor(220, 60, 50));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(w / 2 - 20, h / 2 - 20), 12, 12);
    return pic;
}

// Tests write the columns with addNote and the update calls, load them with open, act on the body,
// save with doneEdit and read the columns back. That way each step between store and screen takes
// part, not just the document in memory.
class BodyEditingTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        // Without transitions the editor reaches its end state at once, and the tests can look at
        // it straight after a call.
        gSettings.animateTransitions = false;
        gSettings.OPT_HIDEUNDOREDO = false;
        gSettings.OPT_SAVEPHOTOALBUM = false;
        gSettings.OPT_IMAGEQUALITY = 0;
        editingNoteIdx = -1;
        Clock::setFixed(T);
        album.reset(new QTemporaryDir);
        // Keeps album files in a temporary folder of this test. TearDown sets the path back, since
        // it outlives the fixture.
        AttachmentFiles::setAlbumFolderForTesting(album->path());
        // The first folder takes the photos of these tests and the second the map pictures.
        QDir().mkpath(AttachmentFiles::folder(1));
        QDir().mkpath(AttachmentFiles::folder(2));
        // Built last, once the store, settings, clock and folders it works with are in place.
        editor = std::make_unique<TextEditor>(&host, nullptr, &companions);
        editor->session().setServices({[](Data_Note&) {}, {}});
    }
    void TearDown() override
    {
        // The editor goes first, while the store, the pinned clock and the album folder still
        // exist.
        editor.reset();
        AttachmentFiles::setAlbumFolderForTesting({});
        Clock::reset();
        StoreTest::TearDown();
    }
    // The html value tells which kinds of content a note has: the tests use 0x1 with a photo, 0x10
    // with a map and 0x10000 with checkboxes, so 0x10011 has all three. Pictures also need their
    // position and file name, which the update calls add afterwards.
    int addNote(const QString& text, int html = 0)
    {
        Data_Note n;
        n.setTitle("Note");
        n.setHtml(html);
        n.setRegdate(T);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, text, text);
        EXPECT_TRUE(stored);
        return stored ? stored->idx() : -1;
    }
    void open(int idx)
    {
        editor->loadNote(idx, 0, false, false);
        ASSERT_EVENTUALLY(!editor->isSaving());
        settle();
        editor->body()->takeFocus();
        // Emitted by hand because this editor is never shown on a screen, so editing should not
        // depend on whether the widget really received the focus.
        emit editor->body()->editingBegan();
    }
    // The stored columns of a note, read back through the codec.
    Body stored(int idx)
    {
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        const int html = n ? n->html() : 0;
        // Goes through the same columns the editor saves to. A missing note is read with html 0.
        return NoteContent::loadBody(gDBAccess->getNoteTextByIdx(idx), gDBAccess->getNoteAttachInfo(idx),
                                     gDBAccess->getNoteAttachImage(idx), gDBAccess->getNoteAttachDraw(idx),
                                     gDBAccess->getNoteAttachMap(idx), html);
    }
    QString storedText(int idx) { return gDBAccess->getNoteTextByIdx(idx); }
    SingleViewBody* body() { return editor->singleView(); }
    QTextEdit* edit() { return body()->textEdit(); }
    // The second round handles events that were posted while the first one ran.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(edit(), k, m); }
    void saveAndReopen(int idx)
    {
        editor->doneEdit(true);
        ASSERT_EVENTUALLY(!editor->isSaving());
        editor->loadNote(idx, 0, false, false);
        ASSERT_EVENTUALLY(!editor->isSaving());
        settle();
    }

    FakeHost host;
    FakeCompanions companions;
    std::unique_ptr<QTemporaryDir> album;
    std::unique_ptr<TextEditor> editor;
};

} // namespace

TEST_F(BodyEditingTest, ReturnContinuesAndEndsCheckboxLists)
{
    const int idx = addNote("Shop\n" + OFF + "milk\n", 0x10000);
    open(idx);
    // A checkbox takes one position in the document just as its glyph does in the string, so the
    // length of the string is the cursor position at the end of "milk".
    body()->setCursorPosition(QString("Shop\n" + OFF + "milk").size());
    key(Qt::Key_Return);
    EXPECT_EQ(body()->document().changeCheckImageToCharacter(), "Shop\n" + OFF + "milk\n" + OFF + "\n");
    QTest::keyClicks(edit(), "eggs");
    key(Qt::Key_Return);
    key(Qt::Key_Return);   // right after the new box: the box goes, no line break
    // The first Return put a box on the new line and the second took it away again, which leaves
    // the empty line that ends the list.
    EXPECT_EQ(body()->document().changeCheckImageToCharacter(), "Shop\n" + OFF + "milk\n" + OFF + "eggs\n\n");
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "Shop\n" + OFF + "milk\n" + OFF + "eggs\n\n");
    const Body b = stored(idx);
    EXPECT_EQ(b.attachments.size(), 2);
    EXPECT_TRUE(b.attachments[1].isCheckbox());

    // Return right after a box with text behind it removes the box too.
    open(idx);
    // "Shop" and its line break fill positions 0 to 4 and the box is at 5, so 6 is right behind
    // the box and in front of "milk".
    body()->setCursorPosition(6);
    key(Qt::Key_Return);
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "Shop\nmilk\n" + OFF + "eggs\n\n");
    // A box in mid-line makes Return continue the list.
    open(idx);
    // The line now starts at 5 without a box, so 7 lies between "mi" and "lk".
    body()->setCursorPosition(7);
    editor->addAttachTodo();
    // Only the length counts here: nine characters plus the new box give 10, the end of the line,
    // although the box really stands in its middle.
    body()->setCursorPosition(QString("Shop\nmilk" + OBJ).size());
    key(Qt::Key_Return);
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "Shop\nmi" + OFF + "lk\n" + OFF + "\n" + OFF + "eggs\n\n");
}

TEST_F(BodyEditingTest, BackspaceAfterAPictureAsksFirst)
{
    photo(400, 200).save(AttachmentFiles::path(1, "img_1.jpg"));
    QFile thumb(AttachmentFiles::thumbPath(1, "img_1.jpg"));
    // An empty file is enough, since the test only asks later whether the thumbnail was removed
    // along with its photo.
    ASSERT_TRUE(thumb.open(QIODevice::WriteOnly));
    thumb.close();
    const int idx = addNote("Trip\nafter\n", 0x1);
    // Position 5 is the start of the second line, so the picture is at 5 and the cursor behind it
    // at 6.
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|5", idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_1.jpg"}, idx, false));
    ScriptedAlerts alerts;
    open(idx);
    body()->setCursorPosition(6);   // right after the picture
    key(Qt::Key_Backspace);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().buttons, (QStringList{LocalizedString("21_15"), LocalizedString("31_06")}));
    // Button 0 deletes and button 1 keeps the picture, which is what the answers below refer to.
    EXPECT_EQ(alerts.last().destructiveIndex, 0);
    EXPECT_EQ(body()->pictureFileNames().size(), 1);
    key(Qt::Key_Backspace);   // a second question is not stacked
    EXPECT_EQ(alerts.count(), 1);
    alerts.answer(1);
    // The refused question must leave no pending deletion behind, or the next Backspace could not
    // ask again.
    EXPECT_EQ(editor->willDeleteObject(), -1);
    EXPECT_EQ(body()->pictureFileNames().size(), 1);

    body()->takeFocus();
    body()->setCursorPosition(6);
    key(Qt::Key_Backspace);
    // The count is 1 again although this is the second question, so it covers open alerts and not
    // those already answered.
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    EXPECT_TRUE(body()->pictureFileNames().isEmpty());
    // The file stays until the note is saved without the picture.
    EXPECT_TRUE(QFile::exists(AttachmentFiles::path(1, "img_1.jpg")));
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    // The text is the same as before the picture was deleted, because a picture leaves no
    // character in the stored text.
    EXPECT_EQ(storedText(idx), "Trip\nafter\n");
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "");
    EXPECT_TRUE(stored(idx).attachments.isEmpty());
    EXPECT_FALSE(QFile::exists(AttachmentFiles::path(1, "img_1.jpg")));
    EXPECT_FALSE(QFile::exists(AttachmentFiles::thumbPath(1, "img_1.jpg")));
}

TEST_F(BodyEditingTest, TypingKeepsATrailingLineBreak)
{
    editor->newNote(0, false, std::nullopt, true, 0);
    ASSERT_EVENTUALLY(!editor->isSaving());
    settle();
    editor->body()->takeFocus();
    emit editor->body()->editingBegan();
    QTest::keyClicks(edit(), "a");
    // The line break was never typed. The body keeps one at its end, and the typed characters go
    // in front of it, so the cursor is at 3 after "abc" and not at 4.
    EXPECT_EQ(body()->document().text(), "a\n");
    QTest::keyClicks(edit(), "bc");
    EXPECT_EQ(body()->document().text(), "abc\n");
    EXPECT_EQ(body()->cursorPosition(), 3);
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    const int idx = editor->memoData()->idx();
    EXPECT_EQ(storedText(idx), "abc\n");
    EXPECT_EQ(stored(idx).text, "abc\n");
}

TEST_F(BodyEditingTest, GlyphsAndCheckboxesRoundTripThroughTheStore)
{
    const QString text = "A\n" + OFF + "one\n" + ON + "two " + OFF + "three\n";
    const int idx = addNote(text, 0x10000);
    open(idx);
    const SingleViewBody* b = body();
    EXPECT_EQ(b->document().changeCheckImageToCharacter(), text);
    // Inside the editor a checkbox is an object and not a glyph. changeCheckImageToCharacter turns
    // the objects back into glyphs, which is the form the store holds.
    EXPECT_FALSE(b->document().text().contains(ON));
    // "A" and the line break take positions 0 and 1, so 2 is the first box. The box in the middle
    // of the last line has to survive the save as well.
    body()->document().toggleCheckbox(2);
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    QString expected = text;
    expected[2] = ON.at(0);
    EXPECT_EQ(storedText(idx), expected);
    EXPECT_EQ(stored(idx).attachments.size(), 3);
}

// Pasted elsewhere as plain text, a copy shows its checkboxes as glyphs and
// nothing where a picture stood.
TEST_F(BodyEditingTest, ACopyAsPlainTextHasGlyphsAndNoPictureMarks)
{
    const int idx = addNote("Shop\n" + OFF + "milk " + ON + "eggs\n", 0x10000);
    open(idx);
    body()->setCursorPosition(4);
    QGuiApplication::clipboard()->setImage(photo(40, 20));
    edit()->paste();
    ASSERT_EQ(body()->pictureFileNames().size(), 1);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // Of the three line breaks after "Shop", two came with the pasted picture and one was there
    // before. The picture itself leaves nothing in the plain text.
    EXPECT_EQ(copied->text(), "Shop\n\n\n" + OFF + "milk " + ON + "eggs\n");
    EXPECT_TRUE(copied->hasHtml());
}

TEST_F(BodyEditingTest, UndoTakesAPictureInsertionAway)
{
    const int idx = addNote("Hello\n");
    open(idx);
    body()->setCursorPosition(5);
    companions.picked = photo(3000, 2000);
    editor->Response_PopupMenuCtrl(2, 0);   // photo library
    ASSERT_EQ(body()->pictureFileNames(), QStringList{"img_1380000000.jpg"});
    // An inserted picture brings two line breaks of its own, so "Hello" is followed by the object
    // and three breaks. The cursor moves from 5 to 7, past the object and the first of the new
    // breaks.
    EXPECT_EQ(body()->document().text(), "Hello" + OBJ + "\n\n\n");
    EXPECT_EQ(body()->cursorPosition(), 7);
    EXPECT_TRUE(editor->keyBar()->key(KeyBar::Undo)->isEnabled());
    key(Qt::Key_Z, Qt::ControlModifier);
    // Object and added line breaks go in a single undo step.
    EXPECT_EQ(body()->document().text(), "Hello\n");
    EXPECT_TRUE(editor->keyBar()->key(KeyBar::Redo)->isEnabled());
    editor->sendKey(4);   // redo from the bar
    EXPECT_EQ(body()->pictureFileNames().size(), 1);
    editor->sendKey(3);   // undo from the bar
    EXPECT_TRUE(body()->pictureFileNames().isEmpty());
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "Hello\n");
    EXPECT_TRUE(stored(idx).attachments.isEmpty());
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "");
    // Saving ends the undo history, so the insertion cannot be brought back into a note that was
    // stored without it.
    EXPECT_FALSE(editor->keyBar()->key(KeyBar::Undo)->isEnabled());

    // Kept this time: saved at the place it was inserted.
    open(idx);
    body()->setCursorPosition(5);
    editor->Response_PopupMenuCtrl(2, 0);
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    // The position is the one the cursor had at insertion, right behind "Hello".
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|5");
    const Body b = stored(idx);
    ASSERT_EQ(b.attachments.size(), 1);
    // The undone photo's file went when the note was saved without it, so its name is free again.
    EXPECT_EQ(b.attachments[0].fileName, "img_1380000000.jpg");
    // The photo is scaled down to a width of 960 with its proportions kept: 3000 by 2000 divided
    // by 3.125 gives 960 by 640.
    EXPECT_EQ(QImageReader(AttachmentFiles::path(1, b.attachments[0].fileName)).size(), QSize(960, 640));
}

TEST_F(BodyEditingTest, CursorKeysStepOverACardInOneMove)
{
    photo(300, 150).save(AttachmentFiles::path(1, "img_2.jpg"));
    const int idx = addNote("ab\ncd\n", 0x10001);
    // The first line with its break fills positions 0 to 2, so the card is at 3 and "cd" begins at
    // 4.
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|3", idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_2.jpg"}, idx, false));
    open(idx);
    body()->setCursorPosition(3);   // before the card
    editor->sendKey(2);
    EXPECT_EQ(body()->cursorPosition(), 4);   // after it
    editor->sendKey(1);
    EXPECT_EQ(body()->cursorPosition(), 3);
    body()->setCursorPosition(0);
    // At either end of the text the cursor keys must stay where they are instead of leaving the
    // valid range.
    editor->sendKey(1);
    EXPECT_EQ(body()->cursorPosition(), 0);
    body()->setCursorPosition(body()->document().length());
    editor->sendKey(2);
    EXPECT_EQ(body()->cursorPosition(), body()->document().length());
    // Typing where the cursor landed, then the columns.
    body()->setCursorPosition(3);
    editor->sendKey(2);
    QTest::keyClicks(edit(), "x");
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    // Typed at 4 in the document, the x is at 3 in the stored text, because the card is not part
    // of it. The card's own position stays 3, in front of the x.
    EXPECT_EQ(storedText(idx), "ab\nxcd\n");
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|3");
    EXPECT_EQ(stored(idx).attachments[0].fileName, "img_2.jpg");
}

TEST_F(BodyEditingTest, KeyBarInsertsRestoreTheClipboard)
{
    const int idx = addNote("x\n");
    open(idx);
    QClipboard* board = QGuiApplication::clipboard();
    body()->setCursorPosition(1);
    // The inserts must not cost the user what was copied before, so the test tries three states of
    // the clipboard: text, an image and empty.
    board->setText("kept text");
    editor->sendKey(5);
    EXPECT_EQ(board->text(), "kept text");
    editor->sendKey(6);
    EXPECT_EQ(board->text(), "kept text");
    const QImage img = photo(30, 20);
    board->setImage(img);
    // An image shows that the clipboard is restored with its real content and not just its text.
    editor->sendKey(7);
    EXPECT_EQ(board->image().size(), img.size());
    EXPECT_TRUE(board->mimeData()->hasImage());
    board->clear();
    editor->insertChar(1);
    EXPECT_TRUE(board->text().isEmpty());
    editor->insertChar(9);   // nothing
    // The inserts follow one another at the moving cursor: a tab from key 5, a bullet and space
    // from key 6, a dash and space from key 7, then again a bullet and space from insertChar(1).
    EXPECT_EQ(body()->document().text(), "x\t\u2022 - \u2022 \n");
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(storedText(idx), "x\t\u2022 - \u2022 \n");
}

TEST_F(BodyEditingTest, PastedPictureIsStoredAndInserted)
{
    const int idx = addNote("Paste here\n");
    open(idx);
    body()->setCursorPosition(5);
    QGuiApplication::clipboard()->setImage(photo(1600, 800));
    edit()->paste();
    ASSERT_EQ(body()->pictureFileNames(), QStringList{"img_1380000000.jpg"});
    // 1600 by 800 is scaled by 0.6 to the width of 960, as with photos from the library.
    EXPECT_EQ(QImageReader(AttachmentFiles::path(1, "img_1380000000.jpg")).size(), QSize(960, 480));
    // The picture splits the line at the cursor. Its two line breaks push the rest, with its
    // leading space, onto a later line.
    EXPECT_EQ(body()->document().text(), "Paste" + OBJ + "\n\n here\n");
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), "IMAGE|5");
    EXPECT_EQ(stored(idx).attachments[0].fileName, "img_1380000000.jpg");

    // A dropped image file goes the same way.
    open(idx);
    const QString file = album->filePath("dropped.png");
    photo(200, 100).save(file);
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(file)});
    body()->setCursorPosition(0);
    body()->viewInsert(&drop);
    // The clock is pinned, so the second picture would get the same name as the first and receives
    // the suffix _1 instead. It comes first in the list because it was inserted at position 0.
    EXPECT_EQ(body()->pictureFileNames().first(), "img_1380000000_1.jpg");
}

TEST_F(BodyEditingTest, APhotoThatCannotBeWrittenIsNotInserted)
{
    const int idx = addNote("Text\n");
    open(idx);
    QDir(AttachmentFiles::folder(1)).removeRecursively();
    // A plain file now has the name of the photo folder. Saving below that path fails and the
    // folder cannot be made again, whatever rights the test runs with.
    QFile blocker(AttachmentFiles::folder(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedAlerts alerts;
    companions.picked = photo(100, 100);
    editor->Response_PopupMenuCtrl(2, 0);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, LocalizedString("editor.body.photoNotSaved"));
    // The failed write is reported before anything reaches the document, so no card is left
    // pointing to a file that does not exist.
    EXPECT_TRUE(body()->pictureFileNames().isEmpty());
    EXPECT_EQ(body()->document().text(), "Text\n");
}

TEST_F(BodyEditingTest, PicturesOpenThroughTheMainScreen)
{
    photo(300, 150).save(AttachmentFiles::path(1, "img_a.jpg"));
    mapPicture(400, 300).save(AttachmentFiles::path(2, "map_1.jpg"));
    const int idx = addNote("a\nb\n", 0x11);
    // The attach info is a list of pairs, each a kind and a position. The file names are in
    // columns of their own, one for photos and one for maps.
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|2|MAP|4", idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_a.jpg"}, idx, false));
    // The picture's file name is the last of the fields separated by bars.
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("37.5|127.0||map_1.jpg", idx, false));
    ScriptedAlerts alerts;
    open(idx);
    EXPECT_EQ(body()->pictureFileNames(), (QStringList{"img_a.jpg", "map_1.jpg"}));
    editor->OnShowImage(0);
    EXPECT_EQ(host.viewer, QStringList{"img_a.jpg"});
    EXPECT_EQ(host.viewerIndex, 0);
    editor->drawOnMap(1);
    // The map is drawn on as an overlay: type 1, the path of its picture, index 1 among the
    // pictures and overlay set.
    EXPECT_EQ(host.drawings.last(), "1|" + AttachmentFiles::path(2, "map_1.jpg") + "|1|1");
    editor->OnAttachDraw();
    EXPECT_EQ(host.drawings.last(), "0||-1|0");
    // The map action on a note with a map opens that map; a new map replaces its picture.
    companions.mapAnswer = "1.0|2.0||map_1.jpg";
    editor->OnAttachMap();
    // The note already has a map, so the editor hands over its stored info and picture name
    // instead of starting with an empty map.
    EXPECT_EQ(companions.mapAsked.last(), "37.5|127.0||map_1.jpg#map_1.jpg");
    // Still two pictures: the answer took the place of the old map and was not added beside it.
    EXPECT_EQ(body()->pictureFileNames().size(), 2);
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_EQ(gDBAccess->getNoteAttachMap(idx), "1.0|2.0||map_1.jpg");
    // Deleting the map finds it by its name.
    open(idx);
    editor->Response_PopupMenu(5);
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    editor->doneEdit(true);
    ASSERT_EVENTUALLY(!editor->isSaving());
    EXPECT_TRUE(gDBAccess->getNoteAttachMap(idx).isEmpty());
    // Along with the column and the file, the map bit in html has to go, or the note would still
    // claim to have a map.
    EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->html() & 0x10, 0);
    EXPECT_FALSE(QFile::exists(AttachmentFiles::path(2, "map_1.jpg")));
}

// A tap on a card opens the popover menu of its kind over the editor; its
// delete button asks first and then takes the picture out; a tap beside the
// buttons closes the menu and changes nothing.
TEST_F(BodyEditingTest, TheMenuOverACardIsThePopoverMenuOfItsKind)
{
    photo(300, 150).save(AttachmentFiles::path(1, "img_a.jpg"));
    const int idx = addNote("a\nb\n", 0x1);
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|2", idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_a.jpg"}, idx, false));
    ScriptedAlerts alerts;
    open(idx);
    ASSERT_EQ(body()->pictureFileNames(), QStringList{"img_a.jpg"});
    // The body is the program's text view.
    EXPECT_NE(qobject_cast<UITextViewEX*>(edit()), nullptr);

    // The signal stands in for the tap on the card. It carries the picture's index, its kind and
    // the card's rectangle.
    emit body()->pictureMenuRequested(0, NoteContent::KindPhoto, QRectF(20, 40, 500, 160));
    PopupMenu* menu = editor->pictureMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuType(), 1);
    // The menu covers the whole editor, so a tap beside its buttons lands on its background and
    // closes it instead of reaching the text.
    EXPECT_EQ(menu->geometry(), editor->rect());
    ASSERT_EQ(menu->buttons().size(), 2);
    EXPECT_EQ(menu->buttons().at(1)->text(), LocalizedString("21_15"));
    menu->background()->click();
    // The menu does not have to be gone when the click returns, hence the wait.
    ASSERT_EVENTUALLY(editor->pictureMenu() == nullptr);
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_EQ(body()->pictureFileNames().size(), 1);

    emit body()->pictureMenuRequested(0, NoteContent::KindPhoto, QRectF(20, 40, 500, 160));
    ASSERT_NE(editor->pictureMenu(), nullptr);
    editor->pictureMenu()->buttons().at(1)->click();
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    // The card is gone as soon as the question is answered, without waiting for the menu to close.
    EXPECT_TRUE(body()->pictureFileNames().isEmpty());
    ASSERT_EVENTUALLY(editor->pictureMenu() == nullptr);
}

TEST_F(BodyEditingTest, AttachMenuFollowsTheCamera)
{
    // The menu draws with the toolkit object, made here as the app does at start.
    std::unique_ptr<Function> toolkit(gFunction ? nullptr : new Function());
    if (toolkit)
        gFunction = toolkit.get();
    // Declared after the toolkit and before the window and editor, so on leaving the editor goes
    // first, then the global pointer is cleared and only then the object is deleted. An object
    // that existed before the test is left alone.
    const auto restore = qScopeGuard([&] {
        if (toolkit)
            gFunction = nullptr;
    });
    QWidget window;
    window.resize(784, 1020);
    TextEditor e(&host, &window, &companions);
    e.loadNote(addNote("x\n"), 0, false, false);
    ASSERT_EVENTUALLY(!e.isSaving());
    window.show();
    settle();
    for (bool camera : {false, true}) {
        companions.camera = camera;
        e.OnAttach();
        ASSERT_TRUE(e.popover());
        auto* menu = qobject_cast<PopupMenuCtrl*>(e.popover()->content());
        ASSERT_TRUE(menu);
        // The menu type follows the camera: 7 when there is one, 2 when there is none. The setting
        // is checked too, as OnAttach refreshes it each time.
        EXPECT_EQ(menu->menuType(), camera ? 7 : 2);
        EXPECT_EQ(gSettings.cameraAvailable, camera);
        e.Response_PopupMenuCtrl(menu->menuType(), -1);
        settle();
    }
}

TEST_F(BodyEditingTest, ScreenPicturesWithTheKeyBar)
{
    photo(600, 300).save(AttachmentFiles::path(1, "img_trip.jpg"));
    mapPicture(800, 400).save(AttachmentFiles::path(2, "map_trip.jpg"));
    const QString text = "Weekend trip\nPack the night before.\n" + OFF + "tickets\n" + ON + "charger\n" + OFF +
                         "rain jacket\nThe view from the hut:\n\nHow to get there:\n\n";
    const int idx = addNote(text, 0x10011);
    // One before "How" is the empty line under the sentence about the view, where the photo goes.
    // The map gets the empty line at the end of the text in the same way.
    const int photoAt = text.indexOf("How") - 1;
    const int mapAt = text.size() - 1;
    ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(QStringLiteral("IMAGE|%1|MAP|%2").arg(photoAt).arg(mapAt), idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_trip.jpg"}, idx, false));
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("37.56|126.97||map_trip.jpg", idx, false));

    QWidget window;
    window.resize(784, 1020);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(216, 216, 216));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    TextEditor e(&host, &window, &companions);
    e.loadNote(idx, 0, false, false);
    ASSERT_EVENTUALLY(!e.isSaving());
    window.show();
    settle();
    e.body()->takeFocus();
    emit e.body()->editingBegan();
    settle();
    // A widget counts as visible only when its window is shown, which is why this test uses an
    // editor inside a real window.
    ASSERT_TRUE(e.keyBar()->isVisible());
    EXPECT_EQ(e.keyBar()->height(), 54);
    // The bar is 768 wide in a window of 784. The key starts 70 before the right edge and is 60
    // wide, so 10 remain free, as on the left before the Undo key.
    EXPECT_EQ(e.keyBar()->key(KeyBar::CursorRight)->geometry(), QRect(768 - 70, 0, 60, 54));
    EXPECT_EQ(e.keyBar()->key(KeyBar::Undo)->geometry(), QRect(10, 0, 60, 54));
    const QString dir = testOutputDir("editor");
    ASSERT_TRUE(window.grab().save(dir + "/body_portrait_keybar.png"));

    window.resize(784, 764);
    // The window already has its new size when the two rotation calls are made, in this order.
    e.rotateScreen(false);
    e.rotateScreenAfter();
    e.singleView()->textEdit()->verticalScrollBar()->setValue(330);
    settle();
    ASSERT_TRUE(window.grab().save(dir + "/body_landscape_keybar.png"));
    // The tool bar takes the lowest 58 of 764. The further 1 is there because QRect::bottom()
    // gives the last row inside the rectangle and not the one below it.
    EXPECT_EQ(e.keyBar()->geometry().bottom(), 764 - 58 - 1);   // right above the tool bar
}

TEST(KeyBarLayout, RightKeysKeepTheirDistanceFromTheRightEdge)
{
    EXPECT_EQ(KeyBar::keyFrame(KeyBar::Tab, 1024), QRect(503, 0, 60, 54));
    // The Attach key starts 241 before the right edge at both widths: 1024 - 783 and 768 - 527.
    // Redo belongs to the left group and is placed from the left edge at 70.
    EXPECT_EQ(KeyBar::keyFrame(KeyBar::Attach, 1024), QRect(783, 0, 60, 54));
    EXPECT_EQ(KeyBar::keyFrame(KeyBar::Attach, 768), QRect(527, 0, 60, 54));
    EXPECT_EQ(KeyBar::keyFrame(KeyBar::Redo, 768), QRect(70, 0, 60, 54));
    EXPECT_EQ(KeyBar::keyCode(KeyBar::Attach), 11);
    EXPECT_EQ(KeyBar::keyCode(KeyBar::Checkbox), -1);
}
