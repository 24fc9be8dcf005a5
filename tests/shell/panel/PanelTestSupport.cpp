/*
 * Gives each panel test a store without folders and switches animations off, so that results do
 * not depend on time. The helpers insert folders and notes through gDBAccess, run queued events
 * and save pictures of widgets.
 */
#include "PanelTestSupport.h"

#include "platform/ui/ViewAnimation.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QPainter>

void PanelTest::SetUp()
{
    StoreTest::SetUp();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    // Start from no folders, so pages and positions are the test's own.
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM notefolder")));
    // The rows went by plain SQL, past gDBAccess, so its folder list has to be read again.
    gDBAccess->reloadFolderList();
    if (!gFunction)
        gFunction = new Function;
    gSettings.animateTransitions = false;
    ViewAnimation::setEnabled(false);
}

void PanelTest::TearDown()
{
    // Lets queued work finish while the store is still there.
    settle();
    // The switch is static and would otherwise stay off for later tests.
    ViewAnimation::setEnabled(true);
    StoreTest::TearDown();
}

int PanelTest::addFolder(const QString& title, int type, bool lock, int theme, int icon)
{
    return gDBAccess->insertFolderWithTitle(title, {}, {}, icon, theme, lock, 0, 16, 0, 1, 0, 0, true, type, 0,
                                            0x1111);
}

int PanelTest::addNote(int kind, int folder, const QString& title)
{
    Data_Note n;
    n.setNoteType(kind);
    n.setFolderidx(folder);
    n.setTitle(title);
    // A fixed time, so that runs do not differ by the clock.
    n.setRegdate(1781000000.0 - 3600);
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, title, title);
    return stored ? stored->idx() : -1;
}

void PanelTest::settle()
{
    // Several passes, because handling one queued event may queue another.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void PanelTest::png(QWidget* w, const QString& name, const QColor& backdrop)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(backdrop);
    QPainter p(&img);
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    const QString file = testOutputDir(QStringLiteral("shell")) + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(img.save(file)) << file.toStdString();
}
