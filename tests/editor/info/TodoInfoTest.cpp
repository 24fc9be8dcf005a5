/*
 * Checks the information panel above a note: the texts it derives for to-dos, anniversaries and
 * diary entries, how it talks to the editor, and how it is painted. A shared environment fixes the
 * clock and the time zone first, since the texts depend on both. A fake editor records the panel's
 * codes and reacts to some of them, which is what opens the options and gives the panel its new
 * size. The painting tests read pixels of a grabbed panel. The last tests drive the repeat options
 * and follow the due date in the note that panel and options share.
 */
#include "TempHome.h"

#include "calendar/options/TodoSetting.h"
#include "editor/info/TodoInfo.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace {

// 2024-03-15 10:00 in Asia/Seoul.
constexpr double kNow = 1710464400.0;
// A due date that stands for "some day": the panel gives it a state and an icon of its own and no
// date text.
constexpr double kSomeDay = 10000000000.0;

// Gives the epoch seconds of a wall-clock time in Seoul, whatever zone the machine is in.
// seoul(2024, 3, 15, 10, 0) is 1710464400, the same as kNow.
double seoul(int y, int mo, int d, int h, int mi)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Asia/Seoul")).toSecsSinceEpoch());
}

// Sets up the global toolkit object and settings once for all tests of the program. Zone and clock
// come before resetToday and resetYearTimeCount, so that what those two work out belongs to 15
// March 2024 in Seoul.
class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!gFunction)
            gFunction = new Function();
        gFunction->setDeviceTimeZoneId(QStringLiteral("Asia/Seoul"));
        gFunction->resetTimeZone();
        Clock::setFixed(kNow);
        gFunction->resetToday();
        gFunction->resetYearTimeCount();
        gSettings.clear();
        // Without transitions, a popover's closing can be checked right after the call that causes
        // it.
        gSettings.animateTransitions = false;
    }
    void TearDown() override
    {
        Clock::reset();
        delete gFunction;
        gFunction = nullptr;
    }
};
// Registered while globals are initialised, before the tests run. GoogleTest takes ownership of
// the object, so it must not be deleted here.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new Env);

// Stands in for the editor. It notes each code before reacting, so codes sent during the reaction
// are listed after their cause. Code 4 opens the options; codes 1 and 2 give the panel the height
// it now asks for. While panel is null it just records.
struct FakeEditor : TodoInfoDelegate {
    QList<int> codes;
    TodoInfo* panel = nullptr;
    void Response_TempleteInfo(int code) override
    {
        codes << code;
        if (code == 4 && panel)
            panel->showSetting(0);
        if (panel && (code == 2 || code == 1))
            panel->resize(728, panel->getHeight());
    }
};

// A to-do is note type 1. With nodate 1 it counts as undated even though a due value such as 0 is
// passed.
Data_Note todo(std::optional<double> due, int nodate = 0)
{
    Data_Note n;
    n.setNoteType(1);
    n.setNodate(nodate);
    n.setDuedate(due);
    return n;
}

// An anniversary is note type 3. extraint1 is 1, the value the weekday test gives its all-day
// to-dos.
Data_Note anni(double due)
{
    Data_Note n;
    n.setNoteType(3);
    n.setNodate(0);
    n.setDuedate(due);
    n.setExtraint1(1);
    return n;
}

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

void save(QWidget* w, const QString& name)
{
    // Lets pending layout and paint events run, so the picture shows the settled window.
    QCoreApplication::processEvents();
    const QString path = testOutputDir(QStringLiteral("editor")) + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(w->grab().save(path)) << path.toStdString();
}

// The toolkit object of another locale for a scope (ICU's default locale is
// what a new one takes), then the one before it again.
class LocaleFunction {
public:
    // Remembers the current object and locale, then sets the new locale before creating the
    // Function, because the locale is read at creation. Zone, today and year count are set up
    // again, since the new object has none of the environment's settings.
    explicit LocaleFunction(const char* locale) : saved_(gFunction), before_(icu::Locale::getDefault())
    {
        UErrorCode e = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), e);
        gFunction = new Function();
        gFunction->setDeviceTimeZoneId(QStringLiteral("Asia/Seoul"));
        gFunction->resetTimeZone();
        gFunction->resetToday();
        gFunction->resetYearTimeCount();
    }
    ~LocaleFunction()
    {
        // Deletes the temporary object alone; the saved one was kept alive and becomes current
        // again. Scopes must therefore end in the reverse order of their start.
        delete gFunction;
        gFunction = saved_;
        UErrorCode e = U_ZERO_ERROR;
        icu::Locale::setDefault(before_, e);
    }

private:
    Function* saved_;
    icu::Locale before_;
};

} // namespace

TEST(TodoInfoTexts, ToDoStates)
{
    struct Case {
        const char* name;
        Data_Note note;
        QString state, dday, icon;
        bool hasDate;
    };
    Data_Note doneUndated = todo(0, 1);
    // Both undated and done: the done state has to win over the "no date" text.
    doneUndated.setChecked(1);
    const QList<Case> cases = {
        {"no date", todo(0, 1), L("22_02"), {}, {}, false},
        {"some day", todo(kSomeDay), L("22_03"), {}, QStringLiteral("check_alarm_someday.png"), false},
        {"earlier today", todo(seoul(2024, 3, 15, 8, 0)), L("22_04"), {}, QStringLiteral("check_alarm_overdue.png"), true},
        {"three days ago", todo(seoul(2024, 3, 12, 8, 0)), L("22_04"), QStringLiteral("D + 3"),
         QStringLiteral("check_alarm_overdue.png"), true},
        {"1000 days ago", todo(seoul(2024, 3, 15, 8, 0) - 1000 * 86400.0), L("22_04"), QStringLiteral("D+1000"),
         QStringLiteral("check_alarm_overdue.png"), true},
        {"later today", todo(seoul(2024, 3, 15, 18, 0)), L("22_05"), {}, QStringLiteral("check_alarm_set.png"), true},
        {"tomorrow", todo(seoul(2024, 3, 16, 18, 0)), L("22_06"), {}, QStringLiteral("check_alarm_set.png"), true},
        {"done undated", doneUndated, L("22_01"), {}, {}, false},
    };
    for (const Case& c : cases) {
        const TodoTexts t = TodoInfoTexts::todo(c.note, false);
        EXPECT_EQ(t.dueState, c.state) << c.name;
        // The count is in calendar days, the 12th to the 15th giving 3, and stays empty for
        // earlier today. Up to three digits would fit the spaced form "D + 3"; the four-digit case
        // expects "D+1000" without spaces.
        EXPECT_EQ(t.dday, c.dday) << c.name;
        EXPECT_EQ(t.dateIcon, c.icon) << c.name;
        EXPECT_EQ(!t.dateText.isEmpty(), c.hasDate) << c.name;
    }
    Data_Note later = todo(seoul(2024, 3, 20, 18, 0));
    // From the 15th to the 20th is 5 days, and that figure has to appear in the state.
    EXPECT_TRUE(TodoInfoTexts::todo(later, false).dueState.contains(QLatin1Char('5')));
    // The status has a text and an icon of its own, separate from the due state and its icon.
    later.setStatus(-20);
    EXPECT_EQ(TodoInfoTexts::todo(later, false).status, L("37_11"));
    EXPECT_EQ(TodoInfoTexts::todo(later, false).statusIcon, QStringLiteral("check_alarm_cancel.png"));
}

TEST(TodoInfoTexts, Anniversaries)
{
    struct Case {
        const char* name;
        double due;
        QString figure;
        int size;
        bool red;
        double alpha;
    };
    // Today is a word, set smaller at 160 than the figures at 220. The 5th and the 25th both lie
    // ten days from the 15th and show the same "10"; just the alpha of 0.3 marks the past one. Red
    // covers today and tomorrow.
    for (const Case& c : {Case{"today", seoul(2024, 3, 15, 0, 0), L("22_08").toUpper(), 160, true, 1.0},
                          Case{"tomorrow", seoul(2024, 3, 16, 0, 0), QStringLiteral("1"), 220, true, 1.0},
                          Case{"in ten days", seoul(2024, 3, 25, 0, 0), QStringLiteral("10"), 220, false, 1.0},
                          Case{"past", seoul(2024, 3, 5, 0, 0), QStringLiteral("10"), 220, false, 0.3}}) {
        const AnniTexts a = TodoInfoTexts::anniversary(anni(c.due));
        EXPECT_EQ(a.bigFigure, c.figure) << c.name;
        EXPECT_EQ(a.figureSize, c.size) << c.name;
        EXPECT_EQ(a.red, c.red) << c.name;
        EXPECT_DOUBLE_EQ(a.alpha, c.alpha) << c.name;
    }
}

TEST(TodoInfoTexts, DiaryYearsWeatherAndMood)
{
    Data_Note d;
    d.setNoteType(4);
    d.setCreatedate(seoul(2024, 3, 10, 21, 0));
    // extraint1 picks the weather and extraint2 the mood, each from its own numbering: 9 is sunny
    // here as weather, and angry below as a mood.
    d.setExtraint1(9);
    d.setExtraint2(10);
    DiaryTexts t = TodoInfoTexts::diary(d);
    EXPECT_EQ(t.day, QStringLiteral("10"));
    // The year is left out for an entry of the current year, 2024 by the fixed clock, and added in
    // brackets for 2021.
    EXPECT_FALSE(t.month.contains(QStringLiteral("(")));
    EXPECT_EQ(t.weatherImage, QStringLiteral("diary_w_sunny.png"));
    EXPECT_EQ(t.moodImage, QStringLiteral("diary_f_happy.png"));
    d.setCreatedate(seoul(2021, 7, 1, 9, 0));
    d.setExtraint1(3);
    d.setExtraint2(9);
    t = TodoInfoTexts::diary(d);
    EXPECT_TRUE(t.month.endsWith(QStringLiteral("(2021)")));
    EXPECT_EQ(t.weatherImage, QStringLiteral("diary_w_rainy.png"));
    EXPECT_EQ(t.moodImage, QStringLiteral("diary_f_angry.png"));
}

TEST(TodoInfo, TapOnUndatedGrowsAndCancelShrinks)
{
    // Declared before the panel, so the panel is destroyed first and takes itself out of its
    // parent. In the other order the window would try to delete an object on the stack.
    QWidget window;
    window.resize(768, 700);
    Data_Note n = todo(0, 1);
    FakeEditor editor;
    TodoInfo panel(n, &editor, &window);
    // Can be set only now, since the panel needs the editor in its constructor.
    editor.panel = &panel;
    panel.setGeometry(20, 0, 728, panel.getHeight());
    window.show();
    EXPECT_EQ(panel.getHeight(), 90);
    panel.OnSetting();
    // The undated to-do's compact panel grows from 90 to 170 as soon as the options open, before a
    // date has been chosen.
    EXPECT_EQ(panel.getHeight(), 170);
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.popoverController());
    auto* screen = qobject_cast<TodoSetting*>(panel.settingScreen());
    ASSERT_TRUE(screen);
    // A second tap does not open another popover.
    Popover* first = panel.popoverController();
    panel.OnSetting();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.popoverController(), first);
    screen->cancelSetting();
    // Nothing was chosen, so the to-do is still undated and the panel goes back to its compact
    // height.
    EXPECT_EQ(panel.getHeight(), 90);
    EXPECT_FALSE(panel.popoverController());
    EXPECT_EQ(editor.codes, (QList<int>{4, 2, 4, 2, 2}));
}

TEST(TodoInfo, AnswersOfTheOptions)
{
    Data_Note n = todo(seoul(2024, 3, 1, 9, 0));
    n.setRepeatmode(1);
    n.setRepeatunit(0);
    n.setRepeatcount(1);
    // Its panel pointer stays null, so the codes are recorded without opening options or resizing.
    FakeEditor editor;
    TodoInfo panel(n, &editor);
    EXPECT_EQ(panel.todoTexts().dueState, L("22_04"));
    // A repeat change rolls the due date on and redraws its state.
    panel.Response_TodoSetting(3);
    // The panel works on the caller's note and not on a copy, so the rolled date can be read from
    // n.
    EXPECT_GE(n.duedate().value_or(0), kNow);
    EXPECT_NE(panel.todoTexts().dueState, L("22_04"));
    panel.Response_TodoSetting(5);
    panel.Response_TodoSetting(1);
    panel.Response_TodoSetting(9);
    // Four answers led to three codes, so not each answer of the options is passed on to the
    // editor.
    EXPECT_EQ(editor.codes, (QList<int>{2, 3, 1}));
    // The done box.
    panel.OnCheck();
    EXPECT_EQ(n.checked(), 1);
    EXPECT_EQ(panel.todoTexts().dueState, L("22_01"));
    EXPECT_EQ(editor.codes.last(), 0);
    // Diary answers.
    Data_Note d;
    d.setNoteType(4);
    d.setCreatedate(kNow);
    TodoInfo diary(d, &editor);
    // Both panels report to the same editor, so the to-do's codes have to go before the diary's
    // are compared.
    editor.codes.clear();
    diary.Response_DiarySetting(3);
    diary.Response_DiarySetting(5);
    EXPECT_EQ(editor.codes, QList<int>{3});
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(TodoInfo, DISABLED_PNG_Screenshots)
{
    // Takes the note by value, because the panel works on the object it is given. The delegate is
    // null, as no taps are sent.
    auto shot = [](Data_Note note, const QString& name) {
        QWidget window;
        window.resize(768, 420);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(236, 232, 222));
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        TodoInfo panel(note, nullptr, &window);
        panel.setGeometry(20, 0, 728, panel.getHeight());
        window.show();
        save(&window, name);
    };
    Data_Note full = todo(seoul(2024, 3, 12, 14, 0));
    full.setStatus(5);
    full.setRepeatmode(1);
    full.setRepeatcount(1);
    full.setAlarm(1);
    full.setAlarmvalunit(1);
    shot(full, QStringLiteral("todo_info_full"));
    Data_Note compact = todo(0, 1);
    compact.setStatus(-5);
    shot(compact, QStringLiteral("todo_info_compact"));
    Data_Note lunar = anni(seoul(2024, 3, 16, 0, 0));
    lunar.setExtraint2(1);
    lunar.setExtratext3(QStringLiteral("(음) 2024년 02월 07일"));
    lunar.setRepeatmode(1);
    shot(lunar, QStringLiteral("anni_info_lunar"));
    Data_Note diary;
    diary.setNoteType(4);
    diary.setCreatedate(seoul(2023, 11, 4, 20, 0));
    diary.setExtraint1(3);
    diary.setExtraint2(2);
    shot(diary, QStringLiteral("diary_info"));
}

TEST(TodoInfo, PopoverScreenshots)
{
    // The numbers are note types: 1 for a to-do, 3 for an anniversary.
    for (int kind : {1, 3}) {
        QWidget window;
        window.resize(768, 900);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(236, 232, 222));
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        Data_Note n = kind == 1 ? todo(seoul(2024, 3, 20, 15, 0)) : anni(seoul(2024, 4, 2, 0, 0));
        FakeEditor editor;
        TodoInfo panel(n, &editor, &window);
        editor.panel = &panel;
        panel.setGeometry(20, 0, 728, panel.getHeight());
        window.show();
        // The popover opens by way of the fake editor, which answers code 4 with showSetting, so
        // editor.panel must be set by now.
        panel.OnSetting();
        QCoreApplication::processEvents();
        ASSERT_TRUE(panel.popoverController());
        save(&window, kind == 1 ? QStringLiteral("todo_popover") : QStringLiteral("anni_popover"));
    }
}

// The mark before the due date ends before the date's first letter, on a
// narrow and a wide date alike (the done mark: coloured, the date grey).
TEST(TodoInfo, TheDateMarkLeavesTheDateWhole)
{
    // The two dates fall on 17 March and 12 April, which gives date texts of different width.
    const double day = 86400;
    struct Case {
        const char* name;
        double due;
        int checked;
    } cases[] = {
        {"done, in two days", kNow + 2 * day, 1},
        {"done, in four weeks", kNow + 28 * day, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data_Note n = todo(c.due);
        n.setChecked(c.checked);
        n.setStatus(5);   // in progress: its pill stands left of the date
        QWidget window;
        window.resize(768, 420);
        TodoInfo panel(n, nullptr, &window);
        panel.setGeometry(0, 0, 728, panel.getHeight());
        window.show();
        QCoreApplication::processEvents();
        const QImage img = panel.grab().toImage();
        // The mark is the rightmost coloured thing of the date's band (the
        // status pill lies further left); the date is grey. Between the
        // mark and the date's first letter lies at least one empty column.
        auto coloured = [](const QColor& px) {
            // Tells colour from grey by the spread of the channels: (200, 60, 60) has a spread of
            // 140 and counts as coloured, while (120, 120, 120) has 0.
            return std::max({px.red(), px.green(), px.blue()}) - std::min({px.red(), px.green(), px.blue()}) > 60;
        };
        int markRight = -1;
        // The scan covers rows 36 to 57 and starts at column 380, which leaves out the status pill
        // on the left.
        for (int y = 36; y < 58; ++y)
            for (int x = 380; x < 700; ++x)
                if (coloured(img.pixelColor(x, y)))
                    markRight = std::max(markRight, x);
        ASSERT_GE(markRight, 0) << "the mark is drawn";
        // Starts at the image's width, meaning nothing found; the check after the loops relies on
        // that.
        int textLeft = img.width();
        for (int y = 36; y < 58; ++y)
            for (int x = markRight + 1; x < 700; ++x)
                if (!coloured(img.pixelColor(x, y)) && img.pixelColor(x, y).lightness() < 150)
                    textLeft = std::min(textLeft, x);
        ASSERT_LT(textLeft, img.width()) << "the date is drawn";
        // With the mark ending at column 600, the date may start at 602 at the earliest, leaving
        // 601 free.
        EXPECT_GT(textLeft, markRight + 1);
    }
}

// The weekday of a diary entry shows whole, in scripts whose letters reach
// further below the line too: its lowest ink is where the same text drawn
// without any box has it.
TEST(TodoInfo, TheDiaryWeekdayIsNotCutAtTheBottom)
{
    for (const char* locale : {"en_US", "ko_KR"}) {
        SCOPED_TRACE(locale);
        // Declared before the panel and so destroyed after it: the panel has this locale's toolkit
        // object for its whole life.
        LocaleFunction function(locale);
        Data_Note diary;
        diary.setNoteType(4);
        diary.setCreatedate(seoul(2024, 3, 12, 20, 0));
        QWidget window;
        window.resize(768, 420);
        TodoInfo panel(diary, nullptr, &window);
        panel.setGeometry(0, 0, 728, panel.getHeight());
        window.show();
        QCoreApplication::processEvents();
        const DiaryTexts& t = panel.diaryTexts();
        ASSERT_FALSE(t.weekday.isEmpty());
        QFont dayFont;
        dayFont.setPixelSize(70);
        dayFont.setWeight(QFont::Light);
        QFont font;
        font.setPixelSize(24);
        // Repeats the panel's own layout: the weekday starts 70 to the right of the day number's
        // width. An advance of 78.6 gives left = 148 and right = 290. If the panel's fonts or
        // offsets change, these numbers must follow.
        const int left = int(QFontMetricsF(dayFont).horizontalAdvance(t.day)) + 70;
        const int right = left + 142;

        // The text alone, unclipped, where the panel places it.
        QImage alone(right + 10, 120, QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        {
            QPainter p(&alone);
            p.setFont(font);
            p.setPen(Qt::black);
            // The box is 20 high and the font 24, so clipping to the box could cut the letters.
            // TextDontClip draws them whole, centred around y = 50.
            p.drawText(QRectF(left, 40, 142, 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, t.weekday);
        }
        // Rows run downwards and each inked one replaces the last, so the result is the lowest, or
        // -1 if there is no ink. The caller supplies the test for ink, since one image is
        // transparent and the other has a background.
        auto lowestRow = [&](auto inked) {
            int lowest = -1;
            for (int y = 28; y <= 64; ++y)
                for (int x = left; x < right; ++x)
                    if (inked(x, y))
                        lowest = y;
            return lowest;
        };
        const int expected = lowestRow([&](int x, int y) { return qAlpha(alone.pixel(x, y)) > 128; });
        // Makes sure the reference text was really drawn, with ink below the top of its box at 40;
        // with -1 as the reference, the comparison below would always hold.
        ASSERT_GT(expected, 40);
        const QImage shot = panel.grab().toImage();
        const int got = lowestRow([&](int x, int y) { return shot.pixelColor(x, y).lightness() < 190; });
        // Ink further down than the reference is accepted; a cut letter would end higher up.
        EXPECT_GE(got, expected) << t.weekday.toStdString();
    }
}

// The repeat editor reports every tap; the due date the panel shows and the
// note holds is the rule's first occurrence at or after now, counted from the
// date the to-do came with, whatever order the days were tapped in. "Now" is
// Friday 15 March 2024, 10:00.
TEST(TodoInfo, AWeekdayRulesDueDateDoesNotDependOnTheOrderOfTheTaps)
{
    // The values are the numbers OnRepeatWeekday takes, with Monday as 0.
    enum Day { Mon = 0, Tue, Wed, Thu, Fri, Sat, Sun };
    struct Case {
        const char* name;
        double due;
        bool allDay;
        std::vector<int> taps;  // weekday buttons in the order pressed; a second press turns a day off
        double expected;
    };
    const double passed = seoul(2024, 3, 12, 9, 0);       // Tuesday, three days ago
    const double earlierToday = seoul(2024, 3, 15, 8, 0);  // today, an hour that has gone
    const double today = seoul(2024, 3, 15, 0, 0);        // today, all day: not passed
    const double future = seoul(2024, 3, 20, 9, 0);       // next Wednesday
    // For the first case, Monday alone gives the 18th. The Saturday tap must then move the date
    // back to the 16th, which works only if it counts from the original 12th. A date not yet
    // passed stays put even when its weekday is not in the rule, as with Wednesday the 20th.
    // Switching the last day off brings back the original date.
    const Case cases[] = {
        {"passed, Monday then Saturday", passed, false, {Mon, Sat}, seoul(2024, 3, 16, 9, 0)},
        {"passed, Saturday then Monday", passed, false, {Sat, Mon}, seoul(2024, 3, 16, 9, 0)},
        {"passed, Monday, Saturday, Monday off", passed, false, {Mon, Sat, Mon}, seoul(2024, 3, 16, 9, 0)},
        {"passed, Saturday, Monday, Saturday off", passed, false, {Sat, Mon, Sat}, seoul(2024, 3, 18, 9, 0)},
        {"passed, Sunday, Wednesday, Monday", passed, false, {Sun, Wed, Mon}, seoul(2024, 3, 17, 9, 0)},
        {"passed, Monday then off", passed, false, {Mon, Mon}, passed},
        {"an hour gone today, Monday then Saturday", earlierToday, false, {Mon, Sat}, seoul(2024, 3, 16, 8, 0)},
        {"an hour gone today, Saturday then Monday", earlierToday, false, {Sat, Mon}, seoul(2024, 3, 16, 8, 0)},
        {"an hour gone today, Friday then Monday", earlierToday, false, {Fri, Mon}, seoul(2024, 3, 18, 8, 0)},
        {"all day today, Monday then Saturday", today, true, {Mon, Sat}, today},
        {"all day today, Saturday then Monday", today, true, {Sat, Mon}, today},
        {"future, Monday then Saturday", future, false, {Mon, Sat}, future},
        {"future, Saturday then Monday", future, false, {Sat, Mon}, future},
    };
    for (const Case& c : cases) {
        Data_Note n = todo(c.due);
        n.setExtraint1(c.allDay ? 1 : 0);
        FakeEditor editor;
        TodoInfo panel(n, &editor);
        // Panel, options and repeat editor all work on the same note. A tap goes from the repeat
        // editor to the options, and from there to the panel.
        TodoSettingLogic options(n, &panel);
        options.prepareRow(int(TodoSettingLogic::Row::Repeat));
        RepeatSettingLogic repeat(n, &options);
        // The taps are sent one by one, so the date may be rolled several times before the final
        // check.
        for (int day : c.taps)
            repeat.OnRepeatWeekday(day);
        options.doneSetting();
        // A missing date becomes -1, which matches none of the expected values and so fails the
        // check.
        EXPECT_EQ(n.duedate().value_or(-1), c.expected) << c.name;
    }
}

// A date the user sets between rule changes is the new starting point; Cancel
// gives back the date and the rule the options opened with.
TEST(TodoInfo, ARuleRollsFromTheDateTheUserLastSetAndCancelRestoresIt)
{
    Data_Note n = todo(seoul(2024, 3, 12, 9, 0));
    FakeEditor editor;
    TodoInfo panel(n, &editor);
    TodoSettingLogic options(n, &panel);
    RepeatSettingLogic repeat(n, &options);
    repeat.OnRepeatWeekday(0);  // Monday: rolled to the 18th
    EXPECT_EQ(n.duedate().value_or(-1), seoul(2024, 3, 18, 9, 0));
    // An earlier date with another hour. The hour shows which start is used: counting from the
    // 12th would give Saturday at 9:00, while this date gives 14:00.
    options.changeDate(seoul(2024, 3, 11, 14, 0));
    repeat.OnRepeatWeekday(5);  // Saturday as well, from the 11th: the 16th
    EXPECT_EQ(n.duedate().value_or(-1), seoul(2024, 3, 16, 14, 0));
    // Goes back past both rule changes and the date set in between, to the state when the options
    // were made.
    options.cancelSetting();
    EXPECT_EQ(n.duedate().value_or(-1), seoul(2024, 3, 12, 9, 0));
    EXPECT_EQ(n.repeatmode(), 0);
}
