// While a passcode keypad covers the running app, only the keypad takes the
// keys typed on the window, after whatever alert came over it: each lock (the
// start lock, a locked folder's, the transfer lock in the settings) with each
// alert that can show over it, answered in the window or by the test's
// presenter (an alarm's question waits behind a keypad that locks the whole
// app, and is answered after it), then letters, Return and the digits typed
// on the window. Nothing
// is stored, no text under the keypad changes, and the keypad answers: the
// right code opens what it locks.

#include "AppFixture.h"
#include "Eventually.h"
#include "ShownKeypad.h"
#include "WriterGate.h"

#include "editor/screen/TextEditor.h"
#include "list/quick/QuickNoteView.h"
#include "list/view/ListView.h"
#include "list/view/QuickEntry.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/popover/NavController.h"
#include "platform/ui/AlertOverlay.h"
#include "settings/passcode/PasscodeView.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <tuple>

namespace {

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

const QString kCode = QStringLiteral("1357");

enum class Lock { Start, Folder, Transfer };
enum class Over {
    Nothing,             // the keypad alone
    ForgotCancel,        // three wrong codes, "Forgot your passcode?", Cancel
    ForgotMailNotSent,   // … Send, then "Mail not sent" answered Cancel
    ForgotMailRetried,   // … Send, "Mail not sent", Retry, "Mail not sent" again
    HandedPicture,       // a second start hands a picture over
    Alarm,               // an alarm of a to-do, answered with its note opened
};
enum class Alerts { InWindow, Scripted };

class LockKeys : public AppFixture, public ::testing::WithParamInterface<std::tuple<Lock, Over, Alerts>> {
protected:
    Lock lock() const { return std::get<0>(GetParam()); }
    Over over() const { return std::get<1>(GetParam()); }
    bool inWindow() const { return std::get<2>(GetParam()) == Alerts::InWindow; }

    void SetUp() override
    {
        AppFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The network is up, but no mail server is set up: a mail fails at once.
        NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
        gSettings.OPT_PASSCODELOCK = kCode;
        gSettings.OPT_LOCKSTARTUP = lock() == Lock::Start;
        gSettings.OPT_LOCKTRANSFER = lock() == Lock::Transfer;
        UserDefaults::standard().setString(QStringLiteral("EMAILADDRESS"), QStringLiteral("owner@example.com"));
        folder = gDBAccess->insertFolderWithTitle(QStringLiteral("Private"), {}, {}, 0, 0, /*lock=*/true, 0, 16, 0, 1,
                                                  0, 0, true, 0, 0, 0x1111);
        ASSERT_GT(folder, 0);
        Data_Note todo = typedItem(1, QStringLiteral("Call the bank"), 0);
        const auto stored = gDBAccess->insertNoteWithNoteData(todo, todo.title(), todo.title());
        ASSERT_TRUE(stored);
        todoIdx = stored->idx();
        gSettings.writeBack(UserDefaults::standard());
        // The app starts on what the store and the settings now hold.
        ASSERT_NO_FATAL_FAILURE(startAgain());
        // The alerts the user sees, in the window, or the test's presenter.
        if (inWindow())
            AlertPresenter::setCurrent(nullptr);
    }
    void TearDown() override
    {
        NetworkReachable::setProbeForTesting({});
        AppFixture::TearDown();
        gSettings.clear();
    }

    bool quickEntryEditing() const
    {
        QuickNoteView* bar = list()->quickEntry() ? list()->quickEntry()->bar() : nullptr;
        return bar && bar->isEditing();
    }
    PasscodeView* keypad() const { return shownKeypad(top()); }
    // The lock of the row comes up as a user meets it.
    void bringUpLock()
    {
        switch (lock()) {
        case Lock::Start:
            break;   // up since the start
        case Lock::Folder: {
            FolderItem* tile = nullptr;
            for (FolderItem* t : folders()->folderItems())
                if (t->folderData().idx() == folder)
                    tile = t;
            ASSERT_NE(tile, nullptr);
            ASSERT_NO_FATAL_FAILURE(tap(tile));
            break;
        }
        case Lock::Transfer:
            ASSERT_NE(pressHubRow(HubRows::Action::Transfer), nullptr);
            break;
        }
        ASSERT_EVENTUALLY(keypad() != nullptr && keypad()->machine().keysEnabled());
    }
    // The alert whose title or message holds `text`, answered with button
    // `index`: clicked on the window, or by the test's presenter.
    void answer(const QString& text, int index)
    {
        auto holds = [&](const AlertQuestion& q) { return q.title.contains(text) || q.message.contains(text); };
        if (inWindow()) {
            AlertOverlay* alert = nullptr;
            ASSERT_EVENTUALLY((alert = shownAlert()) != nullptr);
            ASSERT_TRUE(holds(alert->question())) << alert->question().title.toStdString();
            QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                              alert->mapTo(top(), alert->buttonRect(index).center()));
            QCoreApplication::processEvents();
        } else {
            ASSERT_EVENTUALLY(alerts.count() == 1);
            ASSERT_TRUE(holds(alerts.last())) << alerts.last().title.toStdString();
            alerts.answer(index);
        }
    }
    // Three wrong codes typed on the window, then the forgot button pressed.
    void askForgotten()
    {
        for (int wrong = 1; wrong <= 3; ++wrong) {
            type(QStringLiteral("0000"));
            ASSERT_EVENTUALLY(keypad()->machine().wrongCount() == wrong);
        }
        QPushButton* forgot = keypad()->forgotButton();
        ASSERT_EVENTUALLY(forgot->isVisible());
        ASSERT_NO_FATAL_FAILURE(tap(forgot));
    }
    void bringAlertOver()
    {
        switch (over()) {
        case Over::Nothing:
            break;
        case Over::ForgotCancel:
            ASSERT_NO_FATAL_FAILURE(askForgotten());
            ASSERT_NO_FATAL_FAILURE(answer(L("28_31"), 0));
            break;
        case Over::ForgotMailNotSent:
            ASSERT_NO_FATAL_FAILURE(askForgotten());
            ASSERT_NO_FATAL_FAILURE(answer(L("28_31"), 1));
            ASSERT_NO_FATAL_FAILURE(answer(L("28_32"), 0));
            break;
        case Over::ForgotMailRetried:
            ASSERT_NO_FATAL_FAILURE(askForgotten());
            ASSERT_NO_FATAL_FAILURE(answer(L("28_31"), 1));
            ASSERT_NO_FATAL_FAILURE(answer(L("28_32"), 1));
            ASSERT_NO_FATAL_FAILURE(answer(L("28_32"), 0));
            break;
        case Over::HandedPicture: {
            const QString file = writePicture(QStringLiteral("handed.jpg"));
            ASSERT_FALSE(file.isEmpty());
            ASSERT_TRUE(handOver({file}));
            ASSERT_EVENTUALLY(editor() && editor()->memoData());
            break;
        }
        case Over::Alarm: {
            LocalNotification n;
            n.userInfo.insert(QStringLiteral("todoEvent"), QString::number(todoIdx));
            app->didReceiveLocalNotification(n, true);
            if (locksTheApp()) {
                // Its question waits behind the keypad (answered after it).
                QCoreApplication::processEvents();
                break;
            }
            ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Call the bank"), 1));
            ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->memoData()->idx() == todoIdx);
            break;
        }
        }
        ASSERT_EVENTUALLY(shownAlert() == nullptr && alerts.isEmpty());
        ASSERT_EVENTUALLY(keypad() != nullptr && keypad()->machine().keysEnabled());
    }
    // The start lock and a locked folder's keypad lock the whole app; the
    // transfer lock only its screen.
    bool locksTheApp() const { return lock() != Lock::Transfer; }
    bool unlocked() const
    {
        if (keypad())
            return false;
        switch (lock()) {
        case Lock::Start: return main()->passcodePanel() == nullptr;
        case Lock::Folder: return main()->passcodePanel() == nullptr && list()->folderIdx() == folder;
        case Lock::Transfer: return sheetStack() && sheetStack()->depth() == 2;
        }
        return false;
    }
    // Every text a user could type into under the keypad.
    QList<std::pair<QPointer<QWidget>, QString>> textsUnder(const PasscodeView* pad) const
    {
        QList<std::pair<QPointer<QWidget>, QString>> texts;
        for (QWidget* w : top()->findChildren<QWidget*>()) {
            if (w == pad || pad->isAncestorOf(w))
                continue;
            if (auto* line = qobject_cast<QLineEdit*>(w))
                texts.append({w, line->text()});
            else if (auto* edit = qobject_cast<QTextEdit*>(w))
                texts.append({w, edit->toPlainText()});
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
                texts.append({w, plain->toPlainText()});
        }
        return texts;
    }
    static QString textOf(QWidget* w)
    {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text();
        if (auto* edit = qobject_cast<QTextEdit*>(w))
            return edit->toPlainText();
        return static_cast<QPlainTextEdit*>(w)->toPlainText();
    }

    // A stored note whose title or text holds one of `typed`.
    static QString storedWithAny(const QStringList& typed)
    {
        for (const Data_Note& n : gDBAccess->getNoteListByFolderIdxFull(0, 0, 0, {}, {}, true, true)) {
            const QString text = n.title() + QLatin1Char('\n') + gDBAccess->getNoteTextByIdx(n.idx());
            for (const QString& t : typed)
                if (text.contains(t))
                    return text;
        }
        return {};
    }

    int folder = 0;
    int todoIdx = 0;
};

std::string caseName(const ::testing::TestParamInfo<std::tuple<Lock, Over, Alerts>>& info)
{
    static const char* locks[] = {"StartLock", "FolderLock", "TransferLock"};
    static const char* overs[] = {"Nothing", "ForgotCancel", "ForgotMailNotSent", "ForgotMailRetried",
                                  "HandedPicture", "Alarm"};
    static const char* presenters[] = {"InWindow", "Scripted"};
    return std::string(locks[int(std::get<0>(info.param))]) + "_" + overs[int(std::get<1>(info.param))] + "_"
           + presenters[int(std::get<2>(info.param))];
}

} // namespace

TEST_P(LockKeys, OnlyTheKeypadTakesTheKeysTypedOnTheWindow)
{
    const bool editing = quickEntryEditing();
    ASSERT_NO_FATAL_FAILURE(bringUpLock());
    ASSERT_NO_FATAL_FAILURE(bringAlertOver());
    PasscodeView* pad = keypad();
    const auto texts = textsUnder(pad);

    // Letters and Return reach nothing; half the code shows on the keypad.
    type(QStringLiteral("qz\n") + kCode.left(2));
    EXPECT_EQ(pad->machine().dots(), 2) << "the keypad did not get the digits";
    type(QStringLiteral("xj\n"));
    shot(QStringLiteral("lock-keys"));
    EXPECT_EQ(keypad(), pad);
    // The rest of the code opens what the keypad locks.
    type(kCode.mid(2));
    (void)QTest::qWaitFor([&] { return unlocked(); }, kEventuallyMs);
    EXPECT_TRUE(unlocked()) << "the right code did not open it";

    writesSettled();
    const QString stored = storedWithAny({QStringLiteral("qz"), QStringLiteral("xj"), kCode.left(2), kCode.mid(2)});
    EXPECT_TRUE(stored.isEmpty()) << "stored from the keys: " << stored.toStdString();
    EXPECT_EQ(quickEntryEditing(), editing) << "the quick entry took the keyboard";
    for (const auto& [w, text] : texts) {
        if (w) {
            EXPECT_EQ(textOf(w), text) << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    if (over() == Over::Alarm && locksTheApp()) {
        // The alarm's question that waited behind the keypad shows now, and
        // its answer opens the to-do.
        ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Call the bank"), 1));
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && editor()->memoData()->idx() == todoIdx);
    }
}

INSTANTIATE_TEST_SUITE_P(EachAlertOverEachLock, LockKeys,
                         ::testing::Combine(::testing::Values(Lock::Start, Lock::Folder, Lock::Transfer),
                                            ::testing::Values(Over::Nothing, Over::ForgotCancel,
                                                              Over::ForgotMailNotSent, Over::ForgotMailRetried,
                                                              Over::HandedPicture, Over::Alarm),
                                            ::testing::Values(Alerts::InWindow, Alerts::Scripted)),
                         caseName);
