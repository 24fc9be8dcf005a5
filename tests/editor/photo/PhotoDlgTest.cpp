/*
 * Drives the photo viewer through real key, mouse and wheel events and checks which picture it
 * shows, along with the photo list and the name-to-path rules beneath it. Pictures are written to
 * a temporary folder, and their distinct sizes tell the tests which one was decoded. Decoding
 * finishes some time after a page change, so tests wait for it before reading the image, while the
 * index can be read at once. Tests that need no picture pass a root folder that does not exist.
 */
#include "TempHome.h"

#include "editor/photo/PhotoDlg.h"
#include "platform/core/Strings.h"

#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A Library folder with three pictures of distinct sizes and colours.
struct Library {
    // Deleted with its contents when the struct goes, so a test declares its Library before the
    // dialog that reads from it.
    QTemporaryDir dir;
    QString image;
    Library()
    {
        image = dir.path() + QStringLiteral("/QuiloFolder/image");
        // Saving an image does not create missing folders, so this has to come before the first
        // write.
        QDir().mkpath(image);
        write(QStringLiteral("a.jpg"), QSize(300, 200), Qt::red);
        write(QStringLiteral("b.jpg"), QSize(400, 300), Qt::green);
        write(QStringLiteral("c.png"), QSize(500, 250), Qt::blue);
        // A file beside the image folder that a hostile name would reach.
        write(QStringLiteral("../secret.png"), QSize(10, 10), Qt::yellow);
        write(QStringLiteral(".hidden.png"), QSize(11, 11), Qt::yellow);
    }
    // The extension in the name picks the file format. JPEG may shift colours slightly, which is
    // why the tests compare sizes.
    void write(const QString& name, QSize size, QColor c) const
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(c);
        img.save(image + QLatin1Char('/') + name);
    }
};

// Runs the event loop until a picture is set or five seconds have passed. True says only that
// there is some picture, placeholder included; the checks after it tell which.
bool waitDecoded(PhotoDlg& dlg) { return QTest::qWaitFor([&] { return !dlg.currentImage().isNull(); }, 5000); }

void key(PhotoDlg& dlg, int k)
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effect is visible on return.
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &e);
}

} // namespace

TEST(PhotoSource, AnswersCountPhotosAndTitle)
{
    PhotoDlg dlg({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.png")}, 1, QStringLiteral("/nowhere"));
    const MockPhotoSource& s = dlg.photoSource();
    EXPECT_EQ(s.numberOfPhotos(), 3);
    EXPECT_EQ(s.maxPhotoIndex(), 2);
    EXPECT_EQ(s.title(), LocalizedString(QStringLiteral("32_08")));
    // Both sides of the range 0 to 2 give null instead of the nearest photo.
    EXPECT_EQ(s.photoAtIndex(3), nullptr);
    EXPECT_EQ(s.photoAtIndex(-1), nullptr);
    ASSERT_NE(s.photoAtIndex(1), nullptr);
    EXPECT_EQ(s.photoAtIndex(1)->index(), 1);
    EXPECT_EQ(s.photoAtIndex(1)->photoSource(), &s);
    EXPECT_EQ(s.photoAtIndex(1)->urlForVersion(1), QStringLiteral("library://QuiloFolder/image/b.jpg"));
    // Versions 1 and 4 share one URL, as there is a single file per photo; 5 is past the known
    // versions and gives an empty one.
    EXPECT_EQ(s.photoAtIndex(1)->urlForVersion(4), QStringLiteral("library://QuiloFolder/image/b.jpg"));
    EXPECT_TRUE(s.photoAtIndex(1)->urlForVersion(5).isEmpty());
    EXPECT_EQ(dlg.currentIndex(), 1);

    // A photo that belongs to no source reports the largest 32-bit int as its index, which cannot
    // be mistaken for a real position.
    MockPhoto loose(QStringLiteral("x"), QStringLiteral("y"), QSize());
    EXPECT_EQ(loose.index(), 2147483647);
}

TEST(PhotoPaths, OnlyPlainNamesBecomePaths)
{
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"photo_1.jpg", true}, {"사진 2.png", true},  {"", false},         {"../secret.png", false},
        {"..", false},         {".hidden.png", false}, {"sub/x.jpg", false}, {"/etc/passwd", false},
        {"a\\b.jpg", false},
    };
    for (const Case& c : cases) {
        // One name holds Korean text, so the bytes are read as UTF-8.
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(PhotoPaths::isPlainFileName(name), c.ok) << c.name;
        // The name goes into a URL and back out to a path, so a refused name must also fail on
        // this route, not just in isPlainFileName.
        const auto path = PhotoPaths::pathForUrl(PhotoPaths::imageUrl(name), QStringLiteral("/lib"));
        EXPECT_EQ(path.has_value(), c.ok) << c.name;
        if (path) {
            EXPECT_EQ(*path, QStringLiteral("/lib/QuiloFolder/image/") + name);
        }
    }
    EXPECT_FALSE(PhotoPaths::pathForUrl(QStringLiteral("file:///etc/passwd"), QStringLiteral("/lib")).has_value());
}

TEST(PhotoDlg, OpensAtTheIndexAndPagesBothWays)
{
    Library lib;
    PhotoDlg dlg({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.png")}, 1, lib.dir.path());
    dlg.resize(1024, 768);
    dlg.show();
    ASSERT_TRUE(waitDecoded(dlg));
    EXPECT_EQ(dlg.currentIndex(), 1);
    EXPECT_EQ(dlg.currentImage().size(), QSize(400, 300));
    EXPECT_FALSE(dlg.currentIsPlaceholder());
    dlg.grab().save(testOutputDir(QStringLiteral("editor")) + QStringLiteral("/photo_viewer.png"));

    key(dlg, Qt::Key_Right);
    ASSERT_TRUE(waitDecoded(dlg));
    EXPECT_EQ(dlg.currentIndex(), 2);
    EXPECT_EQ(dlg.currentImage().size(), QSize(500, 250));
    key(dlg, Qt::Key_Right);  // past the end: stays
    EXPECT_EQ(dlg.currentIndex(), 2);

    // A swipe to the right goes back, a wheel notch down goes forward.
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(500, 400));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(700, 400));
    // No wait is needed here: the index moves with the release, 200 pixels right of the press,
    // before the picture is decoded.
    EXPECT_EQ(dlg.currentIndex(), 1);
    key(dlg, Qt::Key_Left);
    ASSERT_TRUE(waitDecoded(dlg));
    EXPECT_EQ(dlg.currentIndex(), 0);
    EXPECT_EQ(dlg.currentImage().size(), QSize(300, 200));
    key(dlg, Qt::Key_Left);
    EXPECT_EQ(dlg.currentIndex(), 0);
    QWheelEvent wheel(QPointF(500, 400), QPointF(500, 400), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&dlg, &wheel);
    EXPECT_EQ(dlg.currentIndex(), 1);

    key(dlg, Qt::Key_Plus);
    EXPECT_GT(dlg.zoom(), 1.0);
    // Compared exactly, so the reset has to set 1.0 and not step back towards it.
    key(dlg, Qt::Key_0);
    EXPECT_EQ(dlg.zoom(), 1.0);

    // The spy must be connected before the click, which emits the signal before it returns.
    QSignalSpy done(&dlg, &PhotoDlg::finished);
    dlg.doneButton()->click();
    EXPECT_EQ(done.size(), 1);
    EXPECT_FALSE(dlg.isVisible());
}

// The status bar's clock stays over the viewer: Done and the title sit below its strip.
TEST(PhotoDlg, ItsBarLiesBelowTheStatusBar)
{
    Library lib;
    PhotoDlg dlg({QStringLiteral("missing.png")}, 0, lib.dir.path());
    dlg.resize(1024, 768);
    EXPECT_GE(dlg.doneButton()->geometry().top(), StatusBarStandIn::kHeight);
    const QImage shot = dlg.grab().toImage();
    // The strip itself holds no title text: one colour all over its middle.
    const QRgb first = shot.pixel(400, 0);
    // Columns 400 to 623 are the middle of the 1024 wide window, where a centred title would leave
    // pixels of another colour.
    for (int y = 0; y < StatusBarStandIn::kHeight; ++y)
        for (int x = 400; x < 624; ++x)
            ASSERT_EQ(shot.pixel(x, y), first) << x << "," << y;
}

TEST(PhotoDlg, HostileAndMissingNamesShowThePlaceholder)
{
    Library lib;
    // The first two files do exist in the Library, so their placeholder comes from the name and
    // not from a failed read. gone.jpg is the opposite: a good name without a file. The last entry
    // is the one that loads.
    const QStringList names = {QStringLiteral("../secret.png"), QStringLiteral(".hidden.png"),
                               QStringLiteral("sub/a.jpg"),      QStringLiteral("gone.jpg"),
                               QStringLiteral(".."),             QStringLiteral("a.jpg")};
    PhotoDlg dlg(names, 0, lib.dir.path());
    dlg.resize(800, 600);
    dlg.show();
    for (int i = 0; i < names.size(); ++i) {
        dlg.showPhoto(i);
        ASSERT_TRUE(waitDecoded(dlg)) << i;
        const bool plain = i == names.size() - 1;
        EXPECT_EQ(dlg.currentIsPlaceholder(), !plain) << names[i].toStdString();
        if (!plain) {
            // The secret picture is 10 by 10 and the hidden one 11 by 11, so showing either would
            // be noticed here.
            EXPECT_EQ(dlg.currentImage().size(), PhotoDlg::placeholder().size());
        }
    }
    dlg.showPhoto(3);
    ASSERT_TRUE(waitDecoded(dlg));
    dlg.grab().save(testOutputDir(QStringLiteral("editor")) + QStringLiteral("/photo_viewer_missing.png"));
}

TEST(PhotoDlg, AnIndexOutsideTheListIsClamped)
{
    // Index 7 in a list of one falls back to the last photo, 0. An empty list has no index to fall
    // back to, so the dialog must open with no picture.
    PhotoDlg dlg({QStringLiteral("a.jpg")}, 7, QStringLiteral("/nowhere"));
    EXPECT_EQ(dlg.currentIndex(), 0);
    PhotoDlg empty({}, 0, QStringLiteral("/nowhere"));
    EXPECT_EQ(empty.photoSource().numberOfPhotos(), 0);
    EXPECT_TRUE(empty.currentImage().isNull());
}
