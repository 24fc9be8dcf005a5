// The quick entry's rules: titles and new notes as tables (60 characters,
// line breaks, folder settings below 1, per-note papers, kinds bound to
// folders) and the kind-filter bit a new item adds to its folder.

#include "list/quick/QuickNoteRules.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/dates/FunctionDates.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Runs the quick-entry rules on tables of cases and compares the returned notes, kinds and button
// texts with fixed values. Some rules also write to what they are given: makeNote can change the
// folder and gSettings, and checkFilterAndSet the folder's filter and a setting, so the tests look
// at those after the call too. gSettings is global, so the fixture copies it before a test and
// puts it back afterwards; otherwise one test's settings would reach the next.
class QuickNoteRulesTest : public ::testing::Test {
protected:
    void SetUp() override { saved = gSettings; }
    void TearDown() override { gSettings = saved; }
    SettingsBlock saved;
};

} // namespace

TEST_F(QuickNoteRulesTest, TitleIsSixtyUnitsCutBeforeTheFirstLineFeed)
{
    struct Case {
        QString text, title;
    };
    const QString seventy = QString(70, QLatin1Char('x'));
    const QString korean = QString::fromUtf8("우유 사기");
    // An emoji takes two UTF-16 units, here the 60th and 61st. A plain cut at 60 would keep the
    // first half alone, so the title stops at 59.
    QString emoji59 = QString(59, QLatin1Char('a')) + QString::fromUtf8("😀") + QStringLiteral("tail");
    const Case cases[] = {
        {seventy, QString(60, QLatin1Char('x'))},
        {QStringLiteral("buy milk\nand bread"), QStringLiteral("buy milk")},
        {QStringLiteral("short"), QStringLiteral("short")},
        {QStringLiteral("\nsecond line"), QString()},
        {korean, korean},
        {emoji59, QString(59, QLatin1Char('a'))},   // never half a surrogate pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickNoteRules::makeTitle(c.text), c.title) << c.text.toStdString();
}

TEST_F(QuickNoteRulesTest, NewNoteFolderFromSettings)
{
    // The first three columns go in; the last three are the note's folder and the two settings as
    // makeNote leaves them. Shown -1 with a default setting of -1 gives folder 0, and the setting
    // is stored as 0.
    struct Case {
        int shown, todaySetting, defaultSetting, folder, todayAfter, defaultAfter;
    };
    const Case cases[] = {
        {-2, -5, 3, 0, 0, 3},    // Today with a setting below 1: no folder, the setting becomes 0
        {-2, 4, 3, 4, 4, 3},
        {0, 9, 3, 3, 9, 3},      // All notes: the default note folder
        {-1, 9, -1, 0, 9, 0},
        {7, -5, -5, 7, -5, -5},  // a stored folder: itself, settings untouched
    };
    for (const Case& c : cases) {
        gSettings.OPT_TODAYNOTEFOLDER = c.todaySetting;
        gSettings.OPT_DEFAULTNOTEFOLDER = c.defaultSetting;
        Data_Folder folder;
        folder.setIdx(c.shown);
        QuickNoteRules::MakeNoteInput in;
        in.folderIdx = c.shown;
        in.now = 1000;
        const Data_Note n = QuickNoteRules::makeNote(QStringLiteral("x"), 0, folder, in);
        EXPECT_EQ(n.folderidx(), c.folder) << c.shown;
        EXPECT_EQ(gSettings.OPT_TODAYNOTEFOLDER, c.todayAfter);
        EXPECT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, c.defaultAfter);
    }
}

TEST_F(QuickNoteRulesTest, PaperAndFontFromTheFolder)
{
    struct Case {
        int themetype, bgidx, fontidx, fontsize;
        int paper, folderBg, font, size;   // paper -1: drawn from 0..14
    };
    const Case cases[] = {
        {0, -1, -1, 9, 0, 0, 0, 16},
        {0, 5, 2, 20, 5, 5, 2, 20},
        {1, -1, -3, 0, -1, -1, 0, 16},
        {1, -4, 1, 12, 0, 0, 1, 12},
        {1, 8, 1, 12, 8, 8, 1, 12},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 77u, 123456u, 999999u}) {
            // A new folder for each seed, because makeNote writes back to it: after one call a
            // bgidx of -4 is 0, and a second call would no longer test the correction.
            Data_Folder folder;
            folder.setIdx(3);
            folder.setThemetype(c.themetype);
            folder.setBgidx(c.bgidx);
            folder.setFontidx(c.fontidx);
            folder.setFontsize(c.fontsize);
            QuickNoteRules::MakeNoteInput in;
            in.folderIdx = 3;
            in.seed = seed;
            const Data_Note n = QuickNoteRules::makeNote(QStringLiteral("x"), 0, folder, in);
            if (c.paper == -1) {
                EXPECT_GE(n.bgidx(), 0);
                EXPECT_LE(n.bgidx(), 14);
            } else {
                EXPECT_EQ(n.bgidx(), c.paper);
            }
            // With themetype 1 the folder keeps its -1 although the note got a drawn paper, so the
            // next note draws again; -4 is corrected to 0 in the folder itself.
            EXPECT_EQ(folder.bgidx(), c.folderBg);
            EXPECT_EQ(n.fontidx(), c.font);
            EXPECT_EQ(n.fontsize(), c.size);
        }
    }
}

TEST_F(QuickNoteRulesTest, KindsDatesAndTitleOnly)
{
    const double day = 1780000000, now = 1781000000;
    struct Case {
        int kind;
        bool withDay;
        std::optional<double> due;
        int nodate;
        double created;
        bool titleOnly;
    };
    // A picked day goes to different fields by kind: kinds 1 and 3 take it as due date and are
    // created now, kinds 0 and 4 take it as creation date and stay undated.
    const Case cases[] = {
        {0, false, 0.0, 1, now, false},
        {0, true, 0.0, 1, day, false},
        {1, true, day, 0, now, true},
        {3, true, day, 0, now, true},
        {4, true, std::nullopt, 1, day, false},
        {7, false, std::nullopt, 1, now, true},
    };
    for (const Case& c : cases) {
        Data_Folder folder;
        folder.setIdx(3);
        QuickNoteRules::MakeNoteInput in;
        in.folderIdx = 3;
        in.now = now;
        if (c.withDay)
            in.selectedDay = day;
        const Data_Note n = QuickNoteRules::makeNote(QStringLiteral("t"), c.kind, folder, in);
        EXPECT_EQ(n.notetype(), c.kind);
        EXPECT_EQ(n.settitle(), 0);
        if (c.kind == 1 || c.kind == 3) {
            EXPECT_EQ(n.duedate(), c.due) << c.kind;
        }
        EXPECT_EQ(n.nodate(), c.nodate) << c.kind;
        // A missing date turns into -1, which no row expects, so it fails the comparison.
        EXPECT_DOUBLE_EQ(n.createdate().value_or(-1), c.created) << c.kind;
        EXPECT_DOUBLE_EQ(n.regdate().value_or(-1), now);
        EXPECT_EQ(QuickNoteRules::titleOnly(c.kind), c.titleOnly);
    }
}

TEST_F(QuickNoteRulesTest, KindsBoundToFolders)
{
    struct Case {
        int idx, type, kind;
        bool fixed;
    };
    // Types -3 and -4 fix the kind to 2 and 7. Type 7 gives kind 7 under index 0 but kind 1 under
    // index -1, so the index counts as well; kindIsFixed goes by the type alone.
    const Case cases[] = {{5, -3, 2, true}, {5, -4, 7, true}, {5, 1, 1, false}, {-1, 2, 1, false},
                          {-1, 7, 1, false}, {0, 7, 7, false}, {5, -1, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(QuickNoteRules::kindForFolder(c.idx, c.type), c.kind) << c.idx << " " << c.type;
        EXPECT_EQ(QuickNoteRules::kindIsFixed(c.type), c.fixed);
    }
}

TEST_F(QuickNoteRulesTest, CheckFilterAndSetAddsTheKindsBit)
{
    struct Case {
        int idx, filter, kind;
        bool changed;
        int after;
    };
    // The bits do not follow the order of the kinds: 2 is 0x10000, 3 is 0x1000 and 4 is 0x100.
    // Kind 1 on filter 0x1 gives 0x1 | 0x10 = 0x11 and true; on 0x11 the bit is there already, so
    // the result is false. Kind 6 adds no bit.
    const Case cases[] = {
        {3, 0x1, 1, true, 0x11},
        {3, 0x11, 1, false, 0x11},
        {3, 0x1, 2, true, 0x10001},
        {3, 0x1, 3, true, 0x1001},
        {3, 0x1, 4, true, 0x101},
        {3, 0x1, 7, true, 0x1000001},
        {3, 0x10, 0, true, 0x11},
        {3, 0x1, 6, false, 0x1},
        {0, 0x1, 1, true, 0x11},
        {-2, 0x1, 4, true, 0x101},
    };
    for (const Case& c : cases) {
        // No case ends with a filter of -1, so a setting still at -1 was not written.
        gSettings.OPT_CALFILTER = -1;
        gSettings.OPT_TODAYCALFILTER = -1;
        Data_Folder f;
        f.setIdx(c.idx);
        f.setFilter(c.filter);
        EXPECT_EQ(QuickNoteRules::checkFilterAndSet(f, c.kind), c.changed);
        EXPECT_EQ(f.filter(), c.after);
        // A stored folder such as 3 keeps the new filter to itself; index 0 also copies it to
        // OPT_CALFILTER and -2 to OPT_TODAYCALFILTER.
        EXPECT_EQ(gSettings.OPT_CALFILTER, c.idx <= 0 && c.idx != -2 ? c.after : -1);
        EXPECT_EQ(gSettings.OPT_TODAYCALFILTER, c.idx == -2 ? c.after : -1);
    }
}

TEST_F(QuickNoteRulesTest, DueButtonTitlesOfTheTodayTabs)
{
    FunctionDates dates(QStringLiteral("UTC"), QStringLiteral("en_US"));
    const QString today = LocalizedString(QStringLiteral("22_08"));
    const QString tomorrow = LocalizedString(QStringLiteral("22_09"));
    struct Case {
        int folder, mode;
        double now;
        QString firstLine;   // empty: the plain image
        bool background;
    };
    // 1781000000 is 36800 s past midnight UTC; taking that off and adding 36000 s gives 10:00. The
    // dates object works in UTC too, so both change day at the same moment.
    const double morning = 1781000000 - std::fmod(1781000000.0, 86400) + 10 * 3600;   // 10:00 UTC
    const Case cases[] = {
        {-2, 1, morning, today, true},
        {-2, 1, morning + 13.75 * 3600, tomorrow, true},   // 23:45: the next hour is tomorrow
        {-2, 2, morning, tomorrow, true},
        {-2, 3, morning, LocalizedString(QStringLiteral("37_19")), true},
        {-2, 0, morning, QString(), false},
        {4, 1, morning, QString(), false},
    };
    for (const Case& c : cases) {
        // The clock is fixed to the time that is also passed in, so code that reads either one
        // sees the same day.
        Clock::setFixed(c.now);
        const auto look = QuickNoteRules::dueButtonLook(c.folder, c.mode, 1, c.now, dates);
        EXPECT_EQ(look.title.section(QLatin1Char('\n'), 0, 0), c.firstLine) << c.folder << " " << c.mode;
        EXPECT_EQ(look.withBackground, c.background);
        if (c.folder == -2 && (c.mode == 1 || c.mode == 2)) {
            EXPECT_TRUE(look.title.contains(QLatin1Char('\n'))) << look.title.toStdString();
        }
    }
    // The fixed clock is global and the fixture's TearDown does not touch it, so it has to be
    // released here.
    Clock::reset();
}
