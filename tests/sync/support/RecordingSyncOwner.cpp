/*
 * Turns delegate callbacks and observed notices into Event records, all of which pass through
 * add() into one log. count() and lines() only read that log, so tests can compare either totals
 * or the whole sequence.
 */
#include "RecordingSyncOwner.h"

#include "platform/core/NotificationCenter.h"

RecordingSyncOwner::RecordingSyncOwner(const QStringList& notices) : log_(std::make_shared<Log>())
{
    for (const QString& name : notices) {
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification& n) {
            add({Event::Notice, 0, 0, n.name, n.object, nullptr});
        });
    }
}

RecordingSyncOwner::~RecordingSyncOwner() = default;

void RecordingSyncOwner::add(Event e)
{
    // Replaces the nullptr the callers pass with the thread the call arrived on.
    e.thread = QThread::currentThread();
    log_->append(e);
}

int RecordingSyncOwner::count(Event::Kind kind) const
{
    int n = 0;
    for (const Event& e : *log_)
        n += e.kind == kind;
    // The comparison counts as 1 or 0.
    return n;
}

QStringList RecordingSyncOwner::lines() const
{
    QStringList out;
    for (const Event& e : *log_) {
        // Each kind prints just the fields it fills: Result and Setting leave b at 0, so it is
        // left out. The thread isn't printed either; a test that cares about it reads events().
        switch (e.kind) {
        case Event::Result: out << QStringLiteral("result %1").arg(e.a); break;
        case Event::Progress: out << QStringLiteral("progress %1 %2").arg(e.a).arg(e.b); break;
        case Event::Total: out << QStringLiteral("total %1 %2").arg(e.a).arg(e.b); break;
        case Event::Setting: out << QStringLiteral("setting %1").arg(e.a); break;
        case Event::Notice: out << QStringLiteral("notice %1 %2").arg(e.name, e.object.toString()); break;
        }
    }
    return out;
}

void RecordingSyncOwner::Response_EvernoteSyncProcessView(int result) { add({Event::Result, result, 0, {}, {}, nullptr}); }

void RecordingSyncOwner::Response_EvernoteSyncProcessValue(int code, int percent)
{
    add({Event::Progress, code, percent, {}, {}, nullptr});
}

void RecordingSyncOwner::Response_EvernoteSyncProcessValueTotal(int value, int total)
{
    add({Event::Total, value, total, {}, {}, nullptr});
}

void RecordingSyncOwner::syncUserDefaultsWritten(int code) { add({Event::Setting, code, 0, {}, {}, nullptr}); }
