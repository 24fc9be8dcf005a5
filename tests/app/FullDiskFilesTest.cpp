// Each file the app replaces as it runs, written while the disk refuses every
// byte (the file size limit at 0, as a full disk refuses writes): the writer
// says it failed and the file holds what it held before, whole; with room
// again the same write replaces it.

#include "DiskFull.h"
#include "TempHome.h"

#include "backup/StoppedRestore.h"
#include "editor/drawing/DrawingFiles.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationFile.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/CleanCloseStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

struct RewrittenFile {
    const char* name;
    // The file's path in the home.
    std::function<QString()> path;
    // Replaces the file as the app does; true when the writer says it did.
    std::function<bool()> write;
};

QImage drawing()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 4; x < 60; ++x)
        image.setPixel(x, 24, qRgb(0, 0, 0));
    return image;
}

const QString kDb = QStringLiteral("notebase-copy.db");

} // namespace

TEST(FullDiskFiles, EachFileTheAppReplacesIsReplacedWholeOrKeptAsItWas)
{
    TempHome home;
    auto defaults = std::make_shared<UserDefaults>();
    const QList<RewrittenFile> files = {
        {"the alarm schedule",
         [] { return NotificationScheduler::defaultFilePath(); },
         [] {
             NotificationFileState state;
             state.badgeNumber = 3;
             QString error;
             return NotificationFile::write(NotificationScheduler::defaultFilePath(), state, &error);
         }},
        {"the settings file",
         [defaults] { return defaults->path(); },
         [defaults] {
             static int n = 0;
             defaults->setString(QStringLiteral("OPT_FULLDISKPROBE"), QStringLiteral("value %1").arg(++n));
             return defaults->synchronize();
         }},
        {"the stopped restore's record",
         [] { return StoppedRestore::path(); },
         [] { return StoppedRestore::write({QStringLiteral("notes.qlb"), 3060}); }},
        {"the store's clean close stamp",
         [&home] { return CleanCloseStamp::pathFor(home.file(kDb)); },
         [&home] { return CleanCloseStamp::write(home.file(kDb), {12}); }},
        {"a drawing",
         [] { return DataHome::quiloFolder() + QStringLiteral("/draw/draw_1.jpg"); },
         [] { return DrawingFiles::writeJpeg(drawing(), DataHome::quiloFolder() + QStringLiteral("/draw/draw_1.jpg")).ok; }},
    };

    // What each file holds before: written by the app itself, with room.
    ASSERT_TRUE(defaults->open());
    ASSERT_TRUE(QDir().mkpath(DataHome::quiloFolder() + QStringLiteral("/draw")));
    {
        QFile db(home.file(kDb));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        ASSERT_GT(db.write(QByteArray(4096, 'd')), 0);
    }
    for (const RewrittenFile& f : files) {
        ASSERT_TRUE(f.write()) << f.name << ": with room";
        ASSERT_GT(QFileInfo(f.path()).size(), 0) << f.name;
    }

    for (const RewrittenFile& f : files) {
        const QByteArray before = bytesOf(f.path());
        bool written = true;
        {
            DiskFull full;
            written = f.write();
        }
        EXPECT_FALSE(written) << f.name << ": the refused write is told";
        EXPECT_EQ(bytesOf(f.path()), before) << f.name << ": kept as it was";
        const QStringList left = QDir(QFileInfo(f.path()).absolutePath()).entryList(QDir::Files);
        for (const QString& name : left)
            EXPECT_FALSE(name.contains(QLatin1String(".XXXXXX")) || name.endsWith(QLatin1String(".new")))
                << f.name << ": a part-written file is left: " << name.toStdString();
    }
    // The alarm schedule kept as it was reads as before at the next start.
    NotificationFileState state;
    QString error;
    EXPECT_TRUE(NotificationFile::read(NotificationScheduler::defaultFilePath(), &state, &error))
        << error.toStdString();
    EXPECT_EQ(state.badgeNumber, 3);
}
