#pragma once
// A temporary data home with open user defaults, a pinned clock and a
// stored passcode; answers of a keypad recorded with the clock time.

#include "TempHome.h"

#include "platform/core/Background.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/defaults/UserDefaults.h"
#include "settings/passcode/PasscodeMachine.h"
#include "settings/passcode/PasscodeSubView.h"
#include "model/settingsblock/SettingsBlock.h"

#include <QCoreApplication>
#include <QList>
#include <QTest>
#include <gtest/gtest.h>

inline constexpr double kStart = 1'800'000'000.0;

struct Answer {
    int result;
    int extraInfo;
    QString passcode;
    double at;   // seconds after kStart
    friend bool operator==(const Answer& a, const Answer& b)
    {
        return a.result == b.result && a.extraInfo == b.extraInfo && a.passcode == b.passcode
            && qAbs(a.at - b.at) < 1e-3;
    }
};

inline void PrintTo(const Answer& a, std::ostream* os)
{
    *os << "{" << a.result << ", " << a.extraInfo << ", \"" << a.passcode.toStdString() << "\", " << a.at << "}";
}

class PasscodeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserDefaults::standard().open();
        gSettings.clear();
        gSettings.OPT_PASSCODELOCK = QStringLiteral("1234");
        Clock::setFixed(kStart);
        DelayedCall::dropAll();
        PasscodeSubView::setAnimationsEnabled(false);
    }
    void TearDown() override
    {
        // A write the test started answers in this test, not on the next one's home.
        (void)QTest::qWaitFor([] { return Background::pending() == 0; }, 2000);
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        Clock::reset();
        gSettings.clear();
        PasscodeSubView::setAnimationsEnabled(true);
    }

    void record(PasscodeMachine& m)
    {
        QObject::connect(&m, &PasscodeMachine::answered, [this](int r, int e, const QString& p) {
            answers.append({r, e, p, Clock::now() - kStart});
        });
    }
    static void type(PasscodeMachine& m, const char* digits)
    {
        for (const char* c = digits; *c; ++c)
            m.inputNum(*c - '0');
    }
    // Types a wrong check and lets its reset run.
    static void wrong(PasscodeMachine& m, const char* digits = "9999")
    {
        type(m, digits);
        DelayedCall::advance(PasscodeMachine::kWrongPause);
    }
    static void registerAddress(const QString& a = QStringLiteral("owner@example.com"))
    {
        UserDefaults::standard().setString(QStringLiteral("EMAILADDRESS"), a);
    }

    TempHome home;
    QList<Answer> answers;
};
