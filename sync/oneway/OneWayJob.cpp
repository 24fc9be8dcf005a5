/*
 * Works out the progress fraction: 2 of 8 items begun gives 0.25.
 */
#include "sync/oneway/OneWayJob.h"

double OneWayProgress::fraction() const
{
    const int total = total_.load();
    const int current = current_.load();
    if (total <= 0 || current <= 0)
        return 0.0;
    return current >= total ? 1.0 : double(current) / double(total);
}
