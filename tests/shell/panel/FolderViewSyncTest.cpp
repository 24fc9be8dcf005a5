/*
 * Checks the part of FolderView that starts and shows a sync: its button pictures, its label, the
 * turning animation and the question that stops it. Tests that depend on the sync settings write
 * them into gSettings before they build the panel, because its pictures must be right straight
 * after construction. Starting and stopping the animation is queued, so those checks run the event
 * loop between a call and its result.
 */
#include "PanelTestSupport.h"

#include "shell/panel/FolderView.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/ui/Alerts.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

using FolderViewSyncTest = PanelTest;

// Compares pixels, so two separate copies of one catalog picture count as equal.
bool same(const QImage& a, const QString& name) { return a == ImageCatalog::image(name); }

// The bottom row (buttons, label, animation) of a portrait panel, for the PNGs.
QWidget* row(FolderView& v) { return &v; }

} // namespace

TEST_F(FolderViewSyncTest, ButtonShowsTheChosenServiceAndItsAutomaticSync)
{
    struct Case {
        int site;
        bool autoSync;
        const char* normal;
        const char* error;   // null: none
        const char* name;
    };
    const Case cases[] = {
        {0, false, "icon_sync.png", nullptr, "sync-none"},
        {2, true, "icon_sync_evernote.png", "icon_sync_evernote_error.png", "sync-evernote-auto"},
        {2, false, "icon_sync_evernote_play.png", "icon_sync_evernote_error.png", "sync-evernote-manual"},
        {1, true, "icon_sync_google.png", "icon_sync_google_error.png", "sync-google-auto"},
        {1, false, "icon_sync_google_play.png", "icon_sync_google_error.png", "sync-google-manual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.OPT_SYNCSITE = c.site;
        // Written together, so a case holds whichever of the two settings its site reads.
        gSettings.OPT_AUTOSYNC = gSettings.OPT_GOOGLEAUTOSYNC = c.autoSync;
        // Built only now: nothing below calls setSyncButton(), so construction itself has to pick
        // up the settings.
        FolderView v(true);
        v.resize(304, 1004);
        EXPECT_TRUE(same(v.syncButton()->image(DrawnButton::Normal), QLatin1String(c.normal)));
        if (c.error) {
            EXPECT_TRUE(same(v.syncButton()->image(DrawnButton::Selected), QLatin1String(c.error)));
        }
        png(row(v), QLatin1String(c.name));
        if (c.error) {
            // An error loads no new picture: it moves the button to Selected, whose picture was
            // checked above.
            v.setSyncButtonStatus(true);
            EXPECT_TRUE(v.getSyncButtonStatus());
            EXPECT_EQ(v.syncButton()->currentState(), DrawnButton::Selected);
            png(row(v), QLatin1String(c.name) + QStringLiteral("-error"));
        }
    }
}

TEST_F(FolderViewSyncTest, SameSiteTwiceKeepsTheLabel)
{
    gSettings.OPT_SYNCSITE = 2;
    FolderView v(true);
    v.setSyncLabel(QStringLiteral("Syncing... 40%"));
    v.setSyncButton();
    EXPECT_EQ(v.syncLabel()->text(), QStringLiteral("Syncing... 40%"));
    v.setSyncLabel(QString());   // null changes nothing
    EXPECT_EQ(v.syncLabel()->text(), QStringLiteral("Syncing... 40%"));
    // A change of site does clear the label: 2 to 2 kept the 40% text, 2 to 1 empties it.
    gSettings.OPT_SYNCSITE = 1;
    v.setSyncButton();
    EXPECT_TRUE(v.syncLabel()->text().isEmpty());
    EXPECT_EQ(v.syncSiteShown(), 1);
}

TEST_F(FolderViewSyncTest, AnimationTurnsOnceAndStopsRestoringThePictures)
{
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait);
        gSettings.OPT_SYNCSITE = 1;
        gSettings.OPT_GOOGLEAUTOSYNC = true;
        FolderView v(portrait);
        v.resize(304, portrait ? 1004 : 748);
        v.showSyncAni(true, true);
        EXPECT_FALSE(v.isSyncAnimating());   // on the main thread, later
        // Runs the queued start; until then there is no animation to look at.
        QCoreApplication::processEvents();
        ASSERT_TRUE(v.isSyncAnimating());
        QWidget* spinner = v.syncSpinner();
        ASSERT_TRUE(spinner);
        // Both rectangles hang on y, which lies 48 above the bottom in portrait (1004 - 956) and
        // 38 in landscape (748 - 710). The picture is centred across the spinner: 47 + 22 and 55 +
        // 14 are both 69.
        const int y = portrait ? 956 : 710;
        EXPECT_EQ(spinner->geometry(), QRect(47, y - 8, 44, 42));
        EXPECT_EQ(v.syncOnImage()->geometry(), QRect(55, y - 1, 28, 26));
        EXPECT_EQ(v.syncOnImage()->property("tag").toInt(), 18);
        EXPECT_TRUE(v.syncButton()->image(DrawnButton::Normal).isNull());
        v.showSyncAni(true, true);
        QCoreApplication::processEvents();
        EXPECT_EQ(v.syncSpinner(), spinner);   // never a second one
        EXPECT_EQ(v.findChildren<QLabel*>().count(v.syncOnImage()), 1);
        v.setSyncLabel(QStringLiteral("Uploading... 10%"));
        png(&v, portrait ? QStringLiteral("sync-google-turning") : QStringLiteral("sync-google-turning-landscape"));
        // The stop is queued too. It has to undo all of the start: the button's Normal picture,
        // null during the turn, must come back.
        v.showSyncAni(false, false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(v.isSyncAnimating());
        EXPECT_FALSE(v.syncSpinner());
        EXPECT_FALSE(v.syncOnImage());
        EXPECT_TRUE(v.syncLabel()->text().isEmpty());
        EXPECT_TRUE(same(v.syncButton()->image(DrawnButton::Normal), QStringLiteral("icon_sync_google.png")));
    }
}

TEST_F(FolderViewSyncTest, StopSheetConfirmsWithCode16)
{
    ScriptedAlerts alerts;
    RecordingDelegate d;
    FolderView v(true);
    v.setDelegate(&d);
    v.syncButton()->click();
    v.canStopSync();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().style, AlertQuestion::Style::ActionSheet);
    EXPECT_EQ(alerts.last().destructiveIndex, 0);
    // Answer 1 reports nothing; answer 0, the destructive entry, sends {16, 0}. The {15, 0} before
    // it comes from the click.
    alerts.answer(1);
    v.canStopSync();
    alerts.answer(0);
    EXPECT_EQ(d.folder, (QList<QPair<int, int>>{{15, 0}, {16, 0}}));
}
