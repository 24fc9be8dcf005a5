// The two sync settings screens on a fake sync control: what the rows show
// and take, the switches, the transfer rows, and pictures of both screens.

#include "FakeSettingsHost.h"
#include "TempHome.h"

#include "sync/settingsscreens/SyncInfoCell.h"
#include "sync/settingsscreens/SyncSettingsScreen.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ProgressView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// Expected titles are looked up by key, so the checks hold in whatever language the strings are
// loaded.
QString text(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

// An account read that succeeded, with used and capacity in bytes. remainday is fixed at 9, the
// figure the row {2, 2} check relies on.
SyncAccountRead read(const QString& name, int64_t used, int64_t capacity)
{
    SyncAccountRead r;
    r.ok = true;
    r.account.present = true;
    r.account.username = name;
    r.account.usedmonth = used;
    r.account.capacity = capacity;
    r.account.remainday = 9;
    return r;
}

// Each test gets its own stack of screens over one fake host, while the settings block is a global
// that is saved and put back around the test.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gSettings;
        gSettings.animateTransitions = false;
        // The common starting point: site 2 is the default service and its automatic sync is on.
        // Tests that need another default change OPT_SYNCSITE before they open a screen.
        gSettings.OPT_SYNCSITE = 2;
        gSettings.OPT_AUTOSYNC = true;
        gSettings.OPT_AUTOSYNCONWIFI = false;
        gSettings.OPT_GOOGLEAUTOSYNC = false;
        gSettings.OPT_LASTSYNCTIME = 0;
        gSettings.OPT_GOOGLELASTSYNCTIME = 0;
        DelayedCall::dropAll();
    }
    void TearDown() override
    {
        // The screens go first, while the host and the test's settings are still there. Events
        // already queued then run, leftover delayed calls are dropped, and only after that does
        // the global block get its old values back.
        nav.reset();
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        gSettings = saved;
    }
    // A screen at the top of a stack, its account read answered.
    SyncSettingsScreen* open(int site, const SyncAccountRead& answer, SyncTransferScreens transfers = {})
    {
        // The settings screen is pushed above a plain root, so the stack is 2 deep after open()
        // and closing the screen leaves 1.
        root = new NavScreen();
        root->setTitle(QStringLiteral("Settings"));
        nav = std::make_unique<NavController>(root);
        nav->resize(540, 576 + NavController::kBarHeight);
        // Site 2 gives the Evernote screen and any other number the Google one. The casts give
        // both branches of the conditional the same pointer type.
        SyncSettingsScreen* s = site == 2 ? static_cast<SyncSettingsScreen*>(new EvernoteSyncDlg(host, transfers, 2))
                                          : static_cast<SyncSettingsScreen*>(new GoogleDocsSyncDlg(host, transfers, 2));
        nav->push(s, false);
        nav->show();
        // The answer comes after the push because the screen waits for it under its overlay. A
        // test that needs the waiting state can't use open().
        host.answer(answer);
        QCoreApplication::processEvents();
        return s;
    }
    void png(const QString& name)
    {
        // Pending layout and paint events run first, so the picture shows the settled screen. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        QCoreApplication::processEvents();
        ASSERT_TRUE(nav->grab().save(testOutputDir("syncsettings") + "/" + name + ".png"));
    }

    SettingsBlock saved;
    // Handed to each screen, so it is declared before nav and is destroyed after it.
    FakeSettingsHost host;
    NavScreen* root = nullptr;
    std::unique_ptr<NavController> nav;
};

} // namespace

TEST_F(ScreenTest, NoteServiceScreenShowsTheAccountAndItsUsage)
{
    SyncSettingsScreen* s = open(2, read(QStringLiteral("alice|us"), 1048576, 1073741824));
    GroupedTable* t = s->table();
    ASSERT_EQ(t->sectionCount(), 6);
    EXPECT_EQ(t->rowCount(2), 3);
    // The name read is "alice|us", and the row shows only the part before the mark.
    EXPECT_EQ(t->row({2, 0}).title, text("104_05") + QStringLiteral(" : alice"));
    EXPECT_EQ(t->row({2, 2}).title, text("104_06") + QStringLiteral(" : 9"));
    EXPECT_EQ(s->infoCell()->subtitle(), QStringLiteral("1 MB / 1 GB"));
    EXPECT_NEAR(s->infoCell()->usage(), 1.0 / 1024, 0.001);
    EXPECT_EQ(s->infoCell()->title()->text(), text("104_04"));
    // The info cell is a widget with its own geometry, which has to match the rectangle the table
    // keeps for row {2, 1}.
    EXPECT_EQ(s->infoCell()->geometry(), t->rowRect({2, 1}));
    EXPECT_EQ(t->row({2, 1}).height, 72);
    EXPECT_EQ(t->row({1, 0}).title, text("12_07"));
    EXPECT_EQ(nav->barTitle(), text("07_10_e"));
    EXPECT_FALSE(s->overlay()->isVisible());
    png("notes-signed-in");
}

TEST_F(ScreenTest, DriveScreenShowsTheWholeAddressAndStorage)
{
    gSettings.OPT_SYNCSITE = 1;
    // 1610612736 is 1.5 times 1073741824, hence "1.50 GB". The int64_t matters: 15 * 1073741824
    // doesn't fit a 32-bit int.
    SyncSettingsScreen* s = open(1, read(QStringLiteral("d@example.com"), 1610612736, int64_t(15) * 1073741824));
    GroupedTable* t = s->table();
    // One row fewer than on the Evernote screen, which adds the remainday row {2, 2}.
    EXPECT_EQ(t->rowCount(2), 2);
    EXPECT_EQ(t->row({2, 0}).title, text("104_05") + QStringLiteral(" : d@example.com"));
    EXPECT_EQ(s->infoCell()->subtitle(), QStringLiteral("1.50 GB / 15 GB"));
    EXPECT_EQ(s->infoCell()->title()->text(), text("104_04_01"));
    EXPECT_EQ(nav->barTitle(), text("07_10"));
    png("drive-signed-in");
}

TEST_F(ScreenTest, ANameWithoutTheMarkShowsNone)
{
    // With no "|" in the name the label stands alone, without the " : " part. The sizes sit on
    // either side of the unit change: 1023 stays in bytes, 1024 becomes 1 KB.
    SyncSettingsScreen* s = open(2, read(QStringLiteral("nomark"), 1023, 1024));
    EXPECT_EQ(s->table()->row({2, 0}).title, text("104_05"));
    EXPECT_EQ(s->infoCell()->subtitle(), QStringLiteral("1023 Byte / 1 KB"));
}

TEST_F(ScreenTest, RowsAreDimmedForAnotherService)
{
    gSettings.OPT_SYNCSITE = 1;   // Drive is the default
    SyncSettingsScreen* s = open(2, read(QStringLiteral("a|us"), 0, 0));
    GroupedTable* t = s->table();
    EXPECT_FALSE(t->row({1, 0}).selectable);
    EXPECT_LT(t->row({1, 0}).titleColor->alphaF(), 0.5);
    EXPECT_FALSE(t->row({3, 0}).accessoryEnabled);
    EXPECT_FALSE(t->row({3, 1}).accessoryEnabled);
    EXPECT_TRUE(t->row({0, 0}).accessoryEnabled);   // the default switch stays usable
    EXPECT_EQ(s->infoCell()->usage(), 0.0f);         // a limit of 0: an empty bar
    // Zeroed here so that the check after the tap counts that tap alone.
    host.performed = 0;
    s->tapRow(1, 0);
    EXPECT_EQ(host.performed, 0);
    png("notes-other-default");
}

TEST_F(ScreenTest, SwitchesAreRefusedWhileEitherServiceSyncs)
{
    // 1 stands for a running Google sync and 2 for a running Evernote sync. The screen under test
    // is the Evernote one both times, so its own sync and the other one must both block the
    // switches.
    for (int busy : {1, 2}) {
        SCOPED_TRACE(busy);
        // A fresh host clears the flag of the pass before; otherwise the second pass would have
        // both syncs running.
        host = FakeSettingsHost();
        gSettings.OPT_SYNCSITE = 2;
        // The busy flag is raised only once the screen is open, so the refusal has to come from
        // asking the host when the switch is turned.
        SyncSettingsScreen* s = open(2, read(QStringLiteral("a|us"), 1, 2));
        (busy == 2 ? host.evernote : host.google) = true;
        ScriptedAlerts alerts;
        s->switchTurned(0, 0, false);
        // An ASSERT, since last() below needs an alert to return.
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().message, text("104_15"));
        EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 2);
        EXPECT_TRUE(s->table()->row({0, 0}).switchOn);   // back to its state
        s->switchTurned(3, 0, false);
        EXPECT_TRUE(gSettings.OPT_AUTOSYNC);
        EXPECT_EQ(alerts.count(), 2);
    }
}

TEST_F(ScreenTest, DefaultOffLeavesAutomaticSyncOnAndDimsItsRows)
{
    SyncSettingsScreen* s = open(2, read(QStringLiteral("a|us"), 1, 2));
    s->switchTurned(0, 0, false);
    // Site 0 is neither service. The automatic sync setting keeps its value, and only the rows
    // lose their use, as they do when the other service is the default.
    EXPECT_EQ(int(gSettings.OPT_SYNCSITE), 0);
    EXPECT_TRUE(gSettings.OPT_AUTOSYNC);
    EXPECT_FALSE(s->table()->row({3, 0}).accessoryEnabled);
    EXPECT_FALSE(s->table()->row({1, 0}).selectable);
}

TEST_F(ScreenTest, SyncNowStartsAndRefusesDuringTheOtherSync)
{
    gSettings.OPT_SYNCSITE = 1;
    SyncSettingsScreen* s = open(1, read(QStringLiteral("d@example.com"), 1, 2));
    ScriptedAlerts alerts;
    host.evernote = true;
    s->tapRow(1, 0);
    // The other service's sync is answered with an alert and nothing starts. Once its flag is
    // cleared, the same tap goes through.
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_EQ(host.performed, 0);
    host.evernote = false;
    s->tapRow(1, 0);
    EXPECT_EQ(host.performed, 1);
    EXPECT_TRUE(host.network);
    host.google = true;
    s->tapRow(1, 0);   // its own sync runs: nothing
    EXPECT_EQ(host.performed, 1);
}

TEST_F(ScreenTest, TransferRowsLeadOnlyWhereAScreenIsGiven)
{
    SyncTransferScreens transfers;
    int made = 0;
    // Only the import entry is filled in; the others stay empty, which is why row {4, 0} can't be
    // selected. The counter shows that one tap makes one screen.
    transfers.evernoteImport = [&made] {
        ++made;
        auto* screen = new NavScreen();
        screen->setTitle(QStringLiteral("import"));
        return screen;
    };
    SyncSettingsScreen* s = open(2, read(QStringLiteral("a|us"), 1, 2), transfers);
    EXPECT_FALSE(s->table()->row({4, 0}).selectable);   // no export given
    EXPECT_TRUE(s->table()->row({4, 1}).selectable);
    s->tapRow(4, 0);
    // Still the root and the settings screen: the tap on the row without a screen pushed nothing.
    EXPECT_EQ(nav->depth(), 2);
    s->tapRow(4, 1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(nav->depth(), 3);
    EXPECT_EQ(nav->barTitle(), QStringLiteral("import"));
}

TEST_F(ScreenTest, SignOutClosesTheScreen)
{
    SyncSettingsScreen* s = open(2, read(QStringLiteral("a|us"), 1, 2));
    s->tapRow(5, 0);
    QCoreApplication::processEvents();
    // Exactly one sign-out, for site 2.
    EXPECT_EQ(host.signedOut, QList<int>{2});
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(ScreenTest, OverlayCoversTheScreenWhileTheAccountIsRead)
{
    // Built by hand because open() answers the read at once, and the overlay would be gone before
    // it could be checked.
    root = new NavScreen();
    nav = std::make_unique<NavController>(root);
    nav->resize(540, 620);
    auto* s = new GoogleDocsSyncDlg(host, {}, 2);
    nav->push(s, false);
    nav->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->overlay()->isVisible());
    png("drive-reading");
    host.answer(read(QStringLiteral("d@example.com"), 1, 2));
    // No events are processed in between, so the overlay has to be hidden within answer() itself.
    EXPECT_FALSE(s->overlay()->isVisible());
}
