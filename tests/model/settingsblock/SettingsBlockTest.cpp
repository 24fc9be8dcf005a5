/*
 * Checks how the settings travel between the key store and the block of variables the app works
 * with. Reading fills the block, the crash guard may then switch off an automatic sync in both
 * block and store, and the first-run fixes repair values in the block alone until the write-back
 * saves them. Sync times and the drive marker stay out of the write-back, since they are written
 * directly. The key table macro is expanded here to count, fill and compare the keys, so a key
 * added to it is covered by the round trip without further code.
 */
#include "model/settingsblock/SettingsBlock.h"

#include "platform/defaults/UserDefaults.h"
#include "TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Member order matters: home is built before the store opens and destroyed after the store is
// gone.
struct Fixture {
    TempHome home;
    UserDefaults store;
    SettingsBlock s;
    Fixture() { store.open(); }
    // Reading must come first, because the guard and the fixes work on the values it loads and a
    // later read would overwrite the fixes.
    void start(bool crashed = false)
    {
        s.readAll(store);
        s.applyCrashGuard(store, crashed);
        s.applyFirstRunFixes(false);
    }
};

// Each table entry turns into +1, so three entries would give 0 +1 +1 +1 = 3, worked out at
// compile time.
#define VQ_COUNT_KEY(type, key) +1
constexpr int kKeyCount = 0 VQ_SETTINGS_KEYS(VQ_COUNT_KEY);
#undef VQ_COUNT_KEY

} // namespace

TEST(SettingsBlock, TableHoldsTheSixtyTwoKeys)
{
    // Adding or removing a key in the table means changing this number too.
    EXPECT_EQ(kKeyCount, 62);
}

TEST(SettingsBlock, EmptyStoreGetsFirstRunDefaults)
{
    Fixture f;
    f.start();
    // In hex this is 0x101111, the notation used for the today filter below.
    EXPECT_EQ(f.s.OPT_CALFILTER, 1052945);
    EXPECT_EQ(f.s.OPT_TODAYCALFILTER, 0x1111111);
    EXPECT_EQ(f.s.OPT_TODAYDEFAULTFOLDERTYPE, 1);
    EXPECT_EQ(f.s.OPT_DEFAULTFONTSIZE, 16);
    EXPECT_EQ(f.s.OPT_DEFAULTFOLDERTHEMETYPE, 1);
    EXPECT_EQ(f.s.OPT_DEFAULTBGIDX, -1);
    EXPECT_EQ(f.s.OPT_TODAYDEFAULTFONTSIZE, 16);
    EXPECT_EQ(f.s.OPT_TODAYDEFAULTFOLDERTHEMETYPE, 1);
    EXPECT_EQ(f.s.OPT_TODAYDEFAULTBGIDX, -1);
    EXPECT_EQ(f.s.OPT_BADGEMODE, 0);
    // Null, not merely empty: null stands for a key that was never stored, and the write-back
    // leaves such a key out.
    EXPECT_TRUE(f.s.OPT_PASSCODELOCK.isNull());
    EXPECT_TRUE(f.s.animateTransitions);

    // The fixes reach the store only with the write-back, the user names as empty strings.
    EXPECT_FALSE(f.store.hasKey("OPT_CALFILTER"));
    f.s.writeBack(f.store);
    EXPECT_EQ(f.store.integerForKey("OPT_CALFILTER"), 1052945);
    // A null QString compares equal to "", so only hasKey tells a stored empty name from a missing
    // one.
    EXPECT_TRUE(f.store.hasKey("OPT_EVERNOTEUSERNAME"));
    EXPECT_EQ(f.store.stringForKey("OPT_EVERNOTEUSERNAME"), "");
    EXPECT_EQ(f.store.stringForKey("OPT_GOOGLEUSERNAME"), "");
    EXPECT_TRUE(f.store.hasKey("OPT_GOOGLEPASSWORD"));
    EXPECT_FALSE(f.store.hasKey("OPT_PASSCODELOCK"));   // a missing string stays missing
}

TEST(SettingsBlock, FontSizeFixes)
{
    struct Case { int stored; int size; int theme; int bg; };
    // The limit lies between 9 and 10: a stored 9 becomes 16 and takes theme and background back
    // to 1 and -1, while 10 keeps all three values.
    const Case cases[] = {
        {10, 10, 7, 3},     // kept, and theme and background untouched
        {9, 16, 1, -1},
        {0, 16, 1, -1},
        {-4, 16, 1, -1},
        {40, 40, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Fixture f;
        for (const char* prefix : {"OPT_", "OPT_TODAY"}) {
            f.store.setInteger(QString(prefix) + "DEFAULTFONTSIZE", c.stored);
            // 7 and 3 differ from the reset values 1 and -1, so a reset can be told from values
            // left alone.
            f.store.setInteger(QString(prefix) + "DEFAULTFOLDERTHEMETYPE", 7);
            f.store.setInteger(QString(prefix) + "DEFAULTBGIDX", 3);
        }
        f.start();
        EXPECT_EQ(f.s.OPT_DEFAULTFONTSIZE, c.size);
        EXPECT_EQ(f.s.OPT_DEFAULTFOLDERTHEMETYPE, c.theme);
        EXPECT_EQ(f.s.OPT_DEFAULTBGIDX, c.bg);
        EXPECT_EQ(f.s.OPT_TODAYDEFAULTFONTSIZE, c.size);
        EXPECT_EQ(f.s.OPT_TODAYDEFAULTFOLDERTHEMETYPE, c.theme);
        EXPECT_EQ(f.s.OPT_TODAYDEFAULTBGIDX, c.bg);
    }
}

TEST(SettingsBlock, CrashGuard)
{
    // The first three flags are the input; the last three are the expected auto-sync settings and
    // the guard's return value, which is true only for a crash that no marker explains.
    struct Case {
        const char* name; bool evernoteMarker; bool driveMarker; bool crashed;
        bool evernoteAuto; bool driveAuto; bool crashLeft;
    };
    const Case cases[] = {
        {"no crash, markers only cleared", true, true, false, true, true, false},
        {"note-service marker with crash", true, false, true, false, true, false},
        {"drive marker with crash", false, true, true, true, false, false},
        {"both markers: note service takes the blame", true, true, true, false, true, false},
        {"crash without markers", false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.store.setBool("OPT_SYNCERROR", c.evernoteMarker);
        f.store.setBool("OPT_GOOGLESYNCERROR", c.driveMarker);
        // Both start switched on, so a guard that turns off the wrong one, or both, shows up.
        f.store.setBool("OPT_AUTOSYNC", true);
        f.store.setBool("OPT_GOOGLEAUTOSYNC", true);
        f.s.readAll(f.store);
        EXPECT_EQ(f.s.applyCrashGuard(f.store, c.crashed), c.crashLeft);
        EXPECT_EQ(f.s.OPT_AUTOSYNC, c.evernoteAuto);
        EXPECT_EQ(f.s.OPT_GOOGLEAUTOSYNC, c.driveAuto);
        // Written at once, not at the write-back.
        UserDefaults reread;
        // A second store reads the same file, so a change held only in the first store's memory
        // would fail here.
        reread.open(f.store.path());
        EXPECT_EQ(reread.boolForKey("OPT_AUTOSYNC"), c.evernoteAuto);
        EXPECT_EQ(reread.boolForKey("OPT_GOOGLEAUTOSYNC"), c.driveAuto);
        // Markers are cleared in every case, with or without a crash, so one marker cannot be
        // blamed again at the next start.
        EXPECT_FALSE(reread.boolForKey("OPT_SYNCERROR"));
        EXPECT_FALSE(reread.boolForKey("OPT_GOOGLESYNCERROR"));
    }
}

TEST(SettingsBlock, WriteBackSkipsSyncTimesAndDriveMarker)
{
    Fixture f;
    f.start();
    // A sync writes its end time directly while the app runs ...
    f.store.setDouble("OPT_LASTSYNCTIME", 1765000000.25);
    f.store.setDouble("OPT_GOOGLELASTSYNCTIME", 1765000100.5);
    f.store.setBool("OPT_GOOGLESYNCERROR", true);
    // ... and the write-back of the older variables leaves those values alone.
    f.s.OPT_LASTSYNCTIME = 1;
    // The block's values are made to differ from the stored ones, otherwise an unwanted overwrite
    // would go unnoticed.
    f.s.OPT_GOOGLELASTSYNCTIME = 2;
    f.s.OPT_GOOGLESYNCERROR = false;
    f.s.writeBack(f.store);
    EXPECT_DOUBLE_EQ(f.store.doubleForKey("OPT_LASTSYNCTIME"), 1765000000.25);
    EXPECT_DOUBLE_EQ(f.store.doubleForKey("OPT_GOOGLELASTSYNCTIME"), 1765000100.5);
    EXPECT_TRUE(f.store.boolForKey("OPT_GOOGLESYNCERROR"));
}

TEST(SettingsBlock, EveryKeyRoundTripsThroughTheFile)
{
    Fixture f;
    SettingsBlock& s = f.s;
    int n = 0;
    // Distinct values per key so that a swapped key would show.
    auto setv = [&n](auto& v) {
        // The counter makes the values: as fifth key an int gets 4993, a double 1700000005.5 and a
        // bool true. With 62 keys it also fits into int8_t.
        ++n;
        using T = std::decay_t<decltype(v)>;
        // The branches must be if constexpr, since an assignment meant for another type would not
        // compile. The non-ASCII letter and the quotes also test the file's encoding and escaping.
        if constexpr (std::is_same_v<T, QString>) v = QString::fromUtf8("값 %1 \"x\"").arg(n);
        else if constexpr (std::is_same_v<T, bool>) v = (n % 2) == 1;
        else if constexpr (std::is_same_v<T, double>) v = 1700000000.5 + n;
        else if constexpr (std::is_same_v<T, int8_t>) v = int8_t(n);
        else v = 1000 * n - 7;
    };
#define VQ_SET(type, key) setv(s.key);
    VQ_SETTINGS_KEYS(VQ_SET)
#undef VQ_SET
    s.writeBack(f.store);
    // The direct-write keys go through their own writes.
    f.store.setDouble("OPT_LASTSYNCTIME", s.OPT_LASTSYNCTIME);
    f.store.setDouble("OPT_GOOGLELASTSYNCTIME", s.OPT_GOOGLELASTSYNCTIME);
    f.store.setBool("OPT_GOOGLESYNCERROR", s.OPT_GOOGLESYNCERROR);
    // Flushes to disk before the second store opens the file.
    f.store.synchronize();

    UserDefaults reread;
    ASSERT_TRUE(reread.open(f.store.path()));
    SettingsBlock back;
    back.readAll(reread);
// The key's name is printed on failure, as the expansion puts all checks on one source line.
#define VQ_CHECK(type, key) EXPECT_EQ(back.key, s.key) << #key;
    VQ_SETTINGS_KEYS(VQ_CHECK)
#undef VQ_CHECK
}

TEST(SettingsBlock, PasscodeLockNeedsExactlyFourCharacters)
{
    SettingsBlock s;
    // Lengths 0, 3 and 5: unset, one short and one too long.
    for (const char* code : {"", "123", "12345"}) {
        s.OPT_PASSCODELOCK = code;
        EXPECT_FALSE(s.passcodeLockOn()) << code;
    }
    // Zeros count like other characters, so this code is not taken for an unset one.
    s.OPT_PASSCODELOCK = "0000";
    EXPECT_TRUE(s.passcodeLockOn());
}
