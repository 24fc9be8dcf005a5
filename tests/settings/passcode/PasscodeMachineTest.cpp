/*
 * Checks the keypad's logic without a view, by feeding digits to a machine and reading its state,
 * its signals and the recorded answers. DelayedCall::advance moves the pinned clock and runs what
 * falls due, so pauses, fades and the 60 second lockout need no real waiting and each answer can
 * be compared together with its time. The wrong count and the lockout outlive a machine, so a
 * later keypad carries them on. A test that looks at answers has to call record before the entry
 * that produces them.
 */
#include "PasscodeFixture.h"

#include "platform/core/Strings.h"
#include "settings/passcode/PasscodeGuessLimit.h"

#include <memory>

namespace {
// The count stands in parentheses after the text, so wrongText(4) ends in " (4)".
QString wrongText(int n) { return QStringLiteral("%1 (%2)").arg(LocalizedString(QStringLiteral("28_18"))).arg(n); }
QString lockText() { return LocalizedString(QStringLiteral("28_16")); }
} // namespace

using Machine = PasscodeMachine;

TEST_F(PasscodeFixture, RightPasscodeAnswersAfterPauseAndFade)
{
    struct Case {
        const char* stored;
        const char* typed;
    };
    for (const Case c : {Case{"1234", "1234"}, Case{"0000", "0000"}}) {
        answers.clear();
        // Answers are timed from kStart, so the clock goes back for the second passcode.
        Clock::setFixed(kStart);
        gSettings.OPT_PASSCODELOCK = QString::fromLatin1(c.stored);
        Machine m(Machine::Check, true, 7);
        record(m);
        m.show();
        EXPECT_TRUE(gSettings.passcodeShowing);
        type(m, c.typed);
        EXPECT_FALSE(m.messageVisible());
        DelayedCall::advance(0.2);
        EXPECT_TRUE(m.isClosing()) << c.stored;
        EXPECT_TRUE(answers.isEmpty());
        DelayedCall::advance(0.3);
        // The clock has moved 0.5 seconds in all, but the answer reads 0.45: a delayed call sees
        // the time it was due, not the end of the advance.
        EXPECT_EQ(answers, (QList<Answer>{{Machine::Right, 7, QString(), 0.45}})) << c.stored;
        EXPECT_FALSE(gSettings.passcodeShowing);
    }
}

TEST_F(PasscodeFixture, NoFifthDigitAndBackspaceOnNothing)
{
    Machine m(Machine::Check, true, 0);
    m.inputBackspace();
    EXPECT_EQ(m.dots(), 0);
    type(m, "12");
    m.inputBackspace();
    EXPECT_EQ(m.dots(), 1);
    // One digit was left after the backspace, so these three complete the entry, and the dots
    // empty at once, before the pause is over.
    type(m, "999");       // the fourth digit evaluates: 1999
    EXPECT_EQ(m.dots(), 0);
    m.inputNum(5);        // typed during the pause: a new entry
    EXPECT_EQ(m.dots(), 1);
    DelayedCall::advance(0.3);
    EXPECT_EQ(m.dots(), 0);   // the reset clears it
    EXPECT_EQ(m.wrongCount(), 1);
    EXPECT_EQ(m.message(), wrongText(1));
    EXPECT_EQ(m.messageColor(), Machine::MessageColor::Red);
}

TEST_F(PasscodeFixture, FifthWrongEntryLocksForSixtySecondsWhileCancelWorks)
{
    Machine m(Machine::Check, true, 3);
    record(m);
    for (int i = 0; i < 4; ++i)
        wrong(m);
    EXPECT_EQ(m.message(), wrongText(4));
    EXPECT_TRUE(m.keysEnabled());
    wrong(m);
    EXPECT_EQ(m.message(), lockText());
    EXPECT_FALSE(m.keysEnabled());
    EXPECT_TRUE(m.isLockedOut());
    type(m, "1234");     // disabled keys take nothing, not even the right passcode
    DelayedCall::advance(1);
    EXPECT_TRUE(answers.isEmpty());
    // 1 + 58.8 makes 59.8 seconds since wrong() returned, and the next 0.2 completes the 60. The
    // lockout runs from the end of the 0.3 second pause; counted from the last digit it would
    // already be over here.
    DelayedCall::advance(58.8);
    EXPECT_FALSE(m.keysEnabled());
    DelayedCall::advance(0.2);
    EXPECT_TRUE(m.keysEnabled());
    EXPECT_EQ(m.wrongCount(), 0);
    // Five more wrong entries for the next lockout.
    for (int i = 0; i < 4; ++i)
        wrong(m);
    EXPECT_TRUE(m.keysEnabled());
    wrong(m);
    EXPECT_FALSE(m.keysEnabled());
    // Cancel is taken during a lockout too, and its answer comes after the 0.25 second fade.
    m.cancel();
    DelayedCall::advance(0.25);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].result, Machine::Cancelled);
}

TEST_F(PasscodeFixture, WithAnAddressThirdWrongEntryOffersTheMailAndFiveStillLock)
{
    registerAddress();
    Machine m(Machine::Check, true, 0);
    int offers = 0;
    QObject::connect(&m, &Machine::forgotOffered, [&] { ++offers; });
    wrong(m);
    wrong(m);
    EXPECT_FALSE(m.forgotVisible());
    wrong(m);
    EXPECT_TRUE(m.forgotVisible());
    // The offer takes the place of the wrong-entry message and holds the keys until the question
    // is answered.
    EXPECT_FALSE(m.keysEnabled());
    EXPECT_FALSE(m.messageVisible());
    EXPECT_EQ(offers, 1);
    // Answering the question gives the keys back but keeps the count.
    m.forgotQuestionAnswered();
    EXPECT_TRUE(m.keysEnabled());
    EXPECT_FALSE(m.forgotVisible());
    EXPECT_EQ(m.wrongCount(), 3);
    wrong(m);
    EXPECT_EQ(m.message(), wrongText(4));
    EXPECT_FALSE(m.forgotVisible());
    wrong(m);
    EXPECT_TRUE(m.isLockedOut());
    EXPECT_FALSE(m.keysEnabled());
    EXPECT_FALSE(m.forgotVisible());
    DelayedCall::advance(60);
    EXPECT_TRUE(m.keysEnabled());
    // The fourth and fifth wrong entries and the end of the lockout bring no second offer.
    EXPECT_EQ(offers, 1);
}

TEST_F(PasscodeFixture, WithoutAnAddressTheForgotButtonNeverShows)
{
    Machine m(Machine::Check, true, 0);
    int offers = 0;
    QObject::connect(&m, &Machine::forgotOffered, [&] { ++offers; });
    for (int i = 0; i < 12; ++i) {
        wrong(m);
        EXPECT_FALSE(m.forgotVisible());
        // Sits out a lockout, if there is one, so that the next entry is taken and not ignored by
        // disabled keys.
        DelayedCall::advance(60);
    }
    EXPECT_EQ(offers, 0);
}

TEST_F(PasscodeFixture, LockoutAndCountSurviveReopeningAndRestart)
{
    {
        auto m = std::make_unique<Machine>(Machine::Check, true, 0);
        wrong(*m);
        wrong(*m);
    }
    {
        // Reopened: the count goes on from 2.
        Machine m(Machine::Check, true, 0);
        EXPECT_EQ(m.wrongCount(), 2);
        wrong(m);
        wrong(m);
        wrong(m);
        EXPECT_TRUE(m.isLockedOut());
    }
    // The lockout goes on while no keypad is open: these 20 seconds plus 39.8 and 0.2 further down
    // make the 60.
    DelayedCall::advance(20);
    {
        Machine m(Machine::Change, true, 0);   // any keypad that checks
        EXPECT_TRUE(m.isLockedOut());
        EXPECT_FALSE(m.keysEnabled());
        EXPECT_EQ(m.message(), lockText());
    }
    // A restart: the defaults read back from their file.
    UserDefaults::standard().open();
    Machine m(Machine::Check, false, -2);
    EXPECT_TRUE(m.isLockedOut());
    DelayedCall::advance(39.8);
    EXPECT_FALSE(m.keysEnabled());
    DelayedCall::advance(0.2);
    EXPECT_TRUE(m.keysEnabled());
    EXPECT_EQ(m.wrongCount(), 0);
    // A create keypad is never locked.
    PasscodeGuessLimit::startLockout();
    // Creating asks for no stored passcode, so there is nothing to guess and the lockout just
    // started does not apply.
    Machine create(Machine::Create, true, 0);
    EXPECT_TRUE(create.keysEnabled());
}

TEST_F(PasscodeFixture, OnlyARightPasscodeResetsTheCount)
{
    Machine m(Machine::Check, true, 0);
    for (int i = 0; i < 4; ++i)
        wrong(m);
    // Four wrong entries are one short of a lockout. The count drops with the fourth right digit,
    // before the clock moves.
    type(m, "1234");
    EXPECT_EQ(m.wrongCount(), 0);
}

TEST_F(PasscodeFixture, ChangeModeWrongOldPasscodeCountsAndKeepsItsPage)
{
    Machine m(Machine::Change, true, 0);
    record(m);
    // The old passcode is asked for on page 2, the new one then on page 1, and its repeat on page
    // 2 again, with another prompt.
    EXPECT_EQ(m.page(), 2);
    EXPECT_EQ(m.prompt2(), LocalizedString(QStringLiteral("28_13")));
    wrong(m, "4321");
    EXPECT_EQ(m.mode(), Machine::Change);
    EXPECT_EQ(m.page(), 2);
    EXPECT_EQ(m.wrongCount(), 1);
    EXPECT_EQ(m.message(), wrongText(1));
    // The right old passcode slides the new one in.
    type(m, "1234");
    EXPECT_EQ(m.mode(), Machine::Create);
    EXPECT_EQ(m.page(), 1);
    EXPECT_EQ(m.wrongCount(), 0);
    // Stored before the new passcode is complete, so that no address step holds up the answer.
    registerAddress();
    type(m, "5678");
    EXPECT_EQ(m.page(), 2);
    EXPECT_EQ(m.prompt2(), LocalizedString(QStringLiteral("28_09")));
    type(m, "5678");
    DelayedCall::advance(0.45);
    // 0.75 is the 0.3 second pause after the wrong entry plus 0.45 for the pause and fade at the
    // end; the steps between take no time on the pinned clock.
    EXPECT_EQ(answers, (QList<Answer>{{Machine::Changed, 0, QStringLiteral("5678"), 0.75}}));
    EXPECT_EQ(gSettings.OPT_PASSCODELOCK, QStringLiteral("1234"));   // the owner stores it
}

TEST_F(PasscodeFixture, CancelAfterTheRightOldPasscodeChangesNothing)
{
    Machine m(Machine::Change, true, 0);
    record(m);
    type(m, "1234");
    type(m, "99");
    // Two digits of the new passcode are already in; the answer carries none of them.
    m.cancel();
    DelayedCall::advance(0.25);
    EXPECT_EQ(answers, (QList<Answer>{{Machine::Cancelled, 0, QString(), 0.25}}));
    EXPECT_EQ(gSettings.OPT_PASSCODELOCK, QStringLiteral("1234"));
}

TEST_F(PasscodeFixture, MismatchesAreNeverCounted)
{
    gSettings.OPT_PASSCODELOCK.clear();
    Machine m(Machine::Create, true, 0);
    // Twelve rounds are more than twice the five wrong checks that would lock. A repeat that
    // differs goes back to page 1 and says nothing about a stored passcode.
    for (int i = 0; i < 12; ++i) {
        type(m, "1111");
        EXPECT_EQ(m.page(), 2);
        type(m, "2222");
        EXPECT_EQ(m.page(), 1);
        EXPECT_EQ(m.message(), LocalizedString(QStringLiteral("28_17")));
        DelayedCall::advance(1);
    }
    EXPECT_EQ(m.wrongCount(), 0);
    EXPECT_TRUE(m.keysEnabled());
    EXPECT_FALSE(m.isLockedOut());
}

TEST_F(PasscodeFixture, RegisteringDuringCreationAnswersFourFirst)
{
    gSettings.OPT_PASSCODELOCK.clear();
    Machine m(Machine::Create, true, 5);
    record(m);
    int steps = 0;
    QObject::connect(&m, &Machine::addressStepNeeded, [&] { ++steps; });
    m.show();
    type(m, "0000");
    type(m, "0000");
    EXPECT_EQ(steps, 1);
    DelayedCall::advance(1);
    EXPECT_TRUE(answers.isEmpty());   // waits for the address pop-ups
    // With no address registered the machine holds its answer until this call. Passing true sends
    // AddressRegistered at once, at 1.0, and Created follows 0.45 later, at 1.45; the keypad
    // counts as showing until then.
    m.finishNewPasscode(true);
    EXPECT_TRUE(gSettings.passcodeShowing);
    DelayedCall::advance(0.45);
    EXPECT_EQ(answers, (QList<Answer>{{Machine::AddressRegistered, 5, QString(), 1.0},
                                      {Machine::Created, 5, QStringLiteral("0000"), 1.45}}));
    EXPECT_FALSE(gSettings.passcodeShowing);
}

TEST_F(PasscodeFixture, WithAnAddressRegisteredCreationFinishesAtOnce)
{
    gSettings.OPT_PASSCODELOCK.clear();
    registerAddress();
    Machine m(Machine::Create, true, 0);
    record(m);
    type(m, "4444");
    type(m, "4444");
    DelayedCall::advance(0.45);
    EXPECT_EQ(answers, (QList<Answer>{{Machine::Created, 0, QStringLiteral("4444"), 0.45}}));
}

TEST_F(PasscodeFixture, StartLockHasNoCancel)
{
    Machine m(Machine::Check, false, -2);
    record(m);
    EXPECT_FALSE(m.cancelVisible());
    // Without a cancel button the call itself is ignored as well, so nothing else that calls it
    // can close the start lock.
    m.cancel();
    DelayedCall::advance(1);
    EXPECT_TRUE(answers.isEmpty());
}
