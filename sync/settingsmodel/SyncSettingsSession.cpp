/*
 * Runs the account reads of a sync settings screen from its opening to its closing. open() raises
 * the overlay and starts a read, at once or after the variant's delay; the answer either fills
 * account_ and reloads the screen, or closes it with the reason. syncStopped() reads again once a
 * sync has ended, and signOut() closes without a message. closed_ is shared by these paths: once
 * set, later answers and sync ends are dropped.
 */
#include "sync/settingsmodel/SyncSettingsSession.h"

#include "model/settingsblock/SyncSite.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"

#include <QPointer>

namespace {
const QString kSignedOut = QStringLiteral("syncsettings_signed_out");
}

SyncSettingsSession::SyncSettingsSession(const SyncSettingsVariant& variant, SyncSettingsHost& host, View view,
                                         QObject* parent)
    : QObject(parent), v_(variant), host_(host), view_(std::move(view))
{
}

void SyncSettingsSession::setOverlay(bool on)
{
    overlay_ = on;
    if (view_.showOverlay)
        view_.showOverlay(on);
}

QString SyncSettingsSession::failureText(const SyncAccountRead& read) const
{
    // For Drive the kind comes from the HTTP status alone: 401 is a refused sign-in, 0 is
    // unreachable, and another status such as 500 counts as answered. The note service brings its
    // own kind; None would give an empty text, so it is told as unreachable.
    SyncFailure failure = read.failure;
    if (v_.syncSite == SyncSite::Drive)
        failure = SyncFailureWords::of(true, read.httpStatus == 401, read.httpStatus == 0);
    else if (failure == SyncFailure::None)
        failure = SyncFailure::Unreachable;
    return SyncFailureWords::text(v_.syncSite, failure);
}

void SyncSettingsSession::closeAfter(double seconds, const QString& message)
{
    if (closed_)
        return;
    // Set before the delay starts, not when the screen closes, so a sign-out or a second failed
    // read during the wait cannot queue another close.
    closed_ = true;
    auto close = [this, message] {
        if (view_.close)
            view_.close(message);
    };
    if (seconds > 0)
        DelayedCall::after(this, seconds, close);
    else
        close();
}

void SyncSettingsSession::open(int isLogin)
{
    isLogin_ = isLogin;
    setOverlay(true);
    // Only a fresh sign-in to the note service waits here (0.1 seconds); the Drive variant's delay
    // is 0.
    if (isLogin == 1 && v_.openDelaySeconds > 0)
        DelayedCall::after(this, v_.openDelaySeconds, [this] { readAccount(); });
    else
        readAccount();
}

void SyncSettingsSession::readAccount()
{
    const int site = v_.syncSite;
    const bool ownSync = site == SyncSite::NoteService ? host_.evernoteSyncNow() : host_.googleSyncNow();
    if (ownSync) {
        // The end of that sync reads the account.
        setOverlay(false);
        if (view_.reload)
            view_.reload();
        return;
    }
    if (!host_.signedIn(site)) {
        // Nothing can be read: the screen goes, saying why, rather than
        // keeping its overlay up.
        setOverlay(false);
        closeAfter(0, LocalizedString(kSignedOut));
        return;
    }
    // The answer can arrive after the screen has gone; the pointer is then null and the answer is
    // dropped.
    QPointer<SyncSettingsSession> self(this);
    auto answer = [self](const SyncAccountRead& read) {
        if (self)
            self->opened(read);
    };
    // A fresh sign-in needs the account row stored, which checkAccount() does. The back button
    // stays hidden until opened() gets a good read; a failed one closes the screen instead.
    if (isLogin_ == 1) {
        if (view_.showBackButton)
            view_.showBackButton(false);
        host_.checkAccount(site, this, answer);
    } else {
        host_.readAccount(site, this, answer);
    }
}

void SyncSettingsSession::take(const SyncAccountRead& read)
{
    account_ = read.account;
    // Marks the account as read whatever the host filled in; without it the usage subtitle stays
    // empty and the bar at 0.
    account_.present = true;
    china_ = read.chinaHost;
}

void SyncSettingsSession::opened(const SyncAccountRead& read)
{
    if (closed_)
        return;
    if (read.ok) {
        take(read);
        setOverlay(false);
        if (view_.showBackButton)
            view_.showBackButton(true);
        if (view_.reload)
            view_.reload();
        return;
    }
    setOverlay(false);
    if (v_.syncSite == SyncSite::NoteService) {
        // A sign-in the service refuses is of no more use: without it the
        // hub's row leads to a new one rather than back here.
        if (SyncFailureWords::asksForSignIn(read.failure))
            host_.signOut(SyncSite::NoteService);
        closeAfter(0, failureText(read));
        return;
    }
    if (isLogin_ == 1) {
        closeAfter(kCloseAfterCheck, failureText(read));
        return;
    }
    // Only a refused sign-in ends the session; a bad request or a network
    // failure keeps it.
    if (read.httpStatus == 401)
        host_.signOut(SyncSite::Drive);
    closeAfter(kCloseAfterOpen, failureText(read));
}

void SyncSettingsSession::syncStopped()
{
    if (closed_)
        return;
    const int site = v_.syncSite;
    if (v_.networkIndicator)
        host_.setNetworkActivity(false);
    // The sync-now row comes back at once; the account follows its read.
    if (view_.reload)
        view_.reload();
    // Without a session there is nothing to read, and the screen stays open with the last values.
    if (!host_.signedIn(site))
        return;
    QPointer<SyncSettingsSession> self(this);
    if (site == SyncSite::NoteService) {
        // A failed read keeps the values shown.
        host_.readAccount(site, this, [self](const SyncAccountRead& read) {
            if (!self || self->closed_ || !read.ok)
                return;
            self->take(read);
            if (self->view_.reload)
                self->view_.reload();
        });
        return;
    }
    // Unlike the note service's read above, a failure here closes the screen, and a good read goes
    // through checkAccount(), so the stored row follows too.
    host_.checkAccount(site, this, [self](const SyncAccountRead& read) {
        if (!self || self->closed_)
            return;
        if (!read.ok) {
            self->setOverlay(false);
            self->closeAfter(kCloseAfterCheck, self->failureText(read));
            return;
        }
        self->take(read);
        self->setOverlay(false);
        if (self->view_.reload)
            self->view_.reload();
    });
}

void SyncSettingsSession::signOut()
{
    if (closed_)
        return;
    host_.signOut(v_.syncSite);
    // The empty message makes the screen close without saying anything.
    closeAfter(0, QString());
}
