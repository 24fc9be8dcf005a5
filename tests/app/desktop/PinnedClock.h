#pragma once
// The app's clock pinned at noon of a day for as long as this lives. Held as a
// fixture's member, it pins the clock before SetUp starts the app and lets it
// go after TearDown, so that a run crossing midnight still sees that day.

#include "platform/core/Clock.h"

#include <QDate>
#include <QDateTime>

class PinnedClock {
public:
    explicit PinnedClock(const QDate& day) { Clock::setFixed(double(QDateTime(day, QTime(12, 0)).toSecsSinceEpoch())); }
    ~PinnedClock() { Clock::reset(); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;
};
