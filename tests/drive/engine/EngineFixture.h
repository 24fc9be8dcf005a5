#pragma once
// The units' store and fake Drive with a Drive engine for account 1, the clock
// pinned, the network reachable, and a delegate that records every report.

#include "UnitsFixture.h"

#include "drive/engine/GoogleSync.h"

#include <QList>
#include <QObject>

#include <memory>

class EngineReports : public QObject, public SyncDelegate {
public:
    QList<int> results;
    QList<int> progress;
    void Response_EvernoteSyncProcessView(int result) override { results.append(result); }
    void Response_EvernoteSyncProcessValue(int code, int) override { progress.append(code); }
};

class EngineFixture : public UnitsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a run of account 1 (as stored) and moves the pinned clock on
    // until the run reported its end; the run's result.
    int runSync();
    // Moves the pinned clock on in small steps until cond holds.
    bool advanceUntil(const std::function<bool()>& cond, int rounds = 4000);
    Data_SyncUser storedAccount() const;
    int requestsTo(const QString& method, const QString& pathPart) const;
    // The error entries (notes, folders, general) the engine's last run left
    // for the user.
    int errorEntries() const;
    // Every entry of the run's errors list: general, folders, then notes.
    QList<SyncError> errorList() const;

    std::unique_ptr<GoogleSync> engine;
    EngineReports reports;
    bool reachable = true;
};
