/*
 * Exercises the editor's popovers without an editor around them. Pure rules are called directly;
 * each screen is built from plain values, driven through its controls or slots, and read back from
 * the arguments of its response signal. An environment creates the global gFunction before the
 * tests run, because the note settings test reads font titles through it. Picture tests place a
 * screen in a NavController on a shown host widget and grab that host. The popup menu is given
 * running event loop time, since its answers are waited for and it must remove itself afterwards.
 */
#include "TempHome.h"

#include "editor/popovers/ChangeDateTime.h"
#include "editor/popovers/ChangeTheme.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/popovers/PopoverRules.h"
#include "editor/popovers/PopupMenu.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/SegmentControl.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "platform/ui/ViewAnimation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Creates gFunction only when none exists yet, but TearDown deletes whatever it then points to.
// The pointer is cleared there so that a later SetUp would make a new object instead of using a
// dead one.
class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!gFunction)
            gFunction = new Function();
    }
    void TearDown() override
    {
        delete gFunction;
        gFunction = nullptr;
    }
};
// Runs during static initialization, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, which is why nothing here deletes it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new Env);

// Handles pending events first so that layout and painting are up to date in the picture. A failed
// ASSERT returns from this helper only; the calling test goes on, marked as failed.
void save(QWidget* w, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = testOutputDir(QStringLiteral("editor")) + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(w->grab().save(path)) << path.toStdString();
}

// 2024-03-15 10:37:25 in the picker's zone.
double sampleDate(const QTimeZone& zone)
{
    // The same wall clock time gives different epoch seconds in each zone, so callers must read an
    // answer back in the zone they passed here. The 25 seconds make a dropped seconds part
    // visible.
    return QDateTime(QDate(2024, 3, 15), QTime(10, 37, 25), zone).toSecsSinceEpoch();
}

// A user's turn of one wheel of a picker.
void turn(DatePicker* p, int column, int row)
{
    // The row is set before the signal is sent, so a slot on rowSelected already finds the wheel
    // at its new place.
    p->wheel()->selectRow(column, row);
    emit p->wheel()->rowSelected(column, row);
}

} // namespace

TEST(PopoverRules, FontSizeSteps)
{
    // Steps are uneven, so A- and A+ do not undo each other: 15 goes down to 13, and 13 goes up to
    // 14. The ends hold: 10 stays 10 going down, 128 stays 128 going up, and 126 and 127 both step
    // to 128.
    struct Case {
        int from;
        bool larger;
        int to;
    } cases[] = {
        {16, false, 15}, {15, false, 13}, {13, true, 14}, {11, false, 10}, {10, false, 10}, {12, false, 11},
        {16, true, 18},  {15, true, 16},  {127, true, 128}, {126, true, 128}, {128, true, 128}, {128, false, 127},
    };
    for (const Case& c : cases) {
        const int got = c.larger ? PopoverRules::largerFontSize(c.from) : PopoverRules::smallerFontSize(c.from);
        EXPECT_EQ(got, c.to) << c.from << (c.larger ? " A+" : " A-");
    }
}

TEST(PopoverRules, KindNamesAndMenuButtons)
{
    // Kinds 5 and 6 share the key of kind 0, and -1 has a key of its own rather than falling back
    // to another.
    const std::pair<int, const char*> kinds[] = {{-1, "103_04"}, {0, "21_18"}, {1, "21_19"}, {2, "103_02"},
                                                 {3, "38_01"},  {4, "38_02"}, {5, "21_18"}, {6, "21_18"},
                                                 {7, "108_02"}};
    for (const auto& [kind, key] : kinds)
        EXPECT_EQ(PopoverRules::noteKindKey(kind), QLatin1String(key)) << kind;

    // Keeps the codes in button order, so the comparisons below check the order as well as the
    // set.
    auto codes = [](int kind) {
        QList<int> out;
        for (const auto& b : PopoverRules::menuButtons(kind))
            out << b.code;
        return out;
    };
    EXPECT_EQ(codes(1), (QList<int>{1, 2}));
    EXPECT_EQ(codes(2), (QList<int>{4, 1, 5}));
    EXPECT_EQ(codes(3), (QList<int>{1, 3}));
    EXPECT_TRUE(codes(0).isEmpty());
    // The rectangle ends at y 300 + 80 = 380 and the button's top is at 388, which leaves 8
    // between them.
    EXPECT_EQ(PopoverRules::menuButtonFrame(QRectF(50, 300, 500, 80), 2), QRect(320, 388, 180, 40));
    // With three buttons to a row, 17 = 5 * 3 + 2 is the last one of the sixth row. Its top is 12
    // + 642.5 = 654.5, and a pitch of 128.5 against a height of 118.5 leaves a gap of 10.
    EXPECT_EQ(PopoverRules::themeButtonFrame(17), QRectF(215, 12 + 128.5 * 5, 97.5, 118.5));
    EXPECT_EQ(PopoverRules::fontRowHeight(12), 90);
    EXPECT_EQ(PopoverRules::fontRowHeight(14), 70);
    EXPECT_EQ(PopoverRules::fontRowHeight(15), 50);
}

TEST(ChangeDateTime, UntouchedAnswersNothing)
{
    ChangeDateTime screen(0);
    // A date set by code is not a user's turn of a wheel, so the screen must still count as
    // untouched.
    screen.datePicker()->setDate(sampleDate(screen.datePicker()->timeZone()));
    QSignalSpy spy(&screen, &ChangeDateTime::responseChangeDateTime);
    screen.rightItem().action();
    ASSERT_EQ(spy.size(), 1);
    // An untouched screen still answers once, with an empty optional, so the receiver can tell "no
    // change" from a date.
    EXPECT_FALSE(spy[0][0].value<std::optional<double>>().has_value());
    EXPECT_EQ(screen.contentSize(), QSize(452, 216));
    EXPECT_EQ(screen.datePicker()->geometry(), QRect(-3, 0, 280, 230));
    // The pickers overlap a little: the date picker ends at -3 + 280 = 277 and this one starts at
    // 268. It ends at 268 + 184 = 452, the content width.
    EXPECT_EQ(screen.timePicker()->geometry(), QRect(268, 0, 184, 230));
}

TEST(ChangeDateTime, OnlyTheTimeMovedKeepsTheDayAndDropsSeconds)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The hour wheel as either clock shows it: 15 on the 24-hour one; 3 and
    // PM (the day-half wheel after the minutes) on the 12-hour one.
    for (bool twelve : {false, true}) {
        SCOPED_TRACE(twelve ? "12-hour" : "24-hour");
        ChangeDateTime screen(sampleDate(zone));
        QSignalSpy spy(&screen, &ChangeDateTime::responseChangeDateTime);
        DatePicker* time = screen.timePicker();
        // The clock style is set before any wheel turns, because the same hour needs other rows in
        // each style: row 15 alone, or row 3 together with PM.
        time->setTwelveHourClock(twelve);
        if (twelve) {
            turn(time, 0, 3);
            turn(time, 2, 1);
        } else {
            turn(time, 0, 15);
        }
        ASSERT_TRUE(screen.isModify());
        screen.onDone();
        ASSERT_EQ(spy.size(), 1);
        const auto answer = spy[0][0].value<std::optional<double>>();
        ASSERT_TRUE(answer.has_value());
        const QDateTime got = QDateTime::fromSecsSinceEpoch(qint64(*answer), zone);
        EXPECT_EQ(got.date(), QDate(2024, 3, 15));
        // Started at 10:37:25: the hour comes from the wheel, the minutes are kept and the seconds
        // become 0.
        EXPECT_EQ(got.time(), QTime(15, 37, 0));
    }

    QWidget host;
    host.resize(452, 260);
    NavController* nav = new NavController(new ChangeDateTime(sampleDate(zone)), &host);
    nav->setGeometry(0, 0, 452, 260);
    host.show();
    save(&host, QStringLiteral("popover_change_date_time"));
}

TEST(ChangeTheme, FontSizeButtonsAnswerEveryTime)
{
    // Each tap starts from the size the last one left, so 16 goes to 15, then 13, then 14. At 10
    // and 128 the size cannot move, yet the tap still answers.
    struct Case {
        int start;
        QList<char> taps;  // '-' or '+'
        QList<int> sizes;
    } cases[] = {
        {16, {'-', '-', '+'}, {15, 13, 14}},
        {10, {'-'}, {10}},
        {11, {'-'}, {10}},
        {127, {'+'}, {128}},
        {128, {'+'}, {128}},
    };
    for (const Case& c : cases) {
        ChangeTheme screen(1, 3, c.start, 2);
        QSignalSpy spy(&screen, &ChangeTheme::responseChangeTheme);
        for (char t : c.taps)
            t == '-' ? screen.onToSmall() : screen.onToLarge();
        ASSERT_EQ(spy.size(), c.sizes.size()) << c.start;
        for (int i = 0; i < spy.size(); ++i) {
            // -1 stands for "not changed". A size answer names no theme but carries the current
            // font, 3, beside the new size.
            EXPECT_EQ(spy[i][0].toInt(), -1);
            EXPECT_EQ(spy[i][1].toInt(), 3);
            EXPECT_EQ(spy[i][2].toInt(), c.sizes[i]) << c.start << " tap " << i;
            EXPECT_EQ(spy[i][3].toInt(), 0);
        }
        EXPECT_TRUE(screen.fontSizeLabel()->text().contains(QStringLiteral("(%1pt)").arg(c.sizes.last())));
    }
}

TEST(ChangeTheme, ThemesAnswerOnlyAChange)
{
    ChangeTheme screen(0, 0, 16, 4);
    QSignalSpy spy(&screen, &ChangeTheme::responseChangeTheme);
    // Theme 4 is the one the screen was opened with, so tapping it is no change.
    screen.themeButton(4)->click();
    EXPECT_EQ(spy.size(), 0);
    screen.themeButton(7)->click();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0], (QList<QVariant>{7, -1, -1, 0}));
    EXPECT_EQ(screen.bgIdx(), 7);
    // The first tap made 7 the current theme, so the second one adds no answer.
    screen.themeButton(7)->click();
    EXPECT_EQ(spy.size(), 1);
}

TEST(ChangeTheme, FontRowShowsBusyThenAnswersOnTheNextTurn)
{
    ChangeTheme screen(1, 0, 20, 0);
    QSignalSpy spy(&screen, &ChangeTheme::responseChangeTheme);
    // Only marks the screen busy and leaves the answer to the event loop, so nothing has been sent
    // until events are processed.
    screen.onSetFont(5);
    EXPECT_TRUE(screen.isBusy());
    EXPECT_EQ(spy.size(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.size(), 1);
    // The answer names no theme, the new font 5 and the unchanged size 20.
    EXPECT_EQ(spy[0], (QList<QVariant>{-1, 5, 20, 0}));
    EXPECT_FALSE(screen.isBusy());
    EXPECT_EQ(screen.fontTableView()->row({0, 5}).accessory, TableRow::Accessory::Check);
    EXPECT_EQ(screen.fontTableView()->row({0, 0}).accessory, TableRow::Accessory::None);
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(ChangeTheme, DISABLED_PNG_BothPagesDrawn)
{
    for (int page : {0, 1}) {
        QWidget host;
        host.resize(320, 494);
        NavController* nav = new NavController(new ChangeTheme(page, 2, 18, 5), &host);
        nav->setGeometry(0, 0, 320, 494);
        host.show();
        save(&host, page == 0 ? QStringLiteral("popover_change_theme_themes")
                              : QStringLiteral("popover_change_theme_fonts"));
    }
}

TEST(NoteSettingMenuCtrl, RowsAnswerAndKindsFiveAndSixAreNotes)
{
    for (int kind : {5, 6}) {
        Data_Note note;
        note.setNoteType(kind);
        NoteSettingMenuCtrl menu(note);
        EXPECT_EQ(menu.listView()->row({0, 0}).detail, LocalizedString(QStringLiteral("21_18"))) << kind;
    }
    Data_Note note;
    note.setNoteType(1);
    note.setFontidx(2);
    note.setBgidx(3);
    NoteSettingMenuCtrl menu(note);
    EXPECT_EQ(menu.listView()->row({0, 0}).detail, LocalizedString(QStringLiteral("21_19")));
    EXPECT_EQ(menu.listView()->row({0, 1}).detail, gFunction->getFontTitleWithIdx(2));
    EXPECT_EQ(menu.listView()->row({0, 2}).height, 70);
    QSignalSpy spy(&menu, &NoteSettingMenuCtrl::responseNoteSettingMenuCtrl);
    for (int r = 0; r < 3; ++r)
        emit menu.listView()->rowTapped({0, r});
    menu.deleteButton()->click();
    menu.onClose();
    QList<int> codes;
    for (const auto& s : spy)
        codes << s[0].toInt();
    // Rows 0 to 2 answer 1 to 3, the delete button 4 and closing 0, in the order they were used.
    EXPECT_EQ(codes, (QList<int>{1, 2, 3, 4, 0}));

    QWidget host;
    host.resize(320, 252);
    NavController* nav = new NavController(new NoteSettingMenuCtrl(note), &host);
    nav->setGeometry(0, 0, 320, 252);
    host.show();
    save(&host, QStringLiteral("popover_note_settings"));
}

namespace {

struct MenuCase {
    int kind;
    int button;  // -1: the background
    QList<int> answers;
};

// The slot writes to a local by reference, so the menu must have sent its last answer before this
// returns. The menu is never deleted here; it has to remove itself.
QList<int> runMenu(const MenuCase& c, QWidget* editor)
{
    auto* menu = new PopupMenu(editor->rect(), c.kind, QRectF(60, 200, 500, 80), editor);
    QList<int> answers;
    QObject::connect(menu, &PopupMenu::responsePopupMenu, [&answers](int code) { answers << code; });
    if (c.button < 0)
        menu->background()->click();
    else
        menu->buttons()[c.button]->click();
    (void)QTest::qWaitFor([&] { return answers.size() == c.answers.size(); }, 2000);
    // Extra time after the expected number of answers: a surplus one would still land in the list
    // and fail the comparison.
    QTest::qWait(20);
    return answers;
}

} // namespace

TEST(PopupMenu, ButtonsAnswerTheirCodeThenZero)
{
    // The button is an index into the kind's button list: kind 2 has the codes 4, 1, 5, so button
    // 2 answers 5 and then 0. The background answers -1 alone, with no 0 after it.
    const MenuCase cases[] = {
        {2, 2, {5, 0}}, {1, 1, {2, 0}}, {3, 1, {3, 0}}, {2, 0, {4, 0}}, {1, 0, {1, 0}}, {2, -1, {-1}},
    };
    QWidget editor;
    editor.resize(768, 600);
    editor.show();
    for (const MenuCase& c : cases)
        EXPECT_EQ(runMenu(c, &editor), c.answers) << c.kind << " button " << c.button;
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.findChildren<PopupMenu*>().isEmpty());
}

TEST(PopupMenu, DrawnOverACard)
{
    QWidget editor;
    editor.resize(768, 600);
    editor.setStyleSheet(QStringLiteral("background: white;"));
    auto* card = new QLabel(&editor);
    card->setGeometry(30, 120, 708, 360);
    card->setStyleSheet(QStringLiteral("background: rgb(170, 200, 230); border: 1px solid gray;"));
    editor.show();
    // The card's corner menu, placed as the editor places it for a map.
    const QRectF rect(card->x() + 36, card->geometry().bottom() + 1 - 128 - 44, card->width() - 18, 80);
    auto* menu = new PopupMenu(editor.rect(), 2, rect, &editor);
    EXPECT_EQ(menu->buttons().size(), 3);
    (void)QTest::qWaitFor([&] { return ViewAnimation::alpha(menu) >= 1.0; }, 2000);
    // Grabbed after the wait for full opacity, so the menu is not pictured half faded in.
    save(&editor, QStringLiteral("popup_menu_over_card"));
}
