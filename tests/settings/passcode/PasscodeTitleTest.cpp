// The keypad's title line: the title stays centred over the pad, clear of the
// Cancel beside it, and takes a smaller size only when it must.

#include "settings/passcode/PasscodeTitle.h"
#include "toolkit/appearance/FunctionAppearance.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

TEST(PasscodeTitle, TheTitleKeepsClearOfTheCancelAndCentred)
{
    EXPECT_EQ(PasscodeTitle::frame(false), PasscodeTitle::kLine);
    const QRect withCancel = PasscodeTitle::frame(true);
    EXPECT_LT(withCancel.right(), PasscodeTitle::kCancel.left());
    EXPECT_EQ(withCancel.center(), PasscodeTitle::kLine.center());
    EXPECT_EQ(withCancel.top(), PasscodeTitle::kLine.top());
    EXPECT_EQ(withCancel.height(), PasscodeTitle::kLine.height());
}

TEST(PasscodeTitle, TheTitleShrinksOnlyWhileItIsWiderThanItsFrame)
{
    struct Case {
        double perSize;   // the title's width per pixel of font size
        int frameWidth;
        int expected;
    };
    const Case cases[] = {
        {8, 190, 20},    // fits at 20
        {10, 190, 19},   // 200 at 20, 190 at 19
        {10, 150, 15},
        {40, 190, 14},   // never below 14
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasscodeTitle::fontSize([&](int size) { return c.perSize * size; }, c.frameWidth), c.expected)
            << c.perSize << " " << c.frameWidth;

    // The change mode's title in the keypad's own font, beside the Cancel.
    const QString title = QStringLiteral("Change Passcode");
    auto widthAt = [&](int size) {
        return QFontMetricsF(FunctionAppearance::defaultBoldFontWithSize(size)).horizontalAdvance(title);
    };
    const int frameWidth = PasscodeTitle::frame(true).width();
    EXPECT_LE(widthAt(PasscodeTitle::fontSize(widthAt, frameWidth)), frameWidth);
}
