// A note whose columns name pictures its body does not show (more names than
// pairs, a column whose bit is clear), opened, typed in and finished with
// Done: every picture it named stays on disk and stays named, and the editor
// shows the same pictures as before.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/content/NoteContent.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "model/Data_Note.h"
#include "platform/core/DataHome.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "store/NoteAttachColumns.h"
#include "toolkit/controls/DrawnButton.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {

const QString kTitle = QStringLiteral("Album");
const QString kText = QStringLiteral("Album\nfirst line\n");
const QString kTyped = QStringLiteral(" more");
const QString kPair = QStringLiteral("IMAGE|%1").arg(kText.size());

struct Row {
    const char* name;
    int html;
    const char* image;   // the image column
    const char* shown;   // the pictures the editor shows, joined by "|"
};

QString imageFolder() { return DataHome::quiloFolder() + QStringLiteral("/image"); }

class EditorUnshownPictures : public AppFixture, public ::testing::WithParamInterface<Row> {
protected:
    QWidget* top() const { return window()->window(); }
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    QStringList shownPictures() const
    {
        QStringList names;
        for (const NoteContent::Attachment& a : editor()->body()->content().attachments)
            if (!a.isCheckbox())
                names << a.fileName;
        return names;
    }
    static bool writePicture(const QString& name)
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        return picture.save(imageFolder() + QLatin1Char('/') + name, "JPEG")
               && picture.save(imageFolder() + QStringLiteral("/thumb_") + name, "JPEG");
    }
    // The note as a restore or an older peer left it, opened from the list.
    void openNote(const Row& row)
    {
        ASSERT_TRUE(QDir().mkpath(imageFolder()));
        for (const QString& name : NoteAttachColumns::fileNames(QString::fromLatin1(row.image)))
            ASSERT_TRUE(writePicture(name));
        Data_Note note = typedItem(0, kTitle);
        note.setHtml(row.html);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, kText, kText);
        ASSERT_TRUE(stored);
        idx = stored->idx();
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(kPair, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(NoteAttachColumns::fileNames(QString::fromLatin1(row.image)),
                                                              idx, false));
        ASSERT_TRUE(openFromList(idx));
        ASSERT_EVENTUALLY(bodyEdit() && bodyEdit()->toPlainText().startsWith(kTitle));
    }
    int idx = 0;
};

} // namespace

TEST_P(EditorUnshownPictures, DoneKeepsEveryPictureTheNoteNamedOnDiskAndNamed)
{
    const Row row = GetParam();
    ASSERT_NO_FATAL_FAILURE(openNote(row));
    const QStringList shown = QString::fromLatin1(row.shown).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    ASSERT_EQ(shownPictures(), shown);

    ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(kTyped));
    ASSERT_TRUE(editor()->doneButton()->isVisible());
    tap(editor()->doneButton());
    ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
    shot(QStringLiteral("unshown-pictures-%1").arg(QString::fromLatin1(row.name)));

    const std::optional<Data_Note> saved = gDBAccess->getNoteWithIdx(idx);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(gDBAccess->getNoteTextByIdx(idx).contains(kTyped)) << "the save happened";
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx).toStdString(), row.image) << "the stored names stay";
    EXPECT_EQ(saved->html() & NoteContent::kHtmlPhotos, row.html & NoteContent::kHtmlPhotos);
    // The shown picture stays at the end of the text; a note that shows none keeps its pair.
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx),
              shown.isEmpty() ? kPair : QStringLiteral("IMAGE|%1").arg(kText.size() + kTyped.size()));
    for (const QString& name : NoteAttachColumns::fileNames(QString::fromLatin1(row.image))) {
        EXPECT_TRUE(QFile::exists(imageFolder() + QLatin1Char('/') + name)) << name.toStdString();
        EXPECT_TRUE(QFile::exists(imageFolder() + QStringLiteral("/thumb_") + name)) << name.toStdString();
    }
    EXPECT_EQ(shownPictures(), shown) << "the editor shows what it showed";

    // Read again, the stored columns show the same pictures.
    const int html = saved->html();
    const NoteContent::Body again = NoteContent::loadBody(
        gDBAccess->getNoteTextByIdx(idx), gDBAccess->getNoteAttachInfo(idx),
        (html & NoteContent::kHtmlPhotos) ? gDBAccess->getNoteAttachImage(idx) : QString(), {}, {}, html);
    QStringList read;
    for (const NoteContent::Attachment& a : again.attachments)
        read << a.fileName;
    EXPECT_EQ(read, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, EditorUnshownPictures,
    ::testing::Values(Row{"TwoNamesOnePair", NoteContent::kHtmlPhotos, "img_hidden.jpg|img_shown.jpg", "img_shown.jpg"},
                      Row{"PictureBitClear", 0, "img_hidden.jpg", ""},
                      Row{"Consistent", NoteContent::kHtmlPhotos, "img_shown.jpg", "img_shown.jpg"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
