/*
 * Each report stores its flag and compares away() before and after, so steps come only when the
 * combined state flips: locking an already minimised window gives an empty list.
 */
#include "app/ActivationMap.h"

QList<ActivationMap::Step> ActivationMap::settle(bool wasAway)
{
    const bool now = away();
    if (now == wasAway)
        return {};
    if (now)
        return {Step::ResignActive, Step::EnterBackground};
    // A return already activates the app, so a later first focus adds no second BecomeActive.
    launched_ = true;
    return {Step::EnterForeground, Step::BecomeActive};
}

QList<ActivationMap::Step> ActivationMap::windowAway(bool minimisedOrHidden)
{
    const bool was = away();
    windowAway_ = minimisedOrHidden;
    return settle(was);
}

QList<ActivationMap::Step> ActivationMap::sessionLocked(bool locked)
{
    const bool was = away();
    locked_ = locked;
    return settle(was);
}

QList<ActivationMap::Step> ActivationMap::focusChanged(bool active)
{
    if (!active || launched_ || away())
        return {};
    launched_ = true;
    return {Step::BecomeActive};
}
