// The note open in the editor, typed into, while the service's copy changed
// with a new photo: the run leaves the note as the editor shows it, the photo
// file stays, nothing is asked; Done stores the typing with its photo, and the
// next run settles both changes by the conflict rule.
#include "TwoStores.h"

#include "tests/support/editorstandins/EditorOnWindow.h"

#include "model/EditingNote.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "store/DBAccess.h"

#include <QFile>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class OpenNoteEditorTest : public TwoStores {
protected:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const int work = makeFolder("Work");
        ASSERT_GT(work, 0);
        alpha = makeNote(work, "Alpha", "one");
        ASSERT_GT(alpha, 0);
        ASSERT_NO_FATAL_FAILURE(givePhoto(alpha, QStringLiteral("img_mine.jpg"), Qt::red));
        SYNC_OK(A);
        advance(60);
        screen = std::make_unique<EditorOnWindow>();
        ASSERT_TRUE(screen->open(alpha));
        ASSERT_EQ(screen->shownPictures(), mine);
    }
    void TearDown() override
    {
        screen.reset();
        TwoStores::TearDown();
    }
    static bool allExist(const QStringList& names)
    {
        for (const QString& name : names)
            if (!QFile::exists(DataHome::quiloFolder() + QStringLiteral("/image/") + name))
                return false;
        return !names.isEmpty();
    }

    int alpha = 0;
    const QStringList mine{QStringLiteral("img_mine.jpg")};
    std::unique_ptr<EditorOnWindow> screen;
};

} // namespace

TEST_F(OpenNoteEditorTest, TypingInANoteWithAPictureLosesNeitherToASyncThatWouldRewriteIt)
{
    screen->typeIntoBody(QStringLiteral(" typed here"));
    ASSERT_EQ(editingNoteIdx.load(), alpha) << "the tap began the editing";
    // Another device changed the note half a minute after the copy here.
    const std::optional<Data_SyncNote> row = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(alpha, account());
    ASSERT_TRUE(row);
    ASSERT_NO_FATAL_FAILURE(rewriteOnService("Alpha", "theirs", Qt::blue, (int64_t(row->servupdate()) + 30) * 1000));
    advance(60);

    SYNC_OK(A);
    EditorOnWindow::settle();
    // Nothing to choose: the note on screen and in the store is the user's,
    // its photo there.
    EXPECT_FALSE(screen->asking());
    EXPECT_TRUE(screen->bodyEdit()->toPlainText().contains(QStringLiteral("typed here")));
    EXPECT_EQ(screen->shownPictures(), mine);
    EXPECT_EQ(photosOf(alpha), mine);
    EXPECT_EQ(photoFiles(), mine) << "nothing new left behind";
    EXPECT_TRUE(allExist(mine));

    // Done, as the user presses it: the typed text is stored with the photo.
    ASSERT_TRUE(screen->pressDone());
    EXPECT_EQ(editingNoteIdx.load(), -1);
    EXPECT_TRUE(text(alpha).contains(QStringLiteral("typed here")));
    EXPECT_EQ(photosOf(alpha), mine);

    // The next run settles both changes by the conflict rule: the typing
    // moved the note on further than the other device moved the service's
    // copy, so the note goes up as it is, its photo with it.
    advance(60);
    SYNC_OK(A);
    EditorOnWindow::settle();
    EXPECT_FALSE(screen->asking());
    const std::optional<edam::Note> s = serviceNote("Alpha");
    ASSERT_TRUE(s);
    EXPECT_TRUE(bodyOf(*s).contains(QStringLiteral("typed here")));
    EXPECT_EQ(s->resources.size(), 1u);
    EXPECT_TRUE(text(alpha).contains(QStringLiteral("typed here")));
    EXPECT_EQ(photosOf(alpha), mine);
    EXPECT_EQ(photoFiles(), mine) << "no photo file left behind";
    EXPECT_EQ(screen->shownPictures(), mine);
}
