#pragma once
// Set-up the end-to-end tests of the note service share: the fake service
// started with the shared session signed in to it, and its account chosen
// as the sync's.

#include "FakeNoteService.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "store/Data_SyncUser.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <gtest/gtest.h>

namespace ServiceSignIn {

// Starts service and signs in to it as username; consumerKeys also sets the
// key and secret a sync asks for.
inline void start(FakeNoteService& service, const QString& username, bool consumerKeys)
{
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    qputenv("VQ_EVERNOTE_HOST", service.host().toUtf8());
    if (consumerKeys) {
        qputenv("VQ_EVERNOTE_CONSUMER_KEY", "key");
        qputenv("VQ_EVERNOTE_CONSUMER_SECRET", "secret");
    }
    EvernoteSignIn signIn;
    signIn.host = service.host();
    signIn.token = QString::fromStdString(service.issueToken());
    signIn.username = username;
    signIn.noteStoreUrl = service.noteStoreUrl();
    ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(signIn));
}

// The network up, and username's account stored and chosen for the sync.
inline void chooseForSync(const QString& username)
{
    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
    Data_SyncUser user;
    user.setUsername(username);
    user.setSyncsite(2);
    ASSERT_TRUE(user.insertToDB());
    gSettings.OPT_SYNCSITE = 2;
    gSettings.OPT_EVERNOTEUSERNAME = username;
    gSettings.OPT_EVERNOTEFULLSYNC = false;
}

} // namespace ServiceSignIn
