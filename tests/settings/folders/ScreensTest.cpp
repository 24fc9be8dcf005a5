// The folder settings screens driven offscreen: layout, the pickers pushed
// and folded back, the keypad paths, the plain folder chooser, and a picture
// of each screen.

#include "Eventually.h"
#include "FoldersFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderPickerScreens.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "settings/folders/FolderSettingsView_Calendar.h"
#include "settings/folders/SelectFolderDlg.h"
#include "settings/passcode/PasscodeSubView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/controls/SegmentControl.h"
#include "toolkit/controls/WheelPicker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace FolderSettings;

namespace {

// Pending layout and paint events run before the grab, so the picture shows the settled screen. A
// failed save is an EXPECT, not an ASSERT, so the test goes on and its remaining checks still
// count.
void savePng(QWidget* w, const QString& name)
{
    QCoreApplication::processEvents();
    const QString dir = testOutputDir(QStringLiteral("folders"));
    EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

// A navigation stack of the popover's size with a screen at its root.
struct Stack {
    // The height adds the bar to 460, which leaves the screen below it 320 x 460, and the geometry
    // checks in the tests rely on that size. Transitions are switched off before the first push,
    // so a test can look at the top screen straight after a push or a click.
    explicit Stack(NavScreen* root) : nav(root)
    {
        gSettings.animateTransitions = false;
        nav.resize(320, 460 + NavController::kBarHeight);
        nav.show();
        QCoreApplication::processEvents();
    }
    NavController nav;
};

// Keys are indexed by position: 0 to 8 hold the digits 1 to 9, 9 is the blank key and 10 holds the
// 0. So '7' clicks key 6 and '0' clicks key 10. The string may hold digits and nothing else, since
// the character is turned into an index without a check.
void tap(PasscodeView& v, const char* digits)
{
    for (const char* c = digits; *c; ++c) {
        const int d = *c - '0';
        QTest::mouseClick(v.key(d == 0 ? 10 : d - 1), Qt::LeftButton);
    }
}

// The folder carries its index and no other value set here. The dialog has to fetch title, colour
// and the rest from the store itself, which the check for the title "Projects" depends on.
Data_Folder folderWith(int idx)
{
    Data_Folder f;
    f.setIdx(idx);
    return f;
}

// Collects what a dialog reports to its owner, in order. In these tests a save gives (2, folder
// index), a delete (1, 0) and a Cancel (0, 0). The function from fn() holds a pointer to this
// object, so the object must stay alive and in place while a dialog can still call it.
struct Answers {
    QObject context;
    QList<QPair<int, int>> got;
    std::function<void(int, int)> fn() { return [this](int c, int i) { got.append({c, i}); }; }
};

} // namespace

// The keypad's animation switch is static and shared by the whole test program. It therefore goes
// off after the base set-up and on again before the base tear-down; left off, it would carry over
// into tests outside this fixture.
class FolderScreensTest : public FoldersTest {
protected:
    void SetUp() override
    {
        FoldersTest::SetUp();
        PasscodeSubView::setAnimationsEnabled(false);
    }
    void TearDown() override
    {
        PasscodeSubView::setAnimationsEnabled(true);
        FoldersTest::TearDown();
    }
};

// Runs a stored folder through both pages of the dialog. The calendar page is checked against a
// calendar hidden for this folder, a US locale and the delayed removal of a section.
TEST_F(FolderScreensTest, StoredFolderDialogBothPages)
{
    const int idx = addFolder(QStringLiteral("Projects"), 1, 0x1011111);
    ASSERT_TRUE(gDBAccess->addCalHide(idx, QStringLiteral("work")));
    const QLocale before;
    // The US locale is the default just while the dialog is built, and that is enough for the
    // holiday row expected further down. It is put back before the first check, so a failing
    // ASSERT cannot leave the changed locale to later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* dlg = new FolderSettingDlg(folderWith(idx), 0);
    QLocale::setDefault(before);
    Stack stack(dlg);
    EXPECT_EQ(stack.nav.barTitle(), LocalizedString(QStringLiteral("21_04")));
    ASSERT_TRUE(dlg->segmentSetting());
    EXPECT_EQ(dlg->segmentSetting()->geometry(), QRect(15, 10, 290, 30));
    EXPECT_TRUE(dlg->viewBasic()->isVisible());
    EXPECT_FALSE(dlg->viewCalendar()->isVisible());
    EXPECT_EQ(dlg->viewBasic()->titleField()->text(), QStringLiteral("Projects"));
    EXPECT_TRUE(stack.nav.leftButton());
    const DecoratedTable* t = dlg->viewBasic()->table();
    EXPECT_EQ(t->sectionCount(), 4);   // three and the delete button
    EXPECT_EQ(t->row({1, 0}).detail, LocalizedString(QStringLiteral("21_19")));
    EXPECT_EQ(t->row({1, 2}).detail, QStringLiteral("Home"));   // the device's default calendar
    EXPECT_EQ(t->row({0, 2}).height, 70);
    savePng(&stack.nav, QStringLiteral("dialog_stored_basic"));
    QScrollBar* bar = dlg->viewBasic()->table()->verticalScrollBar();
    // The page is taller than its view, so a second picture is taken from the scrolled end; the
    // bar then returns to the top.
    bar->setValue(bar->maximum());
    savePng(&stack.nav, QStringLiteral("dialog_stored_basic_end"));
    bar->setValue(0);

    dlg->segmentSetting()->setSelectedSegmentIndex(1);
    dlg->showSettingView(1);
    EXPECT_TRUE(dlg->viewCalendar()->isVisible());
    const DecoratedTable* c = dlg->viewCalendar()->table();
    ASSERT_EQ(c->sectionCount(), 3);
    EXPECT_EQ(c->rowCount(0), 7);   // with the US holiday row
    // A local calendar first, then iCloud, birthdays last; "work" hidden here.
    EXPECT_EQ(c->row({1, 0}).title, QStringLiteral("Home"));
    EXPECT_EQ(c->row({1, 1}).title, QStringLiteral("Work"));
    EXPECT_EQ(c->row({1, 1}).accessory, TableRow::Accessory::None);
    EXPECT_EQ(c->row({1, 2}).title, QStringLiteral("Birthdays"));
    savePng(&stack.nav, QStringLiteral("dialog_stored_calendar"));

    // Unticking events: the calendar section goes 0.25 s later.
    dlg->viewCalendar()->tapRow(0, 4);
    EXPECT_EQ(c->sectionCount(), 3);
    // Moves the delayed calls on by 0.25 s without waiting in real time. The count is still 3
    // before this step and 2 after it, which shows that the section goes by the delayed call and
    // not by the tap itself.
    DelayedCall::advance(0.25);
    EXPECT_EQ(c->sectionCount(), 2);
    EXPECT_EQ(c->sections()[1].header, LocalizedString(QStringLiteral("108_01")));
}

// Both folders get a reduced dialog of two sections. The mirror has no calendar page and so no
// segment control, and the basic page takes the full 460 points instead of the 409 left below the
// control.
TEST_F(FolderScreensTest, MirrorAndTodayDialogs)
{
    const int mirror = addMirror(QStringLiteral("Work"), -3, QStringLiteral("work"));
    {
        auto* dlg = new FolderSettingDlg(folderWith(mirror), 1);
        Stack stack(dlg);
        EXPECT_FALSE(dlg->segmentSetting());
        EXPECT_FALSE(dlg->viewCalendar());
        EXPECT_EQ(dlg->viewBasic()->geometry(), QRect(0, 0, 320, 460));
        const DecoratedTable* t = dlg->viewBasic()->table();
        EXPECT_EQ(t->sectionCount(), 2);
        EXPECT_FALSE(t->row({0, 2}).selectable);   // the colour follows the calendar
        EXPECT_TRUE(dlg->viewBasic()->titleField()->isReadOnly());
        savePng(&stack.nav, QStringLiteral("dialog_mirror"));
        // Cancelling the hide question leaves the folder in place.
        ScriptedAlerts alerts;
        dlg->viewBasic()->onDelete();
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().buttons.size(), 2);
        // Button 0 is the cancelling one of the two. The stored calfilter must still be 1
        // afterwards, so asking the question alone writes nothing.
        alerts.answer(0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT calfilter FROM notefolder WHERE idx=%1").arg(mirror)), 1);
    }
    {
        // Index -2 is used without adding a folder first: it stands for the Today list, which has
        // no row made by this test.
        auto* dlg = new FolderSettingDlg(folderWith(-2), 0);
        Stack stack(dlg);
        const DecoratedTable* t = dlg->viewBasic()->table();
        EXPECT_EQ(t->sectionCount(), 2);   // no delete button
        EXPECT_EQ(t->rowCount(1), 5);
        EXPECT_EQ(t->row({1, 2}).detail, FolderBasicModel::noFolderName());
        savePng(&stack.nav, QStringLiteral("dialog_today"));
    }
}

// Follows each picker's choice from its screen into the dialog's model and, after one Done, into
// the database. The rows tapped differ from the ones marked at first, so a choice lost on the way
// back shows up in the last query.
TEST_F(FolderScreensTest, PickersPushedFromTheBasicPageAreFoldedBack)
{
    const int idx = addFolder(QStringLiteral("Look"));
    auto* dlg = new FolderSettingDlg(folderWith(idx), 0);
    Stack stack(dlg);
    Answers answers;
    dlg->setDelegate(&answers.context, answers.fn());

    dlg->viewBasic()->tapRow(BasicRow::Theme);
    auto* theme = qobject_cast<FolderPickers::DefaultNoteTheme*>(stack.nav.top());
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->table()->sectionCount(), 1);
    // Emitting the table's signal stands in for a finger on the row. Row 1 picks theme type 1,
    // which brings in the section with the background and font rows; type 0 shows one section.
    emit theme->table()->rowTapped({0, 1});
    EXPECT_EQ(theme->table()->sectionCount(), 2);
    savePng(&stack.nav, QStringLiteral("picker_theme"));
    theme->openBackground();
    auto* bg = qobject_cast<FolderPickers::NoteTheme_BG*>(stack.nav.top());
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->table()->row({0, 1}).accessory, TableRow::Accessory::Check);   // bgidx 0 -> row 1
    // The list puts the plain row before the pictures, so a row is one more than its background
    // index: row 4 gives 4 - 1 = 3, the bgidx checked once the theme is done.
    emit bg->table()->rowTapped({0, 4});
    savePng(&stack.nav, QStringLiteral("picker_background"));
    stack.nav.rightButton()->click();   // Done
    ASSERT_EQ(stack.nav.top(), theme);
    theme->openFont();
    auto* font = qobject_cast<FolderPickers::SelectFont*>(stack.nav.top());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->wheel()->geometry(), QRect(0, 264, 320, 216));
    // The font wheel covers the indexes 0 to 138. The size wheel starts at 10, so its 39 rows run
    // from 10 to 48, and row 12 would be size 22.
    EXPECT_EQ(font->wheel()->rowCount(0), 139);
    EXPECT_EQ(font->wheel()->rowCount(1), 39);
    // The wheel is turned and its signal sent by hand, as a user's spin would do. Font 14 lies in
    // the range 13 to 15 that shows the credit line.
    font->wheel()->selectRow(0, 14);
    emit font->wheel()->rowSelected(0, 14);
    EXPECT_TRUE(font->credit()->isVisibleTo(font));
    savePng(&stack.nav, QStringLiteral("picker_font"));
    // The right button belongs to whichever screen is on top, so the order counts: the first click
    // folds the font into the theme picker, the second folds the whole theme into the dialog's
    // model.
    stack.nav.rightButton()->click();   // Save
    stack.nav.rightButton()->click();   // the theme's Done
    ASSERT_EQ(stack.nav.top(), dlg);
    EXPECT_EQ(dlg->model().folder().themetype(), 1);
    EXPECT_EQ(dlg->model().folder().bgidx(), 3);
    EXPECT_EQ(dlg->model().folder().fontidx(), 14);

    dlg->viewBasic()->tapRow(BasicRow::NoteType);
    auto* type = qobject_cast<FolderPickers::DefaultNoteType*>(stack.nav.top());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->table()->row({0, 1}).accessory, TableRow::Accessory::Check);
    // In the full list row 3 is note type 3, while type 0 sits in row 1, where the mark was. The 3
    // comes back as the first value of the query below.
    emit type->table()->rowTapped({0, 3});
    savePng(&stack.nav, QStringLiteral("picker_notetype"));
    stack.nav.rightButton()->click();

    dlg->viewBasic()->tapRow(BasicRow::Icon);
    auto* icon = qobject_cast<FolderPickers::SelectFolderIcon*>(stack.nav.top());
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->button(3)->isChecked());
    icon->button(6)->click();
    EXPECT_TRUE(icon->button(6)->isChecked());
    EXPECT_FALSE(icon->button(3)->isChecked());
    savePng(&stack.nav, QStringLiteral("picker_icon"));
    stack.nav.rightButton()->click();

    dlg->viewBasic()->tapRow(BasicRow::Color);
    auto* color = qobject_cast<FolderPickers::Color_List*>(stack.nav.top());
    ASSERT_TRUE(color);
    EXPECT_EQ(color->table()->row({0, 3}).accessory, TableRow::Accessory::Check);
    // Colours count from 1 and rows from 0, so the mark in row 3 means colour 4 and this tap picks
    // colour 8. The database keeps it in the column named theme; the theme picker's type goes into
    // themetype.
    emit color->table()->rowTapped({0, 7});
    savePng(&stack.nav, QStringLiteral("picker_color"));
    stack.nav.rightButton()->click();

    dlg->viewBasic()->tapRow(BasicRow::DefaultCalendar);
    ASSERT_NE(stack.nav.top(), dlg);
    savePng(&stack.nav, QStringLiteral("picker_calendar"));
    stack.nav.leftButton()->click();   // Cancel still counts as opened
    ASSERT_EQ(stack.nav.top(), dlg);

    dlg->onDone();
    // The save runs apart from the call to onDone(), so the answer and the stored row can be read
    // once no write is pending. Reading them earlier would race with the write.
    ASSERT_EVENTUALLY_EQ(dlg->model().writesPending(), 0);
    ASSERT_EQ(answers.got.size(), 1);
    EXPECT_EQ(answers.got[0], qMakePair(2, idx));
    EXPECT_EQ(text(QStringLiteral("SELECT type || ',' || iconidx || ',' || theme || ',' || themetype || ',' || bgidx "
                                  "|| ',' || fontidx FROM notefolder WHERE idx=%1").arg(idx)),
              QStringLiteral("3,6,8,1,3,14"));
}

// Covers values that have no row of their own. Type 0 marks the first row of the Today list, type
// 6 the first row of the full list, and font 200 with size 60 falls back to font 0 and size 10,
// which is row 0 on both wheels.
TEST_F(FolderScreensTest, TodayNoteTypeListAndStandalonePickers)
{
    FolderPickers::NoteTypeState today(0, true);
    auto* list = new FolderPickers::DefaultNoteType(today);
    Stack stack(list);
    EXPECT_EQ(list->table()->rowCount(0), 5);
    EXPECT_EQ(list->table()->row({0, 0}).accessory, TableRow::Accessory::Check);
    savePng(&stack.nav, QStringLiteral("picker_notetype_today"));

    FolderPickers::NoteTypeState odd(6, false);
    FolderPickers::DefaultNoteType oddList(odd);
    EXPECT_EQ(oddList.table()->row({0, 0}).accessory, TableRow::Accessory::Check);

    FolderPickers::ThemeState plain(0, -1, 0, 16);
    FolderPickers::DefaultNoteTheme themeScreen(plain);
    EXPECT_EQ(themeScreen.table()->sectionCount(), 1);

    FolderPickers::FontState clamped(200, 60);
    FolderPickers::SelectFont fontScreen(clamped);
    EXPECT_EQ(fontScreen.wheel()->selectedRow(0), 0);
    EXPECT_EQ(fontScreen.wheel()->selectedRow(1), 0);
    EXPECT_FALSE(fontScreen.credit()->isVisibleTo(&fontScreen));
}

TEST_F(FolderScreensTest, PlainFolderChooser)
{
    const int a = addFolder(QStringLiteral("Alpha"));
    // Writes a row of type -2 straight into the table, the separator the chooser must show but not
    // let the user pick. The list is reloaded after the inserts so that it holds this row too.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral(
        "INSERT INTO notefolder (title, regdate, orderidx, iconidx, theme, themetype, fontidx, fontsize, bgidx, "
        "listviewmode, listorder, listorder2, lock, sync, type, itemcount, desc, calfilter) VALUES "
        "('', 1781000000, 40, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, -2, 0, '', 1)")));
    addMirror(QStringLiteral("Errands"), -4, QStringLiteral("errands"));
    const int b = addFolder(QStringLiteral("Beta"), 1);
    gDBAccess->reloadFolderList();
    const QList<DBAccess::FolderRef> list = gDBAccess->getFolderList();
    // Four rows were added here; the fifth is the entry for index 0, which stands first. List
    // position and table row agree, so the loop below can start at 1 and use its counter as the
    // row.
    ASSERT_EQ(list.size(), 5);

    QObject context;
    QList<int> sent;
    auto* chooser = new SelectFolderDlg(a);
    chooser->setDelegate(&context, [&sent](int idx) { sent << idx; });
    {
        Stack stack(new NavScreen);
        stack.nav.push(chooser, false);
        QCoreApplication::processEvents();
        const DecoratedTable* t = chooser->table();
        EXPECT_EQ(t->rowCount(0), 5);
        EXPECT_EQ(t->row({0, 0}).height, 66);
        int alphaRow = -1, sepRow = -1, mirrorRow = -1, betaRow = -1;
        for (int r = 1; r < list.size(); ++r) {
            if (list[r]->idx() == a) alphaRow = r;
            else if (list[r]->idx() == b) betaRow = r;
            else if (list[r]->type() == -2) sepRow = r;
            else mirrorRow = r;
        }
        EXPECT_EQ(t->row({0, alphaRow}).accessory, TableRow::Accessory::Check);
        EXPECT_FALSE(t->row({0, sepRow}).selectable);
        EXPECT_FALSE(t->row({0, mirrorRow}).selectable);
        // A count of -1 leaves the brackets out of the title, while a count of 0 is still written,
        // as in "Beta (0)".
        list[mirrorRow]->setItemcount(-1);
        EXPECT_EQ(SelectFolderDlg::lookOf(*list[mirrorRow], mirrorRow).title, QStringLiteral("Errands"));
        EXPECT_EQ(SelectFolderDlg::lookOf(*list[betaRow], betaRow).title, QStringLiteral("Beta (0)"));
        savePng(&stack.nav, QStringLiteral("chooser_folder"));
        // Tapping the separator must leave the selection on Alpha. The two taps after it go to
        // Beta and back, so the chooser is left with the index it was opened with and has nothing
        // to report.
        chooser->selectRow(sepRow);
        EXPECT_EQ(chooser->selIdx(), a);
        chooser->selectRow(betaRow);
        chooser->selectRow(alphaRow);   // back where it started
        stack.nav.pop(false);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(sent.isEmpty());

    // A changed choice goes out when the chooser is popped.
    {
        Stack stack(new NavScreen);
        auto* third = new SelectFolderDlg(a);
        third->setDelegate(&context, [&sent](int idx) { sent << idx; });
        stack.nav.push(third, false);
        third->selectRow(int(list.size()) - 1);
        const int last = list.last()->idx();
        stack.nav.pop(false);
        // Qt does not run deferred deletions in a plain processEvents() call at this level, so
        // they are sent by hand. The check for exactly one value then also covers a second report
        // made while a popped screen is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(sent, QList<int>{last});
        sent.clear();
    }

    SelectFolderDlg second(a);
    second.setDelegate(&context, [&sent](int idx) { sent << idx; });
    second.selectRow(0);
    // leave() is called twice, yet one value arrives: a change goes out once, however often the
    // chooser is left. Row 0 reports index 0.
    second.leave();
    second.leave();
    EXPECT_EQ(sent, QList<int>{0});
}

// Takes the lock switch through a cancelled keypad and then through a new passcode, and ends with
// Cancel in the dialog to see which of the two changes lasts.
TEST_F(FolderScreensTest, LockSwitchKeypadPaths)
{
    ScriptedAlerts alerts;
    const int idx = addFolder(QStringLiteral("Diary"));
    auto* dlg = new FolderSettingDlg(folderWith(idx), 0);
    Stack stack(dlg);
    Answers answers;
    dlg->setDelegate(&answers.context, answers.fn());
    FolderSettingsView_Basic* basic = dlg->viewBasic();

    // On without a passcode: the create keypad; cancelled: still unlocked.
    basic->switchPasscode(true);
    ASSERT_TRUE(basic->passcodeView());
    EXPECT_EQ(basic->passcodeView()->machine().mode(), 1);
    // With the keypad up, the basic page covers the segment control as well and starts at 0. Once
    // the keypad is gone it returns to 51 with a height of 409, which again ends at 460.
    EXPECT_EQ(basic->geometry(), QRect(0, 0, 320, 460));
    savePng(&stack.nav, QStringLiteral("dialog_keypad"));
    QTest::mouseClick(basic->passcodeView()->cancelButton(), Qt::LeftButton);
    // The keypad goes by a delayed call, so time is moved on before the checks. After that the
    // view must be gone, the model unlocked and the switch itself turned back off.
    DelayedCall::advance(0.5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(basic->passcodeView());
    EXPECT_FALSE(dlg->model().folder().lock());
    EXPECT_FALSE(basic->table()->row(basic->indexOf(BasicRow::Lock)).switchOn);
    EXPECT_EQ(basic->geometry(), QRect(0, 51, 320, 409));

    // A passcode created there stays after Cancel.
    basic->switchPasscode(true);
    ASSERT_TRUE(basic->passcodeView());
    // A new passcode is typed and then repeated, so the eight taps are 2468 twice. The loop after
    // it answers whatever alerts the keypad has put up, without counting on their number.
    tap(*basic->passcodeView(), "24682468");
    while (!alerts.isEmpty())
        alerts.answer(0);
    DelayedCall::advance(0.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(gSettings.OPT_PASSCODELOCK, QStringLiteral("2468"));
    // The folder locks once its passcode is in the settings file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->model().folder().lock(); }, 2000));
    // Cancel drops the lock, which lived in the dialog's copy of the folder, so the stored lock
    // column stays 0. The passcode was written to the settings when it was made and is not taken
    // back.
    dlg->onCancel();
    EXPECT_EQ(answers.got.last(), qMakePair(0, 0));
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("OPT_PASSCODELOCK")), QStringLiteral("2468"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT lock FROM notefolder WHERE idx=%1").arg(idx)), 0);
}

// The keypad over the options in their popover shows every key whole: the
// face of each key (its picture, centred in the key) lies inside every
// widget that holds it, the popover's panel included; and the options take
// their own size again when it goes.
TEST_F(FolderScreensTest, TheKeypadInThePopoverShowsEveryKeyWhole)
{
    const int idx = addFolder(QStringLiteral("Diary"));
    QWidget window;
    window.resize(1024, 768);
    window.show();
    auto* dlg = new FolderSettingDlg(folderWith(idx), 0);
    auto* nav = new NavController(dlg);
    Popover* pop = presentInPopover(nav, &window, QRect(400, 740, 40, 28), Popover::Arrow::Down);
    QCoreApplication::processEvents();
    // The panel's size is kept from before the keypad opens, to compare with the size after it has
    // gone.
    const QSize before = pop->panelRect().size();
    FolderSettingsView_Basic* basic = dlg->viewBasic();
    basic->switchPasscode(true);
    ASSERT_TRUE(basic->passcodeView());
    QCoreApplication::processEvents();
    for (int i = 0; i < 12; ++i) {
        if (i == 9)
            continue;   // the blank key
        SCOPED_TRACE(i);
        QPushButton* key = basic->passcodeView()->key(i);
        // The part that must be visible is the key's picture, not the whole button. Its rectangle
        // has the icon's size and is centred in the key, so the empty margin around it may be cut.
        QRect face(QPoint(0, 0), key->iconSize());
        face.moveCenter(key->rect().center());
        // Walks up from the key to the popover and maps the face into each widget on the way,
        // because any one of them could clip it. The popover itself is left to the check after the
        // loop, which uses its panel instead of its full rectangle.
        for (QWidget* w = key->parentWidget(); w && w != pop; w = w->parentWidget()) {
            const QRect inW(key->mapTo(w, face.topLeft()), face.size());
            EXPECT_TRUE(w->rect().contains(inW)) << w->metaObject()->className() << " cuts it";
        }
        EXPECT_TRUE(pop->panelRect().contains(QRect(key->mapTo(pop, face.topLeft()), face.size())));
    }
    savePng(&window, QStringLiteral("dialog_keypad_popover"));
    QTest::mouseClick(basic->passcodeView()->cancelButton(), Qt::LeftButton);
    DelayedCall::advance(0.5);
    QCoreApplication::processEvents();
    ASSERT_FALSE(basic->passcodeView());
    EXPECT_EQ(pop->panelRect().size(), before);
    pop->dismiss();
}

// The passcode comes before the delete question. Cancelling the keypad must end the matter with no
// question and the folder still stored; the right passcode leads on to the action sheet.
TEST_F(FolderScreensTest, DeletingALockedFolderAsksForThePasscode)
{
    ScriptedAlerts alerts;
    gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
    const int idx = addFolder(QStringLiteral("Vault"), 0, 0x1111, true);
    auto* dlg = new FolderSettingDlg(folderWith(idx), 0);
    Stack stack(dlg);
    Answers answers;
    dlg->setDelegate(&answers.context, answers.fn());
    FolderSettingsView_Basic* basic = dlg->viewBasic();

    basic->onDelete();
    ASSERT_TRUE(basic->passcodeView());
    // The value 1 sets a keypad opened by onDelete() to its purpose.
    EXPECT_EQ(basic->passcodeView()->machine().extraInfo(), 1);
    QTest::mouseClick(basic->passcodeView()->cancelButton(), Qt::LeftButton);
    DelayedCall::advance(0.5);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(idx)), 1);

    basic->onDelete();
    ASSERT_TRUE(basic->passcodeView());
    tap(*basic->passcodeView(), "1234");
    DelayedCall::advance(0.5);
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().style, AlertQuestion::Style::ActionSheet);
    alerts.answer(1);
    ASSERT_EVENTUALLY_EQ(dlg->model().writesPending(), 0);
    ASSERT_EQ(answers.got.size(), 1);
    EXPECT_EQ(answers.got[0], qMakePair(1, 0));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(idx)), 0);
}

TEST_F(FolderScreensTest, NewFolderDialogAndAFailedSaveStaysOpen)
{
    ScriptedAlerts alerts;
    auto* dlg = FolderSettingDlg::initNew();
    Stack stack(dlg);
    Answers answers;
    dlg->setDelegate(&answers.context, answers.fn());
    EXPECT_EQ(stack.nav.barTitle(), LocalizedString(QStringLiteral("21_06")));
    // A field can have focus only in an active window, and an offscreen run may not give the
    // window activation, so the check holds in that case too.
    EXPECT_TRUE(dlg->viewBasic()->titleField()->hasFocus() || !stack.nav.isActiveWindow());
    dlg->viewBasic()->titleField()->setText(QStringLiteral("Trips"));
    savePng(&stack.nav, QStringLiteral("dialog_new"));
    // Sets up a database trigger that makes inserts into the folder table fail. It is named
    // fail_folder_INSERT, and dropping it by that name further down lets the second Done succeed.
    failFolderWrites("INSERT");
    dlg->onDone();
    ASSERT_EVENTUALLY_EQ(dlg->model().writesPending(), 0);
    EXPECT_TRUE(answers.got.isEmpty());
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("folders_save_failed")));
    alerts.answer(0);
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DROP TRIGGER fail_folder_INSERT")));
    // The same dialog saves again without the title being typed anew, so the failed attempt must
    // have kept the user's input. The new folder's index is first known from the answer, which is
    // why the query takes it from there.
    dlg->onDone();
    ASSERT_EVENTUALLY_EQ(dlg->model().writesPending(), 0);
    ASSERT_EQ(answers.got.size(), 1);
    EXPECT_EQ(answers.got[0].first, 2);
    EXPECT_EQ(text(QStringLiteral("SELECT title FROM notefolder WHERE idx=%1").arg(answers.got[0].second)),
              QStringLiteral("Trips"));
}

// Here the dialog lies above another screen instead of being the root. After the delete it must
// both report to its owner and take itself off the stack, leaving the root on top.
TEST_F(FolderScreensTest, PushedDialogHasABackItemAndPopsItselfAfterADelete)
{
    ScriptedAlerts alerts;
    const int idx = addFolder(QStringLiteral("Old"));
    auto* root = new NavScreen;
    Stack stack(root);
    auto* dlg = new FolderSettingDlg(folderWith(idx), 0);
    Answers answers;
    dlg->setDelegate(&answers.context, answers.fn());
    stack.nav.push(dlg, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->leftItem().isNone());   // the bar's back item instead of Cancel
    dlg->viewBasic()->onDelete();
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(2);   // with its notes
    ASSERT_EVENTUALLY_EQ(dlg->model().writesPending(), 0);
    ASSERT_EQ(answers.got.size(), 1);
    EXPECT_EQ(answers.got[0], qMakePair(1, 0));
    EXPECT_EQ(stack.nav.top(), root);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(idx)), 0);
}

// A delete the store refuses: the user is told, the dialog stays with the
// folder and its notes, the owner hears nothing.
TEST_F(FolderScreensTest, RefusedDeleteAlertsAndKeepsTheFolder)
{
    ScriptedAlerts alerts;
    const int idx = addFolder(QStringLiteral("Kept"));
    auto* dlg = new FolderSettingDlg(folderWith(idx), 0);
    Stack stack(dlg);
    Answers answers;
    dlg->setDelegate(&answers.context, answers.fn());
    failFolderWrites("DELETE");
    dlg->viewBasic()->onDelete();
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(2);   // with its notes
    ASSERT_EVENTUALLY_EQ(dlg->model().writesPending(), 0);
    EXPECT_TRUE(answers.got.isEmpty());
    // The delete question was answered and has left the list, so the one alert counted here is the
    // failure message.
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("folders_save_failed")));
    EXPECT_EQ(stack.nav.top(), dlg);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM notefolder WHERE idx=%1").arg(idx)), 1);
    // The refused delete must also close its transaction. One left open would take in the writes
    // that follow.
    EXPECT_EQ(gDBAccess->transactionDepth(), 0);
}
