// A Drive change of the note open in the editor: the run leaves the note as
// the editor shows it (its picture files stay) and keeps its change id, and
// the first run after the editor let go brings the change with its pictures.
// Also with the editor itself on screen, typed into and closed as a user does.

#include "EngineFixture.h"

#include "tests/support/editorstandins/EditorOnWindow.h"

#include "model/EditingNote.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "store/NoteAttachColumns.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextEdit>

namespace {

const QString kTitle = QStringLiteral("Trip");

QString imageFolder() { return DataHome::quiloFolder() + QStringLiteral("/image"); }

class OpenNoteRunTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        QDir().mkpath(imageFolder());
        already = downloaded();
        for (const auto& [name, colour] : {std::pair{"mine.jpg", Qt::red}, std::pair{"theirs.jpg", Qt::blue}}) {
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(imageFolder() + QLatin1Char('/') + QLatin1String(name), "JPG"));
        }
        firstModified = QDateTime::fromSecsSinceEpoch(qint64(Clock::now()) - 600, Qt::UTC);
        docId = addDocument(rootId, kTitle, source(QStringLiteral("mine"), QStringLiteral("mine.jpg")), firstModified);
        ASSERT_EQ(runSync(), SyncResult::Done);
        idx = count(QStringLiteral("SELECT idx FROM note WHERE title = 'Trip'"));
        ASSERT_GT(idx, 0);
        mine = pictures();
        ASSERT_EQ(mine.size(), 1);
        ASSERT_TRUE(QFile::exists(imageFolder() + QLatin1Char('/') + mine.first()));
    }
    void TearDown() override
    {
        editingNoteIdx = -1;
        EngineFixture::TearDown();
    }

    // A document with one photo, as the app would have sent it.
    static DocxNoteSource source(const QString& words, const QString& picture)
    {
        DocxNoteSource s;
        s.info.setHtml(0x1);
        s.text = kTitle + QLatin1Char('\n') + words + QLatin1Char('\n');
        s.attachinfo = QStringLiteral("IMAGE|%1").arg(s.text.size());
        s.image = picture;
        return s;
    }
    // The document rewritten on Drive (another device's edit): half a minute
    // later than the version here, a minute ago.
    void rewriteOnDrive()
    {
        Clock::advance(60);
        FakeDriveFile f = *fake->file(docId);
        f.content = docxOf(source(QStringLiteral("theirs"), QStringLiteral("theirs.jpg")));
        f.modifiedDate = firstModified.addSecs(30);
        fake->addFile(f);
        Clock::advance(60);
    }
    QStringList pictures() const { return NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(idx)); }
    QString text() const { return gDBAccess->getNoteTextByIdx(idx); }
    // The photos in the image folder that were not there before the test.
    QStringList downloaded() const
    {
        QStringList files = QDir(imageFolder()).entryList({QStringLiteral("img_*")}, QDir::Files, QDir::Name);
        for (const QString& f : already)
            files.removeOne(f);
        return files;
    }

    QString docId;
    QDateTime firstModified;
    int idx = 0;
    QStringList mine;   // the note's photo before the change
    QStringList already;   // photos there before the test
};

} // namespace

TEST_F(OpenNoteRunTest, TheOpenNoteKeepsItsPicturesAndTakesTheChangeOnceClosed)
{
    rewriteOnDrive();
    const int countBefore = storedAccount().lastupdatecount();
    const QString servupdate =
        QStringLiteral("SELECT servupdate FROM syncnote_google WHERE localnoteid = %1 AND useridx = 1").arg(idx);
    const QString rowBefore = scalar(servupdate);

    editingNoteIdx = idx;
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(errorEntries(), 0);
    EXPECT_TRUE(text().contains(QStringLiteral("mine")));
    EXPECT_EQ(pictures(), mine);
    EXPECT_EQ(downloaded(), mine) << "the note's file stays, nothing new is left behind";
    // Not marked as brought in: the change is met again.
    EXPECT_EQ(storedAccount().lastupdatecount(), countBefore);
    EXPECT_EQ(scalar(servupdate), rowBefore);
    // A later run while it is still open leaves it too.
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(pictures(), mine);

    editingNoteIdx = -1;
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_TRUE(text().contains(QStringLiteral("theirs")));
    const QStringList theirs = pictures();
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(downloaded(), theirs) << "the new file is the note's, the old one went";
    EXPECT_GT(storedAccount().lastupdatecount(), countBefore);
}

TEST_F(OpenNoteRunTest, ATrashedDocumentOfTheOpenNoteTakesTheNoteOnlyOnceClosed)
{
    Clock::advance(60);
    FakeDriveFile f = *fake->file(docId);
    f.trashed = true;
    f.modifiedDate = firstModified.addSecs(30);
    fake->addFile(f);
    Clock::advance(60);
    const int countBefore = storedAccount().lastupdatecount();

    editingNoteIdx = idx;
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM note WHERE idx = %1").arg(idx)), 1);
    EXPECT_EQ(pictures(), mine);
    EXPECT_EQ(downloaded(), mine);
    EXPECT_EQ(storedAccount().lastupdatecount(), countBefore);

    editingNoteIdx = -1;
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM note WHERE idx = %1").arg(idx)), 0);
}

namespace {

// The note open in the editor on a shown, active window.
class OpenNoteEditorTest : public OpenNoteRunTest {
protected:
    void SetUp() override
    {
        OpenNoteRunTest::SetUp();
        if (HasFatalFailure())
            return;
        screen = std::make_unique<EditorOnWindow>();
        ASSERT_TRUE(screen->open(idx));
        ASSERT_EQ(screen->shownPictures(), mine);
    }
    void TearDown() override
    {
        screen.reset();
        OpenNoteRunTest::TearDown();
    }
    static bool allExist(const QStringList& names)
    {
        for (const QString& name : names)
            if (!QFile::exists(imageFolder() + QLatin1Char('/') + name))
                return false;
        return !names.isEmpty();
    }

    std::unique_ptr<EditorOnWindow> screen;
};

} // namespace

TEST_F(OpenNoteEditorTest, TypingInANoteWithAPictureLosesNeitherToASyncThatWouldRewriteIt)
{
    screen->typeIntoBody(QStringLiteral(" typed here"));
    ASSERT_EQ(editingNoteIdx.load(), idx) << "the tap began the editing";
    rewriteOnDrive();
    EXPECT_EQ(runSync(), SyncResult::Done);
    EditorOnWindow::settle();
    // Nothing to choose: the note on screen and in the store is the user's,
    // its picture there.
    EXPECT_FALSE(screen->asking());
    EXPECT_TRUE(screen->bodyEdit()->toPlainText().contains(QStringLiteral("typed here")));
    EXPECT_EQ(screen->shownPictures(), mine);
    EXPECT_EQ(pictures(), mine);
    EXPECT_TRUE(allExist(mine));

    // Done, as the user presses it: the typed text is stored with the picture.
    ASSERT_TRUE(screen->pressDone());
    EXPECT_EQ(editingNoteIdx.load(), -1);
    EXPECT_TRUE(text().contains(QStringLiteral("typed here")));
    EXPECT_EQ(pictures(), mine);
    EXPECT_TRUE(allExist(pictures()));

    // The next run settles both changes by the conflict rule: the typing
    // moved the note on further than the other device moved the document, so
    // the note goes up as it is, its picture with it.
    fake->clearRequests();
    EXPECT_EQ(runSync(), SyncResult::Done);
    EditorOnWindow::settle();
    EXPECT_FALSE(screen->asking());
    EXPECT_GE(requestsTo(QStringLiteral("PUT"), docId), 1);
    EXPECT_TRUE(text().contains(QStringLiteral("typed here")));
    EXPECT_EQ(pictures(), mine);
    EXPECT_EQ(downloaded(), mine) << "no picture file left behind";
    EXPECT_EQ(screen->shownPictures(), mine);
}
