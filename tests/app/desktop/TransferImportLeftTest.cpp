// A received note's import ended between moving its pictures in and storing
// its row leaves their paths listed: the next start removes each listed
// picture no note names, keeps those a stored note names, and forgets the list.

#include "AppFixture.h"
#include "Eventually.h"

#include "backup/BackupPaths.h"
#include "backup/TransferPackage.h"
#include "store/DBAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class TransferImportLeft : public AppFixture {};

void put(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("picture"), 7);
}

TEST_F(TransferImportLeft, TheNextStartRemovesThePicturesOfARowThatNeverCommitted)
{
    const QString kept = BackupPaths::imageFolder() + "/kept_1.jpg";
    const QString strays[] = {BackupPaths::imageFolder() + "/img_1781000000_1.jpg",
                              BackupPaths::drawFolder() + "/draw_1781000000_1.jpg",
                              BackupPaths::mapFolder() + "/map_1781000000_1.jpg"};
    ASSERT_NO_FATAL_FAILURE(put(kept));
    for (const QString& s : strays)
        ASSERT_NO_FATAL_FAILURE(put(s));
    const int idx = addNote("Arrived", 0, 0);
    ASSERT_GT(idx, 0);
    ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"kept_1.jpg"}, idx, false));
    {
        QFile list(TransferPackage::pendingFilesPath());
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write((kept + "\n" + strays[0] + "\n" + strays[1] + "\n" + strays[2] + "\n").toUtf8());
    }

    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_EVENTUALLY(!QFile::exists(TransferPackage::pendingFilesPath()));
    for (const QString& s : strays)
        EXPECT_FALSE(QFile::exists(s)) << s.toStdString();
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "kept_1.jpg");
}

} // namespace
