#pragma once
// The day rolled on to a moment past midnight as the app meets it: with the
// window open (the day watcher looks again within 20 ms), or across a night
// away (the app left, what its leaving stored answered, then back).

#include "Eventually.h"

#include "app/QuiloHDAppDelegate.h"
#include "platform/core/Clock.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <functional>

// leftSettled: true once what the leaving stored has been answered.
inline void rollDayTo(QuiloHDAppDelegate& app, double pastMidnight, bool withWindowOpen,
                      const std::function<bool()>& leftSettled)
{
    if (withWindowOpen) {
        Clock::setFixed(pastMidnight);
        app.dayChangeWatcher()->setLongestWait(20);
    } else {
        app.applicationWillResignActive();
        app.applicationDidEnterBackground();
        ASSERT_EVENTUALLY(leftSettled());
        Clock::setFixed(pastMidnight);
        app.applicationWillEnterForeground();
        app.applicationDidBecomeActive();
    }
}
