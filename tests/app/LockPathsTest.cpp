// The keypad of the main screen on the paths that reach it through the app
// itself (the delegate built on the real assembly): the start lock asked
// again when the app resigns active, and an alarm of a note in a locked
// folder, which asks before the note is shown.

#include "Eventually.h"
#include "TempHome.h"

#include "app/QuiloHDAppDelegate.h"
#include "app/assembly/AppAssembly.h"
#include "list/view/ListView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DelayedCall.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/passcode/PasscodeGuessLimit.h"
#include "settings/passcode/PasscodeSubView.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/MainOverlays.h"
#include "shell/main/MainChildren.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary home and a delegate launched as far as the main view. Settings,
// delayed calls, the guess limit and the animation switches are shared by the whole process, so
// SetUp and TearDown both put them in a known state. A fatal failure in SetUp skips the test body,
// but TearDown still runs.
class LockPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSettings.clear();
        ViewAnimation::setEnabled(false);
        PasscodeSubView::setAnimationsEnabled(false);
        // Calls left over from an earlier test must not fire into the delegate built below.
        DelayedCall::dropAll();
        PasscodeGuessLimit::reset();
        delegate = std::make_unique<QuiloHDAppDelegate>(nullptr, assembleMainChildren());
        delegate->setQuiet(true);
        delegate->setQuitAction([] {});
        ASSERT_TRUE(delegate->initApp()) << delegate->startError().toStdString();
        ASSERT_EVENTUALLY(delegate->steps().contains("showMainView"));
        ASSERT_TRUE(delegate->desktopView());
    }
    void TearDown() override
    {
        // The delegate goes first, while the settings and the home still exist; events it leaves
        // posted are then run before the remaining delayed calls are dropped.
        delegate.reset();
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        PasscodeGuessLimit::reset();
        PasscodeSubView::setAnimationsEnabled(true);
        ViewAnimation::setEnabled(true);
        gSettings.clear();
    }
    MainView* main() const { return delegate->desktopView(); }
    // Looked up afresh on each call, and null both when no panel is up and when the panel is not a
    // PasscodeChild.
    PasscodeView* keypad() const
    {
        auto* p = dynamic_cast<PasscodeChild*>(main()->passcodePanel());
        return p ? p->keypad() : nullptr;
    }
    // Takes decimal digits only: '2' has the digit value 2 and becomes Key_0 + 2, which is Key_2,
    // while a character that is no digit yields -1 and so the wrong key. The delayed calls are
    // then moved on by hand, without a real wait.
    void typeByKeys(PasscodeView* pad, const QString& code)
    {
        for (QChar c : code)
            QTest::keyClick(pad, Qt::Key(Qt::Key_0 + c.digitValue()));
        DelayedCall::advance(1.0);
    }
    void png(const QString& name)
    {
        // Pending layout and paint events are handled first, so the picture shows the current
        // state. A failed save ends only this helper; the calling test goes on.
        QCoreApplication::processEvents();
        ASSERT_TRUE(delegate->window()->grab().save(testOutputDir("assembly") + "/" + name + ".png"));
    }

    // Declared before the delegate, so it is built earlier and destroyed later.
    TempHome home;
    std::unique_ptr<QuiloHDAppDelegate> delegate;
};

} // namespace

TEST_F(LockPaths, ResigningWithTheStartLockAsksAgainOnTheRealKeypad)
{
    // Set only after the launch in SetUp, so that the start itself shows no keypad and resigning
    // is what brings it up.
    gSettings.OPT_PASSCODELOCK = QStringLiteral("2580");
    gSettings.OPT_LOCKSTARTUP = true;
    EXPECT_EQ(keypad(), nullptr);
    delegate->applicationWillResignActive();
    PasscodeView* pad = keypad();
    ASSERT_TRUE(pad);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->cancelButton(), nullptr);   // the start lock cannot be cancelled
    png("keypad-resign-start-lock");
    typeByKeys(pad, QStringLiteral("1111"));
    ASSERT_EQ(keypad(), pad);                  // a wrong code keeps it
    typeByKeys(pad, QStringLiteral("2580"));
    // The panel is fetched anew here, since the pad pointer may dangle once the keypad is gone.
    ASSERT_EVENTUALLY(main()->passcodePanel() == nullptr);
    EXPECT_FALSE(gSettings.passcodeShowing);
}

TEST_F(LockPaths, AnAlarmIntoALockedFolderAsksBeforeTheNoteShows)
{
    // The start lock is not switched on here: the keypad has to come from the folder's own lock.
    gSettings.OPT_PASSCODELOCK = QStringLiteral("4321");
    const int folder = gDBAccess->insertFolderWithTitle(QStringLiteral("Private"), {}, {}, 0, 0, /*lock=*/true, 0, 16,
                                                        0, 1, 0, 0, true, 0, 0, 0x1111);
    ASSERT_GT(folder, 0);
    Data_Note note;
    note.setNoteType(1);
    note.setFolderidx(folder);
    note.setTitle(QStringLiteral("Call the bank"));
    const auto stored = gDBAccess->insertNoteWithNoteData(note, QStringLiteral("Call the bank"),
                                                          QStringLiteral("Call the bank"));
    ASSERT_TRUE(stored);
    // The rows went straight into the store, so the folder list and the main view are refreshed
    // before the alarm arrives.
    gDBAccess->reloadFolderList();
    main()->OnInitFolderItem();

    ScriptedAlerts alerts;
    LocalNotification n;
    // The alarm names its note by the row's idx, written as decimal text.
    n.userInfo.insert(QStringLiteral("todoEvent"), QString::number(stored->idx()));
    delegate->didReceiveLocalNotification(n, true);
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(1);   // open the note
    ASSERT_EVENTUALLY(keypad() != nullptr);
    PasscodeView* pad = keypad();
    EXPECT_TRUE(pad->isVisible());
    // Asked as at the start: no cancel, nothing of the note shows until the code.
    EXPECT_EQ(pad->cancelButton(), nullptr);
    // Covering the whole main view is what keeps the note hidden behind the keypad.
    EXPECT_EQ(pad->geometry(), delegate->desktopView()->rect());
    png("keypad-alarm-locked-folder");
    typeByKeys(pad, QStringLiteral("4321"));
    ASSERT_EVENTUALLY(main()->passcodePanel() == nullptr);
    // Folder and note are waited for separately, as each may arrive in a later turn of the event
    // loop.
    ASSERT_EVENTUALLY_EQ(main()->listPanel()->currentFolderIdx(), folder);
    auto* editorPanel = dynamic_cast<EditorPanelAdapter*>(main()->editor());
    ASSERT_TRUE(editorPanel);
    ASSERT_EVENTUALLY_EQ(editorPanel->noteIdx(), stored->idx());
    png("alarm-note-after-keypad");
}
