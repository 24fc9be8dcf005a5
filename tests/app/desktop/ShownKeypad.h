#pragma once
// The passcode keypad as the user sees it on the window, and the digits a
// stray press or key put on it taken back as the user takes them back.

#include "settings/passcode/PasscodeView.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

// The keypad showing in the window, or null.
inline PasscodeView* shownKeypad(const QWidget* window)
{
    for (PasscodeView* pad : window->findChildren<PasscodeView*>())
        if (pad->isVisible())
            return pad;
    return nullptr;
}

// Backspace on the window until the shown keypad holds no digit (at most four).
inline void takeBackDigits(QWidget* window)
{
    if (PasscodeView* pad = shownKeypad(window)) {
        for (int i = 0; i < 4 && pad->machine().dots() > 0; ++i)
            QTest::keyClick(window->windowHandle(), Qt::Key_Backspace);
    }
}
