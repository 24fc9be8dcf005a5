// The settings note: the folder-settings document kept in one note of the
// no-folder notebook, found by its stored guid or by its title, read at the
// start of the phases and rewritten after every notebook change.
#include "evernote/engine/EvernoteSync.h"

#include "evernote/engine/NotebookNames.h"

#include "model/settingsblock/SettingsBlock.h"
#include "store/ports/NoteServiceStore.h"
#include "toolkit/text/FunctionText.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

Q_DECLARE_LOGGING_CATEGORY(lcEvernoteSync)

namespace {

const char* const kMarkupHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                  "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">";

// A field the service left unset counts as live: a note with no deletion time and no active flag
// passes, one with a non-zero deletion time or an active flag of false does not.
bool isLive(const edam::Note& n)
{
    return !(n.__isset.deleted && n.deleted != 0) && !(n.__isset.active && !n.active);
}

} // namespace

// Midnight of 1 January 2000 in the device's own time zone, in milliseconds. On a device set to
// UTC that is 946684800 seconds, so 946684800000. Both uploads stamp the note with it, so its
// times on the service do not tell when the settings last changed.
int64_t EvernoteSync::settingsNoteInstant()
{
    const QDateTime t(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone());
    return int64_t(t.toSecsSinceEpoch()) * 1000;
}

// Wraps the folder document as note markup. The document is converted to HTML before it goes
// between the tags, and confignoteProcess converts the content back to plain text before it parses
// it, so the two conversions must stay counterparts.
std::string EvernoteSync::settingsNoteContent(const QString& document)
{
    const FunctionText fn;
    const QString body = fn.cleanControlString(fn.textToHtmlforEvernote(document));
    std::string content(kMarkupHeader);
    content.append("<en-note><font size=\"1\"><span style=\"font-size: 14px;\"><font color=\"#888888\">");
    content.append(body.toStdString());
    content.append("</font></span></font></en-note>");
    return content;
}

// Takes one of two ways per run: a stored guid is fetched directly, and the search by title runs
// only when none is stored. Reaching handOver means the guid changed, either cleared or newly
// found; the other ways out leave the setting alone.
void EvernoteSync::getConfigNote()
{
    QString guid = gSettings.OPT_EVERNOTECONFIGID;
    if (!guid.isEmpty()) {
        const auto stored = getNoteWithSNoteGuid(guid.toStdString(), true, false, false, false);
        if (stored && isLive(*stored)) {
            confignoteProcess(*stored);
            return;
        }
        // Unanswered in a run that stops (no answer came, or a stop): not
        // known to be gone, the guid stays.
        if (!stored && checkAbort())
            return;
        // Gone or in the trash: cleared now, searched by title next run.
        guid.clear();
    } else {
        // No failure flag is passed: a search that failed and one that found nothing both leave
        // the guid empty, so the next run searches again.
        const auto found = findSettingsNoteFromServer();
        if (!found)
            return;
        confignoteProcess(*found);
        guid = QString::fromStdString(found->guid);
    }
    // The guid is captured by value because it is a local of this method. The setting and the
    // stored default are written together so that they hold the same value.
    handOver([this, guid] {
        gSettings.OPT_EVERNOTECONFIGID = guid;
        sendUserDefaults({SyncSetting::EvernoteConfigId, guid});
    });
}

// An empty result has two meanings, told apart by the flag: false means each no-folder notebook
// was looked through and has no such note, true means that is not known. Callers that would create
// a note must pass the flag, or a failed call could lead to a second settings note.
std::optional<edam::Note> EvernoteSync::findSettingsNoteFromServer(bool* failed)
{
    if (failed)
        *failed = false;
    auto client = noteStore();
    if (!client) {
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    std::optional<std::vector<edam::Notebook>> notebooks;
    for (;;) {
        auto r = client->listNotebooks();
        if (r.ok()) {
            notebooks = std::move(r.value);
            break;
        }
        // Only a rate limit is tried again, and only if delayRateLimited agrees; any other error
        // ends the search as failed. The duration is read after isRateLimit has been tested.
        if (r.error.isRateLimit() && delayRateLimited(*r.error.rateLimitDuration, "findSettingsNoteFromServer"))
            continue;
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    // A notebook that could not be listed, or a settings note that could not
    // be fetched, leaves it unknown whether one exists.
    bool unknown = false;
    for (const edam::Notebook& b : *notebooks) {
        if (!NotebookNames::checkNoFolderPrefix(QString::fromStdString(b.name)))
            continue;
        bool listFailed = false;
        const auto notes = findNotesByServerNotebookGuid(b.guid, &listFailed);
        // Once set, it stays set: if the first notebook cannot be listed and the second lists
        // without a match, the search still ends as failed. A match found in a later notebook is
        // returned with the flag still false.
        unknown = unknown || listFailed;
        if (!notes)
            continue;
        for (const edam::NoteMetadata& m : *notes) {
            if (!NotebookNames::isSettingsNoteTitleIgnoringCase(QString::fromStdString(m.title)))
                continue;
            if (auto fetched = getNoteWithSNoteGuid(m.guid, true, false, false, false))
                return fetched;
            unknown = true;
            break;   // the fetch failed: the next notebook
        }
    }
    if (failed)
        *failed = unknown;
    return std::nullopt;
}

// Fetches the note anew by its guid, so callers may pass one without content. The new parser
// replaces confignoteParser only after the fetch, the text conversion and the parse have all
// succeeded.
bool EvernoteSync::confignoteProcess(const edam::Note& note)
{
    // A document that could not be read leaves the one we have: a rewrite
    // from an empty document would wipe other devices' settings.
    const auto fetched = getNoteWithSNoteGuid(note.guid, true, false, false, false);
    if (!fetched)
        return false;
    const MarkupReadResult plain = FunctionText().getPlainTextFromHTMLforEvernote(QString::fromStdString(fetched->content));
    if (!plain.ok)
        return false;
    auto parser = std::make_shared<ConfigNoteXMLParser>();
    // The note is kept beside its document because updateServerConfigFolderNote builds the next
    // rewrite from it.
    parser->note = *fetched;
    if (!parser->parse(plain.text.toUtf8())) {
        qCWarning(lcEvernoteSync) << "the settings note could not be read; its document stays as it was";
        return false;
    }
    confignoteParser = std::move(parser);
    return true;
}

// With a document loaded, the row's change is worked into it and sent. Without one, the note is
// looked for first: if found it is loaded and then rewritten, and only a search known to be
// complete leads to a new note.
void EvernoteSync::updateServerConfigFolderNote(const Data_SyncFolder& row, int type)
{
    if (!confignoteParser) {
        bool failed = false;
        const auto found = findSettingsNoteFromServer(&failed);
        if (failed)
            return;   // not known whether one exists: neither create nor rewrite
        if (found) {
            if (!confignoteProcess(*found))
                return;
        } else {
            // Local folder 0 stands for the no-folder notebook. Until its row has a service id
            // there is no notebook to put the note in.
            const auto noFolder = store_.getFolderFromSyncDBByLocalFolderIdx2(0, syncuserinfo);
            if (!noFolder || noFolder->servfolderid().isEmpty())
                return;
            const QString document = makeFolderXML(&row, type);
            const auto created = uploadConfigFolderNote(noFolder->servfolderid().toStdString(), document);
            if (!created)
                return;
            // Loads the note just created, so that the next notebook change takes the rewrite path
            // instead of searching again.
            confignoteProcess(*created);
            const QString guid = QString::fromStdString(created->guid);
            handOver([this, guid] {
                gSettings.OPT_EVERNOTECONFIGID = guid;
                sendUserDefaults({SyncSetting::EvernoteConfigId, guid});
            });
            return;
        }
    }
    const std::optional<QString> document = updateFolderXML(row, type);
    if (!document)
        return;
    // The pointer form of any_cast gives null instead of throwing when no note is held.
    const edam::Note* parsed = std::any_cast<edam::Note>(&confignoteParser->note);
    if (!parsed)
        return;
    // The answer replaces the stored note, so the next rewrite starts from what the service now
    // has. The pointer above refers into the replaced value and must not be used after this
    // assignment.
    if (auto updated = uploadConfigFolder2Note(*parsed, parsed->notebookGuid, *document))
        confignoteParser->note = *updated;
}

std::optional<edam::Note> EvernoteSync::uploadConfigFolderNote(const std::string& notebookGuid, const QString& document)
{
    auto client = noteStore();
    if (!client)
        return std::nullopt;
    edam::Note n;
    n.__set_title(NotebookNames::settingsNoteTitle().toStdString());
    n.__set_notebookGuid(notebookGuid);
    n.__set_content(settingsNoteContent(document));
    n.__set_created(settingsNoteInstant());
    n.__set_updated(settingsNoteInstant());
    for (;;) {
        auto r = client->createNote(n);
        if (r.ok()) {
            if (r.value.__isset.updateSequenceNum)
                sendChangesUpdateCountProcess(r.value.updateSequenceNum);
            return r.value;
        }
        if (r.error.isRateLimit() && delayRateLimited(*r.error.rateLimitDuration, "uploadConfigFolderNote"))
            continue;
        return std::nullopt;
    }
}

// Takes the note by value: the edits below touch a copy, and the parser's note stays as it was
// when the update fails.
std::optional<edam::Note> EvernoteSync::uploadConfigFolder2Note(edam::Note note, const std::string& notebookGuid,
                                                                const QString& document)
{
    auto client = noteStore();
    if (!client)
        return std::nullopt;
    note.__set_notebookGuid(notebookGuid);
    note.__set_title(NotebookNames::settingsNoteTitle().toStdString());
    note.__set_content(settingsNoteContent(document));
    note.__set_updated(settingsNoteInstant());
    // Resources and the content hash belong to the stored copy, not this text.
    note.__isset.contentHash = false;
    // Thrift does not send an optional field whose flag is off, so the old values may stay in the
    // struct.
    note.__isset.contentLength = false;
    for (;;) {
        auto r = client->updateNote(note);
        if (r.ok()) {
            if (r.value.__isset.updateSequenceNum)
                sendChangesUpdateCountProcess(r.value.updateSequenceNum);
            return r.value;
        }
        if (r.error.isRateLimit() && delayRateLimited(*r.error.rateLimitDuration, "uploadConfigFolder2Note"))
            continue;
        return std::nullopt;
    }
}
