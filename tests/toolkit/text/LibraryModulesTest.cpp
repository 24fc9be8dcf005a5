// minizip and libexif come from modules loaded on first use: without them
// archives fail as unavailable and pictures read as undescribed, nothing is
// written, and with them back everything works as before.

#include "TextTestSupport.h"

#include "toolkit/text/ExifCalls.h"
#include "toolkit/text/MinizipCalls.h"
#include "toolkit/text/ZipArchive.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts both modules back when its scope ends, whichever was replaced, so the checks after the
// inner block and later tests run with the real ones.
struct RestoreModules {
    ~RestoreModules()
    {
        MinizipModule::restore();
        ExifModule::restore();
    }
};

TEST(LibraryModules, WithoutTheZipModuleArchivesFailAsUnavailableAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    // The archive is built while the module is still loaded, so the later failure to open it can
    // only come from the missing module.
    ZipWriter made;
    ASSERT_TRUE(made.createInMemory());
    ASSERT_TRUE(made.addData("hello", QStringLiteral("x.txt")));
    ASSERT_TRUE(made.close());
    const QByteArray archive = made.takeData();
    {
        RestoreModules restore;
        MinizipModule::replaceForTesting(nullptr);
        ZipWriter w;
        EXPECT_FALSE(w.create(path));
        EXPECT_EQ(w.lastStatus(), ZipStatus::Unavailable);
        EXPECT_FALSE(w.createInMemory());
        EXPECT_EQ(w.lastStatus(), ZipStatus::Unavailable);
        // Calls after a failed create must fail as well, and the target path must stay untouched.
        EXPECT_FALSE(w.addData("x", QStringLiteral("x.txt")));
        EXPECT_FALSE(w.close());
        EXPECT_FALSE(QFile::exists(path));

        ZipReader r;
        EXPECT_FALSE(r.openData(archive));
        EXPECT_EQ(r.lastStatus(), ZipStatus::Unavailable);
        EXPECT_TRUE(r.entryNames().isEmpty());
        QByteArray out;
        EXPECT_FALSE(r.readEntry(QStringLiteral("x.txt"), &out));
    }
    // The guard has gone out of scope here, so the module must be available again and the same
    // bytes must open.
    ASSERT_NE(MinizipModule::calls(), nullptr);
    ZipReader r;
    ASSERT_TRUE(r.openData(archive));
    QByteArray out;
    ASSERT_TRUE(r.readEntry(QStringLiteral("x.txt"), &out));
    EXPECT_EQ(out, "hello");
}

TEST(LibraryModules, WithoutTheExifModulePicturesReadAsUndescribedAndStayUnmarked)
{
    FunctionText f;
    const QByteArray jpeg = makeJpeg(32, 24);
    // Marked with the module present and read back once, which shows the comment exists before the
    // module is taken away.
    const QByteArray marked = f.setExifUserCommentWithImageData(jpeg, QStringLiteral("Quilo|DRAW"));
    ASSERT_EQ(f.getImageExifUserComment(marked), QStringLiteral("Quilo|DRAW"));
    {
        RestoreModules restore;
        ExifModule::replaceForTesting(nullptr);
        EXPECT_TRUE(f.getImageExifUserComment(marked).isNull());
        // Without the module the result is empty, not the unmarked picture, so a caller can tell
        // that no mark was written.
        EXPECT_TRUE(f.setExifUserCommentWithImageData(jpeg, QStringLiteral("Quilo|DRAW")).isEmpty());
    }
    ASSERT_NE(ExifModule::calls(), nullptr);
    EXPECT_EQ(f.getImageExifUserComment(marked), QStringLiteral("Quilo|DRAW"));
}

} // namespace
