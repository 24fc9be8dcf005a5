/*
 * Connects the sync control to the real engines, sessions, screens and browser. install gives the
 * main window's factory a maker that starts loading the stored sign-ins, builds the controller
 * over environment() and remembers it, so that settingsHost can hand the same object to the
 * settings screens. The sign-in screens get their calls from signInBackend instead. Both routes
 * use the same shared sessions, which need their host and keys set before they are asked about a
 * sign-in; the set-up helpers do that and report whether the keys exist.
 */
#include "app/syncapp/SyncApp.h"
#include "app/syncapp/SyncAppDrive.h"

#include "model/settingsblock/SyncSite.h"

#include "app/sync/SyncController.h"
#include "app/sync/SyncEngine.h"
#include "evernote/engine/EvernoteSync.h"
#include "store/DBAccess.h"
#include "store/ports/NoteServiceStore.h"
#include "evernote/client/EvernoteWebSignIn.h"
#include "evernote/client/NoteServiceClient.h"
#include "sync/screens/EvernoteRegDlg.h"
#include "sync/screens/SelectDefaultSyncView.h"
#include "sync/screens/SyncErrorDlg.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/SecretStore.h"
#include "platform/secrets/ServiceConfig.h"
#include "shell/main/MainChildren.h"
#include "platform/core/Background.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"

#include <QDebug>
#include <QDesktopServices>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace SyncApp {

namespace {

// Returned by reference so that setUrlOpener can replace the stored function; the default is
// created on first use.
std::function<void(const QUrl&)>& urlOpener()
{
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

// With a key or secret missing it returns false and leaves the shared session as it was.
bool noteServiceSetUp(const QString& host)
{
    const QString key = ServiceConfig::evernoteConsumerKey();
    const QString secret = ServiceConfig::evernoteConsumerSecret();
    if (key.isEmpty() || secret.isEmpty())
        return false;
    EvernoteSession::setSharedSessionHost(host, key, secret);
    return true;
}

// Set-up comes first in each test: without the service's keys the && stops there and the session
// is never asked.
bool signedIn(int site)
{
    if (site == SyncSite::Drive)
        return SyncAppDrive::setUp() && GoogleSession::sharedSession()->isAuthenticated();
    if (site == SyncSite::NoteService)
        return noteServiceSetUp(ServiceConfig::evernoteHost()) && EvernoteSession::sharedSession()->isAuthenticated();
    return false;
}

void signOut(int site)
{
    if (site == SyncSite::Drive)
        GoogleSession::sharedSession()->logout();
    else if (site == SyncSite::NoteService)
        EvernoteSession::sharedSession()->logout();
}

// The user, sync state and accounting of the signed-in note-service
// account, read by blocking calls on a pool thread.
void readNoteServiceAccount(QObject* context,
                            std::function<void(std::optional<NoteServiceAccount>, SyncFailure)> done)
{
    // The background run hands over a single value, so the account and the failure travel
    // together; account stays empty on each failing path.
    struct Read {
        std::optional<NoteServiceAccount> account;
        SyncFailure failure = SyncFailure::None;
    };
    // Blocking calls (minutes at worst): the network lane, apart from the painting threads.
    Background::run<Read>(
        context,
        [] {
            Read out;
            EvernoteSession* session = EvernoteSession::sharedSession();
            std::optional<NoteServiceClient> client = NoteServiceClient::fromSession(*session);
            if (!client) {
                // No sign-in is kept: only a new one helps.
                out.failure = SyncFailure::SignInRefused;
                return out;
            }
            const ServiceResult<edam::User> user = client->getUser();
            // The second request is made only if the first succeeded. After a failed getUser,
            // state is just a default result, and the next line takes the error from user, so that
            // default is never mistaken for an answer.
            const ServiceResult<edam::SyncState> state = user.ok() ? client->getSyncState() : ServiceResult<edam::SyncState>{};
            const ServiceError& e = !user.ok() ? user.error : state.error;
            if (!e.ok()) {
                out.failure = SyncFailureWords::of(true, e.refusesSignIn(), e.unreachable());
                return out;
            }
            NoteServiceAccount a;
            a.username = QString::fromStdString(user.value.username);
            // Host names do not depend on case, so neither does the comparison.
            a.chinaHost = session->host().compare(ServiceConfig::evernoteChinaHost(), Qt::CaseInsensitive) == 0;
            a.uploaded = state.value.uploaded;
            a.uploadLimit = user.value.accountLimits.uploadLimit;   // no longer in the accounting
            a.premium = user.value.accounting.premiumServiceStatus == edam::PremiumOrderStatus::ACTIVE;
            // The service counts in milliseconds and the account in seconds: 1700000000000 becomes
            // 1700000000.0. Dividing as double keeps the fraction.
            a.uploadLimitEnd = double(user.value.accounting.uploadLimitEnd) / 1000.0;
            out.account = a;
            return out;
        },
        [done](Read read) { done(read.account, read.failure); }, Background::Lane::Network);
}

// Without the service's registration no sign-in can work: the user reads
// that in plain words; the missing settings names go to the log for whoever
// sets this copy up.
void sayWhatIsMissing(QObject* context, int site)
{
    // Collects the names of the empty settings; their values are not logged.
    QStringList missing;
    if (site == SyncSite::Drive) {
        if (ServiceConfig::googleClientId().isEmpty())
            missing << QStringLiteral("google/client_id");
        if (ServiceConfig::googleClientSecret().isEmpty())
            missing << QStringLiteral("google/client_secret");
    } else {
        if (ServiceConfig::evernoteConsumerKey().isEmpty())
            missing << QStringLiteral("evernote/consumer_key");
        if (ServiceConfig::evernoteConsumerSecret().isEmpty())
            missing << QStringLiteral("evernote/consumer_secret");
    }
    qInfo().noquote() << "Sign-in not set up, missing:" << missing.join(QStringLiteral(", "));
    const QString service = LocalizedString(site == SyncSite::Drive ? QStringLiteral("07_10") : QStringLiteral("07_10_e"));
    // A context that is not a widget casts to null, and the message then has no parent window.
    showMessage(qobject_cast<QWidget*>(context), {}, LocalizedString(QStringLiteral("hub_signin_missing")).arg(service),
                LocalizedString(QStringLiteral("31_05")));
}

} // namespace

// The calls a sign-in screen works with. They look up the sessions and settings when called, not
// when the backend is built.
SignInBackend signInBackend()
{
    SignInBackend b;
    // Sets the session up before asking for its host, so that a configured host is reported even
    // if nothing has used the session yet.
    b.sessionHost = [] {
        noteServiceSetUp(ServiceConfig::evernoteHost());
        return EvernoteSession::sharedSession()->host();
    };
    b.chinaHost = [] { return ServiceConfig::evernoteChinaHost(); };
    b.signInsKept = [] { return SecretStore::shared()->keepsAcrossRestarts(); };
    b.signOut = &signOut;
    // Only Drive can report an expired sign-in here; for the note service the answer is false.
    b.signInExpired = [](int site) { return site == SyncSite::Drive && GoogleSession::sharedSession()->signInExpired(); };
    b.signIn = [](int site, int service, QObject* context, DesktopBrowser::PageWatcher page,
                  std::function<void(SignInBackend::Outcome)> done) {
        using Outcome = SignInBackend::Outcome;
        if (site == SyncSite::Drive) {
            if (!SyncAppDrive::setUp()) {
                sayWhatIsMissing(context, SyncSite::Drive);
                // done is called on this path too, so the screen is not left waiting; the user has
                // already been shown the message.
                done(Outcome::Cancelled);
                return;
            }
            SyncAppDrive::signIn(context, std::move(page), std::move(done));
            return;
        }
        // Service choice 2 is the China host; any other value takes the standard one. The session
        // must point to that host before the browser sign-in starts.
        const QString host = service == 2 ? ServiceConfig::evernoteChinaHost() : ServiceConfig::evernoteHost();
        if (!noteServiceSetUp(host)) {
            sayWhatIsMissing(context, SyncSite::NoteService);
            done(Outcome::Cancelled);
            return;
        }
        auto* signIn = new EvernoteWebSignIn(nullptr, context);   // the desktop's browser
        signIn->setPageWatcher(std::move(page));
        signIn->authenticate([signIn, done](const SignInError* error) {
            // Deleted later rather than at once, because this callback is called on behalf of
            // signIn itself.
            signIn->deleteLater();
            // The order matters. Success needs both no error and an authenticated session; no
            // error without one falls through to Failed. The specific reasons are tested before
            // the general domain and code, so a refusal that also carries kSignInFailedCode is
            // reported as Refused and not as Cancelled.
            if (!error && EvernoteSession::sharedSession()->isAuthenticated())
                done(Outcome::SignedIn);
            else if (error && error->reason == SignInError::Reason::Unreachable)
                done(Outcome::Unreachable);
            else if (error && error->reason == SignInError::Reason::KeyRefused)
                done(Outcome::KeyRefused);
            else if (error && error->reason == SignInError::Reason::Refused)
                done(Outcome::Refused);
            else if (error && error->domain.compare(kSignInErrorDomain, Qt::CaseInsensitive) == 0
                     && error->code == kSignInFailedCode)
                done(Outcome::Cancelled);
            else
                done(Outcome::Failed);
        });
    };
    return b;
}

SyncEnvironment environment()
{
    SyncEnvironment env;
    // gDBAccess is dereferenced when an engine is made, not when the environment is built, so it
    // must be set by the first note-service engine. Unknown sites give null.
    env.makeEngine = [](int site) -> std::unique_ptr<SyncEngine> {
        if (site == SyncSite::NoteService)
            return std::make_unique<SyncEngineOf<EvernoteSync>>(NoteServiceStore(*gDBAccess));
        if (site == SyncSite::Drive)
            return SyncAppDrive::makeEngine();
        return nullptr;
    };
    env.signedIn = &signedIn;
    env.signOut = &signOut;
    env.readNoteServiceAccount = &readNoteServiceAccount;
    env.readDriveAccount = &SyncAppDrive::readAccount;
    env.showSignIn = [](QWidget* over, int site, bool expired, std::function<void(int, int)> answer) {
        EvernoteRegDlg* dlg = showEvernoteRegDlg(over, site, signInBackend(), std::move(answer));
        if (expired)
            dlg->setNotice(LocalizedString(QStringLiteral("sync_signin_expired"))
                               .arg(LocalizedString(site == SyncSite::Drive ? QStringLiteral("07_10") : QStringLiteral("07_10_e"))));
    };
    env.signInsKnown = [] { return SecretStore::shared()->loaded(); };
    env.whenSignInsKnown = [](QObject* context, std::function<void()> fn) {
        SecretStore::shared()->whenLoaded(context, std::move(fn));
    };
    env.showErrors = [](QWidget* over, const QList<std::shared_ptr<SyncErrorList>>& lists,
                        std::function<void(int)> answer) {
        // The site is read when the error screen opens, so a service changed since start-up is
        // respected.
        showSyncErrorDlg(over, lists, gSettings.OPT_SYNCSITE, std::move(answer));
    };
    env.showChooser = [](QWidget* over, bool portrait, std::function<void(int)> answer) {
        SelectDefaultSyncView::present(over, portrait, std::move(answer));
    };
    env.openUrl = [](const QUrl& url) {
        // setUrlOpener may have stored an empty function, and calling that would throw; links then
        // simply do nothing.
        if (urlOpener())
            urlOpener()(url);
    };
    env.offMain = &runOffMain;
    env.watchRetries = &SyncAppDrive::onEngineRetry;
    env.resetAlarms = [] {
        if (gFunction)
            gFunction->resetAllAlarmAndBadge(false);
    };
    return env;
}

namespace {
// Does not own the controller, which belongs to whoever called the factory. The QPointer clears
// itself when the controller is destroyed.
QPointer<SyncController>& liveController()
{
    static QPointer<SyncController> controller;
    return controller;
}
} // namespace

void install(MainChildFactory& children)
{
    children.syncControl = [](const SyncControlContext& context) {
        // The stored sign-ins are read now, in the background, so that they
        // are known by the time the user asks for a sync.
        SecretStore::shared()->load({kGoogleKeychainItemName, kEvernoteKeychainItemName});
        auto controller = std::make_unique<SyncController>(context, environment());
        liveController() = controller.get();
        return controller;
    };
}

// Null until the factory has made a controller and again after it is destroyed, so callers must
// check. If a second controller is made, it takes the first one's place.
SyncSettingsHost* settingsHost() { return liveController().data(); }

// Opens the sign-in screen without going through the controller: the result reaches only the given
// answer, and no expiry notice is set.
void showSignIn(QWidget* over, int whichSync, std::function<void(int, int)> answer)
{
    showEvernoteRegDlg(over, whichSync, signInBackend(), std::move(answer));
}

void setUrlOpener(std::function<void(const QUrl&)> opener) { urlOpener() = std::move(opener); }

} // namespace SyncApp
