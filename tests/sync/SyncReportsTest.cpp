// The percent rule, the settings hand-over and the abort test.
#include "RecordingSyncOwner.h"

#include "Eventually.h"
#include "TempHome.h"

#include "sync/Sync.h"
#include "sync/SyncHost.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// The counts are signed so that a row can carry a negative total: {2, 3, -1, 0} expects 0 percent
// rather than a negative ratio.
struct PercentCase {
    int code, item, items, percent;
};

TEST(SyncPercent, Table)
{
    const PercentCase cases[] = {
        {1, 0, 0, 0},       // no items: 0
        {2, 5, 0, 0},
        {2, 3, -1, 0},
        {2, 3, 3, 100},     // item equal to items
        {2, 4, 3, 100},     // past the end
        {2, 1, 3, 33},      // 1 of 3
        {2, 2, 3, 66},      // truncated, not rounded
        {1, 1, 2, 50},
        {0, 0, 0, 100},     // reset
        {20, 1, 3, 100},    // finished
        {20, 0, 0, 100},
        {2, 29, 100, 28},   // 0.29f * 100 is 28.99...: single-precision ratio, truncated
    };
    for (const PercentCase& c : cases) {
        EXPECT_EQ(Sync::progressPercent(c.code, c.item, c.items), c.percent)
            << "code " << c.code << " item " << c.item << " of " << c.items;
    }
}

TEST(SyncPercent, ReportsCarryThePercentOfTheirMoment)
{
    Sync engine;
    RecordingSyncOwner owner;
    owner.attach(engine);
    engine.items = 3;
    // Code 0 reports 100 whatever the counts are, so it does not matter that items is already 3
    // here.
    engine.sendProgressValue(0);
    // Both increase calls move the same counter and report under code 2, so item goes 1, 2, 3 of 3
    // and gives 33, 66 and 100.
    engine.increaseServerProgress();
    engine.increaseLocalProgress();
    engine.increaseLocalProgress();
    engine.sendProgressValue(20);
    EXPECT_TRUE(owner.lines().isEmpty()) << "reports are queued, never delivered inside the call";
    // The percents must be worked out when a report is sent. Worked out at delivery, with item
    // already at 3, the lines would read 100 throughout.
    ASSERT_EVENTUALLY_EQ(owner.events().size(), 5);
    EXPECT_EQ(owner.lines(), (QStringList{"progress 0 100", "progress 2 33", "progress 2 66", "progress 2 100",
                                          "progress 20 100"}));
    EXPECT_EQ(engine.item.load(), 3);
}

class SyncSettingsTest : public ::testing::Test {
protected:
    // The settings variables and the standard defaults are shared by the whole process, so both
    // are emptied here. The home comes first because the defaults file is opened inside it. The
    // code table below also calls this by hand before each row.
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        gSettings.clear();
        UserDefaults::standard().open(home->file(QStringLiteral("Library/Preferences/velvet-quilo.ini")));
        for (const char* key : kKeys)
            UserDefaults::standard().removeKey(QString::fromLatin1(key));
    }
    void TearDown() override
    {
        gSettings.clear();
        home.reset();
    }
    // The result follows the order of kKeys, not the order of writing, so expected lists must be
    // in that order too.
    static QStringList writtenKeys()
    {
        QStringList keys;
        for (const char* key : kKeys) {
            if (UserDefaults::standard().hasKey(QString::fromLatin1(key)))
                keys << QString::fromLatin1(key);
        }
        return keys;
    }
    // This list serves both to clear the keys and to look for them. A key left out of it would
    // neither be removed between cases nor be noticed when written.
    static constexpr const char* kKeys[] = {"OPT_SYNCERROR",    "OPT_GOOGLESYNCERROR", "OPT_EVERNOTEFULLSYNC",
                                            "OPT_LOGINTYPE",    "OPT_GOOGLEFULLSYNC",  "OPT_EVERNOTECONFIGID"};
    std::unique_ptr<TempHome> home;
};

TEST_F(SyncSettingsTest, EachCodeWritesItsKeysFromTheVariables)
{
    struct Case {
        int code;
        QStringList keys;
    };
    const Case cases[] = {
        {1, {"OPT_SYNCERROR", "OPT_GOOGLESYNCERROR"}},
        {2, {"OPT_EVERNOTEFULLSYNC"}},
        {3, {}},
        {4, {"OPT_LOGINTYPE"}},
        {5, {"OPT_GOOGLEFULLSYNC"}},
        {6, {"OPT_EVERNOTECONFIGID"}},
        {7, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        // All six variables are set in each case, so a code that wrote more than its own keys
        // would show up in writtenKeys.
        gSettings.OPT_SYNCERROR = true;
        gSettings.OPT_GOOGLESYNCERROR = true;
        gSettings.OPT_EVERNOTEFULLSYNC = true;
        gSettings.OPT_LOGINTYPE = 7;
        gSettings.OPT_GOOGLEFULLSYNC = true;
        gSettings.OPT_EVERNOTECONFIGID = QStringLiteral("guid-1");
        Sync engine;
        // The list's value is not what is written: the variable is.
        engine.sendUserDefaults({c.code, false});
        EXPECT_EQ(writtenKeys(), c.keys) << "code " << c.code;
        UserDefaults& d = UserDefaults::standard();
        if (c.code == 4) {
            EXPECT_EQ(d.integerForKey(QStringLiteral("OPT_LOGINTYPE")), 7);
        }
        if (c.code == 6) {
            EXPECT_EQ(d.stringForKey(QStringLiteral("OPT_EVERNOTECONFIGID")), QStringLiteral("guid-1"));
        }
        if (c.code == 1 || c.code == 2 || c.code == 5) {
            for (const QString& key : c.keys)
                EXPECT_TRUE(d.boolForKey(key)) << key.toStdString();
        }
        // Synchronized: a fresh reader of the file sees the same.
        UserDefaults reread;
        reread.open(d.path());
        for (const QString& key : c.keys)
            EXPECT_TRUE(reread.hasKey(key)) << "code " << c.code << " " << key.toStdString();
        // The framework runs TearDown once more after the last case. That is fine, since resetting
        // an empty unique_ptr does nothing.
        TearDown();
    }
}

TEST_F(SyncSettingsTest, ShortOrMalformedListsWriteNothing)
{
    gSettings.OPT_SYNCERROR = true;
    Sync engine;
    RecordingSyncOwner owner;
    owner.attach(engine);
    // The three refused shapes are an empty list, a code without a value, and text where the code
    // belongs.
    engine.sendUserDefaults({});
    engine.sendUserDefaults({1});
    engine.sendUserDefaults({QStringLiteral("one"), true});
    EXPECT_TRUE(writtenKeys().isEmpty());
    engine.sendUserDefaults({1, true});
    EXPECT_EQ(writtenKeys(), (QStringList{"OPT_SYNCERROR", "OPT_GOOGLESYNCERROR"}));
    // One report for four calls: the refused lists must not only write nothing but also report
    // nothing.
    ASSERT_EVENTUALLY_EQ(owner.events().size(), 1);
    // One more turn of the event queue lets a surplus report arrive, so that the exact comparison
    // below would catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.lines(), QStringList{"setting 1"});
}

class FakeHost : public SyncHost {
public:
    FakeHost(bool background, double remaining) : background_(background), remaining_(remaining) {}
    bool inBackground() const override { return background_; }
    double backgroundTimeRemaining() const override { return remaining_; }
    void enableSleep() override { ++sleeps; }
    int sleeps = 0;

private:
    bool background_;
    double remaining_;
};

TEST(SyncAbort, BackgroundTimeTable)
{
    struct Case {
        bool host, background;
        double remaining;
        bool abortBefore, answer, abortAfter;
    };
    // The limit is exclusive: in the background 60 seconds carries on, while 59.9 answers true and
    // leaves the flag set although it was clear before.
    const Case cases[] = {
        {false, false, 0, false, false, false},   // no host: the foreground
        {false, false, 0, true, true, true},
        {true, false, 10, false, false, false},   // foreground: time left does not matter
        {true, false, 10, true, true, true},
        {true, true, 60, false, false, false},    // 60 seconds left is enough
        {true, true, 600, true, true, true},
        {true, true, 59.9, false, true, true},    // less than 60: give up
        {true, true, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SyncHost::setShared(c.host ? std::make_shared<FakeHost>(c.background, c.remaining) : nullptr);
        Sync engine;
        engine.abortSync = c.abortBefore;
        EXPECT_EQ(engine.checkAbort(), c.answer) << "background " << c.background << " left " << c.remaining;
        // checkAbort writes as well as reads. In each row the flag ends equal to the answer, so an
        // abort caused by the time limit lasts.
        EXPECT_EQ(engine.abortSync.load(), c.abortAfter);
    }
    // The shared host outlives the test. Left in place, the last row's host, in the background
    // with 0 seconds, would make later abort tests answer true.
    SyncHost::setShared(nullptr);
}

TEST(SyncAbort, ForceTerminateOnlySetsTheFlagAndSleepReachesTheHost)
{
    // A foreground host with 0 seconds left cannot cause an abort by itself, so the true answer
    // below comes from the flag alone.
    auto host = std::make_shared<FakeHost>(false, 0);
    SyncHost::setShared(host);
    Sync engine;
    engine.forceTerminate();
    EXPECT_TRUE(engine.abortSync.load());
    EXPECT_TRUE(engine.checkAbort());
    engine.sleep();
    ASSERT_EVENTUALLY_EQ(host->sleeps, 1);
    SyncHost::setShared(nullptr);
}

} // namespace
