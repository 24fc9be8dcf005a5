#pragma once
// The sync control as the settings screens see it: engines that run when a
// test says so, sessions signed in or not, and account reads a test answers.

#include "sync/settingsmodel/SyncSettingsTwin.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class FakeSettingsHost : public SyncSettingsHost {
public:
    struct PendingRead {
        int site = 0;
        bool check = false;   // checkAccount (stores the row)
        QPointer<QObject> context;
        std::function<void(const SyncAccountRead&)> done;
    };

    bool evernote = false, google = false;
    bool buttonState = false;
    int image = -1;
    int performed = 0;
    bool network = false;
    std::map<int, bool> signedInSites{{1, true}, {2, true}};
    QList<PendingRead> reads;
    QList<int> signedOut;

    bool evernoteSyncNow() const override { return evernote; }
    bool googleSyncNow() const override { return google; }
    bool getSyncButtonState() const override { return buttonState; }
    void setSyncButtonState(int s) override { buttonState = s != 0; }
    void setSyncButtonImage(int s) override { image = s; }
    void performSync() override { ++performed; }
    void setNetworkActivity(bool on) override { network = on; }
    bool signedIn(int site) override { return signedInSites[site]; }
    void readAccount(int site, QObject* context, std::function<void(const SyncAccountRead&)> done) override
    {
        reads.append({site, false, context, std::move(done)});
    }
    void checkAccount(int site, QObject* context, std::function<void(const SyncAccountRead&)> done) override
    {
        reads.append({site, true, context, std::move(done)});
    }
    void signOut(int site) override
    {
        signedOut.append(site);
        signedInSites[site] = false;
    }

    // Answers the oldest waiting read (false when none waits).
    bool answer(const SyncAccountRead& read)
    {
        if (reads.isEmpty())
            return false;
        PendingRead r = reads.takeFirst();
        if (r.context)
            r.done(read);
        return true;
    }
};
