/*
 * Gives the option editors a guarded pop and shared fonts and colours, with fixed fallback colours
 * while gFunction is null.
 */
#include "calendar/options/OptionScreen.h"

#include "platform/popover/NavController.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"

void OptionScreen::popSelf(NavScreen* screen)
{
    NavController* nav = screen ? screen->navController() : nullptr;
    // The stack pops its top screen, so without this check a covered screen would remove the one
    // above it.
    if (nav && nav->top() == screen)
        nav->pop(animated());
}

bool OptionScreen::animated()
{
    return gSettings.animateTransitions;
}

QColor OptionScreen::tintColor()
{
    return gFunction ? gFunction->defaultTintColor : QColor(255, 170, 0);
}

QColor OptionScreen::darkTextColor()
{
    return gFunction ? gFunction->blackButtonTextColor : QColor(63, 63, 63);
}

QFont OptionScreen::boldFont(double size)
{
    return FunctionAppearance::defaultBoldFontWithSize(size);
}

QFont OptionScreen::font(double size)
{
    return FunctionAppearance::defaultFontWithSize(size);
}
