#pragma once
// Calls that run a little later on the main thread: the pauses, fades and
// lockouts of the screens. While the clock is pinned (Clock::setFixed, as in
// tests) a call waits until advance() moves the clock past its time, so a
// 60-second wait takes no real time; otherwise it runs on a timer.
//
// A call is dropped when its context object is destroyed before it is due.

#include <QObject>

#include <functional>

namespace DelayedCall {

// Runs fn `seconds` from now (Clock::now()) on the main thread, unless context
// is gone by then. context must not be null.
void after(QObject* context, double seconds, std::function<void()> fn);
// The same on context's thread, which runs an event loop (an engine's
// thread). Any thread may schedule. With the pinned clock, advance() (main
// thread) hands each due call to context's thread, queued; whoever deletes
// context first calls dropFor on the main thread.
void onContextThread(QObject* context, double seconds, std::function<void()> fn);
// Forgets the waiting calls of context (main thread).
void dropFor(QObject* context);

// Pinned clock only: moves the clock on by seconds and runs every call that
// falls due on the way, in time order, with the clock at each call's time.
// Calls scheduled by those calls run too when they fall due within the span.
void advance(double seconds);

// Pinned clock only, for whoever moves the clock and would move it on at
// once anyway (a bench): while on, a call of onContextThread made when no
// other call waits or is on its way moves the clock to its time and is queued
// to its context's thread at once, without a round through advance(). Any
// other call waits for advance() as before, so calls still run in time order.
void setMoveOnSchedule(bool on);

// Calls waiting for a pinned clock (tests).
int pendingCount();
// Pinned clock only: blocks the calling thread until a call waits or
// maxMicroseconds pass, so that whoever moves the clock on needs no polling.
// True when a call waits.
bool waitForPending(int maxMicroseconds);
// Forgets every waiting call (tests, between cases).
void dropAll();

} // namespace DelayedCall
