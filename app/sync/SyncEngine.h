#pragma once
// What the sync control uses of a sync engine, whichever service it syncs:
// start and stop a run, and read its outcome after a result report. The
// engines themselves (EvernoteSync, the Drive engine) are wrapped by
// SyncEngineOf; tests give fakes.

#include "sync/Sync.h"

#include <QList>
#include <QObject>

#include <memory>
#include <utility>

class SyncEngine {
public:
    virtual ~SyncEngine() = default;
    // Reports go to delegate, queued on the main thread, while receiver lives.
    virtual void setDelegate(SyncDelegate* delegate, QObject* receiver) = 0;
    virtual void setSyncMode(int mode) = 0;
    virtual int syncMode() const = 0;
    virtual void start(const Data_SyncUser& account) = 0;
    virtual bool syncing() const = 0;
    virtual void forceTerminate() = 0;
    // Stops and waits, bounded, for the engine's thread.
    virtual void terminateSync() = 0;
    virtual int getLocalItems() const = 0;
    virtual QList<std::shared_ptr<SyncErrorList>> syncErrors() const = 0;
    virtual bool needAuthenticate() const = 0;
    virtual bool isExceptionError() const = 0;
    virtual bool isLimitError() const = 0;
    virtual bool isTimeExceededError() const = 0;
    // The service answered a call, but not with its message (an HTTP error
    // status, an answer that cannot be read): no lost connection.
    virtual bool isAnswerError() const { return false; }
};

// An engine derived from Sync with start(const Data_SyncUser&).
template <class Engine>
class SyncEngineOf : public SyncEngine {
public:
    template <class... Args>
    explicit SyncEngineOf(Args&&... args) : e_(std::forward<Args>(args)...) {}

    Engine& engine() { return e_; }

    void setDelegate(SyncDelegate* delegate, QObject* receiver) override { e_.setDelegate(delegate, receiver); }
    void setSyncMode(int mode) override { e_.syncMode = mode; }
    int syncMode() const override { return e_.syncMode; }
    void start(const Data_SyncUser& account) override { e_.start(account); }
    bool syncing() const override { return e_.syncing; }
    void forceTerminate() override { e_.forceTerminate(); }
    void terminateSync() override { e_.terminateSync(); }
    int getLocalItems() const override { return e_.getLocalItems(); }
    QList<std::shared_ptr<SyncErrorList>> syncErrors() const override { return e_.syncErrors; }
    bool needAuthenticate() const override { return e_.needAuthenticate; }
    bool isExceptionError() const override { return e_.isExceptionError; }
    bool isLimitError() const override { return e_.isLimitError; }
    bool isTimeExceededError() const override { return e_.isTimeExceededError; }
    bool isAnswerError() const override { return e_.isAnswerError; }

private:
    Engine e_;
};
