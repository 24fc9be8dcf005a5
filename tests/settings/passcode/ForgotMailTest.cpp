/*
 * Takes the keypad view from wrong entries through the forgot question to a mail sent to a local
 * SMTP server, and checks the alert that reports the result. askForMail brings a view to the
 * sending step, useServer points the mail settings at a server, and waitUntil runs the event loop
 * until the mail client's outcome shows up as an alert. Keypad delays run on the pinned clock
 * through DelayedCall::advance, while the mail itself takes real time.
 */
#include "FakeSmtpServer.h"
#include "PasscodeFixture.h"

#include "platform/core/Strings.h"
#include "platform/mail/SmtpClient.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "settings/passcode/PasscodeView.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace {

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

// Blocks in real time for up to ms. The condition is asked once more after the loop, so one that
// came true in the last slice still counts; false means the time ran out.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

class ForgotMail : public PasscodeFixture {
protected:
    void SetUp() override
    {
        PasscodeFixture::SetUp();
        NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
        // Needs the defaults the base SetUp opened. Without an address the keypad would not offer
        // the forgot button.
        registerAddress(QStringLiteral("owner@example.com"));
        host.resize(1024, 768);
    }
    void TearDown() override
    {
        // The probe is set through a static call and would outlast this test, so it is taken out
        // here.
        NetworkReachable::setProbeForTesting({});
        PasscodeFixture::TearDown();
    }
    // The password is passed apart from the server, so a test can store a wrong one while all the
    // rest matches.
    void useServer(const FakeSmtpServer& s, const QString& password)
    {
        ServiceConfig::setValue(QStringLiteral("smtp/host"), QStringLiteral("127.0.0.1"));
        ServiceConfig::setValue(QStringLiteral("smtp/user"), s.user);
        ServiceConfig::setValue(QStringLiteral("smtp/password"), password);
        ServiceConfig::setValue(QStringLiteral("smtp/sender"), QStringLiteral("mailer@example.org"));
        ServiceConfig::setValue(QStringLiteral("smtp/ca_file"), s.caFile());
        ServiceConfig::setValue(QStringLiteral("smtp/ports"), QString::number(s.port()));
    }
    // Three wrong entries, the forgot button, the question answered with "35_06".
    void askForMail(PasscodeView& view)
    {
        for (int i = 0; i < 3; ++i) {
            view.machine().inputNum(9), view.machine().inputNum(9), view.machine().inputNum(9),
                view.machine().inputNum(9);
            // Lets the reset after a wrong entry run before the next digits; a reset clears
            // whatever was typed in the meantime.
            DelayedCall::advance(0.3);
        }
        ASSERT_TRUE(view.forgotButton()->isVisibleTo(&view));
        QTest::mouseClick(view.forgotButton(), Qt::LeftButton);
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().title, L("28_31"));
        EXPECT_TRUE(alerts.last().message.contains(QStringLiteral("owner@example.com")));
        // An answered alert no longer counts, so the tests can wait for count() to reach 1 again
        // for the mail's result.
        alerts.answer(1);
        EXPECT_TRUE(view.key(0)->isEnabled());
        EXPECT_FALSE(view.forgotButton()->isVisibleTo(&view));
    }

    ScriptedAlerts alerts;
    // Outlives the view, which is a local of the test body and is gone before the fixture's
    // members.
    QWidget host;
};

} // namespace

TEST_F(ForgotMail, SendsThePasscodeAndRetriesAfterAFailure)
{
    FakeSmtpServer server(FakeSmtpServer::Mode::StartTls);
    ASSERT_TRUE(server.start());
    useServer(server, QStringLiteral("wrong"));
    PasscodeView view(0, true, 0, 2, true, &host);
    view.showPasscode();
    askForMail(view);
    ASSERT_TRUE(view.progressView());
    EXPECT_FALSE(view.progressView()->isHidden());
    EXPECT_EQ(view.progressView()->geometry(), QRect(106, 100, 328, 418));
    ASSERT_TRUE(waitUntil([&] { return alerts.count() == 1; }, 15000));
    EXPECT_EQ(alerts.last().title, L("28_32"));
    EXPECT_TRUE(alerts.last().message.startsWith(L("28_29") + QLatin1Char('\n')));
    EXPECT_EQ(alerts.last().buttons.value(1), L("109_10"));
    EXPECT_TRUE(view.progressView()->isHidden());
    EXPECT_TRUE(server.received.isEmpty());

    // Retry reads the settings again.
    useServer(server, server.password);
    EXPECT_EQ(ServiceConfig::smtpPassword(), server.password);
    alerts.answer(1);
    ASSERT_TRUE(waitUntil([&] { return alerts.count() == 1; }, 15000));
    EXPECT_EQ(alerts.last().title, L("28_33")) << alerts.last().message.toStdString();
    ASSERT_EQ(server.received.size(), 1);
    EXPECT_EQ(server.received[0].to, QStringList{QStringLiteral("<owner@example.com>")});
    // The expected text is the template with "%@" replaced by 1234, the passcode the fixture
    // stored, and each line break turned into CRLF, as mail travels over SMTP.
    EXPECT_TRUE(server.received[0].data.contains(L("109_12").replace(QStringLiteral("%@"), QStringLiteral("1234"))
                                                     .replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
                                                     .toUtf8()));
}

// One view runs through three failures in turn; answering each alert with 1 starts the next
// attempt. The probe or the settings must therefore be changed before the answer, and the network
// refusal is expected without any waiting.
TEST_F(ForgotMail, NoAccountNoNetworkAndASilentPortEndInTheFailureAlert)
{
    PasscodeView view(0, true, 0, 2, true, &host);
    view.showPasscode();
    askForMail(view);   // no account in the settings
    ASSERT_TRUE(waitUntil([&] { return alerts.count() == 1; }, 5000));
    // Said without sending a locked-out user to a screen behind the lock.
    EXPECT_EQ(alerts.last().title, L("28_32"));
    EXPECT_EQ(alerts.last().message, L("passcode_mail_not_set_up"));
    EXPECT_FALSE(alerts.last().message.contains(QStringLiteral("Settings"))) << alerts.last().message.toStdString();
    EXPECT_TRUE(view.progressView() == nullptr || view.progressView()->isHidden());
    EXPECT_TRUE(view.forgotButton()->isEnabled());

    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, false, false}; });
    alerts.answer(1);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, L("30_09"));

    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
    FakeSmtpServer silent(FakeSmtpServer::Mode::Silent);
    ASSERT_TRUE(silent.start());
    useServer(silent, silent.password);
    QElapsedTimer timer;
    timer.start();
    alerts.answer(1);
    // The wait is longer than the limit below, so an alert after 36 seconds is still seen but
    // fails the test as too late.
    ASSERT_TRUE(waitUntil([&] { return alerts.count() == 1; }, 40000));
    EXPECT_EQ(alerts.last().title, L("28_32"));
    EXPECT_LT(timer.elapsed(), 35000);
}

TEST_F(ForgotMail, CancelDropsTheMail)
{
    FakeSmtpServer silent(FakeSmtpServer::Mode::Silent);
    ASSERT_TRUE(silent.start());
    useServer(silent, silent.password);
    PasscodeView view(0, true, 0, 2, true, &host);
    view.showPasscode();
    askForMail(view);
    // Without a mail under way the checks after the cancel would prove nothing.
    ASSERT_TRUE(view.mailClient() && view.mailClient()->isSending());
    view.machine().cancel();
    EXPECT_FALSE(view.mailClient()->isSending());
    EXPECT_TRUE(view.progressView()->isHidden());
    // Here running out of time is the success: no late failure alert may follow the cancel, so a
    // passing run takes the full 9.5 seconds.
    EXPECT_FALSE(waitUntil([&] { return alerts.count() > 0; }, 9500));
}
