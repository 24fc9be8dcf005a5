/*
 * Tests the command line parser and the start of the app against a temporary home. The start tests
 * build a delegate with the real main children, silence it and call initApp: one follows a fresh
 * start through to the saved settings, the other puts an unusable database in place first. Both
 * clear the global settings before making the delegate, as these are shared by the whole test
 * process.
 */
#include "Eventually.h"
#include "app/AppOptions.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/ui/ViewAnimation.h"
#include <QTest>

#include <QAbstractButton>
#include <QMessageBox>
#include "app/QuiloHDAppDelegate.h"
#include "app/assembly/AppAssembly.h"
#include "shell/main/MainChildren.h"
#include "platform/defaults/UserDefaults.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

TEST(AppOptions, ParsesHomeAndRejectsUnknownArguments)
{
    // The error field says whether an error text is expected, not which one. A bare path or a file
    // URL is accepted, while an http URL, an unknown option or --home without a value is refused.
    struct Case { QStringList args; QString home; bool help; bool error; };
    const Case cases[] = {
        {{"vq"}, "", false, false},
        {{"vq", "--home", "/tmp/a"}, "/tmp/a", false, false},
        {{"vq", "--home=/tmp/b"}, "/tmp/b", false, false},
        {{"vq", "--help"}, "", true, false},
        {{"vq", "--home"}, "", false, true},
        {{"vq", "--bogus"}, "", false, true},
        {{"vq", "/tmp/a.png"}, "", false, false},
        {{"vq", "file:///tmp/b.png"}, "", false, false},
        {{"vq", "http://x/y.png"}, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const AppOptions o = AppOptions::parse(c.args);
        EXPECT_EQ(o.home, c.home);
        EXPECT_EQ(o.help, c.help);
        EXPECT_EQ(!o.error.isEmpty(), c.error);
    }
    // Files keep the order they were given in, and a file URL is turned into a plain path.
    EXPECT_EQ(AppOptions::parse({"vq", "file:///tmp/b.png", "/tmp/a.png"}).files, QStringList({"/tmp/b.png", "/tmp/a.png"}));
}

TEST(AppStart, CreatesTheDataHomeAndShowsTheMainWindow)
{
    TempHome home;
    gSettings.clear();
    QuiloHDAppDelegate delegate({}, assembleMainChildren());
    delegate.setQuiet(true);
    // An empty quit action keeps a quit request from ending the test process.
    delegate.setQuitAction([] {});
    ASSERT_TRUE(delegate.initApp()) << delegate.startError().toStdString();
    // The desktop view may appear after initApp has returned, so it is waited for.
    ASSERT_EVENTUALLY(delegate.desktopView() != nullptr);
    EXPECT_TRUE(QFileInfo(home.file("Library/QuiloFolder")).isDir());
    EXPECT_TRUE(QFileInfo(home.file("Library/QuiloFolder/notebase.db")).isFile());
    ASSERT_NE(gDBAccess, nullptr);
    EXPECT_EQ(gDBAccess->dbVersion(), DBAccess::getLatestDBVersion());
    EXPECT_TRUE(QFileInfo(home.file("Documents")).isDir());
    ASSERT_NE(delegate.window(), nullptr);
    EXPECT_EQ(delegate.window()->size(), QSize(1024, 768));
    EXPECT_EQ(gSettings.OPT_CALFILTER, kCalFilterDefault);
    ASSERT_EVENTUALLY(delegate.steps().contains("showMainView"));
    // Full opacity is awaited so the picture below is not taken in the middle of the fade.
    ASSERT_EVENTUALLY_EQ(ViewAnimation::alpha(delegate.desktopView()), 1.0);
    delegate.window()->grab().save(testOutputDir("app") + "/main-window.png");

    // Resign-active writes the settings back.
    delegate.prepareTerminate();
    // A second object opened on the same path reads what was written to the file, not the values
    // still held in memory.
    UserDefaults reread;
    reread.open(UserDefaults::standard().path());
    EXPECT_EQ(reread.integerForKey("OPT_CALFILTER"), kCalFilterDefault);
}

TEST(AppStart, RefusesADatabaseItCannotUseAndLeavesItAlone)
{
    TempHome home;
    gSettings.clear();
    QDir().mkpath(home.file("Library/QuiloFolder"));
    const QString db = home.file("Library/QuiloFolder/notebase.db");
    {
        // The inner scope closes the file, so its bytes are on disk before the app tries to open
        // it.
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, but somebody's data");
    }
    QuiloHDAppDelegate delegate({}, assembleMainChildren());
    delegate.setQuiet(true);
    delegate.setQuitAction([] {});
    EXPECT_FALSE(delegate.initApp());
    EXPECT_FALSE(delegate.startError().isEmpty());
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comparison is on the whole content, so a database that was replaced, emptied or added to
    // would be noticed.
    EXPECT_EQ(f.readAll(), QByteArray("this is not a database, but somebody's data"));
}

