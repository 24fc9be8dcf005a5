/*
 * Flips and counts ticks; a row outside the list leaves every tick unchanged.
 */
#include "sync/settingsmodel/RowTicks.h"

#include <algorithm>

void RowTicks::flip(int row)
{
    if (row >= 0 && std::size_t(row) < ticks_.size())
        ticks_[std::size_t(row)] = !ticks_[std::size_t(row)];
}

int RowTicks::count() const { return int(std::count(ticks_.begin(), ticks_.end(), true)); }
