// The sync control's side of the sync settings screens: the account reads,
// the read that stores the account after a sign-in, and the sign-out.

#include "app/sync/SyncController.h"

#include "model/settingsblock/SyncSite.h"
#include "app/sync/SyncAccounts.h"

#include "platform/core/Clock.h"

#include <QPointer>

namespace {

// now is passed in so that a caller can use one clock reading for several results: checkAccount
// hands the same value to the stored row, so the days left shown and the row written agree.
SyncSettingsAccount shownAccount(const NoteServiceAccount& a, double now)
{
    SyncSettingsAccount out;
    out.present = true;
    out.username = SyncAccounts::noteServiceUserName(a.username, a.chinaHost);
    out.usedmonth = a.uploaded;
    out.capacity = a.uploadLimit;
    out.remainday = SyncAccounts::daysLeft(now, a.uploadLimitEnd);
    return out;
}

SyncSettingsAccount shownAccount(const DriveAccount& a)
{
    SyncSettingsAccount out;
    out.present = true;
    out.username = a.email;
    out.usedmonth = a.quotaUsed;
    out.capacity = a.quotaTotal;
    return out;
}

} // namespace

bool SyncController::signedIn(int site) { return env_.signedIn && env_.signedIn(site); }

// Only reads and answers; checkAccount is the variant that also stores the account.
void SyncController::readAccount(int site, QObject* context, std::function<void(const SyncAccountRead&)> done)
{
    // A reply may come after the asking screen has closed. The QPointer then reads null and the
    // answer is dropped, as it also is when context was null from the start.
    QPointer<QObject> ctx(context);
    auto answer = [ctx, done](const SyncAccountRead& read) {
        if (ctx && done)
            done(read);
    };
    if (site == SyncSite::NoteService && env_.readNoteServiceAccount) {
        env_.readNoteServiceAccount(context, [answer](std::optional<NoteServiceAccount> account, SyncFailure failure) {
            SyncAccountRead read;
            if (account) {
                read.ok = true;
                read.account = shownAccount(*account, Clock::now());
                read.chinaHost = account->chinaHost;
            } else {
                read.failure = failure;
            }
            answer(read);
        });
        return;
    }
    if (site == SyncSite::Drive && env_.readDriveAccount) {
        env_.readDriveAccount(context, [answer](DriveAccount account, AccountQueryError error) {
            SyncAccountRead read;
            if (error.failed) {
                read.httpStatus = error.httpStatus;
            } else {
                read.ok = true;
                read.account = shownAccount(account);
            }
            answer(read);
        });
        return;
    }
    // No site chosen, or no reader supplied: a default read is answered at once, before this call
    // returns.
    answer({});
}

// Reads the account, stores it and settles the settings, then answers. The read and the store hang
// on the controller, not on context, so closing the screen midway loses only the answer and not
// the stored account.
void SyncController::checkAccount(int site, QObject* context, std::function<void(const SyncAccountRead&)> done)
{
    QPointer<SyncController> self(this);
    QPointer<QObject> ctx(context);
    // Stores off the main thread, then settles the settings here and answers.
    auto store = [self, ctx, site, done](std::function<SyncAccounts::Outcome()> write, SyncAccountRead read) {
        // Shared between the two closures: the work fills it off the main thread, and the closure
        // that reads it runs only once the work is done.
        auto outcome = std::make_shared<SyncAccounts::Outcome>();
        self->env_.offMain(
            self, [outcome, write] { *outcome = write(); },
            [self, ctx, site, done, outcome, read]() mutable {
                if (!self)
                    return;
                self->accountStored(site, *outcome);
                // Here ok tells of the storing, not only of the read: an account that was read but
                // could not be stored answers with ok false, though its account fields are filled.
                read.ok = outcome->ok;
                if (ctx && done)
                    done(read);
            });
    };
    if (site == SyncSite::NoteService && env_.readNoteServiceAccount) {
        env_.readNoteServiceAccount(this, [self, ctx, done, store](std::optional<NoteServiceAccount> account,
                                                                    SyncFailure failure) {
            if (!self)
                return;
            if (!account) {
                // Nothing read: no row is written.
                SyncAccountRead read;
                read.failure = failure;
                if (ctx && done)
                    done(read);
                return;
            }
            const double now = Clock::now();
            SyncAccountRead read;
            read.account = shownAccount(*account, now);
            read.chinaHost = account->chinaHost;
            // The write runs on another thread after this callback has returned, so it takes its
            // own copy of the account.
            const NoteServiceAccount a = *account;
            store([a, now] { return SyncAccounts::storeNoteServiceAccount(a, now); }, read);
        });
        return;
    }
    if (site == SyncSite::Drive && env_.readDriveAccount) {
        env_.readDriveAccount(this, [self, ctx, done, store](DriveAccount account, AccountQueryError error) {
            if (!self)
                return;
            if (error.failed) {
                SyncAccountRead read;
                read.httpStatus = error.httpStatus;
                if (ctx && done)
                    done(read);
                return;
            }
            SyncAccountRead read;
            read.account = shownAccount(account);
            store([account] { return SyncAccounts::storeDriveAccount(account); }, read);
        });
        return;
    }
    if (done)
        done({});
}

// Stops a run of this site before its session is signed out. The chosen engine is stopped through
// syncStop, the control's own stop; the other one is terminated directly.
void SyncController::signOut(int site)
{
    SyncEngine* engine = site == SyncSite::NoteService ? everSync_.get()
                         : site == SyncSite::Drive     ? googleSync_.get()
                                                       : nullptr;
    if (engine && engine->syncing()) {
        if (engine == chosenEngine())
            syncStop();
        else
            engine->forceTerminate();
    }
    // Asking signedIn first also sets up the site's shared session, which signOut then acts on.
    if (signedIn(site) && env_.signOut)
        env_.signOut(site);
}
