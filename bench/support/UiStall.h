#pragma once
// The UI thread's longest stall: a 1 ms timer pings on the main thread while
// the event loop runs, and the longest gap between two pings is the stall.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace BenchUi {

// Pings the UI thread every millisecond and keeps the longest gap.
class Ping {
public:
    Ping()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double stopMs()
    {
        tick();
        timer_.stop();
        return double(longest_) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Runs the event loop with the ping until done() holds; the work is started
// from inside the loop, as a user's click would be. Answers the stall in ms.
inline double stallWhile(const std::function<void()>& start, const std::function<bool()>& done)
{
    Ping ping;
    ping.start();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    start();
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    return ping.stopMs();
}

// The ping alone for ms milliseconds: a stall bench's floor.
inline double floorFor(qint64 ms)
{
    QElapsedTimer t;
    return stallWhile([&] { t.start(); }, [&] { return t.elapsed() >= ms; });
}

} // namespace BenchUi
