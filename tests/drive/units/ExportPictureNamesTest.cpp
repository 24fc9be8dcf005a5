// The names an imported document's pictures are stored under: many in one
// second each get a free name, counted on rather than searched from the first.
#include "drive/units/DriveExportReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ExportPictureNames, ManyInOneSecondAreEachFreeAndInOrder)
{
    QTemporaryDir dir;
    QStringList given;
    for (int i = 0; i < 300; ++i) {
        const QString name = DriveExport::freePictureName(dir.path(), "img", 1781000003);
        ASSERT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
        ASSERT_FALSE(given.contains(name)) << name.toStdString();
        given << name;
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    }
    EXPECT_EQ(given.first(), "img_1781000003.jpg");
    EXPECT_EQ(given.at(1), "img_1781000003_1.jpg");
    EXPECT_EQ(given.last(), "img_1781000003_299.jpg");
    // An emptied folder starts again from the first name.
    QFile::remove(dir.filePath(given.last()));
    QFile::remove(dir.filePath(given.at(given.size() - 2)));
    EXPECT_EQ(DriveExport::freePictureName(dir.path(), "img", 1781000003), "img_1781000003_298.jpg");
    for (const QString& name : given)
        QFile::remove(dir.filePath(name));
    EXPECT_EQ(DriveExport::freePictureName(dir.path(), "img", 1781000003), "img_1781000003.jpg");
}

} // namespace
