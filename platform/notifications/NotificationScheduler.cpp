/*
 * Keeps the list of scheduled notifications, rings those that are due and saves each change. A
 * change is made under mutex_, marked by saveLocked(), then written by writeOut() and followed by
 * rearm(), both called after the lock is released. One single-shot timer waits for the earliest
 * nextAt and leads to fireDue(), which updates and saves the state before it calls the notifier
 * and the handler. Changes may come from other threads, while the timer and the badge are passed
 * on to the scheduler's own thread. The timer is not armed until start() has run.
 */
#include "platform/notifications/NotificationScheduler.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/notifications/DesktopNotifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDebug>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
bool sameThread(const QObject* o) { return QThread::currentThread() == o->thread(); }

// The form a record is kept in, so that a caller's copy compares equal to it.
LocalNotification normalised(const LocalNotification& n)
{
    // Without this, a record given with repeatEvery 0 would be kept as 1, and a later cancel with
    // the caller's copy would not match it.
    LocalNotification out = n;
    out.repeatEvery = std::clamp(n.repeatEvery, 1, 1000);
    out.repeatWeekdays = quint8(n.repeatWeekdays & 0x7f);
    return out;
}
}

NotificationScheduler::NotificationScheduler(const QString& filePath, QObject* parent)
    : QObject(parent), path_(filePath)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    // The timer reads the noted instants; a changed zone or wall clock comes
    // through checkDue(), which works every record out afresh.
    connect(&timer_, &QTimer::timeout, this, [this] { fireDue(false); });

    QString error;
    int skipped = 0;
    if (!NotificationFile::read(path_, &state_, &error, &skipped))
        lastError_ = error;
    else if (skipped > 0)
        lastError_ = QStringLiteral("%1: %2 unreadable notification records skipped").arg(path_).arg(skipped);
    if (!lastError_.isEmpty())
        qWarning().noquote() << lastError_;
    // The file holds handledUntil but not nextAt, so each record gets its next instant here, in
    // the zone that holds now. An occurrence missed while the program was not running thus shows
    // up as already due.
    for (ScheduledRecord& r : state_.records)
        noteNext(r);
}

NotificationScheduler::~NotificationScheduler()
{
    // The handler installed by setDesktopNotifier captures this, and the notifier may outlive the
    // scheduler.
    if (notifier_)
        notifier_->setActivatedHandler({});
}

NotificationScheduler& NotificationScheduler::shared()
{
    // Never destroyed: it outlives every caller, the app's shutdown included.
    static NotificationScheduler* instance = [] {
        // Initialisation of a function-local static runs once even when several threads arrive
        // together; the others wait for the finished instance.
        auto* s = new NotificationScheduler(defaultFilePath());
        s->setDesktopNotifier(new DesktopNotifier(QDBusConnection::sessionBus(), s));
        // A worker may be the first to ask (a sync deleting a note before the
        // app's own first use): its timer and handlers belong to the main
        // thread all the same, which outlives that worker.
        if (const QCoreApplication* app = QCoreApplication::instance(); app && !sameThread(app)) {
            // moveToThread has to be called from the thread an object lives in, here the worker
            // that has just created it. The timer gets its own call because a member moves along
            // with its owner only when it is also its child.
            s->timer_.moveToThread(app->thread());
            s->moveToThread(app->thread());
        }
        return s;
    }();
    return *instance;
}

QString NotificationScheduler::defaultFilePath()
{
    return DataHome::preferences() + QStringLiteral("/local-notifications.json");
}

QString NotificationScheduler::lastError() const
{
    QMutexLocker lock(&mutex_);
    return lastError_;
}

int NotificationScheduler::fileWrites() const
{
    QMutexLocker lock(&mutex_);
    return fileWrites_;
}

// Must run after each change of handledUntil or of the notification, since rearmNow() trusts
// nextAt without checking it.
void NotificationScheduler::noteNext(ScheduledRecord& r)
{
    r.nextAt = nextOccurrenceAfter(r.notification, r.handledUntil);
}

// Only marks that a write is due, because it runs with mutex_ held and file access would keep
// other threads waiting. Each caller follows up with writeOut() once the lock is released.
void NotificationScheduler::saveLocked()
{
    if (writeBatches_ > 0) {
        writeHeldBack_ = true;
        return;
    }
    writeDue_ = true;
}

void NotificationScheduler::writeOut()
{
    // Writers queue here; each takes the state as it stands when its turn
    // comes, so the last write holds the newest state.
    QMutexLocker writing(&writeMutex_);
    NotificationFileState snapshot;
    {
        QMutexLocker lock(&mutex_);
        // When two threads change the state together, the first may write both changes. The second
        // has waited on writeMutex_ meanwhile, finds nothing due and returns with its change
        // already dealt with.
        if (!std::exchange(writeDue_, false))
            return;
        snapshot = state_;   // shared, not copied, until the next change
        // Counts attempts, so a write that fails below is included.
        ++fileWrites_;
    }
    QString error;
    if (NotificationFile::write(path_, snapshot, &error))
        return;
    QMutexLocker lock(&mutex_);
    lastError_ = error;
}

// While a batch is open, changes take effect in memory at once, but their file write and timer
// update wait for its end. Fifty schedule calls inside one batch lead to one write. The count
// belongs to the scheduler, so changes from other threads are held back too.
NotificationScheduler::WriteBatch::WriteBatch(NotificationScheduler& scheduler)
    : scheduler_(scheduler)
{
    QMutexLocker lock(&scheduler_.mutex_);
    ++scheduler_.writeBatches_;
}

NotificationScheduler::WriteBatch::~WriteBatch()
{
    bool rearm = false;
    {
        QMutexLocker lock(&scheduler_.mutex_);
        // Batches can nest or overlap; the last one to close does the work.
        if (--scheduler_.writeBatches_ > 0)
            return;
        // The count is already 0 here, so saveLocked() marks the write as due and does not hold it
        // back again.
        if (std::exchange(scheduler_.writeHeldBack_, false))
            scheduler_.saveLocked();
        rearm = std::exchange(scheduler_.rearmHeldBack_, false);
    }
    // Outside the lock, since writeOut() and rearm() take mutex_ themselves.
    scheduler_.writeOut();
    if (rearm)
        scheduler_.rearm();
}

bool NotificationScheduler::scheduleLocalNotification(const LocalNotification& n)
{
    if (!n.hasFireDate())
        return false;
    ScheduledRecord r;
    r.notification = normalised(n);
    // Past occurrences of a repeating record are not news; a one-off record
    // that is already due still rings once.
    r.handledUntil = r.notification.repeats() ? Clock::now() : ScheduledRecord::kNeverHandled;
    // Done before the lock to keep date arithmetic out of it. A daily 09:00 alarm from last week,
    // scheduled at 10:00 today, gets tomorrow 09:00; a one-off from an hour ago gets that past
    // instant and rings as soon as the timer runs.
    noteNext(r);
    {
        QMutexLocker lock(&mutex_);
        for (const ScheduledRecord& existing : std::as_const(state_.records))
            if (existing.notification == r.notification)
                return false;
        state_.records.append(r);
        saveLocked();
    }
    writeOut();
    rearm();
    return true;
}

// Does many changes under one lock, with one write and one timer update. Removal comes before
// adding, so a record that is both cancelled and scheduled ends up scheduled, with a fresh
// handledUntil. Records without a fire date and duplicates are passed over and not counted.
NotificationScheduler::Outcome NotificationScheduler::apply(const Changes& changes)
{
    // The new records' next occurrences are worked out before the lock.
    QList<ScheduledRecord> incoming;
    incoming.reserve(changes.schedule.size());
    const double now = Clock::now();
    for (const LocalNotification& n : changes.schedule) {
        if (!n.hasFireDate())
            continue;
        ScheduledRecord r;
        r.notification = normalised(n);
        r.handledUntil = r.notification.repeats() ? now : ScheduledRecord::kNeverHandled;
        noteNext(r);
        incoming.append(std::move(r));
    }
    QHash<QString, QList<LocalNotification>> cancelOf;
    for (const LocalNotification& n : changes.cancel)
        cancelOf[n.todoEvent()].append(normalised(n));

    Outcome out;
    {
        QMutexLocker lock(&mutex_);
        if (!changes.clearNotes.isEmpty() || !cancelOf.isEmpty()) {
            out.removed = int(state_.records.removeIf([&](const ScheduledRecord& r) {
                const QString key = r.notification.todoEvent();
                if (changes.clearNotes.contains(key))
                    return true;
                const auto it = cancelOf.constFind(key);
                return it != cancelOf.cend() && it->contains(r.notification);
            }));
        }
        if (!incoming.isEmpty()) {
            // Each record is compared with its own note's records only.
            QHash<QString, QList<qsizetype>> byNote;
            byNote.reserve(state_.records.size());
            for (qsizetype i = 0; i < state_.records.size(); ++i)
                byNote[state_.records[i].notification.todoEvent()].append(i);
            for (ScheduledRecord& r : incoming) {
                QList<qsizetype>& same = byNote[r.notification.todoEvent()];
                const bool there = std::any_of(same.cbegin(), same.cend(), [&](qsizetype i) {
                    return state_.records[i].notification == r.notification;
                });
                if (there)
                    continue;
                // The size before the append is the index the new record will get. Noting it here
                // also lets a second copy within the same call be found as a duplicate.
                same.append(state_.records.size());
                state_.records.append(std::move(r));
                ++out.scheduled;
            }
        }
        // Nothing changed, so neither the file nor the timer needs touching.
        if (out.removed == 0 && out.scheduled == 0)
            return out;
        saveLocked();
    }
    writeOut();
    rearm();
    return out;
}

bool NotificationScheduler::cancelLocalNotification(const LocalNotification& given)
{
    const LocalNotification n = normalised(given);
    qsizetype removed = 0;
    {
        QMutexLocker lock(&mutex_);
        removed = state_.records.removeIf([&](const ScheduledRecord& r) { return r.notification == n; });
        // removeIf takes out each match and returns their number; with none, the file and the
        // timer stay as they are.
        if (removed > 0)
            saveLocked();
    }
    if (removed > 0) {
        writeOut();
        rearm();
    }
    return removed > 0;
}

// The badge number is left as it is; only the records go.
void NotificationScheduler::cancelAllLocalNotifications()
{
    {
        QMutexLocker lock(&mutex_);
        state_.records.clear();
        saveLocked();
    }
    writeOut();
    rearm();
}

QList<LocalNotification> NotificationScheduler::scheduledLocalNotifications() const
{
    QMutexLocker lock(&mutex_);
    QList<LocalNotification> list;
    list.reserve(state_.records.size());
    for (const ScheduledRecord& r : state_.records)
        list.append(r.notification);
    return list;
}

int NotificationScheduler::applicationIconBadgeNumber() const
{
    QMutexLocker lock(&mutex_);
    return state_.badgeNumber;
}

void NotificationScheduler::setApplicationIconBadgeNumber(int number)
{
    number = std::max(0, number);
    {
        QMutexLocker lock(&mutex_);
        // An unchanged number returns before the write and the signal, so a badgeNumberChanged
        // listener that sets the same number again does not loop.
        if (state_.badgeNumber == number)
            return;
        state_.badgeNumber = number;
        saveLocked();
    }
    writeOut();
    publishBadge(number);
}

void NotificationScheduler::publishBadge(int number)
{
    // From another thread the call is queued to the scheduler's own, so the signal is emitted
    // there. The number travels with the call rather than being read again later.
    if (!sameThread(this)) {
        QMetaObject::invokeMethod(this, [this, number] { publishBadge(number); }, Qt::QueuedConnection);
        return;
    }
    if (notifier_)
        notifier_->updateLauncherCount(number);
    emit badgeNumberChanged(number);
}

void NotificationScheduler::setFiredHandler(Handler handler)
{
    QMutexLocker lock(&mutex_);
    fired_ = std::move(handler);
}

void NotificationScheduler::setActivatedHandler(Handler handler)
{
    QMutexLocker lock(&mutex_);
    activated_ = std::move(handler);
}

void NotificationScheduler::setDesktopNotifier(DesktopNotifier* notifier)
{
    // The old notifier would otherwise keep a handler that points to this scheduler.
    if (notifier_ && notifier_ != notifier)
        notifier_->setActivatedHandler({});
    notifier_ = notifier;
    if (!notifier_)
        return;
    notifier_->setActivatedHandler([this](const LocalNotification& n) {
        Handler h;
        {
            QMutexLocker lock(&mutex_);
            // Copied under the lock and called after it, so the handler may use the scheduler or
            // replace itself.
            h = activated_;
        }
        if (h)
            h(n);
    });
}

void NotificationScheduler::start()
{
    // Set before checkDue(), because rearmNow() does nothing while it is false and the timer would
    // stay unarmed.
    started_ = true;
    if (notifier_)
        notifier_->updateLauncherCount(applicationIconBadgeNumber());
    checkDue();
}

void NotificationScheduler::checkDue()
{
    fireDue(true);
}

// Collects the due records under the lock, saves, then rings them in order of time. With afresh
// set, each next instant is worked out again; the timer path trusts nextAt until it has come. A
// repeating record rings once however many occurrences were missed: with a daily 09:00 alarm
// handled on Monday at 09:00 and checked on Thursday at noon, Tuesday's is found due, rings, and
// the next is Friday's.
void NotificationScheduler::fireDue(bool afresh)
{
    const double now = Clock::now();
    struct Due { double at; LocalNotification n; };
    std::vector<Due> due;
    Handler fired;
    int badge = -1;
    {
        QMutexLocker lock(&mutex_);
        fired = fired_;
        for (qsizetype i = 0; i < state_.records.size();) {
            ScheduledRecord& r = state_.records[i];
            // A record the timer finds due is worked out afresh before it rings.
            double next = r.nextAt;
            // After a zone change the noted instant can be early: 09:00 noted at UTC+2 is 07:00
            // UTC, but at UTC+1 it is 08:00 UTC, so the record waits another hour.
            if (afresh || (!std::isnan(next) && next <= now)) {
                next = nextOccurrenceAfter(r.notification, r.handledUntil);
                r.nextAt = next;
            }
            if (std::isnan(next) || next > now) {
                ++i;
                continue;
            }
            due.push_back({next, r.notification});
            if (r.notification.repeats()) {
                r.handledUntil = now;
                noteNext(r);
                ++i;
            } else {
                // The following record slides into index i, so i must not advance here.
                state_.records.removeAt(i);
            }
        }
        if (due.empty()) {
            // rearm() locks mutex_ itself, so it has to be released first.
            lock.unlock();
            rearm();
            return;
        }
        std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
        // The last due record with a positive number decides: 3, then 5, then 0 gives 5.
        // Afterwards -1 means there is nothing to publish.
        for (const Due& d : due)
            if (d.n.applicationIconBadgeNumber > 0)
                badge = d.n.applicationIconBadgeNumber;
        if (badge >= 0 && badge != state_.badgeNumber)
            state_.badgeNumber = badge;
        else
            badge = -1;
        saveLocked();
    }
    // Comes before ringing, so the saved state already counts these records as handled, unless an
    // open batch holds the write back.
    writeOut();

    if (badge >= 0)
        publishBadge(badge);
    // No lock is held here, so a handler may schedule or cancel; due holds copies that such
    // changes do not touch.
    for (const Due& d : due) {
        if (notifier_)
            notifier_->show(d.n);
        if (fired)
            fired(d.n);
    }
    rearm();
}

// Works out each record afresh and leaves nextAt alone, so the answer follows the current zone
// even before the next checkDue().
double NotificationScheduler::nextFireDate() const
{
    QMutexLocker lock(&mutex_);
    double best = std::nan("");
    for (const ScheduledRecord& r : state_.records) {
        const double next = nextOccurrenceAfter(r.notification, r.handledUntil);
        if (!std::isnan(next) && (std::isnan(best) || next < best))
            best = next;
    }
    return best;
}

void NotificationScheduler::rearm()
{
    {
        QMutexLocker lock(&mutex_);
        // Tested before the thread, so a batch on a worker queues one call at its end and not one
        // for each change.
        if (writeBatches_ > 0) {
            rearmHeldBack_ = true;
            return;
        }
    }
    if (!sameThread(this)) {
        QMetaObject::invokeMethod(this, [this] { rearmNow(); }, Qt::QueuedConnection);
        return;
    }
    rearmNow();
}

void NotificationScheduler::rearmNow()
{
    if (!started_)
        return;
    // The noted instants: no local-time arithmetic per record here, which
    // would cost a planning of many alarms the square of their number.
    double next = std::nan("");
    {
        QMutexLocker lock(&mutex_);
        // as_const keeps the loop from detaching, and so copying, a list that writeOut() may be
        // sharing as its snapshot.
        for (const ScheduledRecord& r : std::as_const(state_.records))
            if (!std::isnan(r.nextAt) && (std::isnan(next) || r.nextAt < next))
                next = r.nextAt;
    }
    // With nothing scheduled the timer still runs for the longest wait; it then finds nothing due
    // and is armed again.
    double ms = kMaxTimerMs;
    // Rounded up with 1 ms added so that the timer does not wake early: 2.0004 s ahead gives 2001
    // + 1 = 2002 ms. An overdue record gives 0, and a distant one is cut to kMaxTimerMs before the
    // cast to int, to be looked at again then.
    if (!std::isnan(next))
        ms = std::clamp(std::ceil((next - Clock::now()) * 1000.0) + 1.0, 0.0, double(kMaxTimerMs));
    timer_.start(int(ms));
}

// A badge of 0 or less leaves the title alone; "Notes" with 3 gives "Notes (3)".
QString NotificationScheduler::titleWithBadge(const QString& title, int badge)
{
    return badge > 0 ? QStringLiteral("%1 (%2)").arg(title).arg(badge) : title;
}
