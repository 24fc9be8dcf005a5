#pragma once
// A store with one note-service account (useridx 1), that account signed in
// to a fake note service on 127.0.0.1, a pinned clock (rate-limit waits pass
// at once), a reachable network and an engine with a recording owner. The
// engine's phases count themselves.

#include "FakeNoteService.h"
#include "RecordingSyncOwner.h"
#include "SyncRowsFixture.h"

#include "evernote/engine/EvernoteSync.h"

#include <atomic>
#include <functional>

class CountingEngine : public EvernoteSync {
public:
    void tagProcess() override
    {
        ++serverPhases;
        gatheredTags = chunkDic.tags ? int(chunkDic.tags->size()) : 0;
    }
    void sendChanges() override
    {
        ++localPhases;
        if (onSendChanges)
            onSendChanges(*this);
    }
    std::atomic<int> serverPhases{0};
    std::atomic<int> localPhases{0};
    std::atomic<int> gatheredTags{-1};
    std::function<void(CountingEngine&)> onSendChanges;
};

class EngineFixture : public SyncRowsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stored account of useridx 1 with its bookkeeping.
    Data_SyncUser storedAccount();
    void setAccount(int lastupdatecount, double lastsynctime);
    // Starts a run as the user (or automatically) and waits for its end.
    void runSync(bool userStarted = true);
    // Adds tags / notes to the fake account.
    void addTags(int n);
    std::string addNotebook(const std::string& name);
    std::string addNote(const std::string& notebookGuid, const std::string& title, const std::string& body = "x");

    FakeNoteService service;
    std::string token;
    CountingEngine engine;
    RecordingSyncOwner owner;
};
