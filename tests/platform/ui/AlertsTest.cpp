#include "platform/ui/AlertOverlay.h"
#include "platform/ui/Alerts.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(Alerts, ScriptedAnswersReachTheScreenOnlyWhileItLives)
{
    ScriptedAlerts alerts;
    auto* screen = new QWidget;
    int got = -2;
    AlertSpec spec;
    spec.buttons = {"Cancel", "Delete"};
    spec.cancelIndex = 0;
    showAlert(screen, spec, [&](int i, const QStringList&) { got = i; });
    showAlert(screen, spec, [&](int i, const QStringList&) { got = 100 + i; });
    ASSERT_EQ(alerts.count(), 2);
    alerts.answer("Delete");
    EXPECT_EQ(got, 1);
    delete screen;
    alerts.answer(0);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(alerts.history().size(), 2);
}

TEST(Alerts, OverlayAnswersTheTappedButtonWithFieldTexts)
{
    QWidget window;
    window.resize(1024, 768);
    window.show();
    AlertSpec spec;
    spec.title = "Address";
    spec.message = "Where should the mail go?";
    spec.buttons = {"Cancel", "OK"};
    spec.cancelIndex = 0;
    spec.textFields = {"name@example.com"};
    spec.fieldTexts = {"a@b.c"};
    int got = -1;
    QStringList texts;
    showAlert(&window, spec, [&](int i, const QStringList& t) { got = i; texts = t; });
    auto* overlay = window.findChild<AlertOverlay*>();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_EQ(overlay->boxRect().width(), AlertOverlay::kAlertWidth);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->buttonRect(1).center());
    EXPECT_EQ(got, 1);
    EXPECT_EQ(texts, QStringList{"a@b.c"});
}

TEST(Alerts, EscapeAnswersTheCancelButtonOfASheet)
{
    QWidget window;
    window.resize(1024, 768);
    window.show();
    AlertSpec spec;
    spec.style = AlertSpec::Style::ActionSheet;
    spec.buttons = {"Delete", "Cancel"};
    spec.destructiveIndex = 0;
    spec.cancelIndex = 1;
    spec.anchor = QRect(900, 10, 40, 40);
    int got = -1;
    showAlert(&window, spec, [&](int i, const QStringList&) { got = i; });
    auto* overlay = window.findChild<AlertOverlay*>();
    ASSERT_TRUE(overlay);
    EXPECT_LE(overlay->boxRect().right(), 1024 - 8);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_EQ(got, 1);
}
