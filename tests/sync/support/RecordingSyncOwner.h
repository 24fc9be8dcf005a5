#pragma once
// A fake owner of a sync engine: it is the engine's delegate and observes
// some notices (bound to itself), and records everything that reaches it on
// the main thread, in arrival order. The record is shared, so a test can see
// that nothing arrived after the owner was destroyed.

#include "sync/Sync.h"
#include "sync/SyncDelegate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <memory>

class RecordingSyncOwner : public QObject, public SyncDelegate {
public:
    struct Event {
        enum Kind { Result, Progress, Total, Setting, Notice } kind;
        int a = 0;          // result, progress code, setting code
        int b = 0;          // percent
        QString name;       // notice name
        QVariant object;    // notice object
        QThread* thread = nullptr;   // where it arrived
    };
    using Log = QList<Event>;

    // Observes the notices named (for example kNotiSyncRewroteNote).
    explicit RecordingSyncOwner(const QStringList& notices = {});
    ~RecordingSyncOwner() override;

    // Makes this the engine's delegate.
    void attach(Sync& engine) { engine.setDelegate(this); }

    std::shared_ptr<const Log> log() const { return log_; }
    const Log& events() const { return *log_; }
    int count(Event::Kind kind) const;
    // The record in one line each: "result 0", "progress 2 33", "setting 1",
    // "notice NAME 5".
    QStringList lines() const;

    void Response_EvernoteSyncProcessView(int result) override;
    void Response_EvernoteSyncProcessValue(int code, int percent) override;
    void Response_EvernoteSyncProcessValueTotal(int value, int total) override;
    void syncUserDefaultsWritten(int code) override;

private:
    void add(Event e);
    std::shared_ptr<Log> log_;
};
