/*
 * Checks the option screens for tasks, general settings, About and the guide, from the rules that
 * turn stored numbers into rows and texts to the clicks that write the settings file. The fixture
 * clears gSettings and replaces the OptionHooks with recorders, so background resets and opened
 * addresses are noted instead of carried out. Screens read settings and hooks when built, so a
 * test sets these first. A picker pushed on a NavController only marks a choice; its parent stores
 * it when the pop shows the parent again, which is why tests settle after a pop.
 */
#include "DiskFull.h"
#include "NoticeRecorder.h"
#include "TempHome.h"

#include "calendar/options/AlarmSoundDlg.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/options/AboutDlg.h"
#include "settings/options/GeneralSetupDlg.h"
#include "settings/options/GuideDlg.h"
#include "settings/options/OptionHooks.h"
#include "settings/options/OptionPickers.h"
#include "settings/options/OptionRules.h"
#include "settings/options/TaskSetupDlg.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/controls/GroupedTable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

namespace {

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

void settle()
{
    // Handling one event may post another, so several passes are made instead of one.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void png(QWidget* w, const QString& name)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(QColor(239, 239, 244));
    QPainter p(&img);
    // Draws the children but not the window background, so the grey fill shows wherever nothing is
    // painted. The painter is ended before the image is saved, because it must not still be active
    // on it.
    w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    const QString file = testOutputDir(QStringLiteral("settings")) + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(img.save(file)) << file.toStdString();
}

class OptionScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSettings.clear();
        // Made once and left in place for later tests; TearDown does not delete it.
        if (!gFunction)
            gFunction = new Function;
        // With animations off a push or pop is complete after settle(), so the navigation tests
        // need no timed waits.
        ViewAnimation::setEnabled(false);
        // The hooks are global and start empty, so a test that does not set cameraAvailable runs
        // without a camera.
        OptionHooks::current() = {};
        OptionHooks::current().resetBackground = [this] { ++resets; };
        OptionHooks::current().openUrl = [this](const QUrl& u) { opened << u; return true; };
    }
    void TearDown() override
    {
        // Pending events run while the hooks are still in place. The hooks are then emptied,
        // because their lambdas point to this fixture and must not outlive it.
        settle();
        OptionHooks::current() = {};
        ViewAnimation::setEnabled(true);
        gSettings.clear();
    }
    // Pushes a screen over a root and pops it again, so the root is shown again.
    static void visit(NavController& nav, const std::function<void(NavScreen*)>& onTop)
    {
        // The callback acts on the top screen before the pop; settling afterwards lets the root
        // take over what was chosen.
        onTop(nav.top());
        nav.pop(false);
        settle();
    }
    int resets = 0;
    QList<QUrl> opened;
};

} // namespace

TEST_F(OptionScreensTest, ValueTextsAreEmptyOutsideTheirRange)
{
    struct Case {
        QString key;
        QString expected;
    };
    // Valid values run from 0 to 2 for the badge, 0 to 4 for the task sound and 0 to 2 for the
    // anniversary sound. The first number past the end, and -1 for the badge, give an empty text
    // instead of a wrong one.
    const QList<Case> cases = {
        {OptionRules::badgeKey(0), QStringLiteral("13_03")},   {OptionRules::badgeKey(2), QStringLiteral("13_05")},
        {OptionRules::badgeKey(3), QString()},                 {OptionRules::badgeKey(-1), QString()},
        {OptionRules::todoSoundKey(0), QStringLiteral("39_05")}, {OptionRules::todoSoundKey(4), QStringLiteral("39_09")},
        {OptionRules::todoSoundKey(5), QString()},             {OptionRules::anniversarySoundKey(2), QStringLiteral("39_12")},
        {OptionRules::anniversarySoundKey(3), QString()},      {OptionRules::qualityKey(2), QStringLiteral("39_25")},
        {OptionRules::qualityKey(7), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.expected);

    // 9 and 5 lie past those ranges, so their rows show no detail, while 1 is valid and gives
    // 39_11. They are set before the dialog is built, because it fills its rows then.
    gSettings.OPT_BADGEMODE = 9;
    gSettings.OPT_DEFALARMSOUND1 = 5;
    gSettings.OPT_DEFALARMSOUND2 = 1;
    TaskSetupDlg dlg;
    EXPECT_EQ(dlg.table()->row({0, 0}).detail, QString());
    EXPECT_EQ(dlg.table()->row({2, 0}).detail, QString());
    EXPECT_EQ(dlg.table()->row({2, 1}).detail, LocalizedString(QStringLiteral("39_11")));
}

TEST_F(OptionScreensTest, QualityRowsRunFromSmallToLarge)
{
    struct Case {
        int quality;
        int row;
    };
    // The stored numbers do not follow the row order: quality 2 is row 0, quality 0 is row 1 and
    // quality 1 is row 2. The unknown 5 gives -1, meaning no row.
    for (const Case& c : {Case{2, 0}, Case{0, 1}, Case{1, 2}, Case{5, -1}}) {
        EXPECT_EQ(OptionRules::qualityToRow(c.quality), c.row);
        if (c.row >= 0) {
            // 99 is the fallback for a row without a quality; getting it back here would show that
            // a row is missing from the rule.
            EXPECT_EQ(OptionRules::rowToQuality(c.row, 99), c.quality);
        }
    }
    // Row -1 has no quality, so the fallback passed in comes back, here 1.
    EXPECT_EQ(OptionRules::rowToQuality(-1, 1), 1);

    gSettings.OPT_IMAGEQUALITY = 1;
    NavController nav(new GeneralSetupDlg);
    auto* general = static_cast<GeneralSetupDlg*>(nav.root());
    EXPECT_EQ(general->table()->row({0, 0}).detail, LocalizedString(QStringLiteral("39_27")));
    // Left with the check mark where it was: unchanged.
    general->tapRow(0, 0);
    ASSERT_EQ(nav.depth(), 2);
    // Quality 1 sits on row 2, so the picker opens with that row marked.
    EXPECT_EQ(general->imageDlg()->idx(), 2);
    nav.pop(false);
    settle();
    // Row 2 converts back to quality 1. If the two rules disagreed, merely looking at the picker
    // would change the setting.
    EXPECT_EQ(gSettings.OPT_IMAGEQUALITY, 1);
    // The smallest row stores quality 2.
    general->tapRow(0, 0);
    general->imageDlg()->tapRow(0);
    EXPECT_EQ(gSettings.OPT_IMAGEQUALITY, 1);   // nothing stored before the parent shows again
    nav.pop(false);
    settle();
    EXPECT_EQ(gSettings.OPT_IMAGEQUALITY, 2);
    EXPECT_EQ(general->table()->row({0, 0}).detail, LocalizedString(QStringLiteral("39_25")));
}

TEST_F(OptionScreensTest, InvertedSwitches)
{
    // Missing keys read NO: every switch starts on.
    OptionHooks::current().cameraAvailable = [] { return true; };
    TaskSetupDlg task;
    GeneralSetupDlg general;
    EXPECT_TRUE(task.table()->row({1, 0}).switchOn);
    // Fatal on failure, because row {0, 1} is read next and exists only with a camera.
    ASSERT_EQ(general.table()->rowCount(0), 2);
    EXPECT_TRUE(general.table()->row({0, 1}).switchOn);
    EXPECT_EQ(general.table()->row({0, 1}).tag.toInt(), 10);
    EXPECT_TRUE(general.table()->row({1, 0}).switchOn);

    // The stored flags mean the opposite of the switches: a switch turned off stores true. This
    // holds for OPT_SAVEPHOTOALBUM too, whatever its name suggests: setSaveAlbum(false) leaves it
    // true.
    task.setAutoAlarm(false);
    general.setSaveAlbum(false);
    general.setUndoButtons(false);
    EXPECT_TRUE(gSettings.OPT_NOAUTOALARM);
    EXPECT_TRUE(gSettings.OPT_SAVEPHOTOALBUM);
    EXPECT_TRUE(gSettings.OPT_HIDEUNDOREDO);
    task.setAutoAlarm(true);
    general.setUndoButtons(true);
    EXPECT_FALSE(gSettings.OPT_NOAUTOALARM);
    EXPECT_FALSE(gSettings.OPT_HIDEUNDOREDO);

    gSettings.OPT_HIDEUNDOREDO = true;
    // A new dialog is needed to see the stored flag read back: true gives a switch that is off.
    GeneralSetupDlg again;
    EXPECT_FALSE(again.table()->row({1, 0}).switchOn);
}

TEST_F(OptionScreensTest, WithoutACameraThePhotoAlbumRowIsGone)
{
    // No camera hook is set in this test, which counts as having no camera. The album row is the
    // last of its section, so the picture quality row keeps index 0.
    GeneralSetupDlg general;
    EXPECT_FALSE(general.canTakePhoto());
    EXPECT_EQ(general.table()->rowCount(0), 1);
}

TEST_F(OptionScreensTest, BackgroundShowsAtOnceAndAnnouncesTheTheme)
{
    // In place before the click, because a notice sent earlier than the recorder exists would be
    // missed.
    NoticeRecorder notices({GeneralSetupDlg::kResetThemeNotice});
    gSettings.OPT_DEFAULTBACKGROUND = 0;
    GeneralSetupDlg general;
    ASSERT_EQ(general.backgroundButtons().size(), 6);
    EXPECT_TRUE(general.backgroundButtons()[0]->isChecked());
    EXPECT_EQ(general.backgroundButtons()[5]->geometry(), QRect(449, 18, 80, 130));
    general.backgroundButtons()[3]->click();
    // No pop is needed: unlike the picker choices, a background is stored by the click itself,
    // with one reset and one notice for it.
    EXPECT_EQ(gSettings.OPT_DEFAULTBACKGROUND, 3);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(notices.count(GeneralSetupDlg::kResetThemeNotice), 1);
    // Choosing button 3 also has to release button 0, which was checked at the start.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(general.backgroundButtons()[i]->isChecked(), i == 3) << i;
}

// Each change in the general settings is written to the settings file at
// once: one the file takes says nothing, one the disk refused is told (and
// the file is as it was, whole); once there is room again a change says
// nothing and the file holds it.
TEST_F(OptionScreensTest, AGeneralChangeTheSettingsFileDidNotTakeIsTold)
{
    OptionHooks::current().cameraAvailable = [] { return true; };
    // The temporary home comes before the defaults are opened, so that the settings file is
    // created inside it.
    TempHome home;
    ASSERT_TRUE(UserDefaults::standard().open());
    ScriptedAlerts alerts;
    struct Change {
        const char* name;
        std::function<void(GeneralSetupDlg&)> press;
    };
    // A real mouse click at the switch's place, so the path from the event to the file is covered.
    // The row is captured by copy because the inner lambda is used after this call has returned.
    auto flip = [](const TableIndex& row) {
        return [row](GeneralSetupDlg& g) {
            QTest::mouseClick(g.table()->viewport(), Qt::LeftButton, {}, g.table()->switchRect(row).center());
        };
    };
    // The two backgrounds differ so that either click is a real change: in the phases with room
    // the choice goes 2, 4 and later 2, 4 again, and the file changes each time.
    const QList<Change> changes = {
        {"the photo album switch", flip({0, 1})},
        {"the undo keys switch", flip({1, 0})},
        {"a background", [](GeneralSetupDlg& g) { QTest::mouseClick(g.backgroundButtons()[2], Qt::LeftButton); }},
        {"another background", [](GeneralSetupDlg& g) { QTest::mouseClick(g.backgroundButtons()[4], Qt::LeftButton); }},
    };
    const QString path = UserDefaults::standard().path();
    // Raw bytes are compared, so even a partial write would show. A file that cannot be opened
    // reads as empty.
    auto fileBytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The disk fills, then has room again: each change is told by its own write.
    const std::pair<bool, const char*> phases[] = {{false, ", with room"}, {true, ", disk full"}, {false, ", room again"}};
    for (const auto& [full, phase] : phases) {
        for (const Change& c : changes) {
            const std::string at = std::string(c.name) + phase;
            // A new dialog for each change starts from the settings as they now stand, so the
            // controls of the previous one cannot influence the result.
            GeneralSetupDlg general;
            general.resize(540, 576);
            general.show();
            // The click positions come from the laid-out window, so it has to be on screen before
            // anything is pressed.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&general)) << at;
            const QByteArray before = fileBytes();
            if (full) {
                // The disk is full only inside this block. The alert is awaited before the block
                // ends, since a write that came later would find room again.
                DiskFull disk;
                c.press(general);
                ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.count() == 1; }, 5000)) << at;
            } else {
                c.press(general);
                EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes() != before; }, 5000)) << at << ": written";
                // Gives an alert sent by mistake time to arrive before the count is checked.
                settle();
            }
            if (full) {
                EXPECT_EQ(alerts.last().message, text("opt_general_not_kept")) << at;
                // Closes the alert so that the next change starts again from a count of 0.
                alerts.answer(0);
                EXPECT_EQ(fileBytes(), before) << at << ": the file is as it was";
            } else {
                EXPECT_EQ(alerts.count(), 0) << at;
            }
        }
    }
}

TEST_F(OptionScreensTest, TaskPickersAreReadWhenShownAgain)
{
    NavController nav(new TaskSetupDlg);
    auto* task = static_cast<TaskSetupDlg*>(nav.root());
    task->tapRow(0, 0);
    ASSERT_TRUE(task->badgeDlg());
    // Marks row 2 in the picker only. The setting still reads 0 until the task screen is shown
    // again and stores it.
    task->badgeDlg()->tapRow(2);
    EXPECT_EQ(gSettings.OPT_BADGEMODE, 0);
    nav.pop(false);
    settle();
    EXPECT_EQ(gSettings.OPT_BADGEMODE, 2);
    EXPECT_EQ(task->table()->row({0, 0}).detail, LocalizedString(QStringLiteral("13_05")));
    // A second visit shows the choice already made.
    task->tapRow(0, 0);
    // The picker is fetched anew after the second tap, because the one from the first visit has
    // been popped.
    EXPECT_EQ(task->badgeDlg()->idx(), 2);
    nav.pop(false);
    settle();

    task->tapRow(2, 1);
    ASSERT_TRUE(task->alarmDlg2());
    // The choice is set directly and not by a tap; the task screen collects it after the pop in
    // the same way as the badge.
    task->alarmDlg2()->setAlarmSound(2);
    nav.pop(false);
    settle();
    EXPECT_EQ(gSettings.OPT_DEFALARMSOUND2, 2);
}

TEST_F(OptionScreensTest, AboutAnswersAndLinks)
{
    // The web profile and the web site are settings; here both are set.
    qputenv("VQ_SOCIAL_PAGE", "https://social.test/{handle}");
    qputenv("VQ_WEBSITE", "https://quilo.test/");
    QList<int> codes;
    // The dialog reads both variables while it is built and keeps the result in values(), so they
    // can be unset right afterwards and do not reach other tests.
    AboutDlg about([&codes](int code, int) { codes << code; });
    qunsetenv("VQ_SOCIAL_PAGE");
    qunsetenv("VQ_WEBSITE");
    EXPECT_EQ(about.values().socialTemplates.size(), 11);
    // Rows 0, 2, 4 and 5 answer 1, 5, 4 and 3. Rows 1 and 3 send no code: they open the profile
    // and the web site through the openUrl hook.
    for (int row = 0; row < 6; ++row)
        about.tapRow(1, row);
    EXPECT_EQ(codes, (QList<int>{1, 5, 4, 3}));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));   // only the web profile can be opened here
    EXPECT_TRUE(opened[0].toString().endsWith(about.values().handle));
    EXPECT_TRUE(opened[1].query().startsWith(QStringLiteral("lang=")));

    // The first address the desktop can open wins; none: nothing opens.
    AboutValues v = about.values();
    const auto first = AboutLinks::socialAddress(v, [](const QUrl&) { return true; });
    ASSERT_TRUE(first);
    // replace() changes the template inside v itself, so this has to come after the search above,
    // which needs the placeholder still in it.
    EXPECT_EQ(*first, QUrl(v.socialTemplates[0].replace(QStringLiteral("{handle}"), v.handle)));
    EXPECT_FALSE(AboutLinks::socialAddress(v, [](const QUrl&) { return false; }));
}

TEST_F(OptionScreensTest, GuideShowsShippedPagesAndSendsOutsideLinksOut)
{
    // The path picks the page and the query plays no part: licences with lang=en gives
    // licences.html, and howto gives help.html.
    EXPECT_EQ(GuideDlg::localPage(QUrl(QStringLiteral("https://velvet-quilo.example.org/licences?lang=en"))),
              QUrl(QStringLiteral("qrc:/data/guide/licences.html")));
    EXPECT_EQ(GuideDlg::localPage(QUrl(QStringLiteral("https://velvet-quilo.example.org/howto"))),
              QUrl(QStringLiteral("qrc:/data/guide/help.html")));
    int closed = 0;
    GuideDlg guide(QUrl(QStringLiteral("https://velvet-quilo.example.org/howto")));
    guide.onClose = [&closed] { ++closed; };
    EXPECT_FALSE(guide.browser()->toPlainText().isEmpty());
    // A link to another site goes to the openUrl hook, so it is counted in opened and no real
    // browser starts.
    guide.openLink(QUrl(QStringLiteral("https://www.sqlite.org/copyright.html")));
    ASSERT_EQ(opened.size(), 1);
    guide.closeDlg();
    EXPECT_EQ(closed, 1);
}

TEST_F(OptionScreensTest, TheShippedPagesSendNoOneToAnAddressTheProjectDoesNotHave)
{
    for (const char* page : {"qrc:/data/guide/help.html", "qrc:/data/guide/licences.html"}) {
        GuideDlg guide{QUrl(QString::fromLatin1(page))};
        // The HTML is searched and not the visible text, because the target of a link does not
        // appear in plain text.
        EXPECT_FALSE(guide.browser()->toHtml().contains(QLatin1String("example.org"))) << page;
    }
}

TEST_F(OptionScreensTest, TheLicencePageNamesTheLibrariesTheProgramUses)
{
    GuideDlg guide(QUrl(QStringLiteral("qrc:/data/guide/licences.html")));
    // Plain text, so a name counts only where a reader can see it and not inside a tag. The local
    // name hides the helper text() in this test.
    const QString text = guide.browser()->toPlainText();
    for (const char* name : {"Qt 6", "SQLite", "ICU", "zlib", "Minizip", "libical", "libexif", "Apache Thrift", "Avahi",
                             "libcurl", "protobuf-c", "QtKeychain"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST_F(OptionScreensTest, DISABLED_PNG_Pictures)
{
    // The hook and the settings come before the first picture, because the screens fill their rows
    // when they are built.
    OptionHooks::current().cameraAvailable = [] { return true; };
    gSettings.OPT_IMAGEQUALITY = 0;
    gSettings.OPT_DEFAULTBACKGROUND = 2;
    gSettings.OPT_DEFALARMSOUND1 = 1;
    const QSize sheet(540, 620);
    // Gives each picture a controller of its own that is gone when the call returns, so one screen
    // leaves nothing behind for the next.
    auto shoot = [&](NavScreen* s, const QString& name, QSize size) {
        NavController nav(s);
        nav.resize(size);
        nav.show();
        settle();
        png(&nav, name);
    };
    shoot(new TaskSetupDlg, QStringLiteral("option_todo"), sheet);
    shoot(new Task_BadgeDlg(1), QStringLiteral("option_badge"), QSize(320, 504));
    shoot(new GeneralSetupDlg, QStringLiteral("option_general"), sheet);
    shoot(new General_ImageDlg(0), QStringLiteral("option_picture_size"), QSize(320, 504));
    shoot(new AboutDlg({}), QStringLiteral("option_about"), sheet);
    shoot(new GuideDlg(QUrl(QStringLiteral("https://x/licences"))), QStringLiteral("option_guide"), QSize(768, 700));
}
