// A picture handed over by a second start, as the program's own start wires
// it: the running app keeps it as a new note in all notes, and the folder
// panel follows: the folder chosen before is no longer highlighted, and a
// click on it opens it again.
//
// Pictures handed over together, at the start or to the running app, also
// while a note is being typed: each becomes its own stored note, one after
// the other, the typed note is kept first, a file that is no picture is told,
// and the picture folder keeps no file that no note names.

#include "AppFixture.h"
#include "CutShortPicture.h"
#include "Eventually.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/content/NoteContent.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "store/NoteAttachColumns.h"
#include "toolkit/controls/DrawnButton.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <ostream>
#include <memory>

namespace {

class HandedPicture : public AppFixture {
protected:
    bool onScreen(QWidget* control) const
    {
        return control->isVisible() && top()->rect().contains(control->mapTo(top(), control->rect().center()));
    }
    // A click as the mouse gives it: on the window, at the control's place.
    void tap(QWidget* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        const QPoint at = control->mapTo(top(), control->rect().center());
        ASSERT_TRUE(top()->rect().contains(at));
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
};

using HandedPictureTurned = InBothOrientations<HandedPicture>;

// What is handed over: a picture of a colour, or a file that is none.
enum class Handed { Red, Green, Blue, Text, CutShort };
enum class When { AtStart, ToTheRunningApp, WhileANoteIsTyped };

struct HandCase {
    const char* name;
    When when;
    QList<Handed> files;
    // The store refuses new notes until the pictures are told: the typed
    // note stays in the editor, and no picture can become a note.
    bool storeRefuses = false;
};

QColor colourOf(Handed h)
{
    switch (h) {
    case Handed::Red: return QColor(220, 30, 30);
    case Handed::Green: return QColor(30, 200, 60);
    case Handed::Blue: return QColor(40, 60, 220);
    default: return {};
    }
}

bool isPicture(Handed h) { return colourOf(h).isValid(); }

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

// Near enough for a picture that went through the photo store's JPEG.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

const QString kTyped = QStringLiteral("Packing list");

class HandedPictures : public HandedPicture, public ::testing::WithParamInterface<HandCase> {
protected:
    // The files of the case, written under the home (outside the data).
    QStringList writeFiles() const
    {
        QStringList paths;
        const QList<Handed>& files = GetParam().files;
        for (int i = 0; i < files.size(); ++i) {
            const Handed h = files[i];
            const QString path = home->file(QStringLiteral("handed-%1.%2").arg(i).arg(h == Handed::Text ? "txt" : "png"));
            paths << path;
            if (isPicture(h)) {
                QImage picture(64, 48, QImage::Format_RGB32);
                picture.fill(colourOf(h));
                EXPECT_TRUE(picture.save(path));
                continue;
            }
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            if (h == Handed::Text) {
                f.write("not a picture\n");
            } else {
                f.write(cutShortPicture());
            }
        }
        return paths;
    }
    // The new note of the last picture is shown, being typed, nothing under way.
    bool settledOnTheLastPicture() const
    {
        return editor() && editor()->memoData() && editor()->getEditingState() && !editor()->isSaving() &&
               editor()->body()->content().attachments.size() == 1 && !editor()->body()->content().text.contains(kTyped);
    }
    static QList<Data_Note> storedNotes()
    {
        QList<Data_Note> notes = gDBAccess->getNoteListByFolderIdxFull(0, 1, 0, std::nullopt, std::nullopt, true, true);
        std::sort(notes.begin(), notes.end(), [](const Data_Note& a, const Data_Note& b) { return a.idx() < b.idx(); });
        return notes;
    }
};

} // namespace

TEST_P(HandedPictureTurned, ThePanelLeavesTheOldFolderAndAClickOpensItAgain)
{
    FolderView* panel = folders();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->folderItems().isEmpty());
    FolderItem* tile = panel->folderItems().first();
    const int folder = tile->folderData().idx();
    tap(tile);
    ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
    ASSERT_EQ(tile->selectionAlpha(), 1.0);

    // A second start hands a picture to this one.
    const QString file = writePicture(QStringLiteral("handed.jpg"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(handOver({file}));
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && list()->folderIdx() == 0);
    // The new note comes up for typing, its page on screen: until then the
    // portrait editor lies beyond the window's edge, where no click reaches.
    ASSERT_EVENTUALLY(editor()->getEditingState() && onScreen(editor()->backButton()));

    // The panel shows what the list shows: all notes, no folder highlighted.
    EXPECT_NE(panel->selectedItemIdx(), folder);
    ASSERT_EVENTUALLY(tile->selectionAlpha() == 0.0);
    shot(QStringLiteral("handed-picture"));

    // The picture is kept; back to the screen, the old folder opens at a click.
    tap(editor()->backButton());
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    tap(tile);
    ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
    EXPECT_EQ(panel->selectedItemIdx(), folder);
    EXPECT_EQ(tile->selectionAlpha(), 1.0);
}

VQ_IN_BOTH_ORIENTATIONS(HandedPictureTurned);

TEST_P(HandedPictures, EachPictureBecomesItsOwnStoredNoteAndNoFileIsLeftUnnamed)
{
    const HandCase& c = GetParam();
    const QStringList paths = writeFiles();
    QList<QColor> pictures;
    QStringList told;   // the names told
    // One word for each file that is no picture; with a refusal, the
    // editor's on the typed note and one for the pictures.
    qsizetype alertsTold = c.storeRefuses ? 2 : 0;
    for (int i = 0; i < c.files.size(); ++i) {
        if (!isPicture(c.files[i]))
            ++alertsTold;
        if (isPicture(c.files[i]) && !c.storeRefuses)
            pictures << colourOf(c.files[i]);
        else
            told << QFileInfo(paths[i]).fileName();
    }
    const QList<Data_Note> before = storedNotes();

    if (c.when == When::AtStart) {
        ASSERT_NO_FATAL_FAILURE(startAgain(paths));
    } else {
        if (c.when == When::WhileANoteIsTyped) {
            tap(list()->addButton());
            ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->body()->hasFocus());
            type(kTyped);
            ASSERT_TRUE(editor()->body()->content().text.contains(kTyped));
        }
        if (c.storeRefuses)
            ASSERT_TRUE(gDBAccess->exec("CREATE TRIGGER refuse BEFORE INSERT ON note BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ASSERT_TRUE(handOver(paths));
    }
    if (c.storeRefuses) {
        ASSERT_EVENTUALLY(alerts.history().size() == alertsTold && !editor()->isSaving());
        EXPECT_TRUE(editor()->body()->content().text.contains(kTyped));
        ASSERT_TRUE(gDBAccess->exec("DROP TRIGGER refuse"));
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return settledOnTheLastPicture(); }, kEventuallyMs))
            << "the editor never showed the last picture's note";
    }
    shot(QStringLiteral("handed-pictures"));
    // Back to the list: the note shown is stored as any typed note is.
    if (editor() && editor()->backButton()->isVisible())
        tap(editor()->backButton());
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());

    // One stored note per picture, each naming its own picture, in the order
    // handed over; the typed note with its text, naming none.
    QList<Data_Note> added;
    for (const Data_Note& n : storedNotes()) {
        bool known = false;
        for (const Data_Note& b : before)
            known = known || b.idx() == n.idx();
        if (!known)
            added << n;
    }
    QList<QColor> stored;
    QSet<QString> named;
    for (const Data_Note& n : storedNotes())
        for (const QString& name : NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(n.idx())))
            named.insert(name);
    int typedNotes = 0;
    for (const Data_Note& n : added) {
        const QStringList names = NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(n.idx()));
        if (gDBAccess->getNoteTextByIdx(n.idx()).contains(kTyped)) {
            ++typedNotes;
            EXPECT_TRUE(names.isEmpty()) << "the typed note took a picture";
            continue;
        }
        EXPECT_EQ(names.size(), 1) << "note " << n.idx() << " names " << names.join(u',').toStdString();
        for (const QString& name : names) {
            const QImage kept(AttachmentFiles::path(NoteContent::KindPhoto, name));
            EXPECT_FALSE(kept.isNull()) << name.toStdString();
            stored << kept.pixelColor(kept.rect().center());
        }
    }
    EXPECT_EQ(typedNotes, c.when == When::WhileANoteIsTyped ? 1 : 0);
    EXPECT_EQ(stored.size(), pictures.size());
    for (int i = 0; i < std::min(pictures.size(), stored.size()); ++i)
        EXPECT_TRUE(near(stored[i], pictures[i])) << "picture " << i << " is " << stored[i].name().toStdString()
                                                  << ", handed " << pictures[i].name().toStdString();

    // The picture folder holds no file (nor thumbnail) that no note names.
    for (QString f : QDir(AttachmentFiles::folder(NoteContent::KindPhoto)).entryList(QDir::Files)) {
        if (f.startsWith(QLatin1String("thumb_")))
            f.remove(0, 6);
        EXPECT_TRUE(named.contains(f)) << "no note names " << f.toStdString();
    }

    // Each file that is no picture, or did not become a note, is told by its name.
    EXPECT_EQ(alerts.history().size(), alertsTold);
    for (const QString& name : told) {
        bool said = false;
        for (const AlertQuestion& a : alerts.history())
            said = said || a.message.contains(name);
        EXPECT_TRUE(said) << name.toStdString() << " was not told";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Handed, HandedPictures,
    ::testing::Values(HandCase{"one-at-start", When::AtStart, {Handed::Red}},
                      HandCase{"three-at-start", When::AtStart, {Handed::Red, Handed::Green, Handed::Blue}},
                      HandCase{"two-to-the-running-app", When::ToTheRunningApp, {Handed::Green, Handed::Red}},
                      HandCase{"one-while-a-note-is-typed", When::WhileANoteIsTyped, {Handed::Blue}},
                      HandCase{"two-while-a-note-is-typed", When::WhileANoteIsTyped, {Handed::Red, Handed::Blue}},
                      HandCase{"a-mix-at-start", When::AtStart,
                               {Handed::Text, Handed::Red, Handed::CutShort, Handed::Green}},
                      HandCase{"a-mix-to-the-running-app", When::ToTheRunningApp,
                               {Handed::Blue, Handed::CutShort, Handed::Green, Handed::Text}},
                      HandCase{"two-while-the-store-refuses-the-typed-note", When::WhileANoteIsTyped,
                               {Handed::Red, Handed::Blue}, true}),
    [](const ::testing::TestParamInfo<HandCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });
