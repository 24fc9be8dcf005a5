// The start's work made beside the launch (StartupLoad): what the launch
// takes from it is what it would have made itself, a crash gate or an early
// end keeps the store closed, and its errors reach the user as before.

#include "Eventually.h"
#include "OpenDescriptors.h"
#include "app/AppHooks.h"
#include "app/QuiloHDAppDelegate.h"
#include "app/StartupLoad.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "platform/ui/ViewAnimation.h"
#include "store/CleanCloseStamp.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "tests/support/placeholders/Placeholders.h"
#include "toolkit/Function.h"
#include "TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class Reporter : public CrashReporting {
public:
    Reporter(bool crashed, double interval) : crashed_(crashed), interval_(interval) {}
    void start() override {}
    bool didCrashInLastSession() const override { return crashed_; }
    double timeIntervalCrashAfterStart() const override { return interval_; }
    void processPendingReports(QWidget*, std::function<void(CrashSendResult)> done) override { pending = std::move(done); }
    std::function<void(CrashSendResult)> pending;

private:
    bool crashed_;
    double interval_;
};

struct App {
    explicit App(StartupLoad* load, std::unique_ptr<CrashReporting> reporter = std::make_unique<Reporter>(false, 0))
        : delegate(std::move(reporter), placeholderChildren())
    {
        delegate.setQuiet(true);
        delegate.setQuitAction([] {});
        delegate.setStartupLoad(load);
    }
    QuiloHDAppDelegate delegate;
};

// What a start shows of the store: the folder list with its overdue counts,
// the Today count and the first folder's notes.
struct Seen {
    QStringList steps;
    QStringList folders;
    int today = -1;
    int allNotes = -1;
    bool operator==(const Seen&) const = default;
};

class StartupLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSettings.clear();
        AppHooks::clear();
        ViewAnimation::setEnabled(false);
    }
    void TearDown() override
    {
        AppHooks::clear();
        ViewAnimation::setEnabled(true);
    }
    // A data home started once: the store at the latest version, closed cleanly.
    void startOnce()
    {
        App first(nullptr);
        ASSERT_TRUE(first.delegate.initApp()) << first.delegate.startError().toStdString();
        ASSERT_EVENTUALLY(first.delegate.steps().contains("showMainView"));
    }
    void launch(StartupLoad* load, Seen* seen)
    {
        gSettings.clear();
        App app(load);
        ASSERT_TRUE(app.delegate.initApp()) << app.delegate.startError().toStdString();
        ASSERT_EVENTUALLY(app.delegate.steps().contains("showMainView"));
        seen->steps = app.delegate.steps();
        for (const DBAccess::FolderRef& f : gDBAccess->getFolderList())
            seen->folders << QStringLiteral("%1 %2 %3").arg(f->idx()).arg(f->title()).arg(f->overdueCount());
        seen->today = gDBAccess->getTodayCount(1);
        seen->allNotes = gDBAccess->getNoteCountByFolderIdx(0);
    }
    QString stamp() const { return CleanCloseStamp::pathFor(DBAccess::databasePath()); }

    TempHome home;
};

} // namespace

TEST_F(StartupLoadTest, TheLaunchTakesWhatWasMadeBesideItAndShowsWhatASerialStartShows)
{
    ASSERT_NO_FATAL_FAILURE(startOnce());
    Seen serial;
    ASSERT_NO_FATAL_FAILURE(launch(nullptr, &serial));
    ASSERT_FALSE(serial.folders.isEmpty());
    EXPECT_FALSE(serial.steps.contains("overlay"));

    StartupLoad load;
    Seen beside;
    ASSERT_NO_FATAL_FAILURE(launch(&load, &beside));
    EXPECT_EQ(beside, serial);
    // Both were taken by the launch: nothing is left to take.
    EXPECT_EQ(load.takeFunction(), nullptr);
    EXPECT_FALSE(load.takeStore().attempted);
}

TEST_F(StartupLoadTest, AnOlderStoreIsStillUpdatedBehindTheOverlay)
{
    // A new data home: nothing to open beside the launch, which makes the store behind the overlay.
    {
        StartupLoad first;
        Seen made;
        ASSERT_NO_FATAL_FAILURE(launch(&first, &made));
        EXPECT_TRUE(made.steps.contains("overlay"));
    }
    ASSERT_TRUE(QFile::remove(DBAccess::databasePath()));
    // The template's file (an older version): opened beside the launch, updated behind the overlay.
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(gDBAccess->needsUpgrade());
    destroySharedStore();
    StartupLoad load;
    Seen updated;
    ASSERT_NO_FATAL_FAILURE(launch(&load, &updated));
    EXPECT_TRUE(updated.steps.contains("overlay"));
    EXPECT_TRUE(updated.steps.contains("showMainView"));
    ASSERT_TRUE(createSharedStore(&error));
    EXPECT_EQ(gDBAccess->dbVersion(), DBAccess::getLatestDBVersion());
    destroySharedStore();
}

TEST_F(StartupLoadTest, ANewHomeIsOpenedOnceEvenWhenTheStoreThreadLooksLate)
{
    // The store's thread comes to look only once the launch made the new
    // home's file (or after a while, should the launch wait for it).
    StartupLoad load;
    load.setBeforeStoreOpen([] {
        const QDeadlineTimer deadline(1500);
        while (!QFile::exists(DBAccess::databasePath()) && !deadline.hasExpired())
            QThread::msleep(5);
    });
    Seen made;
    ASSERT_NO_FATAL_FAILURE(launch(&load, &made));
    EXPECT_TRUE(made.steps.contains("overlay"));
    // No second connection to the new file beside the launch's own.
    EXPECT_FALSE(load.takeStore().attempted);
}

TEST_F(StartupLoadTest, ACrashGateKeepsTheStoreClosedUntilTheUserAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startOnce());
    ASSERT_TRUE(QFile::exists(stamp()));
    StartupLoad load;
    auto reporter = std::make_unique<Reporter>(true, 1.0);
    Reporter* gate = reporter.get();
    App app(&load, std::move(reporter));
    ASSERT_TRUE(app.delegate.initApp());
    EXPECT_EQ(app.delegate.steps(), QStringList({"launch", "crashGate"}));
    QTest::qWait(50);
    // Not opened: the clean close's stamp is where it was.
    EXPECT_TRUE(QFile::exists(stamp()));
    EXPECT_EQ(gDBAccess, nullptr);
    ASSERT_TRUE(gate->pending);
    gate->pending(CrashSendResult::Cancelled);
    ASSERT_EVENTUALLY(app.delegate.steps().contains("showMainView"));
    EXPECT_NE(gDBAccess, nullptr);
}

TEST_F(StartupLoadTest, AnUnusableStoreFoundBesideTheLaunchIsShownAsBefore)
{
    ASSERT_TRUE(QDir().mkpath(DataHome::quiloFolder()));
    QFile f(DBAccess::databasePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const QByteArray before = [] {
        QFile in(DBAccess::databasePath());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();

    QString serialError;
    {
        App serial(nullptr);
        EXPECT_FALSE(serial.delegate.initApp());
        serialError = serial.delegate.startError();
    }
    ASSERT_FALSE(serialError.isEmpty());
    StartupLoad load;
    App app(&load);
    EXPECT_FALSE(app.delegate.initApp());
    EXPECT_EQ(app.delegate.startError(), serialError);
    EXPECT_EQ(app.delegate.steps().last(), "failed");
    EXPECT_EQ(gDBAccess, nullptr);
    QFile after(DBAccess::databasePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(StartupLoadTest, TheFontLibraryIsLoadedBesideTheLaunchAndAnEndNeverWaitsForIt)
{
    {
        StartupLoad load;
        load.waitForFonts();
        load.waitForFonts();   // loaded: at once
        EXPECT_FALSE(QFontDatabase::families().isEmpty());
    }
    // Ended first: the wait does not hang, and the end joined the thread.
    StartupLoad load;
    load.end();
    load.waitForFonts();
}

TEST_F(StartupLoadTest, AnEarlyEndJoinsAndLeavesTheStoreAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(startOnce());
    const QString wal = DBAccess::databasePath() + QStringLiteral("-wal");
    ASSERT_TRUE(QFile::exists(stamp()));
    {
        // A hand-over or --help: never let go, never opened.
        StartupLoad load;
        load.end();
        load.end();   // again: nothing
        EXPECT_TRUE(QFile::exists(stamp()));
        EXPECT_FALSE(QFile::exists(wal));
        EXPECT_FALSE(load.takeStore().attempted);
    }
    {
        // Let go and never taken (the start ended before it asked): closed
        // cleanly again, with the connections opened ahead for the start's counts.
        StartupLoad load;
        load.storeMayOpen();
        load.end();
        EXPECT_TRUE(openDescriptorsOn(DBAccess::databasePath()).isEmpty());
        EXPECT_TRUE(QFile::exists(stamp()));
        EXPECT_FALSE(QFile::exists(stamp() + QStringLiteral("-old")));
        EXPECT_EQ(gDBAccess, nullptr);
    }
    // Ended while it opens: the destructor waits, then closes it.
    for (int i = 0; i < 5; ++i) {
        auto load = std::make_unique<StartupLoad>();
        load->storeMayOpen();
        load.reset();
        EXPECT_TRUE(openDescriptorsOn(DBAccess::databasePath()).isEmpty());
        EXPECT_TRUE(QFile::exists(stamp()));
    }
}
