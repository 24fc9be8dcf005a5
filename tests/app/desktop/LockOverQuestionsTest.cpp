// Nothing of the app is seen or answered over a passcode keypad. A note open
// with one of its questions up (Delete Note's sheet, the folder chooser, the
// date popover, a to-do's repeat, the attach menu, the photo picker, a
// window of its own) or a handed picture's message, then a lock comes: the lock on return, the lock that follows the
// desktop's screen lock; the message also comes while the start lock or a
// locked folder's keypad is up, and the question about the last run's crash
// while the start lock is. While the keypad is up the question is not
// shown, what lies where its buttons were is the keypad's, and clicks there,
// Return, Escape and space on the window change nothing in the store. Once
// the passcode is typed on the window the question is back and its answer
// works.

#include "AppFixture.h"
#include "CutShortPicture.h"
#include "Eventually.h"
#include "ShownKeypad.h"
#include "WriterGate.h"

#include "app/SessionLockWatch.h"
#include "calendar/options/TodoSetting.h"
#include "editor/body/AttachmentFiles.h"
#include "editor/info/TodoInfo.h"
#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/crash/CrashReporter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/AlertOverlay.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <tuple>
#include <vector>

namespace {

const QString kCode = QStringLiteral("8642");

enum class Question {
    DeleteNote, FolderChooser, DatePopover, RepeatPopover, AttachMenu, PhotoPicker, PrintDialog, HandedPictureMessage,
    CrashReport
};
enum class Lock { Return, ScreenLock, Start, Folder };
using Row = std::tuple<Question, Lock, InterfaceOrientation>;

class LockOverQuestions : public AppFixture, public ::testing::WithParamInterface<Row> {
protected:
    Question question() const { return std::get<0>(GetParam()); }
    Lock lock() const { return std::get<1>(GetParam()); }
    InterfaceOrientation orientation() const { return std::get<2>(GetParam()); }
    // The question is up before the lock comes, or comes while it is up.
    bool askedWhileLocked() const { return lock() == Lock::Start || lock() == Lock::Folder; }

    void SetUp() override
    {
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        gSettings.OPT_PASSCODELOCK = kCode;
        gSettings.OPT_LOCKSTARTUP = lock() == Lock::Start;
        lockedFolder = gDBAccess->insertFolderWithTitle(QStringLiteral("Private"), {}, {}, 0, 0, /*lock=*/true, 0, 16,
                                                        0, 1, 0, 0, true, 0, 0, 0x1111);
        ASSERT_GT(lockedFolder, 0);
        otherFolder = gDBAccess->insertFolderWithTitle(QStringLiteral("Errands"), {}, {}, 0, 0, false, 0, 16, 0, 1, 0,
                                                       0, true, 0, 0, 0x2222);
        ASSERT_GT(otherFolder, 0);
        gSettings.writeBack(UserDefaults::standard());
        if (question() == Question::CrashReport) {
            // The last run crashed a minute after its start: the start does
            // not wait for the answer, the question comes once it is up.
            ASSERT_TRUE(QDir().mkpath(crashFolder()));
            ASSERT_TRUE(CrashReporter::writeCrashReport(crashFolder() + QStringLiteral("/pending.crash"), SIGSEGV,
                                                        1000, 1060));
        }
        ASSERT_NO_FATAL_FAILURE(startAgain());
        // Asked at the return and after the desktop's screen lock from now on.
        gSettings.OPT_LOCKSTARTUP = true;
        // The alerts in the window, answered where the user sees them.
        AlertPresenter::setCurrent(nullptr);
        if (lock() != Lock::Start) {
            ASSERT_TRUE(turnTo(orientation()));
        }
    }
    void TearDown() override
    {
        AttachmentFiles::setAlbumFolderForTesting({});
        AppFixture::TearDown();
        gSettings.clear();
    }

    PasscodeView* keypad() const { return shownKeypad(top()); }

    QString crashFolder() const { return home->file(QStringLiteral("Library/Caches/CrashReports")); }

    // Every stored note as one line of what a question could change, and
    // the crash reports kept (a report declined or sent is renamed).
    QString storeNow() const
    {
        QStringList rows;
        for (const Data_Note& n : gDBAccess->getNoteListByFolderIdxFull(0, 0, 0, {}, {}, true, true))
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(n.idx())
                        .arg(n.folderidx())
                        .arg(qint64(n.createdate().value_or(0)))
                        .arg(n.repeatmode())
                        .arg(n.notetype())
                        .arg(n.title());
        rows << QDir(crashFolder()).entryList(QDir::Files, QDir::Name);
        return rows.join(QLatin1Char('\n'));
    }

    // A dialog of the app shown in a window of its own (the photo picker), if any.
    QWidget* shownDialog() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() == Qt::Dialog)
                return w;
        return nullptr;
    }

    // A picture whose header reads well and whose data stops short: the app
    // says it could not open it.
    QString brokenPicture() const
    {
        const QString path = home->file(QStringLiteral("handed.png"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(cutShortPicture()) != 60)
            return {};
        return path;
    }

    // The question of the row, opened as a user opens it; `shown` the widget
    // it is (an alert, a sheet or a popover).
    void open()
    {
        if (question() == Question::CrashReport)
            return;   // asked by the start
        if (question() == Question::HandedPictureMessage) {
            const QString file = brokenPicture();
            ASSERT_FALSE(file.isEmpty());
            ASSERT_TRUE(handOver({file}));
            if (!askedWhileLocked()) {
                ASSERT_EVENTUALLY((alert = shownAlert()) != nullptr);
                shownWidget = alert;
            }
            return;
        }
        Data_Note note = typedItem(question() == Question::RepeatPopover ? 1 : 0, QStringLiteral("Plan"));
        ASSERT_TRUE(openStored(note, QStringLiteral("Plan\nthe week")));
        noteIdx = note.idx();
        Popover* pop = nullptr;
        switch (question()) {
        case Question::DeleteNote: {
            tap(editor()->button(QStringLiteral("settings")));
            NoteSettingMenuCtrl* menu = nullptr;
            ASSERT_EVENTUALLY((pop = shownPopover()) && (menu = pop->findChild<NoteSettingMenuCtrl*>())
                              && menu->deleteButton()->isVisible());
            tap(menu->deleteButton());
            ASSERT_EVENTUALLY((alert = shownAlert()) != nullptr);
            ASSERT_GE(alert->question().destructiveIndex, 0);
            shownWidget = alert;
            return;
        }
        case Question::FolderChooser: tap(editor()->folderButton()); break;
        case Question::DatePopover: tap(editor()->dateButton()); break;
        case Question::AttachMenu: tap(editor()->button(QStringLiteral("attach"))); break;
        case Question::PhotoPicker: {
            // The picker opens on the pictures folder, which holds one.
            const QString album = home->file(QStringLiteral("Album"));
            ASSERT_TRUE(QDir().mkpath(album));
            QImage hut(60, 40, QImage::Format_RGB32);
            hut.fill(QColor(90, 140, 200));
            ASSERT_TRUE(hut.save(album + QStringLiteral("/hut.png")));
            AttachmentFiles::setAlbumFolderForTesting(album);
            tap(editor()->button(QStringLiteral("attach")));
            PopupMenuCtrl* rows = nullptr;
            ASSERT_EVENTUALLY((pop = shownPopover()) && (rows = qobject_cast<PopupMenuCtrl*>(pop->content())));
            tap(rows->button(0));
            ASSERT_EVENTUALLY((picker = top()->findChild<QFileDialog*>()) && picker->isVisible());
            shownWidget = picker;
            return;
        }
        case Question::PrintDialog: {
            // Share, then Print in its sheet.
            tap(editor()->button(QStringLiteral("share")));
            AlertOverlay* sheet = nullptr;
            ASSERT_EVENTUALLY((sheet = shownAlert()) != nullptr);
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, sheet->mapTo(top(), sheet->buttonRect(1).center()));
            QCoreApplication::processEvents();
            ASSERT_EVENTUALLY((printDialog = shownDialog()) != nullptr);
            shownWidget = printDialog;
            return;
        }
        case Question::RepeatPopover: {
            auto* panel = dynamic_cast<TodoInfo*>(editor()->infoPanel());
            ASSERT_NE(panel, nullptr);
            ASSERT_EVENTUALLY(panel->isVisible());
            tap(panel);
            ASSERT_EVENTUALLY(panel->optionsShown());
            auto* nav = qobject_cast<NavController*>(panel->popoverController()->content());
            ASSERT_NE(nav, nullptr);
            ASSERT_EVENTUALLY(!nav->isAnimating());
            auto* options = qobject_cast<TodoSetting*>(nav->root());
            ASSERT_NE(options, nullptr);
            GroupedTable* table = options->table();
            (void)table->viewport()->grab();
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                              table->viewport()->mapTo(top(), table->rowRect(TableIndex{0, 1}).center()));
            QCoreApplication::processEvents();
            ASSERT_EVENTUALLY(nav->depth() == 2 && !nav->isAnimating());
            break;
        }
        case Question::HandedPictureMessage:
        case Question::CrashReport: break;
        }
        ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
        popover = pop;
        shownWidget = pop;
    }

    // Where a user would press to answer it: its buttons, or the panel's
    // middle and corners.
    QList<QPoint> answerPlaces() const
    {
        QList<QPoint> places;
        if (alert) {
            for (int i = 0; i < alert->question().buttons.size(); ++i)
                places << alert->mapTo(top(), alert->buttonRect(i).center());
        } else if (popover) {
            const QRect p = popover->panelRect().adjusted(12, Popover::kTitleHeight, -12, -12);
            for (const QPoint& at : {p.center(), p.topLeft(), p.topRight(), p.bottomLeft(), p.bottomRight()})
                places << popover->mapTo(top(), at);
        } else {
            places << top()->rect().center();
        }
        return places;
    }

    void bringLock()
    {
        switch (lock()) {
        case Lock::Start:
            break;   // up since the start
        case Lock::Return:
            app->applicationWillResignActive();
            app->applicationDidBecomeActive();
            break;
        case Lock::ScreenLock: {
            SessionLockWatch* watch = nullptr;
            ASSERT_EVENTUALLY((watch = app->findChild<SessionLockWatch*>()) != nullptr);
            watch->activeChanged(true);
            watch->activeChanged(false);
            break;
        }
        case Lock::Folder: {
            // The tile is on the folder panel of the landscape screen.
            ASSERT_TRUE(turnTo(InterfaceOrientation::LandscapeRight));
            FolderItem* tile = nullptr;
            for (FolderItem* t : folders()->folderItems())
                if (t->folderData().idx() == lockedFolder)
                    tile = t;
            ASSERT_NE(tile, nullptr);
            ASSERT_NO_FATAL_FAILURE(tap(tile));
            break;
        }
        }
        ASSERT_EVENTUALLY(keypad() != nullptr && keypad()->machine().keysEnabled());
        if (askedWhileLocked()) {
            ASSERT_TRUE(turnTo(orientation()));
        }
    }

    // The widget at a window point belongs to the keypad.
    bool keypadAt(const QPoint& at) const
    {
        QWidget* w = top()->childAt(at);
        QWidget* pad = keypad();
        for (; w; w = w->parentWidget())
            if (w == pad || (main()->passcodePanel() && w == main()->passcodePanel()->view()))
                return true;
        return false;
    }

    void tryToAnswerUnderTheLock(const QList<QPoint>& places)
    {
        EXPECT_EQ(shownAlert(), nullptr) << "an alert shows over the keypad";
        EXPECT_EQ(shownPopover(), nullptr) << "a popover shows over the keypad";
        // A dialog shown is answered as its window's default button answers.
        if (QWidget* dialog = shownDialog()) {
            ADD_FAILURE() << "a dialog shows over the keypad";
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        for (const QPoint& at : places) {
            EXPECT_TRUE(keypadAt(at)) << "under the keypad's place (" << at.x() << ", " << at.y() << ") is "
                                      << (top()->childAt(at) ? top()->childAt(at)->metaObject()->className() : "nothing");
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
        }
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
            QTest::keyClick(top()->windowHandle(), key);
            QCoreApplication::processEvents();
        }
        // Digits a click may have pressed on the keypad are taken back.
        takeBackDigits(top());
    }

    void unlock()
    {
        ASSERT_NE(keypad(), nullptr);
        type(kCode);
        ASSERT_EVENTUALLY(keypad() == nullptr && main()->passcodePanel() == nullptr);
    }

    int lockedFolder = 0;
    int otherFolder = 0;
    int noteIdx = 0;
    QPointer<AlertOverlay> alert;
    QPointer<Popover> popover;
    QPointer<QFileDialog> picker;
    QPointer<QWidget> printDialog;
    QPointer<QWidget> shownWidget;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    static const char* questions[] = {"DeleteNote", "FolderChooser", "DatePopover", "RepeatPopover", "AttachMenu",
                                      "PhotoPicker", "PrintDialog", "HandedPictureMessage", "CrashReport"};
    static const char* locks[] = {"LockOnReturn", "ScreenLock", "StartLock", "FolderLock"};
    return std::string(questions[int(std::get<0>(info.param))]) + "_" + locks[int(std::get<1>(info.param))] + "_"
           + orientationName(::testing::TestParamInfo<InterfaceOrientation>(std::get<2>(info.param), 0));
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
        for (Question q : {Question::DeleteNote, Question::FolderChooser, Question::DatePopover,
                           Question::RepeatPopover, Question::AttachMenu, Question::PhotoPicker,
                           Question::PrintDialog, Question::HandedPictureMessage})
            for (Lock l : {Lock::Return, Lock::ScreenLock})
                out.emplace_back(q, l, o);
        for (Lock l : {Lock::Start, Lock::Folder})
            out.emplace_back(Question::HandedPictureMessage, l, o);
        out.emplace_back(Question::CrashReport, Lock::Start, o);
    }
    return out;
}

} // namespace

TEST_P(LockOverQuestions, NothingAnsweredOverTheKeypadBackAfterThePasscode)
{
    QList<QPoint> places;
    if (askedWhileLocked()) {
        ASSERT_NO_FATAL_FAILURE(bringLock());
        ASSERT_NO_FATAL_FAILURE(open());
        places << top()->rect().center();
    } else {
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(shownWidget);
        places = answerPlaces();
        ASSERT_NO_FATAL_FAILURE(bringLock());
    }
    const QString before = storeNow();
    shot(QStringLiteral("lock-over-question"));
    ASSERT_NO_FATAL_FAILURE(tryToAnswerUnderTheLock(places));
    writesSettled();
    EXPECT_EQ(storeNow().toStdString(), before.toStdString()) << "the store changed under the keypad";
    ASSERT_NE(keypad(), nullptr) << "the keypad went";

    ASSERT_NO_FATAL_FAILURE(unlock());
    // Back as it was, and answered.
    switch (question()) {
    case Question::HandedPictureMessage: {
        AlertOverlay* a = nullptr;
        ASSERT_EVENTUALLY((a = shownAlert()) != nullptr);
        EXPECT_TRUE(a->question().message.contains(QStringLiteral("handed.png"))) << a->question().message.toStdString();
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, a->mapTo(top(), a->buttonRect(0).center()));
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(shownAlert() == nullptr);
        break;
    }
    case Question::CrashReport: {
        AlertOverlay* a = nullptr;
        ASSERT_EVENTUALLY((a = shownAlert()) != nullptr);
        EXPECT_EQ(a->question().title.toStdString(), LocalizedString(QStringLiteral("sh_crash_01")).toStdString());
        const int dontSend = a->question().cancelIndex;
        ASSERT_GE(dontSend, 0);
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, a->mapTo(top(), a->buttonRect(dontSend).center()));
        QCoreApplication::processEvents();
        // Declined: kept for the user under a name never asked about again.
        ASSERT_EVENTUALLY(QDir(crashFolder()).entryList({QStringLiteral("*.crash")}, QDir::Files).isEmpty());
        EXPECT_EQ(QDir(crashFolder()).entryList({QStringLiteral("*.kept")}, QDir::Files).size(), 1);
        break;
    }
    case Question::DeleteNote: {
        ASSERT_EVENTUALLY(shownAlert() == alert.data() && alert);
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                          alert->mapTo(top(), alert->buttonRect(alert->question().destructiveIndex).center()));
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(!gDBAccess->getNoteWithIdx(noteIdx).has_value());
        break;
    }
    case Question::FolderChooser: {
        ASSERT_EVENTUALLY(shownPopover() == popover.data() && popover);
        chooseInFolderChooser(qobject_cast<NavController*>(popover->content()), otherFolder);
        ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(noteIdx) && gDBAccess->getNoteWithIdx(noteIdx)->folderidx() == otherFolder);
        break;
    }
    case Question::PhotoPicker: {
        // The picker is back, and a picture picked in it goes into the note.
        ASSERT_EVENTUALLY(shownDialog() == picker.data() && picker);
        auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::mouseClick(picker->windowHandle(), Qt::LeftButton, {}, name->mapTo(picker, name->rect().center()));
        for (char c : std::string("hut.png"))
            QTest::keyClick(picker->windowHandle(), c);
        QCoreApplication::processEvents();
        ASSERT_EQ(name->text().toStdString(), "hut.png");
        QTest::keyClick(picker->windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(shownDialog() == nullptr);
        auto* body = editor() ? dynamic_cast<SingleViewBody*>(editor()->body()) : nullptr;
        ASSERT_NE(body, nullptr);
        ASSERT_EVENTUALLY(body->pictureFileNames().size() == 1);
        break;
    }
    case Question::PrintDialog: {
        // The dialog is back, and its Print prints the note (to a file, on a
        // computer without a printer).
        ASSERT_EVENTUALLY(shownDialog() == printDialog.data() && printDialog);
        const QDir documents(DataHome::documents());
        EXPECT_TRUE(documents.entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty()) << "printed under the keypad";
        QTest::keyClick(printDialog->windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(shownDialog() == nullptr);
        ASSERT_EVENTUALLY(documents.entryList({QStringLiteral("*.pdf")}, QDir::Files).size() == 1);
        break;
    }
    case Question::DatePopover:
    case Question::RepeatPopover:
    case Question::AttachMenu:
        ASSERT_EVENTUALLY(shownPopover() == popover.data() && popover);
        // It points where it did, inside the window.
        expectPointsAt(popover, popover->anchorRect());
        pressEscape();
        if (question() == Question::RepeatPopover)
            pressEscape();
        ASSERT_EVENTUALLY(shownPopover() == nullptr);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EachQuestionEachLock, LockOverQuestions, ::testing::ValuesIn(rows()), rowName);
