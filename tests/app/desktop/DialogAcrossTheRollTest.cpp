// A daily to-do with an alarm open in the editor, one of the editor's dialogs
// that act on the note opened, then the roll-forward (at midnight with the
// window open, at the return to the app the next day), then the dialog
// answered as a user answers it. The answer is for the note the dialog was
// opened for, yesterday's row: the editor stays on it while the dialog is
// open, and follows today's copy, which carries the rule and the alarm, once
// it is closed. Exactly one series repeats, and only its alarm is planned.

#include "AppFixture.h"
#include "DailyTodo.h"
#include "DayRoll.h"
#include "Eventually.h"
#include "PinnedClock.h"
#include "WriterGate.h"

#include "editor/content/NoteContent.h"
#include "editor/body/BodyDocument.h"
#include "editor/body/BodyObjects.h"
#include "calendar/options/AlarmSetting.h"
#include "calendar/options/RepeatSetting.h"
#include "calendar/options/TodoSetting.h"
#include "editor/info/TodoInfo.h"
#include "editor/info/TodoInfoTexts.h"
#include "toolkit/controls/GroupedTable.h"
#include "editor/popovers/ChangeDateTime.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/popovers/PopupMenu.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "platform/core/Clock.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/secrets/ServiceConfig.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "store/NoteAttachColumns.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/WheelPicker.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <functional>

namespace {

constexpr int kWelcome = 1;   // the sample note with a photo, a drawing and a map
// The pinned clock starts on this day and both tests roll it to 00:00:30 of 13 March, so a row due
// on kDay is yesterday's by then.
const QDate kDay(2031, 3, 12);

enum class Roll { Midnight, ReturnToTheApp };

// Turns a stored time into a whole day number in the local zone, so that days compare without
// their hours and can be added to: any moment of 12 March 2031 gives 2462938, and a week later is
// 2462945. A row without a date gives 0.
qint64 dayOf(std::optional<double> t)
{
    return t ? QDateTime::fromSecsSinceEpoch(qint64(*t)).date().toJulianDay() : 0;
}
QStringList photosOf(int idx) { return NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(idx)); }

// An address on this machine where nothing listens: port 0 lets the system pick a free port, which
// is given up again at once. The port has to be read before close(), since a closed server reports
// 0.
QString closedLocalUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Declared ahead because the two types need each other: the steps of a DialogCase take the
// fixture, and the fixture takes a DialogCase as its parameter.
class DialogAcrossTheRoll;

// One dialog as three steps around the roll: open runs before it, answer after it with the dialog
// still up, and expect once the editor is closed and the writes are settled. The name becomes part
// of the test's name, so it may hold only letters, digits and underscores, and the test body
// compares it with "DeleteNote".
struct DialogCase {
    const char* name;
    // Brings the dialog up over the to-do shown in the editor.
    std::function<void(DialogAcrossTheRoll&)> open;
    // Answers it as the user does.
    std::function<void(DialogAcrossTheRoll&)> answer;
    // What yesterday's row (none when deleted) and today's copy hold then.
    std::function<void(DialogAcrossTheRoll&, const std::optional<Data_Note>& old, const Data_Note& copy)> expect;
};

// The steps in kDialogs are plain lambdas, not members, so the fixture helpers they call are made
// public here, along with the fields that carry values from one step to the next.
class DialogAcrossTheRoll : public AppFixture,
                            public ::testing::WithParamInterface<std::tuple<DialogCase, Roll>> {
public:
    using AppFixture::alerts;
    using AppFixture::chooseInFolderChooser;
    using AppFixture::editor;
    using AppFixture::pressEscape;
    using AppFixture::shownPopover;
    using AppFixture::tap;
    using AppFixture::top;
    using AppFixture::wheel;

    // Null both when no popover is up and when the one shown holds something other than a
    // navigation stack. The answers use this to tell that a dialog went away during the roll.
    NavController* shownNav() const
    {
        Popover* pop = shownPopover();
        return pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
    }
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    // A tap on the corner of the photo card (its menu), the body turned by
    // the wheel until it shows.
    void tapPhotoMenu()
    {
        // Finds the first photo in the body by walking its positions. Plain text has no object
        // type, and checkboxes are objects too, so both are ruled out before the kind is asked
        // for. Without a photo pos stays -1 and the assertion below stops the step.
        const BodyDocument& doc = static_cast<SingleViewBody*>(editor()->body())->document();
        int pos = -1;
        for (int p = 0; p < doc.length() && pos < 0; ++p) {
            const QTextCharFormat f = doc.objectAt(p);
            if (f.objectType() != QTextFormat::NoObject && !BodyObjects::isCheckbox(f)
                && BodyObjects::kind(f) == NoteContent::KindPhoto)
                pos = p;
        }
        ASSERT_GE(pos, 0);
        // A text line knows its place only within its block, so the position is made relative to
        // the block and the line's rectangle is then moved by the block's corner. The result is in
        // document coordinates, which scrolling does not change.
        QTextDocument* text = bodyEdit()->document();
        const QTextBlock b = text->findBlock(pos);
        const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
        const QRectF lr = line.rect().translated(text->documentLayout()->blockBoundingRect(b).topLeft());
        const QPointF at(lr.right() - 27, lr.bottom() - 19);
        QWidget* viewport = bodyEdit()->viewport();
        // Document to viewport coordinates, worked out afresh at each call because the wheel
        // changes the scroll value: a point at 900 shows at 400 once the body is scrolled by 500.
        auto shown = [&] { return (at - QPointF(0, bodyEdit()->verticalScrollBar()->value())).toPoint(); };
        // One notch down at a time until the point is at least 20 pixels above the lower edge. The
        // limit of 40 notches ends the loop if the body cannot scroll that far, and the check
        // after it catches that.
        for (int i = 0; i < 40 && shown().y() > viewport->height() - 20; ++i)
            wheel(viewport, viewport->rect().center(), QPoint(0, -120));
        ASSERT_TRUE(viewport->rect().contains(shown()));
        // The click goes to the window, not straight to the viewport, so Qt delivers it to
        // whatever lies on top at that point, as it would a real one.
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(top(), shown()));
        QCoreApplication::processEvents();
    }

    int folder = 0;             // "Harbor", for the folder chooser
    int welcomeFolder = 0;      // where the to-do was
    qint64 madeDay = 0;         // the to-do's own date
    qint64 pickedDay = 0;       // the day the date popover was turned to

protected:
    // A member is built before SetUp runs, so whatever SetUp starts already reads the pinned day.
    PinnedClock pinned{kDay};

    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The sample note holds a map, and with this address its tiles are asked for at a closed
        // local port, so the test needs no map server. The braces stay in the text as they are,
        // because the port was filled in before the two parts were joined.
        ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("map/tile_standard"),
                                            closedLocalUrl() + QStringLiteral("/{z}/{x}/{y}.png")));
    }

    // "Welcome" made a daily to-do from today with its alarm at 9:00,
    // planned as a save plans it.
    void makeWelcomeADailyTodo()
    {
        // Changes the existing row where storeDailyTodo inserts a new one, with the same rule and
        // alarm. The row is updated first and the alarm planned from the same values. The note's
        // creation date is left alone, so madeDay is the date it came with and need not be its due
        // day.
        std::optional<Data_Note> w = gDBAccess->getNoteWithIdx(kWelcome);
        ASSERT_TRUE(w);
        w->setValueForName(QStringLiteral("notetype"), QStringLiteral("1"));
        w->setNodate(0);
        w->setDuedate(double(QDateTime(kDay, QTime(0, 0)).toSecsSinceEpoch()));
        w->setExtraint1(1);
        w->setRepeatmode(1);
        w->setRepeatunit(0);
        w->setRepeatcount(1);
        w->setAlarm(true);
        w->setAlarmvalunit(0);
        w->setAlarmvalcount(kNineOClock);
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*w, false));
        gFunction->rescheduleAlarmForNote(*w);
        welcomeFolder = w->folderidx();
        madeDay = dayOf(w->createdate());
    }
    // The notes that repeat.
    static QList<int> repeating()
    {
        // Asks the store for each idx from 1 to 199 and skips those without a row, so a test must
        // keep its rows below 200. The result is in ascending order.
        QList<int> out;
        for (int idx = 1; idx < 200; ++idx)
            if (const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx); n && n->repeatmode() != 0)
                out << idx;
        return out;
    }
    // -1 stands for no editor or an editor without a note, so it differs from the idx of a stored
    // row.
    int shownIdx() const { return editor() && editor()->memoData() ? editor()->memoData()->idx() : -1; }
};

const DialogCase kDialogs[] = {
    {"DeleteNote",
     [](DialogAcrossTheRoll& t) {
         t.tap(t.editor()->button(QStringLiteral("settings")));
         Popover* pop = nullptr;
         // The pointer is assigned inside the condition, so each new try looks again and the last
         // one leaves the popover found in pop. A fatal failure here leaves only the lambda, which
         // is why the test wraps its calls to the steps in ASSERT_NO_FATAL_FAILURE.
         ASSERT_EVENTUALLY((pop = t.shownPopover()) != nullptr);
         NoteSettingMenuCtrl* menu = pop->findChild<NoteSettingMenuCtrl*>();
         ASSERT_NE(menu, nullptr);
         t.tap(menu->deleteButton());
         ASSERT_EVENTUALLY(t.alerts.count() == 1);
     },
     [](DialogAcrossTheRoll& t) {
         ASSERT_EQ(t.alerts.count(), 1);
         // Answer 0 is the one that confirms: the row has to be gone afterwards.
         t.alerts.answer(0);
     },
     [](DialogAcrossTheRoll&, const std::optional<Data_Note>& old, const Data_Note&) {
         EXPECT_FALSE(old.has_value()) << "yesterday's row was kept";
     }},
    {"FolderChooser",
     [](DialogAcrossTheRoll& t) {
         t.tap(t.editor()->folderButton());
         NavController* nav = nullptr;
         // Waiting for the animation to end too means that the roll meets a dialog at rest.
         ASSERT_EVENTUALLY((nav = t.shownNav()) != nullptr && !nav->isAnimating());
     },
     [](DialogAcrossTheRoll& t) {
         // Checked first, because the next line hands the stack on and would otherwise work on a
         // null pointer.
         ASSERT_NE(t.shownNav(), nullptr) << "the folder chooser closed by itself";
         t.chooseInFolderChooser(t.shownNav(), t.folder);
     },
     [](DialogAcrossTheRoll& t, const std::optional<Data_Note>& old, const Data_Note& copy) {
         ASSERT_TRUE(old.has_value());
         EXPECT_EQ(old->folderidx(), t.folder) << "yesterday's row was not moved";
         // The copy was made before the answer, so it has to stay in the folder the to-do came
         // from. Finding it in Harbor would mean that the answer went to the wrong row.
         EXPECT_EQ(copy.folderidx(), t.welcomeFolder) << "today's copy was moved";
     }},
    {"DatePopover",
     [](DialogAcrossTheRoll& t) {
         t.tap(t.editor()->dateButton());
         NavController* nav = nullptr;
         ASSERT_EVENTUALLY((nav = t.shownNav()) != nullptr && !nav->isAnimating());
         auto* date = qobject_cast<ChangeDateTime*>(nav->root());
         ASSERT_NE(date, nullptr);
         WheelPicker* days = date->datePicker()->wheel();
         // Seven notches of 120 in a single turn move the day column on by seven days, which is
         // why the picked day is madeDay + 7.
         t.wheel(days, days->columnRect(2).center(), QPoint(0, -120 * 7));
         t.pickedDay = t.madeDay + 7;
     },
     [](DialogAcrossTheRoll& t) {
         ASSERT_NE(t.shownNav(), nullptr) << "the date popover closed by itself";
         // The right button accepts the date. Until it is tapped the turned wheel is only a pick
         // in the popover, so the roll happens between the pick and its storing.
         t.tap(t.shownNav()->rightButton());
     },
     [](DialogAcrossTheRoll& t, const std::optional<Data_Note>& old, const Data_Note& copy) {
         ASSERT_TRUE(old.has_value());
         EXPECT_EQ(dayOf(old->createdate()), t.pickedDay) << "the date picked is not yesterday's row's";
         EXPECT_EQ(dayOf(copy.createdate()), t.madeDay) << "today's copy took the date";
     }},
    {"PhotoMenuDelete",
     [](DialogAcrossTheRoll& t) {
         ASSERT_NO_FATAL_FAILURE(t.tapPhotoMenu());
         PopupMenu* menu = nullptr;
         ASSERT_EVENTUALLY((menu = t.editor()->pictureMenu()) != nullptr);
         // Makes sure that index 1 exists and that the menu is the one with two entries before its
         // second button is pressed.
         ASSERT_EQ(menu->buttons().size(), 2);
         t.tap(menu->buttons().at(1));   // Delete
         ASSERT_EVENTUALLY(t.alerts.count() == 1);
     },
     [](DialogAcrossTheRoll& t) {
         ASSERT_EQ(t.alerts.count(), 1);
         t.alerts.answer(0);
     },
     [](DialogAcrossTheRoll&, const std::optional<Data_Note>& old, const Data_Note& copy) {
         ASSERT_TRUE(old.has_value());
         EXPECT_TRUE(photosOf(old->idx()).isEmpty()) << "yesterday's row kept its photo";
         // The roll gave the copy the photo as well, so deleting it from yesterday's row must
         // leave exactly one here.
         EXPECT_EQ(photosOf(copy.idx()).size(), 1) << "today's copy lost its photo";
     }},
    {"NoteSettings",
     [](DialogAcrossTheRoll& t) {
         t.tap(t.editor()->button(QStringLiteral("settings")));
         ASSERT_EVENTUALLY(t.shownPopover() != nullptr);
     },
     [](DialogAcrossTheRoll& t) {
         ASSERT_NE(t.shownPopover(), nullptr) << "the note settings closed by itself";
         // Escape closes the popover without choosing anything. This case changes no value of its
         // own and rests on the checks the test makes for each dialog.
         t.pressEscape();
     },
     [](DialogAcrossTheRoll&, const std::optional<Data_Note>& old, const Data_Note&) {
         ASSERT_TRUE(old.has_value());
     }},
};

// Joins both parameters into a name such as DatePopover_Midnight. The names must differ from one
// another, and a slash or a blank would be refused.
std::string caseName(const ::testing::TestParamInfo<std::tuple<DialogCase, Roll>>& info)
{
    return std::string(std::get<0>(info.param).name)
        + (std::get<1>(info.param) == Roll::Midnight ? "_Midnight" : "_ReturnToTheApp");
}

} // namespace

TEST_P(DialogAcrossTheRoll, TheAnswerIsForTheRowItWasOpenedForAndTheSeriesGoesOn)
{
    const DialogCase& c = std::get<0>(GetParam());
    const Roll roll = std::get<1>(GetParam());
    // Starts from an empty plan, so that alarms planned before the test cannot be taken for those
    // of the series.
    gFunction->notificationScheduler().cancelAllLocalNotifications();
    folder = gDBAccess->insertFolderWithTitle(QStringLiteral("Harbor"), {}, {}, 0, 0, false, 0, 16, 0, 1, 0, 0, true,
                                              0, 0, 0x1111);
    ASSERT_GT(folder, 0);
    // The folder went straight into the store, so the panel is told to read its folders again.
    folders()->refreshAllFoldeInfo();
    ASSERT_NO_FATAL_FAILURE(makeWelcomeADailyTodo());
    ASSERT_TRUE(openFromList(kWelcome));
    ASSERT_EVENTUALLY(shownIdx() == kWelcome && !editor()->isSaving());

    ASSERT_NO_FATAL_FAILURE(c.open(*this));

    const QDate next = kDay.addDays(1);
    const double pastMidnight = double(QDateTime(next, QTime(0, 0, 30)).toSecsSinceEpoch());
    // The last argument matters only for the return to the app: there the clock moves on only
    // after the save started by leaving has finished, or there is no editor left to save.
    ASSERT_NO_FATAL_FAILURE(rollDayTo(*app, pastMidnight, roll == Roll::Midnight, [this] { return !editor() || !editor()->isSaving(); }));
    // The roll is done when the rule has moved from the opened row to a new one. The size is
    // tested first because first() must not be called on an empty list.
    ASSERT_EVENTUALLY(repeating().size() == 1 && repeating().first() != kWelcome);
    const int copyIdx = repeating().first();

    // The dialog still open: the editor stays on the row it asks about.
    QTest::qWait(300);
    // That something does not happen cannot be polled for, so the test waits a fixed time first.
    // With the window open the watcher looks within 20 ms, so 300 ms gives the editor ample time
    // to leave the row if it were going to.
    EXPECT_EQ(shownIdx(), kWelcome) << "the editor left the row its open dialog asks about";
    shot(QStringLiteral("dialog-across-the-roll-%1").arg(QString::fromLatin1(c.name)));

    ASSERT_NO_FATAL_FAILURE(c.answer(*this));
    // Then it follows the to-do that repeats (unless its row went).
    if (std::string(c.name) != "DeleteNote") {
        ASSERT_EVENTUALLY(shownIdx() == copyIdx && !editor()->isSaving());
    } else {
        // With its row deleted the editor may show another note or none. Both pass, since
        // shownIdx() is -1 without a note.
        ASSERT_EVENTUALLY(shownIdx() != kWelcome);
    }
    if (editor() && editor()->memoData()) {
        tap(editor()->backButton());
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
        ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    }
    // The rows below are read straight from the store, so writes still under way have to finish
    // first.
    writesSettled();

    const std::optional<Data_Note> old = gDBAccess->getNoteWithIdx(kWelcome);
    const std::optional<Data_Note> copy = gDBAccess->getNoteWithIdx(copyIdx);
    ASSERT_TRUE(copy) << "today's copy, the to-do that repeats, is gone";
    ASSERT_NO_FATAL_FAILURE(c.expect(*this, old, *copy));

    // Yesterday's row keeps its day without rule and alarm; the copy repeats
    // every day from today with its alarm, the only one planned.
    if (old) {
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(*old->duedate())).date(), kDay);
        EXPECT_EQ(old->repeatmode(), 0);
        EXPECT_FALSE(old->alarm());
        EXPECT_EQ(old->notetype(), 1);
    }
    EXPECT_EQ(copy->notetype(), 1);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(copy->duedate().value_or(0))).date(), next);
    EXPECT_EQ(copy->repeatmode(), 1);
    EXPECT_EQ(copy->repeatunit(), 0);
    EXPECT_TRUE(copy->alarm());
    EXPECT_EQ(copy->alarmvalcount(), kNineOClock);
    // Comparing the whole list catches a second copy as well as a rule left behind on yesterday's
    // row.
    EXPECT_EQ(repeating(), QList<int>{copyIdx});
    // Waits for the old alarm to go and the new one to be planned. It also guarantees the one
    // entry that first() needs below.
    ASSERT_EVENTUALLY(alarmsOf(kWelcome).isEmpty() && alarmsOf(copyIdx).size() == 1);
    EXPECT_EQ(alarmsOf(copyIdx).first().fireDay, next);
    // The alarm value is 540 minutes after midnight, which is 9:00 on the new day.
    EXPECT_EQ(alarmsOf(copyIdx).first().fireTime, QTime(9, 0));
    EXPECT_TRUE(alerts.isEmpty());
}

// Five dialogs times two ways of rolling the day give ten tests.
INSTANTIATE_TEST_SUITE_P(EachDialog, DialogAcrossTheRoll,
                         ::testing::Combine(::testing::ValuesIn(kDialogs),
                                            ::testing::Values(Roll::Midnight, Roll::ReturnToTheApp)),
                         caseName);

// ---- a repeat or alarm pick in the open options, carried to today's copy

namespace {

enum class Pick { RepeatOff, AlarmOff };

// At midnight only: leaving the app stores the picks made so far on the row
// they were made on, before the roll at the return.
class PickShownAcrossTheRoll : public AppFixture, public ::testing::WithParamInterface<Pick> {
protected:
    PinnedClock pinned{kDay};

    // Null without an editor, and also when the info panel shown is not the one for a to-do.
    TodoInfo* todoPanel() const { return editor() ? dynamic_cast<TodoInfo*>(editor()->infoPanel()) : nullptr; }
    // The panel's options as the user opens them, then the row (1 repeat,
    // 2 alarm) pressed: the options' stack, its row's editor on top.
    NavController* openOptionsRow(int row)
    {
        // Each step that fails returns null instead of asserting, because gtest's fatal assertions
        // work only in functions returning void. The caller asserts on the result.
        TodoInfo* panel = todoPanel();
        if (!panel)
            return nullptr;
        tap(panel);
        if (!QTest::qWaitFor([this] { return todoPanel() && todoPanel()->optionsShown(); }, kEventuallyMs))
            return nullptr;
        auto* nav = qobject_cast<NavController*>(todoPanel()->popoverController()->content());
        if (!nav || !QTest::qWaitFor([nav] { return !nav->isAnimating(); }, kEventuallyMs))
            return nullptr;
        auto* options = qobject_cast<TodoSetting*>(nav->root());
        if (!options)
            return nullptr;
        GroupedTable* table = options->table();
        (void)table->viewport()->grab();
        // The row's centre is in viewport coordinates and the click is sent to the window, so the
        // point is mapped to the window first.
        const QPoint place = table->viewport()->mapTo(top(), table->rowRect(TableIndex{0, row}).center());
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, place);
        QCoreApplication::processEvents();
        // Depth 2 means that the row's own editor lies above the options, so top() of the returned
        // stack is that editor.
        if (!QTest::qWaitFor([nav] { return nav->depth() == 2 && !nav->isAnimating(); }, kEventuallyMs))
            return nullptr;
        return nav;
    }
};

} // namespace

TEST_P(PickShownAcrossTheRoll, TheCopyShowsWhatItWillStore)
{
    const Pick pick = GetParam();
    gFunction->notificationScheduler().cancelAllLocalNotifications();
    const int idx = storeDailyTodo(typedItem(1, QStringLiteral("water the plants")), kDay,
                                   QStringLiteral("water the plants\nthe front garden"));
    ASSERT_GT(idx, 0);
    ASSERT_TRUE(openFromList(idx));
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->memoData()->idx() == idx && todoPanel());

    NavController* nav = openOptionsRow(pick == Pick::RepeatOff ? 1 : 2);
    ASSERT_TRUE(nav);
    if (pick == Pick::RepeatOff) {
        // The cast also proves that the row pressed was the right one: another row's editor gives
        // null and stops the test.
        auto* repeat = qobject_cast<RepeatSetting*>(nav->top());
        ASSERT_TRUE(repeat);
        tap(repeat->noneButton());
    } else {
        auto* alarm = qobject_cast<AlarmSetting*>(nav->top());
        ASSERT_TRUE(alarm);
        tap(alarm->noneButton());
    }

    Clock::setFixed(double(QDateTime(kDay.addDays(1), QTime(0, 0, 30)).toSecsSinceEpoch()));
    app->dayChangeWatcher()->setLongestWait(20);
    // The store numbers rows in sequence and the test inserts nothing after the to-do, so the copy
    // made by the roll gets the next idx.
    const int copyIdx = idx + 1;
    // Unlike the dialogs above, open options do not hold the editor on yesterday's row: they close
    // by themselves and the editor moves to the copy.
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->memoData()->idx() == copyIdx && todoPanel()
                      && !todoPanel()->optionsShown() && !editor()->isSaving());

    // The panel shows the pick the next save stores.
    const Data_Note shownNote = *editor()->memoData();
    // Only the picked setting may be off: RepeatOff leaves the alarm on, and AlarmOff leaves the
    // rule in place.
    EXPECT_EQ(shownNote.repeatmode() != 0, pick != Pick::RepeatOff);
    EXPECT_EQ(shownNote.alarm(), pick != Pick::AlarmOff);
    const TodoTexts shown = todoPanel()->todoTexts();
    const TodoTexts stored = TodoInfoTexts::todo(shownNote, false);
    // Compares the texts on the panel with those worked out from the note, so a panel still
    // showing the values from before the pick fails even if the note is right.
    EXPECT_EQ(shown.repeat.toStdString(), stored.repeat.toStdString());
    EXPECT_EQ(shown.alarm.toStdString(), stored.alarm.toStdString());
    shot(QStringLiteral("pick-shown-across-the-roll"));

    tap(editor()->backButton());
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    writesSettled();
    const std::optional<Data_Note> copy = gDBAccess->getNoteWithIdx(copyIdx);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->repeatmode() != 0, pick != Pick::RepeatOff);
    EXPECT_EQ(copy->alarm(), pick != Pick::AlarmOff);
    // The texts read from the open panel are held against the stored row: what the user saw before
    // going back is what was saved.
    EXPECT_EQ(TodoInfoTexts::todo(*copy, false).repeat.toStdString(), shown.repeat.toStdString());
    EXPECT_EQ(TodoInfoTexts::todo(*copy, false).alarm.toStdString(), shown.alarm.toStdString());
}

INSTANTIATE_TEST_SUITE_P(OptionsOpenAtMidnight, PickShownAcrossTheRoll, ::testing::Values(Pick::RepeatOff, Pick::AlarmOff),
                         [](const ::testing::TestParamInfo<Pick>& info) {
                             return std::string(info.param == Pick::RepeatOff ? "RepeatOff" : "AlarmOff");
                         });
