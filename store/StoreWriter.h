#pragma once
// The screens' one way to change the store (and to run a read a screen would
// otherwise wait for): the work runs on the writer thread, never on the UI
// thread; its result comes back through a queued call
// on the thread of a context object, and only while that object lives (a
// screen closed meanwhile gets nothing). Writes run one at a time, in the
// order they were submitted, so a later change never overtakes an earlier one.
//
//   StoreWriter::shared().submit<bool>(this,
//       [note](DBAccess& db) { return StoreWriter::inTransaction(db, [&] { return db.update...(note); }); },
//       [this](bool ok) { if (!ok) alert(...); });   // back on this screen's thread
//
// A failed write must leave the user's input where it was: screens keep what
// they showed until `done` reports success.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DBAccess;

class StoreWriter {
public:
    // The process-wide writer (its thread starts on first use).
    static StoreWriter& shared();
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Queues work for the writer thread. The work gets gDBAccess, or is
    // skipped (done gets R{}) when there is no store. done, when given, runs
    // on the application's (UI) thread while context lives: context is a
    // screen object of that thread. With a null context done runs on the
    // writer thread.
    template <class R>
    void submit(QObject* context, std::function<R(DBAccess&)> work, std::function<void(R)> done = {})
    {
        QPointer<QObject> ctx(context);
        const bool bound = context != nullptr;
        post([work = std::move(work), done = std::move(done), ctx, bound](DBAccess* db) mutable {
            R result = db ? work(*db) : R{};
            if (!done)
                return;
            if (!bound) {
                done(std::move(result));
                return;
            }
            // The context is only looked at on its own thread, where it is
            // deleted: a screen closing meanwhile is never touched here.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [ctx, done = std::move(done), result = std::move(result)]() mutable {
                    if (ctx)
                        done(std::move(result));
                },
                Qt::QueuedConnection);
        });
    }

    // StoreChange in function form, the same contract: fn's work is kept when
    // fn returns true and the commit succeeds, else rolled back. True if kept.
    static bool inTransaction(DBAccess& db, const std::function<bool()>& fn);

    // Blocks until every write queued so far has run (the end of the run,
    // before the store closes; tests). Not for the UI thread during the run.
    void drain();
    // Writes queued and not finished yet.
    int pending() const;

private:
    StoreWriter();
    void post(std::function<void(DBAccess*)> job);

    struct Impl;
    std::unique_ptr<Impl> d_;
};
