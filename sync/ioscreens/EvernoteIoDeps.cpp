/*
 * Supplies what the Evernote import and export screens need from outside: a way to make a
 * signed-in client, a way to open a URL, and the string keys for their overlays. runWithClient
 * ties the first to a job, turning a missing client into a SignInFailed ending.
 */
#include "sync/ioscreens/EvernoteIoDeps.h"

#include "platform/evernotesession/EvernoteSession.h"

#include <QDesktopServices>

EvernoteIoDeps EvernoteIoDeps::standard()
{
    EvernoteIoDeps deps;
    deps.makeClient = []() -> std::optional<NoteServiceClient> {
        // The session is looked up when makeClient is called, not when standard() runs, so a later
        // sign-in is seen.
        EvernoteSession* session = EvernoteSession::sharedSession();
        if (!session || !session->isAuthenticated())
            return std::nullopt;
        return NoteServiceClient::fromSession(*session);
    };
    deps.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return deps;
}

OneWayResult runWithClient(const std::function<std::optional<NoteServiceClient>()>& makeClient,
                           const std::function<OneWayResult(NoteServiceClient&)>& job)
{
    std::optional<NoteServiceClient> client = makeClient ? makeClient() : std::nullopt;
    if (!client) {
        OneWayResult r;
        r.ending = OneWayEnding::SignInFailed;
        return r;
    }
    // The client lives in this frame, so the job must not keep the reference after it returns.
    return job(*client);
}

OneWayTexts evernoteImportTexts()
{
    OneWayTexts t;
    t.loading = QStringLiteral("30_07_e");
    t.running = QStringLiteral("26_10");
    t.done = QStringLiteral("26_12");
    t.failed = QStringLiteral("26_11");
    t.failedDetail = QStringLiteral("18_03_e");
    t.signInFailed = QStringLiteral("30_08_e");
    t.listingFailed = QStringLiteral("ow_listing_failed");
    return t;
}

// listingFailed stays empty here, so that state would show the failed text.
OneWayTexts evernoteExportTexts()
{
    OneWayTexts t;
    t.loading = QStringLiteral("30_07_e");
    t.running = QStringLiteral("24_04");
    t.done = QStringLiteral("24_06");
    t.failed = QStringLiteral("24_05");
    t.failedDetail = QStringLiteral("18_03_e");
    t.signInFailed = QStringLiteral("30_08_e");
    t.noNotebook = QStringLiteral("ow_no_notebook");
    return t;
}
