// A note locked against editing in the running app: every control that
// could change it, pressed as a user presses it, leaves its row and its
// picture files as they were and shows the lock's message: the text, a
// checkbox, each picture's menu (Delete, Draw on Map), a tap on a drawing
// (its strokes and Done), on the map (Move Pin), Backspace after a picture, a
// pasted picture, the to-do panel's done box and options, the tags, the
// title, the date, the folder and the priority. Looking works as before: a
// tap on the photo opens the viewer, on the drawing the drawing, on the map
// the map.

#include "AppFixture.h"
#include "Eventually.h"
#include "WriterGate.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/body/BodyObjects.h"
#include "editor/content/NoteContent.h"
#include "editor/drawing/CanvasModel.h"
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/DrawDlgLayout.h"
#include "editor/info/TodoInfo.h"
#include "editor/map/MapDlg.h"
#include "editor/map/MapDlgChrome.h"
#include "editor/map/MapDlgRules.h"
#include "editor/photo/PhotoDlg.h"
#include "editor/popovers/PopupMenu.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "platform/core/Strings.h"
#include "platform/location/LocationRequest.h"
#include "platform/popover/Popover.h"
#include "platform/secrets/ServiceConfig.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMsg.h"
#include "toolkit/controls/UIRoundedButton.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QWindow>

#include <tuple>

namespace {

// The sample note of a new data home: a photo, a drawing and a map.
constexpr int kSample = 1;

// The numeric value of each entry indexes kNames, so both lists must keep the same order: PhotoTap
// is 3 and kNames[3] is "PhotoTap". A new control also needs a case in press() and an entry in the
// Values list at the end; without that entry it compiles but no test runs it.
enum class Control {
    Text,
    Checkbox,
    PhotoMenuDelete,
    PhotoTap,
    DrawingMenuDelete,
    DrawingTapStrokeAndDone,
    MapMenuDrawOnMap,
    MapMenuDelete,
    MapTapMovePin,
    BackspaceAfterPicture,
    PastedPicture,
    DoneBox,
    PanelOptions,
    Tags,
    Title,
    Date,
    Folder,
    Priority,
};

// These strings become part of the test names and of the screenshot names. GoogleTest wants
// parameter names unique and made of letters, digits and underscores, so no spaces or dashes here.
const char* const kNames[] = {"Text",          "Checkbox",      "PhotoMenuDelete", "PhotoTap",
                              "DrawingMenuDelete", "DrawingTapStrokeAndDone", "MapMenuDrawOnMap",
                              "MapMenuDelete", "MapTapMovePin", "BackspaceAfterPicture", "PastedPicture",
                              "DoneBox",       "PanelOptions",  "Tags",            "Title",
                              "Date",          "Folder",        "Priority"};

// A position source that never finds the device.
struct NoFix : LocationSource {
    // Reports a successful start, yet no position ever follows, so a map opened in the test does
    // not depend on where the machine is.
    bool start() override { return true; }
    void stop() override {}
};

QString closedLocalUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Every file of the three picture folders with a digest of its bytes.
QMap<QString, QByteArray> pictureFiles()
{
    // The key is the kind, a slash and the file name, so files of the same name in two folders
    // stay apart. QMap sorts its keys, so two snapshots compare equal whatever order the folders
    // list their files in.
    QMap<QString, QByteArray> out;
    for (int kind : {NoteContent::KindPhoto, NoteContent::KindDrawing, NoteContent::KindMap}) {
        const QDir dir(AttachmentFiles::folder(kind));
        for (const QString& name : dir.entryList(QDir::Files)) {
            // Thumbnails are left out, so one written while the note is merely shown does not
            // count as a change to the pictures.
            if (name.startsWith(QLatin1String("thumb_")))
                continue;
            QFile f(dir.filePath(name));
            // A file that cannot be opened gets no entry. If it was readable in the first
            // snapshot, the two maps then differ and the test fails.
            if (f.open(QIODevice::ReadOnly))
                out.insert(QString::number(kind) + u'/' + name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
        }
    }
    return out;
}

// The stored row as the note's columns say it.
QStringList storedRow(int idx)
{
    // Reads from the database and not from the editor's copy, so the comparison shows what was
    // really stored.
    const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
    if (!n)
        return {QStringLiteral("gone")};
    // The order is the same on each call, so a failed comparison points at the column by its
    // index: 0 is the title, 9 the text. Dates are written without decimals and a missing one as
    // 0. A deleted note gives the single entry "gone" instead, which can never equal this longer
    // list.
    return {n->title(),
            QString::number(n->folderidx()),
            QString::number(n->notetype()),
            QString::number(n->priority()),
            QString::number(n->checked()),
            QString::number(n->editlock()),
            QString::number(n->html()),
            QString::number(n->createdate().value_or(0), 'f', 0),
            QString::number(n->duedate().value_or(0), 'f', 0),
            gDBAccess->getNoteTextByIdx(idx),
            gDBAccess->getNoteAttachInfo(idx),
            gDBAccess->getNoteAttachImage(idx),
            gDBAccess->getNoteAttachDraw(idx),
            gDBAccess->getNoteAttachMap(idx),
            gDBAccess->getTagStrByNoteIdx(idx)};
}

// Each case gets its own locked sample note. SetUp() locks it in the database, opens it and takes
// the snapshots; the helpers find a control on the screen and send real window events to it; the
// test body then leaves the note and compares with the snapshots.
class LockedNote : public AppFixture,
                   public ::testing::WithParamInterface<std::tuple<Control, InterfaceOrientation>> {
protected:
    Control control() const { return std::get<0>(GetParam()); }

    void SetUp() override
    {
        // Set ahead of the base SetUp(), so anything that asks for a position while the app starts
        // already gets this source.
        LocationRequest::setSourceFactory([] { return std::make_unique<NoFix>(); });
        AppFixture::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so it has to be
        // checked here before the app is used.
        if (HasFatalFailure())
            return;
        // The tile address is replaced before any map is opened, so map tiles never depend on a
        // network.
        ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("map/tile_standard"),
                                            closedLocalUrl() + QStringLiteral("/{z}/{x}/{y}.png")));
        ASSERT_TRUE(turnTo(std::get<1>(GetParam())));
        // The sample note as a to-do with a checkbox line, locked.
        const QString text = QStringLiteral("Welcome\n") + QChar(NoteContent::kUnchecked) +
                             QStringLiteral(" milk\nA note can hold photos, drawings and maps.\n\n\n");
        // Written straight to the row, since the editor is expected to refuse edits once the lock
        // is on. The bitwise or adds the checkbox flag and keeps the other html bits. The text is
        // pasted between single quotes as it stands, so it must hold no quote, and no percent sign
        // with a digit, which the next arg() would fill.
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET notetype = 1, editlock = 1, html = html | %1, "
                                                   "text = '%2' WHERE idx = %3")
                                        .arg(NoteContent::kHtmlCheckboxes)
                                        .arg(text)
                                        .arg(kSample)));
        // Opened only after the update, so the editor loads the row with the lock already set.
        ASSERT_TRUE(openFromList(kSample));
        ASSERT_EQ(editor()->memoData()->editlock(), 1);
        // The snapshots must wait for any save that opening the note set off; otherwise that save
        // would later look like a change made by the control.
        ASSERT_EVENTUALLY(!editor()->isSaving());
        rowBefore = storedRow(kSample);
        filesBefore = pictureFiles();
    }
    void TearDown() override
    {
        // The app goes down first and the position source is reset after it, so nothing in the
        // shutdown meets another source.
        AppFixture::TearDown();
        LocationRequest::setSourceFactory({});
    }

    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    // The cast is unchecked and holds only while the editor's body is a SingleViewBody.
    SingleViewBody* body() const { return static_cast<SingleViewBody*>(editor()->body()); }

    int lockMessages() const
    {
        int n = 0;
        // Searches the whole tree under the top window and compares with the localized text, so
        // the count works in any language and passes over other messages.
        for (PopupMsg* m : top()->findChildren<PopupMsg*>())
            n += m->message() == LocalizedString(QStringLiteral("31_04")) ? 1 : 0;
        return n;
    }

    // The text position of the picture of a kind, and of the checkbox.
    int objectPosition(int kind) const
    {
        // Finds the first object of a kind, where kind 0 stands for the checkbox and not for a
        // picture. Returns -1 when there is none, which callers must check before using it as a
        // position.
        const BodyDocument& doc = body()->document();
        for (int pos = 0; pos < doc.length(); ++pos) {
            const QTextCharFormat f = doc.objectAt(pos);
            if (f.objectType() == QTextFormat::NoObject)
                continue;
            // Checkboxes are ruled out before the kind is compared, so one can never be taken for
            // a picture.
            if (kind == 0 ? BodyObjects::isCheckbox(f) : (!BodyObjects::isCheckbox(f) && BodyObjects::kind(f) == kind))
                return pos;
        }
        return -1;
    }
    // The line holding the object at pos, in the document's coordinates.
    QRectF lineOf(int pos) const
    {
        // A text line knows its place only within its block, so two conversions are needed: the
        // position is made relative to the block (23 in a block starting at 20 is 3), and the
        // line's rectangle is moved by the block's corner in the document (a line at 15 in a block
        // at 120 lies at 135).
        QTextDocument* doc = bodyEdit()->document();
        const QTextBlock b = doc->findBlock(pos);
        const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
        return line.rect().translated(doc->documentLayout()->blockBoundingRect(b).topLeft());
    }
    // A click on the body at a document point, the body turned by the wheel
    // until the point shows.
    void clickInDocument(QPointF at)
    {
        QWidget* viewport = bodyEdit()->viewport();
        // Worked out anew on each call, because every turn of the wheel moves the scroll bars. A
        // point at y 900 with the bar at 700 shows at 200.
        auto shown = [&] {
            const QPointF v = at - QPointF(bodyEdit()->horizontalScrollBar()->value(), bodyEdit()->verticalScrollBar()->value());
            return v.toPoint();
        };
        // Turns down until the point is at least 20 pixels above the lower edge: in a viewport 600
        // high, a point at y 900 needs the bar at 320 or more. The limit of 40 turns keeps a body
        // that will not scroll from hanging the test.
        for (int i = 0; i < 40 && shown().y() > viewport->height() - 20; ++i)
            wheel(viewport, viewport->rect().center(), QPoint(0, -120));
        // Turns back up when the point lies too near the upper edge or above it, for example after
        // an earlier scroll.
        for (int i = 0; i < 40 && shown().y() < 20; ++i)
            wheel(viewport, viewport->rect().center(), QPoint(0, 120));
        const QPoint v = shown();
        // A click outside the viewport would hit some other control. The assertion only returns
        // from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(viewport->rect().contains(v)) << "the point never came into view";
        // Sent to the window and not to the viewport, so Qt picks the receiver as for a real
        // click, and anything lying over the body would get it instead.
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(top(), v));
        QCoreApplication::processEvents();
    }
    // A tap on the picture card itself, or on the corner that opens its menu.
    void tapPicture(int kind, bool corner)
    {
        const int pos = objectPosition(kind);
        ASSERT_GE(pos, 0) << "no picture of kind " << kind;
        const QRectF line = lineOf(pos);
        // Both points are fixed offsets within the picture's line. For a line from (10, 200) to
        // (310, 400) the menu corner is hit at (283, 381) and the card at (160, 268).
        clickInDocument(corner ? QPointF(line.right() - 27, line.bottom() - 19) : QPointF(line.center().x(), line.top() + 68));
    }
    // The picture menu's button with the text of `key`, pressed.
    void pressMenuButton(const char* key)
    {
        PopupMenu* menu = nullptr;
        // The menu may come up after the tap has returned, so the pointer is fetched again on each
        // try and the one that passed is kept.
        ASSERT_EVENTUALLY((menu = editor()->pictureMenu()) != nullptr);
        for (UIRoundedButton* b : menu->buttons()) {
            if (b->text() == LocalizedString(QString::fromLatin1(key))) {
                // Return follows at once, since the press may close the menu whose buttons the
                // loop is walking.
                tap(b);
                return;
            }
        }
        FAIL() << "the menu has no " << key;
    }
    // Null both when no popover is shown and when the shown one holds something other than a map,
    // so it serves to wait for opening and for closing.
    MapDlg* shownMap() const
    {
        Popover* pop = shownPopover();
        return pop ? qobject_cast<MapDlg*>(pop->content()) : nullptr;
    }

    // Presses the control as a user does.
    void press(Control c)
    {
        // Each case also checks what can be seen only while its panel or dialog is open; the
        // stored row, the files and the message are left to the test body. Assertions here end
        // only press(), so the caller checks for fatal failures.
        QTextEdit* text = bodyEdit();
        switch (c) {
        case Control::Text: {
            QTextCursor at(text->document());
            // A place inside the first line, so the click lands on text and sets the cursor where
            // typing would go in.
            at.setPosition(3);
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                              text->viewport()->mapTo(top(), text->cursorRect(at).center()));
            type(QStringLiteral("xy\n"));
            break;
        }
        case Control::Checkbox: {
            const int pos = objectPosition(0);
            ASSERT_GE(pos, 0);
            QTextCursor before(text->document());
            before.setPosition(pos);
            QTextCursor after(text->document());
            after.setPosition(pos + 1);
            const QRect a = text->cursorRect(before);
            const QRect b = text->cursorRect(after);
            // The checkbox is a single character, so its middle lies halfway between the cursor
            // places before and after it: edges at 10 and 34 give 22. This needs both places on
            // one line, which the text after the box provides.
            const QPoint middle((a.left() + b.left()) / 2, a.center().y());
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, text->viewport()->mapTo(top(), middle));
            QCoreApplication::processEvents();
            break;
        }
        case Control::PhotoMenuDelete:
        case Control::DrawingMenuDelete:
        case Control::MapMenuDelete:
            ASSERT_NO_FATAL_FAILURE(tapPicture(c == Control::PhotoMenuDelete     ? NoteContent::KindPhoto
                                               : c == Control::DrawingMenuDelete ? NoteContent::KindDrawing
                                                                                 : NoteContent::KindMap,
                                               true));
            ASSERT_NO_FATAL_FAILURE(pressMenuButton("21_15"));
            // Nothing is asked: the lock refused before the question.
            EXPECT_TRUE(alerts.isEmpty());
            // If the question was asked after all, it is answered so that the test can go on to
            // compare the row and the files.
            if (!alerts.isEmpty())
                alerts.answer(0);
            break;
        case Control::MapMenuDrawOnMap:
            ASSERT_NO_FATAL_FAILURE(tapPicture(NoteContent::KindMap, true));
            ASSERT_NO_FATAL_FAILURE(pressMenuButton("163_01"));
            EXPECT_EQ(drawing(), nullptr) << "the map opened for drawing over it";
            break;
        case Control::PhotoTap: {
            ASSERT_NO_FATAL_FAILURE(tapPicture(NoteContent::KindPhoto, false));
            // Looking still works: the viewer shows, and Done closes it.
            PhotoDlg* viewer = nullptr;
            // The sheet is tested first because it is null until it is presented, and the viewer
            // is then looked up inside it.
            ASSERT_EVENTUALLY(main()->presentedSheet() &&
                              (viewer = main()->presentedSheet()->findChild<PhotoDlg*>()) != nullptr);
            tap(viewer->doneButton());
            // The sheet has to be gone before the test body can reach the editor's back button.
            ASSERT_EVENTUALLY(!main()->presentedSheet());
            break;
        }
        case Control::DrawingTapStrokeAndDone: {
            ASSERT_NO_FATAL_FAILURE(tapPicture(NoteContent::KindDrawing, false));
            DrawDlg* dlg = nullptr;
            // Waits until the dialog is visible as well as created, so the stroke meets a canvas
            // that can take mouse events.
            ASSERT_EVENTUALLY((dlg = drawing()) != nullptr && dlg->isVisible());
            drawLine(dlg->canvas());
            // Checked on the canvas's model before Done, so a stroke that was taken and then
            // dropped on closing is still caught.
            EXPECT_EQ(dlg->canvas()->model().currentPaintCount(), 0) << "a stroke went on the locked drawing";
            // Must be read before Done is tapped: the message goes away with the dialog, and the
            // count in the test body would then find none.
            toldInADialog = lockMessages() > 0;
            tap(dlg->button(DrawDlgLayout::Done));
            ASSERT_EVENTUALLY(!main()->drawDialog());
            break;
        }
        case Control::MapTapMovePin: {
            ASSERT_NO_FATAL_FAILURE(tapPicture(NoteContent::KindMap, false));
            MapDlg* map = nullptr;
            ASSERT_EVENTUALLY((map = shownMap()) != nullptr);
            tap(map->navBar()->rightButton());   // Move Pin
            EXPECT_NE(map->editMode(), mapdlg::EditMode) << "the locked note's map went to edit mode";
            // Read while the map is still open, for the same reason as with the drawing.
            toldInADialog = lockMessages() > 0;
            tap(map->navBar()->leftButton());    // Done
            ASSERT_EVENTUALLY(!shownMap());
            break;
        }
        case Control::BackspaceAfterPicture: {
            const int pos = objectPosition(NoteContent::KindPhoto);
            ASSERT_GE(pos, 0);
            QTextCursor after(text->document());
            // Just behind the picture's one character, so that character is what Backspace would
            // remove.
            after.setPosition(pos + 1);
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                              text->viewport()->mapTo(top(), text->cursorRect(after).center()));
            QTest::keyClick(top()->windowHandle(), Qt::Key_Backspace);
            QCoreApplication::processEvents();
            EXPECT_TRUE(alerts.isEmpty()) << "the delete question was asked";
            break;
        }
        case Control::PastedPicture: {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::magenta);
            QGuiApplication::clipboard()->setImage(picture);
            // The click puts the focus in the body, so the paste shortcut goes there and not to
            // another field. Qt treats ControlModifier as the Command key on macOS, so the same
            // line pastes there too.
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                              text->viewport()->mapTo(top(), text->cursorRect().center()));
            QTest::keyClick(top()->windowHandle(), Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
            break;
        }
        case Control::DoneBox: {
            // The cast gives null for any other kind of panel; the note type set in SetUp() is
            // what should bring up this one.
            auto* panel = dynamic_cast<TodoInfo*>(editor()->infoPanel());
            ASSERT_NE(panel, nullptr);
            ASSERT_NE(panel->checkButton(), nullptr);
            tap(panel->checkButton());
            // Looks at the panel's own copy of the note, which could take the mark even if the
            // stored row did not.
            EXPECT_NE(panel->note().checked(), 1) << "the done box took the mark";
            break;
        }
        case Control::PanelOptions: {
            auto* panel = dynamic_cast<TodoInfo*>(editor()->infoPanel());
            ASSERT_NE(panel, nullptr);
            // Hits the panel 60 pixels in from its right edge and 30 down, so a panel 400 wide is
            // clicked at (340, 30).
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, panel->mapTo(top(), QPoint(panel->width() - 60, 30)));
            QCoreApplication::processEvents();
            // Passes when no popover was ever made as well as when one exists but is hidden.
            EXPECT_FALSE(panel->popoverController() && panel->popoverController()->isVisible());
            break;
        }
        case Control::Tags: {
            TagField* field = editor()->tagField();
            QWidget* viewport = text->viewport();
            // The tag field can be out of view above the text, so the body is wheeled up, at most
            // five turns, until its line edit shows.
            for (int i = 0; i < 5 && !field->lineEdit()->isVisible(); ++i)
                wheel(viewport, viewport->rect().center(), QPoint(0, 120));
            ASSERT_TRUE(field->lineEdit()->isVisible());
            tap(field->lineEdit());
            type(QStringLiteral("trip\n"));
            break;
        }
        case Control::Title:
            tap(editor()->titleField());
            type(QStringLiteral("xy"));
            break;
        // For these three the tap is the whole action. Had the lock let it through, the test body
        // would see an open popover or miss the message.
        case Control::Date: tap(editor()->dateButton()); break;
        case Control::Folder: tap(editor()->folderButton()); break;
        case Control::Priority: tap(editor()->priorityButton()); break;
        }
    }

    // Both snapshots are taken at the end of SetUp() and must not be touched afterwards, as the
    // test body compares against them.
    QStringList rowBefore;
    QMap<QString, QByteArray> filesBefore;
    // The message shown over a dialog, which goes with it.
    bool toldInADialog = false;
};

// Builds names such as "Checkbox_portrait". Any orientation but Portrait is called landscape, so
// adding a second landscape value to the suite would give duplicate names.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Control, InterfaceOrientation>>& info)
{
    return std::string(kNames[int(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == InterfaceOrientation::Portrait ? "_portrait" : "_landscape");
}

} // namespace

TEST_P(LockedNote, NothingChangesTheNoteOrItsFilesAndTheLockIsTold)
{
    const Control c = control();
    // Starting from none means that any message found later came from the press.
    ASSERT_EQ(lockMessages(), 0);
    ASSERT_NO_FATAL_FAILURE(press(c));
    // Looking at the photo changes nothing and needs no word; every other
    // control would change the note, and the lock says why it does not.
    if (c == Control::PhotoTap)
        EXPECT_EQ(lockMessages(), 0);
    else
        EXPECT_TRUE(toldInADialog || lockMessages() >= 1) << "the lock's message was not shown";
    // Sheets and dialogs opened for looking were closed in press(), so a popover still open here
    // came from a control that should have been refused.
    EXPECT_EQ(shownPopover(), nullptr) << "a popover opened on the locked note";
    EXPECT_TRUE(alerts.isEmpty());
    shot(QStringLiteral("locked-note-") + QString::fromLatin1(kNames[int(c)]));

    // The user leaves the note; what is stored is what was there.
    tap(editor()->button(QStringLiteral("back")));
    // Either the text view is no longer shown or the editor is hidden; both count as having left
    // the note.
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    // The editor may already be gone, and then there is no save to wait for.
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    // Comes before the row is read, so a write still on its way would show up in the comparison.
    writesSettled();
    EXPECT_EQ(storedRow(kSample), rowBefore);
    // Catches a file removed, added or rewritten: a stored paste would add a key, and a redrawn
    // picture would change a digest under the same key.
    EXPECT_EQ(pictureFiles(), filesBefore);
}

// Combines 18 controls with 2 orientations into 36 tests, each with its own SetUp() and
// TearDown(), so no control meets the traces of another.
INSTANTIATE_TEST_SUITE_P(
    EachControl, LockedNote,
    ::testing::Combine(::testing::Values(Control::Text, Control::Checkbox, Control::PhotoMenuDelete, Control::PhotoTap,
                                         Control::DrawingMenuDelete, Control::DrawingTapStrokeAndDone,
                                         Control::MapMenuDrawOnMap, Control::MapMenuDelete, Control::MapTapMovePin,
                                         Control::BackspaceAfterPicture, Control::PastedPicture, Control::DoneBox,
                                         Control::PanelOptions, Control::Tags, Control::Title, Control::Date,
                                         Control::Folder, Control::Priority),
                       ::testing::Values(InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait)),
    caseName);
