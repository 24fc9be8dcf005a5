/*
 * Checks the model behind the two sync settings screens, where one SyncSettingsTwin class serves
 * both services and a variant supplies the differences. The twin works on the settings block and
 * host it is given, so tests change those directly and then ask for row states, texts and footers,
 * or call switchChanged and syncNow and look at what was written. The size, usage and account name
 * helpers come first, since the account rows are built from the same results. A site number of 1
 * means Drive, 2 the note service and 0 no default service.
 */
#include "FakeSettingsHost.h"

#include "sync/settingsmodel/SyncSettingsTwin.h"
#include "platform/core/Strings.h"
#include <gtest/gtest.h>

namespace {

// Settings and host are declared before twin because members are built in that order and the twin
// is constructed from both. A new Fixture starts with no default service, both engines idle and
// the switches off.
struct Fixture {
    SettingsBlock settings;
    FakeSettingsHost host;
    SyncSettingsTwin twin;
    explicit Fixture(const SyncSettingsVariant& v) : twin(v, settings, host) {}
};

TEST(SyncSizeText, Table)
{
    // KB and MB are cut to whole numbers, so 1048575 bytes, just under 1024 KB, give "1023 KB". GB
    // gets two decimals unless it is whole: 1610612736 / 1073741824 is 1.5 and reads "1.50 GB",
    // while five times the unit reads "5 GB".
    struct { int64_t bytes; const char* text; } cases[] = {
        {0, "0 Byte"}, {1023, "1023 Byte"}, {1024, "1 KB"}, {1048575, "1023 KB"},
        {1048576, "1 MB"}, {1073741823, "1023 MB"}, {1073741824, "1 GB"},
        {1610612736, "1.50 GB"}, {int64_t(5) * 1073741824, "5 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(syncSizeText(c.bytes).toStdString(), c.text) << c.bytes;
}

TEST(SyncUsage, ZeroTotalGivesEmptyBar)
{
    // A total of zero or less gives 0 instead of a division. Use above the total is held at a full
    // bar: 2048 of 1024 would be 2 and becomes 1.
    EXPECT_EQ(syncUsageFraction(500, 0), 0.0f);
    EXPECT_EQ(syncUsageFraction(0, 0), 0.0f);
    EXPECT_EQ(syncUsageFraction(-1, -5), 0.0f);
    EXPECT_FLOAT_EQ(syncUsageFraction(256, 1024), 0.25f);
    EXPECT_EQ(syncUsageFraction(2048, 1024), 1.0f);
}

TEST(SyncAccountName, OnlyTheNameBeforeTheMark)
{
    EXPECT_EQ(syncAccountNameWithMark("alice|us"), "alice");
    EXPECT_EQ(syncAccountNameWithMark("bob|ch"), "bob");
    // Without a mark the result is empty rather than the whole text, and the note service's name
    // row then falls back to its bare label.
    EXPECT_EQ(syncAccountNameWithMark("nomark"), QString());
    EXPECT_EQ(syncAccountNameWithMark(QString()), QString());
}

TEST(SyncSettingsTwin, DifferenceTableShapesBothScreens)
{
    Fixture en(kNoteServiceVariant), dr(kDriveVariant);
    // Section 2 is the account: name, usage and, for the note service, a third row with the
    // remaining days. The other sections have the same number of rows on both screens.
    const int enRows[] = {1, 1, 3, 2, 2, 1}, drRows[] = {1, 1, 2, 2, 2, 1};
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(en.twin.rowsInSection(s), enRows[s]);
        EXPECT_EQ(dr.twin.rowsInSection(s), drRows[s]);
        EXPECT_EQ(en.twin.canSelect(s), s == 1 || s == 4 || s == 5);
        EXPECT_EQ(dr.twin.canSelect(s), s == 1 || s == 4 || s == 5);
    }
    // The usage row is taller than the name row beside it.
    EXPECT_EQ(en.twin.rowHeight(2, 1), 72);
    EXPECT_EQ(en.twin.rowHeight(2, 0), 44);
    EXPECT_EQ(en.twin.variant().switchTag, 100);
    EXPECT_EQ(dr.twin.variant().switchTag, 10);
    // With true the note service's title gets its Chinese name added, while Drive's title stays
    // the plain text.
    EXPECT_EQ(en.twin.title(true), LocalizedString("07_10_e") + QString::fromUtf8(" (印象笔记)"));
    EXPECT_EQ(dr.twin.title(true), LocalizedString("07_10"));
    EXPECT_EQ(dr.twin.sectionHeader(2, true), LocalizedString("104_09"));
    EXPECT_EQ(en.twin.sectionHeader(0, false), QString());
}

TEST(SyncSettingsTwin, AccountRowsAndUsage)
{
    Fixture en(kNoteServiceVariant), dr(kDriveVariant);
    // The fields are present, name, bytes used, capacity and days left. A capacity of 0 still
    // prints as "0 Byte" and leaves the usage bar empty.
    SyncSettingsAccount a{true, "alice|us", 1610612736, 0, 12};
    EXPECT_EQ(en.twin.rowText(2, 0, a), LocalizedString("104_05") + " : alice");
    EXPECT_EQ(en.twin.rowText(2, 2, a), LocalizedString("104_06") + " : 12");
    EXPECT_EQ(en.twin.usageSubtitle(a), "1.50 GB / 0 Byte");
    EXPECT_EQ(en.twin.usageValue(a), 0.0f);
    a.username = "plain";
    EXPECT_EQ(en.twin.rowText(2, 0, a), LocalizedString("104_05"));
    // Drive shows the whole e-mail address.
    SyncSettingsAccount d{true, "carol@example.org", 1024, 4096, 0};
    EXPECT_EQ(dr.twin.rowText(2, 0, d), LocalizedString("104_05") + " : carol@example.org");
    EXPECT_FLOAT_EQ(dr.twin.usageValue(d), 0.25f);
    // Nothing read yet: an empty usage cell, the name label alone, 0 days.
    SyncSettingsAccount none;
    // An account that is not present gives an empty usage text, not "0 Byte / 0 Byte".
    EXPECT_EQ(en.twin.usageSubtitle(none), QString());
    EXPECT_EQ(en.twin.rowText(2, 0, none), LocalizedString("104_05"));
    EXPECT_EQ(en.twin.rowText(2, 2, none), LocalizedString("104_06") + " : 0");
}

TEST(SyncSettingsTwin, RowsDimmedForAnotherService)
{
    // Three rules meet in these cases. Sync now needs its own service as default and its own
    // engine idle. The automatic sync row needs just the default. The Wi-Fi switch needs the
    // default and automatic sync switched on.
    struct Case { const SyncSettingsVariant* v; int site; bool autoSync; bool ownSync;
                  bool syncNowTouches; bool autoTouches; bool wifiSwitch; };
    const Case cases[] = {
        {&kNoteServiceVariant, 2, true, false, true, true, true},
        {&kNoteServiceVariant, 2, false, false, true, true, false},
        {&kNoteServiceVariant, 1, true, false, false, false, false},
        {&kNoteServiceVariant, 2, true, true, false, true, true},
        {&kDriveVariant, 1, true, false, true, true, true},
        {&kDriveVariant, 2, true, false, false, false, false},
        {&kDriveVariant, 0, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        Fixture f(*c.v);
        f.settings.OPT_SYNCSITE = c.site;
        // The variant names its automatic sync setting by a pointer to member, so the same line
        // sets OPT_AUTOSYNC for the note service and OPT_GOOGLEAUTOSYNC for Drive.
        f.settings.*c.v->autoSync = c.autoSync;
        (c.v->syncSite == 2 ? f.host.evernote : f.host.google) = c.ownSync;
        SCOPED_TRACE(testing::Message() << c.v->titleKey << " site " << c.site);
        EXPECT_EQ(f.twin.rowState(1, 0).touches, c.syncNowTouches);
        EXPECT_DOUBLE_EQ(f.twin.rowState(1, 0).alpha, c.syncNowTouches ? 1.0 : kSyncDimmedAlpha);
        EXPECT_EQ(f.twin.rowState(3, 0).touches, c.autoTouches);
        EXPECT_EQ(f.twin.rowState(3, 0).switchEnabled, c.autoTouches);
        EXPECT_EQ(f.twin.rowState(3, 1).switchEnabled, c.wifiSwitch);
        // The default switch stays usable whatever the default service.
        EXPECT_TRUE(f.twin.rowState(0, 0).switchEnabled);
        // The text depends on the screen's own engine and changes even in cases where the row is
        // dimmed for another reason.
        EXPECT_EQ(f.twin.syncNowText(), LocalizedString(c.ownSync ? "19_08" : "12_07"));
    }
}

TEST(SyncSettingsTwin, SwitchesRefusedWhileEitherEngineSyncs)
{
    for (const SyncSettingsVariant* v : {&kNoteServiceVariant, &kDriveVariant}) {
        for (int busy = 0; busy < 2; ++busy) {
            // A new fixture for each engine, so that exactly one of the two is busy and either
            // alone is shown to be enough for a refusal.
            Fixture f(*v);
            (busy == 0 ? f.host.evernote : f.host.google) = true;
            EXPECT_EQ(f.twin.switchChanged(SyncSettingsTwin::SwitchKind::Default, true),
                      SyncSettingsTwin::SwitchAnswer::Refused);
            EXPECT_EQ(f.twin.switchChanged(SyncSettingsTwin::SwitchKind::AutoSync, true),
                      SyncSettingsTwin::SwitchAnswer::Refused);
            EXPECT_EQ(f.settings.OPT_SYNCSITE, 0);
            EXPECT_FALSE(f.settings.*v->autoSync);
            // The image is still the fake's starting value: a refused switch touches neither the
            // settings nor the sync button.
            EXPECT_EQ(f.host.image, -1);
        }
    }
    EXPECT_FALSE(LocalizedString("104_15").isEmpty());
    // The key must lead to a real text, neither empty nor the key itself.
    EXPECT_NE(LocalizedString("104_15"), QStringLiteral("104_15"));
}

TEST(SyncSettingsTwin, SwitchesChangeOnlyTheirSettings)
{
    Fixture f(kDriveVariant);
    f.host.buttonState = true;
    EXPECT_EQ(f.twin.switchChanged(SyncSettingsTwin::SwitchKind::Default, true),
              SyncSettingsTwin::SwitchAnswer::Applied);
    EXPECT_EQ(f.settings.OPT_SYNCSITE, 1);
    EXPECT_FALSE(f.host.buttonState);  // the error mark is cleared
    f.twin.switchChanged(SyncSettingsTwin::SwitchKind::AutoSync, true);
    EXPECT_TRUE(f.settings.OPT_GOOGLEAUTOSYNC);
    // Turning automatic sync on also marks it as pending and sets the button image to the
    // service's site number: 1 here for Drive, 2 for the note service below.
    EXPECT_TRUE(f.settings.autoSyncPending);
    EXPECT_FALSE(f.settings.OPT_AUTOSYNC);
    EXPECT_EQ(f.host.image, 1);
    f.twin.switchChanged(SyncSettingsTwin::SwitchKind::WifiOnly, true);
    EXPECT_TRUE(f.settings.OPT_GOOGLEAUTOSYNCONWIFI);
    EXPECT_FALSE(f.settings.OPT_AUTOSYNCONWIFI);
    // The default off leaves automatic sync on; its rows are only dimmed.
    f.twin.switchChanged(SyncSettingsTwin::SwitchKind::Default, false);
    // Turning the default off stores 0, no service, rather than handing the default to the other
    // one.
    EXPECT_EQ(f.settings.OPT_SYNCSITE, 0);
    EXPECT_TRUE(f.settings.OPT_GOOGLEAUTOSYNC);
    EXPECT_FALSE(f.twin.rowState(3, 0).touches);

    Fixture e(kNoteServiceVariant);
    e.twin.switchChanged(SyncSettingsTwin::SwitchKind::AutoSync, true);
    EXPECT_TRUE(e.settings.OPT_AUTOSYNC);
    EXPECT_EQ(e.host.image, 2);
}

TEST(SyncSettingsTwin, SyncNow)
{
    Fixture f(kNoteServiceVariant);
    f.host.evernote = true;
    // The two busy cases are told apart: the screen's own sync gives Nothing, the other service's
    // gives AnswerInProgress. Neither reaches performSync, so the count is still 0 before the
    // third call.
    EXPECT_EQ(f.twin.syncNow(), SyncSettingsTwin::SyncNowAnswer::Nothing);
    f.host.evernote = false;
    f.host.google = true;
    EXPECT_EQ(f.twin.syncNow(), SyncSettingsTwin::SyncNowAnswer::AnswerInProgress);
    EXPECT_EQ(f.host.performed, 0);
    f.host.google = false;
    EXPECT_EQ(f.twin.syncNow(), SyncSettingsTwin::SyncNowAnswer::Started);
    EXPECT_EQ(f.host.performed, 1);
    EXPECT_TRUE(f.settings.userStartedSync);
    EXPECT_FALSE(f.host.network);

    Fixture d(kDriveVariant);
    EXPECT_EQ(d.twin.syncNow(), SyncSettingsTwin::SyncNowAnswer::Started);
    // Starting a Drive sync turns the network indicator on; starting a note service sync, above,
    // leaves it off.
    EXPECT_TRUE(d.host.network);
}

TEST(SyncSettingsTwin, TheDefaultSwitchSaysWhyTheRowsBelowAreGreyed)
{
    for (const SyncSettingsVariant* v : {&kDriveVariant, &kNoteServiceVariant}) {
        Fixture d(*v);
        // Makes the other service the default. The footer under the default switch must then name
        // this screen's service, and it is empty once this service is the default again.
        d.settings.OPT_SYNCSITE = v->syncSite == 1 ? 2 : 1;
        const QString footer = d.twin.sectionFooter(0);
        EXPECT_TRUE(footer.contains(LocalizedString(QString::fromLatin1(v->titleKey)))) << footer.toStdString();
        EXPECT_FALSE(d.twin.rowState(1, 0).touches);
        d.settings.OPT_SYNCSITE = v->syncSite;
        EXPECT_EQ(d.twin.sectionFooter(0), QString());
        EXPECT_TRUE(d.twin.rowState(1, 0).touches);
    }
}

TEST(SyncSettingsTwin, FooterShowsTheServicesLastSyncTime)
{
    Fixture d(kDriveVariant);
    // A plain number in place of a written date keeps the expected text free of locale and time
    // zone.
    d.twin.setDateWriter([](double t) { return QString::number(qint64(t)); });
    EXPECT_EQ(d.twin.sectionFooter(1), LocalizedString("104_08") + " :");
    // This is the note service's time. Drive's footer must ignore it and end at the colon until
    // OPT_GOOGLELASTSYNCTIME is set.
    d.settings.OPT_LASTSYNCTIME = 100;
    EXPECT_EQ(d.twin.sectionFooter(1), LocalizedString("104_08") + " :");
    d.settings.OPT_GOOGLELASTSYNCTIME = 1700000000;
    EXPECT_EQ(d.twin.sectionFooter(1), LocalizedString("104_08") + " : 1700000000");
    EXPECT_EQ(d.twin.sectionFooter(2), QString());
}

}  // namespace
