// While a passcode keypad locks the app nothing else of it is seen or
// answered: an alert or sheet up when the lock comes is hidden, one asked
// meanwhile waits; a click where its buttons are, Return, Escape and space on
// the window reach the keypad only. At the unlock each comes back, unless
// what it was about went meanwhile; what the keypad itself asks shows over it.

#include "platform/ui/AlertGate.h"
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/OpenQuestions.h"

#include "QuestionCase.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// The app's window at its usual size, shown and active.
void showActive(QWidget& window)
{
    window.resize(1024, 768);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The keypad: covers the window and takes the keys while it is up.
class KeypadStandIn : public QWidget {
public:
    explicit KeypadStandIn(QWidget* window) : QWidget(window)
    {
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(window->rect());
    }
    int keys = 0;
    int clicks = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

enum class When { UpBeforeTheLock, AskedWhileLocked };
enum class Ending { Unlocked, ScreenGone, SubjectGone, AskedOverTheKeypad };

class LockGate : public ::testing::TestWithParam<std::tuple<QuestionCase, When, Ending>> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(showActive(window));
        screen = new QWidget(&window);
        screen->setGeometry(window.rect());
        screen->show();
        subject = std::make_unique<QObject>();
    }
    void TearDown() override
    {
        setAppLockedBy(nullptr);
        QCoreApplication::processEvents();
    }

    const QuestionCase& shape() const { return std::get<0>(GetParam()); }
    When when() const { return std::get<1>(GetParam()); }
    Ending ending() const { return std::get<2>(GetParam()); }

    void ask()
    {
        AlertQuestion q = shape().question();
        q.title = QStringLiteral("Delete the note?");
        if (ending() == Ending::SubjectGone)
            q.setSubject(subject.get());
        QWidget* over = ending() == Ending::AskedOverTheKeypad ? static_cast<QWidget*>(keypad) : screen.data();
        showAlert(over, q, [this](int index, const QStringList&) { answers << index; });
    }
    void lock()
    {
        keypad = new KeypadStandIn(&window);
        setAppLockedBy(keypad);
        keypad->show();
        keypad->raise();
        keypad->setFocus();
    }
    void unlock()
    {
        delete keypad;   // a keypad that goes unlocks
        QCoreApplication::processEvents();
    }
    AlertOverlay* overlay() const { return window.findChild<AlertOverlay*>(); }
    AlertOverlay* shown() const
    {
        AlertOverlay* a = overlay();
        return a && a->isVisible() ? a : nullptr;
    }
    // What a user does to answer it under the keypad: its buttons clicked
    // where they are (or would be), Return, Escape and space on the window.
    void tryEverything(const QList<QPoint>& places)
    {
        for (const QPoint& at : places) {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
        }
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
            QTest::keyClick(window.windowHandle(), key);
            QCoreApplication::processEvents();
        }
    }

    QWidget window;
    QPointer<QWidget> screen;
    QPointer<KeypadStandIn> keypad;
    std::unique_ptr<QObject> subject;
    QList<int> answers;
};

} // namespace

TEST_P(LockGate, NothingIsAnsweredOverTheKeypadEachComesBackAfter)
{
    QList<QPoint> places;
    if (ending() == Ending::AskedOverTheKeypad) {
        lock();
        ask();
        // The keypad's own question shows over it and is answered there.
        AlertOverlay* a = shown();
        ASSERT_NE(a, nullptr);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, a->mapTo(&window, a->buttonRect(0).center()));
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, QList<int>{0});
        return;
    }
    if (when() == When::UpBeforeTheLock) {
        ask();
        AlertOverlay* a = shown();
        ASSERT_NE(a, nullptr);
        for (int i = 0; i < shape().buttons.size(); ++i)
            places << a->mapTo(&window, a->buttonRect(i).center());
        lock();
    } else {
        lock();
        ask();
        places << window.rect().center();
    }
    EXPECT_EQ(shown(), nullptr) << "the question shows over the keypad";
    EXPECT_TRUE(questionOpenOver(screen));
    tryEverything(places);
    EXPECT_TRUE(answers.isEmpty()) << "answered over the keypad: " << answers.first();
    EXPECT_EQ(keypad->clicks, places.size()) << "a click did not reach the keypad";
    EXPECT_EQ(keypad->keys, 3) << "a key did not reach the keypad";

    switch (ending()) {
    case Ending::ScreenGone: delete screen; break;
    case Ending::SubjectGone: subject.reset(); break;
    default: break;
    }
    unlock();
    QCoreApplication::processEvents();
    if (ending() != Ending::Unlocked) {
        EXPECT_EQ(shown(), nullptr) << "a question about what went came back";
        // It goes (its deletion runs in the event loop).
        EXPECT_TRUE(QTest::qWaitFor([this] { return overlay() == nullptr; }));
        EXPECT_FALSE(questionOpenOver(screen));
        EXPECT_TRUE(answers.isEmpty());
        return;
    }
    // Back, on top, with the keyboard: Return answers its default button.
    AlertOverlay* back = shown();
    ASSERT_NE(back, nullptr) << "the question did not come back";
    EXPECT_TRUE(back->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, QList<int>{AlertOverlay::defaultButton(back->question())});
}

std::vector<std::tuple<QuestionCase, When, Ending>> rows()
{
    const QuestionCase shapes[] = {
        {"DeleteSheet", AlertQuestion::Style::ActionSheet, {"Delete", "Cancel"}, 1},
        {"Message", AlertQuestion::Style::Alert, {"OK"}, 0},
        {"TwoButtons", AlertQuestion::Style::Alert, {"Cancel", "Sync now"}, 0},
    };
    std::vector<std::tuple<QuestionCase, When, Ending>> out;
    for (const QuestionCase& shape : shapes) {
        for (When when : {When::UpBeforeTheLock, When::AskedWhileLocked})
            for (Ending ending : {Ending::Unlocked, Ending::ScreenGone, Ending::SubjectGone})
                out.emplace_back(shape, when, ending);
        out.emplace_back(shape, When::AskedWhileLocked, Ending::AskedOverTheKeypad);
    }
    return out;
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<QuestionCase, When, Ending>>& info)
{
    static const char* whens[] = {"UpBeforeTheLock", "AskedWhileLocked"};
    static const char* endings[] = {"Unlocked", "ScreenGone", "SubjectGone", "AskedOverTheKeypad"};
    return std::string(std::get<0>(info.param).name) + "_" + whens[int(std::get<1>(info.param))] + "_"
           + endings[int(std::get<2>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EachQuestionEachWay, LockGate, ::testing::ValuesIn(rows()), rowName);

namespace {

// A window of the app's own above the locked one (a picture picker, the print
// dialog, a list of suggestions) when the lock comes.
enum class OwnWindow { ModalDialog, Dialog, Popup };

class LockOverOwnWindow : public ::testing::TestWithParam<OwnWindow> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(showActive(window));
    }
    void TearDown() override
    {
        delete own;
        setAppLockedBy(nullptr);
        QCoreApplication::processEvents();
    }
    QWidget window;
    QPointer<QWidget> own;
};

} // namespace

// A dialog is hidden while the keypad is up (a modal one would keep the keys
// from it) and back as it was, unanswered, after; a popup is closed for good.
TEST_P(LockOverOwnWindow, HiddenUnderTheLockBackAfter)
{
    int finished = 0;
    if (GetParam() == OwnWindow::Popup) {
        own = new QWidget(&window, Qt::Popup);
        own->resize(200, 120);
        own->show();
    } else {
        auto* dialog = new QDialog(&window);
        QObject::connect(dialog, &QDialog::finished, [&finished] { ++finished; });
        if (GetParam() == OwnWindow::ModalDialog)
            dialog->open();
        else
            dialog->show();
        own = dialog;
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return own->isVisible(); }));

    auto* keypad = new KeypadStandIn(&window);
    setAppLockedBy(keypad);
    keypad->show();
    keypad->raise();
    keypad->setFocus();
    EXPECT_FALSE(own->isVisible()) << "a window of the app shows over the keypad";
    for (Qt::Key key : {Qt::Key_1, Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(window.windowHandle(), key);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(keypad->keys, 3) << "a key did not reach the keypad";
    EXPECT_EQ(finished, 0);

    delete keypad;
    QCoreApplication::processEvents();
    if (GetParam() == OwnWindow::Popup) {
        EXPECT_FALSE(own && own->isVisible()) << "a popup came back";
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return own && own->isVisible(); })) << "the dialog did not come back";
    EXPECT_EQ(finished, 0) << "the dialog was answered by the lock";
    if (GetParam() == OwnWindow::ModalDialog) {
        EXPECT_TRUE(own->isModal() || own->windowModality() == Qt::WindowModal);
    }
}

std::string ownWindowName(const ::testing::TestParamInfo<OwnWindow>& info)
{
    static const char* names[] = {"ModalDialog", "Dialog", "Popup"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachKind, LockOverOwnWindow,
                         ::testing::Values(OwnWindow::ModalDialog, OwnWindow::Dialog, OwnWindow::Popup), ownWindowName);
