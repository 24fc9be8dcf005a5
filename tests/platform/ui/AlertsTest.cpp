/*
 * Checks how a question put by showAlert gets its answer, first from a script and then through the
 * overlay drawn in a window. In the overlay tests showAlert puts an AlertOverlay into the window,
 * the test finds it with findChild and sends clicks or keys, and the callback stores the chosen
 * index in a local for comparison. The window is sized and shown before the question is put, since
 * the layout checks use its coordinates and keys sent to the window go by its focus.
 */
#include "platform/ui/AlertOverlay.h"
#include "platform/ui/Alerts.h"

#include "QuestionCase.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

TEST(Alerts, ScriptedAnswersReachTheScreenOnlyWhileItLives)
{
    ScriptedAlerts alerts;
    auto* screen = new QWidget;
    int got = -2;
    AlertQuestion question;
    question.buttons = {"Cancel", "Delete"};
    question.cancelIndex = 0;
    showAlert(screen, question, [&](int i, const QStringList&) { got = i; });
    // Adds 100 so that the two callbacks can be told apart: the first answer, Delete, gives 1,
    // while answer 0 to the second question would give 100 if it still got through after the
    // screen was deleted.
    showAlert(screen, question, [&](int i, const QStringList&) { got = 100 + i; });
    ASSERT_EQ(alerts.count(), 2);
    alerts.answer("Delete");
    EXPECT_EQ(got, 1);
    delete screen;
    alerts.answer(0);
    EXPECT_EQ(got, 1);
    // The question whose screen went is still recorded.
    EXPECT_EQ(alerts.history().size(), 2);
}

TEST(Alerts, OverlayAnswersTheTappedButtonWithFieldTexts)
{
    QWidget window;
    window.resize(1024, 768);
    window.show();
    AlertQuestion question;
    question.title = "Address";
    question.message = "Where should the mail go?";
    question.buttons = {"Cancel", "OK"};
    question.cancelIndex = 0;
    question.textFields = {"name@example.com"};
    question.fieldTexts = {"a@b.c"};
    int got = -1;
    QStringList texts;
    showAlert(&window, question, [&](int i, const QStringList& t) { got = i; texts = t; });
    auto* overlay = window.findChild<AlertOverlay*>();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_EQ(overlay->boxRect().width(), AlertOverlay::kAlertWidth);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->buttonRect(1).center());
    EXPECT_EQ(got, 1);
    // Nothing is typed before the tap on OK, so the prefilled text comes back as it was.
    EXPECT_EQ(texts, QStringList{"a@b.c"});
}

TEST(Alerts, EscapeAnswersTheCancelButtonOfASheet)
{
    QWidget window;
    window.resize(1024, 768);
    window.show();
    AlertQuestion question;
    question.style = AlertQuestion::Style::ActionSheet;
    question.buttons = {"Delete", "Cancel"};
    question.destructiveIndex = 0;
    question.cancelIndex = 1;
    question.anchor = QRect(900, 10, 40, 40);
    int got = -1;
    showAlert(&window, question, [&](int i, const QStringList&) { got = i; });
    auto* overlay = window.findChild<AlertOverlay*>();
    ASSERT_TRUE(overlay);
    // The anchor reaches x = 939, so a sheet centred on it could run past the window; the box is
    // held clear of the edge, its right side at 1016 or less.
    EXPECT_LE(overlay->boxRect().right(), 1024 - 8);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_EQ(got, 1);
}

// A sheet without a cancel button (mail or print) still goes by Escape and by
// a click on the dim area, answering that nothing was chosen.
TEST(Alerts, ASheetWithoutCancelGoesByEscapeAndByAClickOutside)
{
    enum class Way { Escape, ClickOutside };
    for (Way way : {Way::Escape, Way::ClickOutside}) {
        SCOPED_TRACE(way == Way::Escape ? "Escape" : "click outside");
        QWidget window;
        window.resize(1024, 768);
        window.show();
        AlertQuestion question;
        question.style = AlertQuestion::Style::ActionSheet;
        question.buttons = {"Mail", "Print"};
        question.anchor = QRect(392, 700, 60, 50);
        // Starts at a value that no button index has, so a callback that never ran shows as -2.
        int got = -2;
        // Counted apart from the index, since a second answer with the same value would not show
        // in got.
        int answers = 0;
        showAlert(&window, question, [&](int i, const QStringList&) { got = i; ++answers; });
        QPointer<AlertOverlay> overlay = window.findChild<AlertOverlay*>();
        ASSERT_TRUE(overlay);
        if (way == Way::Escape) {
            QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        } else {
            const QPoint dim(20, 20);
            // Guards the case itself: a click inside the box would not test a click outside.
            ASSERT_FALSE(overlay->boxRect().contains(dim));
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, dim);
        }
        // Deferred deletes wait for the event loop, which does not run here by itself; sending
        // them lets an overlay removed by deleteLater really go before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(got, AlertQuestion::kNothingChosen);
        EXPECT_TRUE(overlay.isNull() || !overlay->isVisible());
    }
}

TEST(Alerts, TwoButtonsShareARowOnlyWhenTheirTitlesFit)
{
    struct Case { QStringList buttons; bool sideBySide; };
    const Case cases[] = {
        {{"Cancel", "OK"}, true},
        {{"Cancel", "Continue without"}, false},
        {{"Restore everything from this backup", "OK"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.join('|').toStdString());
        QWidget window;
        window.resize(1024, 768);
        window.show();
        AlertQuestion question;
        question.title = "Backup";
        question.buttons = c.buttons;
        question.cancelIndex = 0;
        showAlert(&window, question, [](int, const QStringList&) {});
        auto* overlay = window.findChild<AlertOverlay*>();
        ASSERT_TRUE(overlay);
        const QRect a = overlay->buttonRect(0);
        const QRect b = overlay->buttonRect(1);
        // Equal tops mean one row. One long title is enough to stack both buttons, whichever has
        // it: the second case has it on the second button, the third on the first.
        EXPECT_EQ(a.top() == b.top(), c.sideBySide);
        // Stacked buttons take the whole width of the box.
        if (!c.sideBySide) {
            EXPECT_EQ(b.width(), overlay->boxRect().width());
        }
        // The far corner of the second button shows that the box is tall enough for a stacked row
        // too.
        EXPECT_TRUE(overlay->boxRect().contains(b.bottomRight()));
        overlay->choose(0);
    }
}

// Return answers the button an alert shows bold: the cancel button of a
// two-button alert (its safe answer), the button that takes the text of an
// alert that asks for one, and a sheet's cancel button.
TEST(Alerts, ReturnAnswersTheDefaultButton)
{
    using Style = AlertQuestion::Style;
    struct Case : QuestionCase {
        QStringList fields;
        int expected;   // -1: Return answers nothing
    };
    // "send mail" and "address input" both have two buttons with cancel at 0; the text field is
    // what moves the default from 0 to 1.
    const Case cases[] = {
        {{"register address", Style::Alert, {"OK", "Enter address"}, 0}, {}, 0},
        {{"no address warning", Style::Alert, {"Continue without", "Enter address"}, 0}, {}, 0},
        {{"send mail", Style::Alert, {"Cancel", "Send"}, 0}, {}, 0},
        {{"crash report", Style::Alert, {"Don't Send", "Send"}, 0}, {}, 0},
        {{"keep or take synced", Style::Alert, {"Keep Mine", "Take Synced Copy"}, 0}, {}, 0},
        {{"cancel second", Style::Alert, {"Export", "Cancel"}, 1}, {}, 1},
        {{"address input", Style::Alert, {"Cancel", "OK"}, 0}, {"name@example.com"}, 1},
        {{"lone OK", Style::Alert, {"OK"}, 0}, {}, 0},
        {{"delete sheet", Style::ActionSheet, {"Delete", "Cancel"}, 1}, {}, 1},
        {{"sheet without cancel", Style::ActionSheet, {"Mail", "Print"}, -1}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(1024, 768);
        window.show();
        AlertQuestion question = c.question();
        question.title = "Question";
        question.textFields = c.fields;
        EXPECT_EQ(AlertOverlay::defaultButton(question), c.expected);
        // Starts at -1, the value expected for the sheet without cancel, so one comparison covers
        // both an answer and none.
        int got = -1;
        showAlert(&window, question, [&](int i, const QStringList&) { got = i; });
        ASSERT_TRUE(window.findChild<AlertOverlay*>());
        // As the keyboard gives it: to the window, which hands it to its focus.
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        EXPECT_EQ(got, c.expected);
    }
}
