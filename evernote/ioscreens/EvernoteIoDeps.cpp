/*
 * Gives the import and export screens their working defaults, the step that supplies a job with a
 * client, and their texts. The overlay texts are kept as string keys, while exportRefusedText
 * returns finished, localized text.
 */
#include "evernote/ioscreens/EvernoteIoDeps.h"

#include "platform/core/Strings.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "store/DBAccess.h"

#include <QDesktopServices>

EvernoteIoDeps EvernoteIoDeps::standard()
{
    EvernoteIoDeps deps;
    // Without an open database the store stays empty; the export screen answers that with an empty
    // list.
    if (gDBAccess)
        deps.store.emplace(*gDBAccess);
    // The session is looked up on each call, so a sign-in or sign-out after the screen opened
    // counts for the next job.
    deps.makeClient = []() -> std::optional<NoteServiceClient> {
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
    // Calling an empty std::function would throw, so a missing maker is treated like a missing
    // sign-in.
    std::optional<NoteServiceClient> client = makeClient ? makeClient() : std::nullopt;
    if (!client) {
        OneWayResult r;
        r.ending = OneWayEnding::SignInFailed;
        return r;
    }
    // The client lives only in this call, so the job must not keep the reference after it returns.
    return job(*client);
}

namespace {

// A job's own texts (running, done, failed) among those both screens show.
OneWayTexts evernoteTexts(const QString& running, const QString& done, const QString& failed)
{
    // Fields left unset here keep their defaults; each caller adds the one text that only its
    // screen sets.
    OneWayTexts t;
    t.loading = QStringLiteral("30_07_e");
    t.running = running;
    t.done = done;
    t.failed = failed;
    t.failedDetail = QStringLiteral("18_03_e");
    t.answeredDetail = QStringLiteral("104_40");
    t.signInFailed = QStringLiteral("30_08_e");
    return t;
}

} // namespace

OneWayTexts evernoteImportTexts()
{
    OneWayTexts t = evernoteTexts(QStringLiteral("26_10"), QStringLiteral("26_12"), QStringLiteral("26_11"));
    t.listingFailed = QStringLiteral("ow_listing_failed");
    return t;
}

OneWayTexts evernoteExportTexts()
{
    OneWayTexts t = evernoteTexts(QStringLiteral("24_04"), QStringLiteral("24_06"), QStringLiteral("24_05"));
    t.noNotebook = QStringLiteral("ow_no_notebook");
    return t;
}

QString exportRefusedText(const QStringList& titles)
{
    // Titles A and B give the message, a blank line, then "A", "B". Quotes inside a title are not
    // escaped.
    QStringList quoted;
    for (const QString& t : titles)
        quoted << QLatin1Char('"') + t + QLatin1Char('"');
    return LocalizedString(QStringLiteral("ow_export_refused")) + QStringLiteral("\n\n")
        + quoted.join(QStringLiteral(", "));
}
