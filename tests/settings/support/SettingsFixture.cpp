/*
 * Gives each settings test an empty store and cleared settings, and undoes the global changes
 * afterwards. SetUp first lets the base class prepare, then creates the store and empties it; the
 * helpers add content through gDBAccess, while counting reads the database directly.
 */
#include "SettingsFixture.h"

#include "platform/ui/ViewAnimation.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QPainter>

// A failed ASSERT here keeps the test body from running; TearDown still follows.
void SettingsFixture::SetUp()
{
    StoreTest::SetUp();
    gSettings.clear();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM notefolder")));
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM note")));
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM taglist")));
    // The rows were deleted by plain SQL, which gDBAccess does not notice, so its folder list has
    // to be read again.
    gDBAccess->reloadFolderList();
    if (!gFunction)
        gFunction = new Function;
    gSettings.animateTransitions = false;
    ViewAnimation::setEnabled(false);
    alerts = std::make_unique<ScriptedAlerts>();
}

void SettingsFixture::TearDown()
{
    // Work still posted runs while the scripted alerts and the store exist.
    settle();
    alerts.reset();
    ViewAnimation::setEnabled(true);
    gSettings.clear();
    StoreTest::TearDown();
}

int SettingsFixture::addFolder(const QString& title, int type, bool lock, int theme, int icon)
{
    return gDBAccess->insertFolderWithTitle(title, {}, {}, icon, theme, lock, 0, 16, 0, 1, 0, 0, true, type, 0,
                                            0x1111);
}

// Returns the new note's idx, or -1 when the store does not take it.
int SettingsFixture::addNote(int folder, const QString& title, const QString& tags)
{
    Data_Note n;
    n.setNoteType(0);
    n.setFolderidx(folder);
    n.setTitle(title);
    n.setRegdate(1781000000.0 - 3600);
    if (!tags.isEmpty())
        n.setTags(gDBAccess->getTagInfoStrFromTagsStr(tags));
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, title, title);
    return stored ? stored->idx() : -1;
}

int SettingsFixture::noteCount(int folder) const
{
    return TestDB::scalar(dbPath(), QStringLiteral("SELECT COUNT(*) FROM note WHERE folderidx = %1").arg(folder))
        .toInt();
}

void SettingsFixture::settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void SettingsFixture::png(QWidget* w, const QString& name)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(QColor(239, 239, 244));
    QPainter p(&img);
    // DrawChildren alone leaves out the widget's own window background, so the grey filled in
    // above shows through.
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    const QString file = testOutputDir(QStringLiteral("settings")) + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(img.save(file)) << file.toStdString();
}
