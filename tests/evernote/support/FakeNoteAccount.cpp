/*
 * Plays the account of a note service in memory: notebooks, tags, notes, saved searches and linked
 * notebooks are kept by guid, and creating, updating, deleting or expunging one takes the next
 * number of a shared counter, usn_. syncChunk lists what lies past a given number, so a client
 * that remembers how far it got is told only of later changes. The handlers at the end receive the
 * API calls, run the test's hook, check the token and pass the call to the account. Refusals are
 * thrown as the API's own exceptions. The account methods take no lock themselves, so a test that
 * calls them directly holds mutex() around the call.
 */
#include "FakeNoteAccount.h"

#include "FakeNoteLimits.h"

#include "edam/Limits_constants.h"

#include "platform/core/Clock.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>

namespace {

// The API counts time in milliseconds and Clock in seconds. The cast drops the rest: 12.3456 s
// gives 12345. Going by Clock keeps the service's stamps on the same time as the app's.
int64_t nowMs()
{
    return int64_t(Clock::now() * 1000.0);
}

// Gives the 16 raw bytes, not hex text. resourceByHash and updateNote compare hashes byte for
// byte, so a caller has to pass the raw form too.
std::string md5(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toStdString();
}

// Compares without regard to case, so "Work" and "WORK" clash. Going through QString folds letters
// beyond ASCII as well, which a byte-wise compare would not.
bool sameName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Throws a refusal whose parameter names the field at fault. Being [[noreturn]], it lets callers
// use it as a guard and go on as if the condition held.
[[noreturn]] void userError(edam::EDAMErrorCode::type code, const std::string& parameter)
{
    edam::EDAMUserException e;
    e.errorCode = code;
    e.__set_parameter(parameter);
    throw e;
}

// The identifier names the kind of object and field, the key the value that was looked up.
// resourceByHash and the expunge handlers end in a throw instead of a return, which [[noreturn]]
// makes valid.
[[noreturn]] void notFound(const std::string& identifier, const std::string& key)
{
    edam::EDAMNotFoundException e;
    e.__set_identifier(identifier);
    e.__set_key(key);
    throw e;
}

// A resource as listed (in chunks, searches and answers): its data's hash and size, no bytes.
void stripResourceData(edam::Resource& r, bool withData, bool withRecognition, bool withAlternateData)
{
    // The bytes and their flag go together, as the flag decides whether the field is sent. The
    // hash and size stay, so a client can tell whether it already has the data.
    if (!withData && r.__isset.data) {
        r.data.body.clear();
        r.data.__isset.body = false;
    }
    // Recognition and alternate data are dropped whole; unlike the main data they leave no hash or
    // size behind.
    if (!withRecognition)
        r.__isset.recognition = false, r.recognition = {};
    if (!withAlternateData)
        r.__isset.alternateData = false, r.alternateData = {};
}

// Works on a copy, so the stored note keeps its content and bytes. The content's hash and length
// remain in the copy, enough to show that the text changed. createNote and updateNote answer in
// this form too.
edam::Note listed(const edam::Note& stored)
{
    edam::Note n = stored;
    n.content.clear();
    n.__isset.content = false;
    for (edam::Resource& r : n.resources)
        stripResourceData(r, false, false, false);
    return n;
}

// A note as a chunk lists it: its resources and attributes only when asked for.
edam::Note chunked(const edam::Note& stored, const edam::SyncChunkFilter& f)
{
    edam::Note n = listed(stored);
    // The flag is cleared along with the list: an unset list says nothing about resources, while a
    // set but empty one would say the note has none.
    if (!f.includeNoteResources) {
        n.resources.clear();
        n.__isset.resources = false;
    }
    if (!f.includeNoteAttributes) {
        n.attributes = {};
        n.__isset.attributes = false;
    }
    return n;
}

} // namespace

// Sets up the user and the limits but creates no notebook. A test has to create one before
// createNote can store anything, and that first one becomes the default.
FakeNoteAccount::FakeNoteAccount()
{
    user_.__set_id(1);
    user_.__set_username("quilo-user");
    user_.__set_email("quilo-user@example.invalid");
    user_.__set_name("Quilo User");
    user_.__set_privilege(edam::PrivilegeLevel::NORMAL);
    user_.__set_active(true);
    user_.__set_shardId("s1");
    // 1 << 30 is 1073741824 bytes, the most that chargeUpload lets through in total.
    limits_.__set_uploadLimit(1ll << 30);
    limits_.__set_noteSizeMax(edam::g_Limits_constants.EDAM_NOTE_SIZE_MAX_FREE);
    limits_.__set_resourceSizeMax(edam::g_Limits_constants.EDAM_RESOURCE_SIZE_MAX_FREE);
    limits_.__set_noteTagCountMax(edam::g_Limits_constants.EDAM_NOTE_TAGS_MAX);
    limits_.__set_noteResourceCountMax(edam::g_Limits_constants.EDAM_NOTE_RESOURCES_MAX);
    edam::Accounting accounting;
    // Seconds turned into milliseconds. The cast comes first because the product, 1800000000000,
    // does not fit in 32 bits.
    accounting.__set_uploadLimitEnd(int64_t(1800000000) * 1000);
    accounting.__set_premiumServiceStatus(edam::PremiumOrderStatus::NONE);
    user_.__set_accounting(accounting);
}

// The token's number is the count of live and expired tokens plus one. Expiring only moves a token
// between the two sets, so numbers do not come back: with one live and one expired, the next is 3.
std::string FakeNoteAccount::issueToken()
{
    const std::string token = "S=s1:U=1:E=" + std::to_string(tokens_.size() + expiredTokens_.size() + 1) + ":H=fake";
    tokens_.insert(token);
    return token;
}

// The token is moved, not just dropped, so that checkToken can still tell an expired token from an
// unknown one.
void FakeNoteAccount::expireToken(const std::string& token)
{
    tokens_.erase(token);
    expiredTokens_.insert(token);
}

void FakeNoteAccount::checkToken(const std::string& token) const
{
    // This test has to come first: an expired token is no longer in tokens_ and would otherwise be
    // reported as invalid, which a client may treat differently.
    if (expiredTokens_.count(token))
        userError(edam::EDAMErrorCode::AUTH_EXPIRED, "authenticationToken");
    if (!tokens_.count(token))
        userError(edam::EDAMErrorCode::INVALID_AUTH, "authenticationToken");
}

// Builds a guid from a counter, so the same order of calls gives the same guids. For n = 10 it is
// 0000000a-fa4e-4000-8000-000000000010. The hex part wraps after 65535; the decimal part is what
// keeps guids apart.
std::string FakeNoteAccount::newGuid()
{
    const int n = ++guidCounter_;
    char buf[48];
    std::snprintf(buf, sizeof buf, "0000%04x-fa4e-4000-8000-%012d", n & 0xffff, n);
    return buf;
}

// updateCount is the number of the latest change, so a client that already holds that number has
// nothing to fetch.
edam::SyncState FakeNoteAccount::syncState() const
{
    edam::SyncState s;
    s.currentTime = nowMs();
    s.fullSyncBefore = fullSyncBefore_;
    s.updateCount = usn_;
    s.__set_uploaded(uploaded_);
    return s;
}

// Gathers what changed past afterUSN as light entries, sorts them by number, cuts the list to
// maxEntries and only then copies the objects. With changes 5, 6 and 7, afterUSN 4 and maxEntries
// 2, it answers 5 and 6 with chunkHighUSN 6; the next call, after 6, gets 7.
edam::SyncChunk FakeNoteAccount::syncChunk(int32_t afterUSN, int32_t maxEntries,
                                          const edam::SyncChunkFilter& f) const
{
    if (maxEntries < 1)
        userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "maxEntries");
    if (afterUSN < 0)
        userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "afterUSN");
    enum Kind {
        NotebookItem, TagItem, SearchItem, LinkedNotebookItem, NoteItem, ResourceItem,
        ExpungedNote, ExpungedNotebook, ExpungedTag, ExpungedSearch
    };
    // For a ResourceItem the guid is that of the note holding the resource, and index is its place
    // in that note's list. Other kinds leave index at 0.
    struct Entry { int32_t usn; Kind kind; std::string guid; size_t index = 0; };
    std::vector<Entry> entries;
    if (f.includeNotebooks)
        for (const auto& [g, n] : notebooks_)
            if (n.updateSequenceNum > afterUSN)
                entries.push_back({n.updateSequenceNum, NotebookItem, g});
    if (f.includeTags)
        for (const auto& [g, t] : tags_)
            if (t.updateSequenceNum > afterUSN)
                entries.push_back({t.updateSequenceNum, TagItem, g});
    if (f.includeSearches)
        for (const auto& [g, sv] : searches_)
            if (sv.updateSequenceNum > afterUSN)
                entries.push_back({sv.updateSequenceNum, SearchItem, g});
    if (f.includeLinkedNotebooks)
        for (const auto& [g, l] : linkedNotebooks_)
            if (l.updateSequenceNum > afterUSN)
                entries.push_back({l.updateSequenceNum, LinkedNotebookItem, g});
    if (f.includeNotes)
        for (const auto& [g, n] : notes_)
            if (n.updateSequenceNum > afterUSN)
                entries.push_back({n.updateSequenceNum, NoteItem, g});
    if (f.includeResources)
        for (const auto& [g, n] : notes_)
            for (size_t i = 0; i < n.resources.size(); ++i)
                if (n.resources[i].updateSequenceNum > afterUSN)
                    entries.push_back({n.resources[i].updateSequenceNum, ResourceItem, g, i});
    // An expunged guid is told only when both includeExpunged and the flag of its own kind are
    // set. Filtering for notes alone thus gives no expunged tags.
    if (f.includeExpunged) {
        if (f.includeNotes)
            for (const auto& [g, usn] : expungedNotes_)
                if (usn > afterUSN)
                    entries.push_back({usn, ExpungedNote, g});
        if (f.includeNotebooks)
            for (const auto& [g, usn] : expungedNotebooks_)
                if (usn > afterUSN)
                    entries.push_back({usn, ExpungedNotebook, g});
        if (f.includeTags)
            for (const auto& [g, usn] : expungedTags_)
                if (usn > afterUSN)
                    entries.push_back({usn, ExpungedTag, g});
        if (f.includeSearches)
            for (const auto& [g, usn] : expungedSearches_)
                if (usn > afterUSN)
                    entries.push_back({usn, ExpungedSearch, g});
    }
    // The sort runs across all kinds before the cut. Cutting in gathering order could drop a low
    // number while chunkHighUSN moved past it, and the client would not ask for it again. Being
    // stable, it keeps a note ahead of its resources when they share a number.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.usn < b.usn; });
    if (int(entries.size()) > maxEntries)
        entries.resize(size_t(maxEntries));

    edam::SyncChunk c;
    c.currentTime = nowMs();
    // This is the whole account's count, not the chunk's: a client compares it with chunkHighUSN
    // to see whether more may follow.
    c.updateCount = usn_;
    for (const Entry& e : entries) {
        // Overwritten for each entry, so after the loop it holds the highest number listed. With
        // no entries it stays unset.
        c.__set_chunkHighUSN(e.usn);
        switch (e.kind) {
        case NotebookItem: c.notebooks.push_back(notebooks_.at(e.guid)); c.__isset.notebooks = true; break;
        case TagItem: c.tags.push_back(tags_.at(e.guid)); c.__isset.tags = true; break;
        case SearchItem: c.searches.push_back(searches_.at(e.guid)); c.__isset.searches = true; break;
        case LinkedNotebookItem:
            c.linkedNotebooks.push_back(linkedNotebooks_.at(e.guid));
            c.__isset.linkedNotebooks = true;
            break;
        case NoteItem: c.notes.push_back(chunked(notes_.at(e.guid), f)); c.__isset.notes = true; break;
        case ResourceItem: {
            // A copy is stripped here; the stored resource keeps its bytes for note and
            // resourceByHash.
            edam::Resource r = notes_.at(e.guid).resources[e.index];
            stripResourceData(r, false, false, false);
            c.resources.push_back(r);
            c.__isset.resources = true;
            break;
        }
        case ExpungedNote: c.expungedNotes.push_back(e.guid); c.__isset.expungedNotes = true; break;
        case ExpungedNotebook: c.expungedNotebooks.push_back(e.guid); c.__isset.expungedNotebooks = true; break;
        case ExpungedTag: c.expungedTags.push_back(e.guid); c.__isset.expungedTags = true; break;
        case ExpungedSearch: c.expungedSearches.push_back(e.guid); c.__isset.expungedSearches = true; break;
        }
    }
    return c;
}

std::vector<edam::Notebook> FakeNoteAccount::listNotebooks() const
{
    std::vector<edam::Notebook> out;
    for (const auto& [g, n] : notebooks_)
        out.push_back(n);
    return out;
}

edam::Notebook FakeNoteAccount::notebook(const std::string& guid) const
{
    auto it = notebooks_.find(guid);
    if (it == notebooks_.end())
        notFound("Notebook.guid", guid);
    return it->second;
}

// Checks the name before anything changes, so a refused call uses up neither a guid nor a number.
// Names are unique without regard to case.
edam::Notebook FakeNoteAccount::createNotebook(const edam::Notebook& in)
{
    if (!in.__isset.name)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "Notebook.name");
    FakeNoteLimits::checkNotebookName(in.name);
    for (const auto& [g, n] : notebooks_)
        if (sameName(n.name, in.name))
            userError(edam::EDAMErrorCode::DATA_CONFLICT, "Notebook.name");
    edam::Notebook n;
    n.__set_guid(newGuid());
    n.__set_name(in.name);
    if (in.__isset.stack)
        n.__set_stack(in.stack);
    n.__set_updateSequenceNum(++usn_);
    // The first notebook becomes the default whatever the caller sent, so createNote has somewhere
    // to put a note without a notebook. Later ones only do so on request.
    n.__set_defaultNotebook(notebooks_.empty() || (in.__isset.defaultNotebook && in.defaultNotebook));
    // One default at a time: the others lose the flag. The new notebook is stored after this loop,
    // so it keeps its own.
    if (n.defaultNotebook)
        for (auto& [g, other] : notebooks_)
            other.__set_defaultNotebook(false);
    n.__set_serviceCreated(nowMs());
    n.__set_serviceUpdated(nowMs());
    notebooks_[n.guid] = n;
    return n;
}

int32_t FakeNoteAccount::updateNotebook(const edam::Notebook& in)
{
    auto it = notebooks_.find(in.guid);
    if (!in.__isset.guid || it == notebooks_.end())
        notFound("Notebook.guid", in.guid);
    if (!in.__isset.name)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "Notebook.name");
    FakeNoteLimits::checkNotebookName(in.name);
    // The notebook itself is left out of the name check, or changing only the case of its name,
    // "work" to "Work", would clash with itself.
    for (const auto& [g, n] : notebooks_)
        if (g != in.guid && sameName(n.name, in.name))
            userError(edam::EDAMErrorCode::DATA_CONFLICT, "Notebook.name");
    edam::Notebook& n = it->second;
    n.__set_name(in.name);
    // A stack that was not sent is kept as it was.
    if (in.__isset.stack)
        n.__set_stack(in.stack);
    n.__set_updateSequenceNum(++usn_);
    n.__set_serviceUpdated(nowMs());
    return usn_;
}

// Removes the notebook with its notes, those in the trash included. Each note takes a number of
// its own and the notebook the last one: at count 10 with two notes, they get 11 and 12, the
// notebook 13, which is returned. Clients are refused this call by the handler; it serves tests
// acting on the service's side.
int32_t FakeNoteAccount::expungeNotebook(const std::string& guid)
{
    if (!notebooks_.count(guid))
        notFound("Notebook.guid", guid);
    for (auto it = notes_.begin(); it != notes_.end();) {
        if (it->second.notebookGuid == guid) {
            // The guid is recorded before the erase, which ends the entry that it->first refers
            // to. The erase then gives the next note to look at.
            expungedNotes_.emplace_back(it->first, ++usn_);
            it = notes_.erase(it);
        } else {
            ++it;
        }
    }
    notebooks_.erase(guid);
    expungedNotebooks_.emplace_back(guid, ++usn_);
    return usn_;
}

edam::Tag FakeNoteAccount::tag(const std::string& guid) const
{
    auto it = tags_.find(guid);
    if (it == tags_.end())
        notFound("Tag.guid", guid);
    return it->second;
}

// Tag names are unique without regard to case, whatever their parents. A parent has to exist
// already, so a tree is created from the top down.
edam::Tag FakeNoteAccount::createTag(const edam::Tag& in)
{
    if (!in.__isset.name)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "Tag.name");
    FakeNoteLimits::checkTagName(in.name);
    for (const auto& [g, t] : tags_)
        if (sameName(t.name, in.name))
            userError(edam::EDAMErrorCode::DATA_CONFLICT, "Tag.name");
    if (in.__isset.parentGuid && !tags_.count(in.parentGuid))
        notFound("Tag.parentGuid", in.parentGuid);
    edam::Tag t;
    t.__set_guid(newGuid());
    t.__set_name(in.name);
    if (in.__isset.parentGuid)
        t.__set_parentGuid(in.parentGuid);
    t.__set_updateSequenceNum(++usn_);
    tags_[t.guid] = t;
    return t;
}

int32_t FakeNoteAccount::updateTag(const edam::Tag& in)
{
    auto it = tags_.find(in.guid);
    if (!in.__isset.guid || it == tags_.end())
        notFound("Tag.guid", in.guid);
    if (!in.__isset.name)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "Tag.name");
    FakeNoteLimits::checkTagName(in.name);
    for (const auto& [g, t] : tags_)
        if (g != in.guid && sameName(t.name, in.name))
            userError(edam::EDAMErrorCode::DATA_CONFLICT, "Tag.name");
    if (in.__isset.parentGuid && !tags_.count(in.parentGuid))
        notFound("Tag.parentGuid", in.parentGuid);
    it->second.__set_name(in.name);
    // The parent is copied together with its flag, so an update sent without one moves the tag to
    // the top level. This differs from a notebook's stack, which stays when it is not sent.
    it->second.parentGuid = in.parentGuid;
    it->second.__isset.parentGuid = in.__isset.parentGuid;
    it->second.__set_updateSequenceNum(++usn_);
    return usn_;
}

int32_t FakeNoteAccount::expungeTag(const std::string& guid)
{
    if (!tags_.count(guid))
        notFound("Tag.guid", guid);
    // The guid is taken off the notes as well, so none keeps naming a tag that is gone. The notes'
    // own numbers stay as they are; clients learn of the change from the expunged tag.
    for (auto& [g, n] : notes_)
        n.tagGuids.erase(std::remove(n.tagGuids.begin(), n.tagGuids.end(), guid), n.tagGuids.end());
    tags_.erase(guid);
    expungedTags_.emplace_back(guid, ++usn_);
    return usn_;
}

// Gives pointers into notes_, not copies. They hold only until a note is removed, so a caller uses
// them at once, as findNotesMetadata does.
std::vector<const edam::Note*> FakeNoteAccount::selectNotes(const edam::NoteFilter& filter) const
{
    if (filter.__isset.notebookGuid && !notebooks_.count(filter.notebookGuid))
        notFound("NoteFilter.notebookGuid", filter.notebookGuid);
    const bool inactive = filter.__isset.inactive && filter.inactive;
    std::vector<const edam::Note*> out;
    for (const auto& [g, n] : notes_) {
        // Picks one side, notebooks or trash, not both. Without the inactive flag, a note with
        // active true differs from false and is kept, while one in the trash equals it and is
        // skipped.
        if (n.active == inactive)
            continue;
        if (filter.__isset.notebookGuid && n.notebookGuid != filter.notebookGuid)
            continue;
        // A note must carry every tag of the filter. With no tags in the filter, this stays true
        // and the note passes.
        bool tagsMatch = true;
        for (const std::string& t : filter.tagGuids)
            tagsMatch = tagsMatch && std::find(n.tagGuids.begin(), n.tagGuids.end(), t) != n.tagGuids.end();
        if (tagsMatch)
            out.push_back(&n);
    }
    // Without an order the notes go by their update time, as they also do for orders the switch
    // below does not name. Without the ascending flag the newest comes first.
    const int order = filter.__isset.order ? filter.order : int(edam::NoteSortOrder::UPDATED);
    const bool ascending = filter.__isset.ascending && filter.ascending;
    std::stable_sort(out.begin(), out.end(), [order, ascending](const edam::Note* a, const edam::Note* b) {
        // Number and text orders share one key type; the half not in use is the same for all notes
        // and so decides nothing.
        auto key = [order](const edam::Note* n) -> std::pair<int64_t, std::string> {
            switch (order) {
            case edam::NoteSortOrder::CREATED: return {n->created, {}};
            case edam::NoteSortOrder::TITLE: return {0, n->title};
            case edam::NoteSortOrder::UPDATE_SEQUENCE_NUMBER: return {n->updateSequenceNum, {}};
            default: return {n->updated, {}};
            }
        };
        // Descending swaps the operands instead of negating the result. Negating would make two
        // equal notes each come before the other, which std::stable_sort does not allow.
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
    return out;
}

// Answers one page of the matches. totalNotes counts all of them, so the caller knows when to
// stop: with 7 matches, offset 5 and maxNotes 10, it gets 2 notes and a total of 7. An offset past
// the end gives an empty page, not an error.
edam::NotesMetadataList FakeNoteAccount::findNotesMetadata(const edam::NoteFilter& filter, int32_t offset,
                                                           int32_t maxNotes,
                                                           const edam::NotesMetadataResultSpec& wanted) const
{
    if (offset < 0 || maxNotes < 1)
        userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, offset < 0 ? "offset" : "maxNotes");
    const auto all = selectNotes(filter);
    edam::NotesMetadataList list;
    list.startIndex = offset;
    list.totalNotes = int32_t(all.size());
    // The end of the page is added up in size_t, as a large offset plus a large maxNotes could
    // overflow 32 bits.
    for (size_t i = size_t(offset); i < all.size() && i < size_t(offset) + size_t(maxNotes); ++i) {
        const edam::Note& n = *all[i];
        edam::NoteMetadata m;
        m.guid = n.guid;
        if (wanted.includeTitle) m.__set_title(n.title);
        if (wanted.includeContentLength) m.__set_contentLength(n.contentLength);
        if (wanted.includeCreated) m.__set_created(n.created);
        if (wanted.includeUpdated) m.__set_updated(n.updated);
        if (wanted.includeDeleted && n.__isset.deleted) m.__set_deleted(n.deleted);
        if (wanted.includeUpdateSequenceNum) m.__set_updateSequenceNum(n.updateSequenceNum);
        if (wanted.includeNotebookGuid) m.__set_notebookGuid(n.notebookGuid);
        if (wanted.includeTagGuids && n.__isset.tagGuids) m.__set_tagGuids(n.tagGuids);
        if (wanted.includeAttributes && n.__isset.attributes) m.__set_attributes(n.attributes);
        const edam::Resource* largest = nullptr;
        // Of resources equal in size the first is kept. A note without resources leaves largest
        // null, and both fields below stay unset.
        for (const edam::Resource& r : n.resources)
            if (!largest || r.data.size > largest->data.size)
                largest = &r;
        if (largest && wanted.includeLargestResourceMime) m.__set_largestResourceMime(largest->mime);
        if (largest && wanted.includeLargestResourceSize) m.__set_largestResourceSize(largest->data.size);
        list.notes.push_back(m);
    }
    list.__set_updateCount(usn_);
    return list;
}

// Returns a copy cut down to what was asked for, and finds notes in the trash too, as active is
// not looked at. Tests can pass the result back to updateNote, which takes a resource without
// bytes as one already stored.
edam::Note FakeNoteAccount::note(const std::string& guid, bool withContent, bool withData, bool withRecognition,
                                 bool withAlternateData) const
{
    auto it = notes_.find(guid);
    if (it == notes_.end())
        notFound("Note.guid", guid);
    edam::Note n = it->second;
    if (!withContent) {
        n.content.clear();
        n.__isset.content = false;
    }
    for (edam::Resource& r : n.resources)
        stripResourceData(r, withData, withRecognition, withAlternateData);
    return n;
}

std::string FakeNoteAccount::noteContent(const std::string& guid) const
{
    auto it = notes_.find(guid);
    if (it == notes_.end())
        notFound("Note.guid", guid);
    return it->second.content;
}

// Looks only within the given note, by the raw MD5 bytes that createNote and updateNote work out.
edam::Resource FakeNoteAccount::resourceByHash(const std::string& noteGuid, const std::string& hash, bool withData,
                                               bool withRecognition, bool withAlternateData) const
{
    auto it = notes_.find(noteGuid);
    if (it == notes_.end())
        notFound("Note.guid", noteGuid);
    // The loop takes each resource by value, so stripping it leaves the stored one whole.
    for (edam::Resource r : it->second.resources)
        if (r.data.bodyHash == hash) {
            stripResourceData(r, withData, withRecognition, withAlternateData);
            return r;
        }
    notFound("Resource.hash", "");
}

// Turns the names a client sent into tag guids, creating the tags that are missing, and then
// clears the names, so stored notes refer to tags by guid alone. New tags take their numbers
// before the note does: two unknown names at count 20 become 21 and 22, and the note 23.
void FakeNoteAccount::applyTagNames(edam::Note& note)
{
    for (const std::string& name : note.tagNames) {
        std::string guid;
        for (const auto& [g, t] : tags_)
            if (sameName(t.name, name))
                guid = g;
        if (guid.empty()) {
            edam::Tag t;
            t.__set_name(name);
            guid = createTag(t).guid;
        }
        // A name may stand for a tag the note already has, or be sent twice in different case; the
        // guid is added once.
        if (std::find(note.tagGuids.begin(), note.tagGuids.end(), guid) == note.tagGuids.end())
            note.tagGuids.push_back(guid);
        note.__isset.tagGuids = true;
    }
    note.tagNames.clear();
    note.__isset.tagNames = false;
}

// Tests before adding, so a refused upload leaves the total alone. Landing exactly on the limit is
// allowed; one byte more is not.
void FakeNoteAccount::chargeUpload(int64_t bytes)
{
    if (uploaded_ + bytes > limits_.uploadLimit)
        userError(edam::EDAMErrorCode::QUOTA_REACHED, "Accounting.uploadLimit");
    uploaded_ += bytes;
}

// Checks the note and what it refers to, charges its bytes, then fills in what the service
// decides: guids, hashes, lengths and numbers. Anything it does not touch, such as attributes, is
// stored as sent. The answer carries no content or resource bytes, but it does tell the client the
// new guid and number.
edam::Note FakeNoteAccount::createNote(const edam::Note& in)
{
    if (!in.__isset.title)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "Note.title");
    FakeNoteLimits::checkNoteTitle(in.title);
    if (!in.__isset.content)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "Note.content");
    FakeNoteLimits::checkNoteContent(in.content);
    FakeNoteLimits::checkNoteMedia(in.content, in.resources);
    FakeNoteLimits::checkNoteSize(in, limits_);
    if (in.__isset.deleted && in.__isset.active && in.active)
        userError(edam::EDAMErrorCode::DATA_CONFLICT, "Note.deleted");
    edam::Note n = in;
    // A note sent without a notebook goes to the default one. If there is none, the lookup below
    // finds nothing and refuses the note.
    if (!n.__isset.notebookGuid) {
        for (const auto& [g, nb] : notebooks_)
            if (nb.defaultNotebook)
                n.__set_notebookGuid(g);
    }
    if (!notebooks_.count(n.notebookGuid))
        notFound("Note.notebookGuid", n.notebookGuid);
    for (const std::string& t : n.tagGuids)
        if (!tags_.count(t))
            notFound("Note.tagGuids", t);
    // Content and resource bodies both count as upload: 300 bytes of content and one resource of
    // 1000 are charged 1300.
    int64_t bytes = int64_t(n.content.size());
    for (const edam::Resource& r : n.resources) {
        if (!r.__isset.data || !r.data.__isset.body)
            userError(edam::EDAMErrorCode::DATA_REQUIRED, "Resource.data");
        bytes += int64_t(r.data.body.size());
    }
    chargeUpload(bytes);
    applyTagNames(n);
    n.__set_guid(newGuid());
    n.__set_contentHash(md5(n.content));
    n.__set_contentLength(int32_t(n.content.size()));
    n.__set_active(true);
    if (!n.__isset.created) n.__set_created(nowMs());
    // The client's time of its last change is kept as sent (0 too); only a
    // note sent without one is stamped now.
    if (!n.__isset.updated) n.__set_updated(nowMs());
    // Taken after applyTagNames, so a tag made for this note has a lower number than the note and
    // a client meets the tag first.
    n.__set_updateSequenceNum(++usn_);
    for (edam::Resource& r : n.resources) {
        // Guid, hash and size are set here whatever the client sent, so they match the stored
        // bytes. Sharing the note's number makes syncChunk list note and resources side by side.
        r.__set_guid(newGuid());
        r.__set_noteGuid(n.guid);
        r.data.__set_bodyHash(md5(r.data.body));
        r.data.__set_size(int32_t(r.data.body.size()));
        r.__set_active(true);
        r.__set_updateSequenceNum(n.updateSequenceNum);
    }
    notes_[n.guid] = n;
    return listed(n);
}

// Changes a copy of the stored note and puts it back only at the end, so a throw on the way leaves
// the stored note as it was. Fields that were not sent keep their values, except the update time,
// which is then stamped anew; the title has to be sent each time.
edam::Note FakeNoteAccount::updateNote(const edam::Note& in)
{
    auto it = notes_.find(in.guid);
    if (!in.__isset.guid || it == notes_.end())
        notFound("Note.guid", in.guid);
    if (!in.__isset.title)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "Note.title");
    FakeNoteLimits::checkNoteTitle(in.title);
    if (in.__isset.content)
        FakeNoteLimits::checkNoteContent(in.content);
    // A deletion time only goes with a note that stays in the trash.
    if (in.__isset.deleted && (in.__isset.active ? in.active : it->second.active))
        userError(edam::EDAMErrorCode::DATA_CONFLICT, "Note.deleted");
    edam::Note n = it->second;
    if (in.__isset.notebookGuid) {
        if (!notebooks_.count(in.notebookGuid))
            notFound("Note.notebookGuid", in.notebookGuid);
        n.__set_notebookGuid(in.notebookGuid);
    }
    int64_t bytes = 0;
    if (in.__isset.content) {
        n.__set_content(in.content);
        bytes += int64_t(in.content.size());
    }
    // Starts from the stored resources, which is what remains when the update does not mention
    // any.
    std::vector<edam::Resource> resources = n.resources;
    if (in.__isset.resources) {
        // A resource without data is one the note already has (by guid or hash);
        // one with data is new. Resources the update leaves out are dropped.
        resources.clear();
        for (const edam::Resource& r : in.resources) {
            // Only resources that come with bytes add to the upload; naming one the note already
            // has is free.
            if (r.__isset.data && r.data.__isset.body) {
                bytes += int64_t(r.data.body.size());
                resources.push_back(r);
                continue;
            }
            auto kept = std::find_if(n.resources.begin(), n.resources.end(), [&r](const edam::Resource& old) {
                return (r.__isset.guid && old.guid == r.guid)
                    || (r.__isset.data && r.data.__isset.bodyHash && old.data.bodyHash == r.data.bodyHash);
            });
            if (kept == n.resources.end())
                userError(edam::EDAMErrorCode::DATA_REQUIRED, "Resource.data");
            // The stored resource is taken, not the one sent, so its bytes survive an update that
            // only names it.
            resources.push_back(*kept);
        }
    }
    // The content is held against the resolved list, not the one sent, because media in it may
    // refer to resources that were kept.
    if (in.__isset.content)
        FakeNoteLimits::checkNoteMedia(in.content, resources);
    {
        // The note as it would be stored is held to the size limits.
        edam::Note sized = n;
        sized.resources = resources;
        sized.tagGuids = in.__isset.tagGuids ? in.tagGuids : n.tagGuids;
        // Names are passed beside the guids, as applyTagNames has not yet turned them into tags.
        sized.tagNames = in.tagNames;
        FakeNoteLimits::checkNoteSize(sized, limits_);
    }
    // Charged after the checks above, so an update they refuse uses up no upload.
    chargeUpload(bytes);
    n.__set_title(in.title);
    // Guids that were sent replace the note's list, and names are then added to it. Sending names
    // alone thus keeps the tags the note had.
    if (in.__isset.tagGuids)
        n.__set_tagGuids(in.tagGuids);
    if (in.__isset.tagNames)
        n.__set_tagNames(in.tagNames);
    applyTagNames(n);
    if (in.__isset.attributes)
        n.__set_attributes(in.attributes);
    if (in.__isset.created)
        n.__set_created(in.created);
    // An update without a time gets the present one, not the note's old one. A test that restores
    // a note clears the flag for this reason.
    n.__set_updated(in.__isset.updated ? in.updated : nowMs());
    // Handles the way out of the trash, where the deletion time must go too, since an active note
    // carries none. The way in is deleteNote.
    if (in.__isset.active && in.active && !n.active) {
        n.__set_active(true);
        n.__isset.deleted = false;
    }
    n.__set_updateSequenceNum(++usn_);
    n.__set_contentHash(md5(n.content));
    n.__set_contentLength(int32_t(n.content.size()));
    for (edam::Resource& r : resources) {
        // Tells new resources from kept ones: a kept one has its guid and this note's guid
        // already, so its guid, hash and size stay. One copied from another note counts as new and
        // gets a guid of its own.
        if (!r.__isset.guid || r.noteGuid != n.guid) {
            r.__set_guid(newGuid());
            r.__set_noteGuid(n.guid);
            r.data.__set_bodyHash(md5(r.data.body));
            r.data.__set_size(int32_t(r.data.body.size()));
            r.__set_active(true);
        }
        // Kept resources take the new number as well, so a client that asks for resources sees
        // them again after each update of the note.
        r.__set_updateSequenceNum(n.updateSequenceNum);
    }
    n.resources = resources;
    // Once the list was stored or sent it stays set, even when empty, so that dropping the last
    // resource reads as "none" and not as "not told".
    n.__isset.resources = !resources.empty() || it->second.__isset.resources || in.__isset.resources;
    it->second = n;
    return listed(n);
}

// Removes the note for good, whether it was in a notebook or in the trash. What is left is its
// guid with a number, from which syncChunk tells clients.
int32_t FakeNoteAccount::expungeNote(const std::string& guid)
{
    if (!notes_.erase(guid))
        notFound("Note.guid", guid);
    expungedNotes_.emplace_back(guid, ++usn_);
    return usn_;
}

edam::SavedSearch FakeNoteAccount::createSearch(const edam::SavedSearch& in)
{
    if (!in.__isset.name)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "SavedSearch.name");
    if (!in.__isset.query)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "SavedSearch.query");
    for (const auto& [g, sv] : searches_)
        if (sameName(sv.name, in.name))
            userError(edam::EDAMErrorCode::DATA_CONFLICT, "SavedSearch.name");
    // Starts from what was sent, so optional fields are kept; the guid and the number are then
    // overwritten with the service's own.
    edam::SavedSearch sv = in;
    sv.__set_guid(newGuid());
    if (!sv.__isset.format)
        sv.__set_format(edam::QueryFormat::USER);
    sv.__set_updateSequenceNum(++usn_);
    searches_[sv.guid] = sv;
    return sv;
}

int32_t FakeNoteAccount::expungeSearch(const std::string& guid)
{
    if (!searches_.erase(guid))
        notFound("SavedSearch.guid", guid);
    expungedSearches_.emplace_back(guid, ++usn_);
    return usn_;
}

// Needs a share name and a user name. The rest is stored as sent, apart from the guid and number
// given here.
edam::LinkedNotebook FakeNoteAccount::createLinkedNotebook(const edam::LinkedNotebook& in)
{
    if (!in.__isset.shareName)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "LinkedNotebook.shareName");
    if (!in.__isset.username)
        userError(edam::EDAMErrorCode::DATA_REQUIRED, "LinkedNotebook.username");
    edam::LinkedNotebook l = in;
    l.__set_guid(newGuid());
    l.__set_updateSequenceNum(++usn_);
    linkedNotebooks_[l.guid] = l;
    return l;
}

// Moves the note to the trash, where it keeps its content, notebook and update time. The new
// number makes syncChunk list it again as a note with active false, not as an expunged guid.
// Deleting it a second time is refused.
int32_t FakeNoteAccount::deleteNote(const std::string& guid)
{
    auto it = notes_.find(guid);
    if (it == notes_.end())
        notFound("Note.guid", guid);
    if (!it->second.active)
        userError(edam::EDAMErrorCode::DATA_CONFLICT, "Note.active");
    it->second.__set_active(false);
    it->second.__set_deleted(nowMs());
    it->second.__set_updateSequenceNum(++usn_);
    return usn_;
}

// The limits are joined on at each call, so what a client is told matches what chargeUpload and
// the size checks go by at that moment.
edam::User FakeNoteAccount::user() const
{
    edam::User u = user_;
    u.__set_accountLimits(limits_);
    return u;
}

// ---- handlers --------------------------------------------------------------

void FakeNoteStoreHandler::enter(const char* method, const std::string& token)
{
    // The hook runs before the token check, so it also sees calls with a bad token, and one that
    // throws ends the call before the account is touched.
    if (hook_)
        hook_(method);
    a_->checkToken(token);
}

void FakeNoteStoreHandler::getSyncState(edam::SyncState& r, const std::string& t)
{
    enter("getSyncState", t);
    r = a_->syncState();
}

void FakeNoteStoreHandler::getFilteredSyncChunk(edam::SyncChunk& r, const std::string& t, int32_t afterUSN,
                                                int32_t maxEntries, const edam::SyncChunkFilter& filter)
{
    enter("getFilteredSyncChunk", t);
    // Handed over before the chunk is made, so the account is given the filter even of a call that
    // syncChunk refuses.
    a_->noteChunkFilter(filter);
    r = a_->syncChunk(afterUSN, maxEntries, filter);
}

void FakeNoteStoreHandler::listNotebooks(std::vector<edam::Notebook>& r, const std::string& t)
{
    enter("listNotebooks", t);
    r = a_->listNotebooks();
}

void FakeNoteStoreHandler::getNotebook(edam::Notebook& r, const std::string& t, const std::string& guid)
{
    enter("getNotebook", t);
    r = a_->notebook(guid);
}

void FakeNoteStoreHandler::createNotebook(edam::Notebook& r, const std::string& t, const edam::Notebook& n)
{
    enter("createNotebook", t);
    r = a_->createNotebook(n);
}

int32_t FakeNoteStoreHandler::updateNotebook(const std::string& t, const edam::Notebook& n)
{
    enter("updateNotebook", t);
    return a_->updateNotebook(n);
}

// Refuses clients in either case, and only the error differs: not found for an unknown guid,
// permission denied for a known one. The account's own expungeNotebook is not reached from here.
int32_t FakeNoteStoreHandler::expungeNotebook(const std::string& t, const std::string& guid)
{
    enter("expungeNotebook", t);
    if (!a_->notebooks().count(guid))
        notFound("Notebook.guid", guid);
    userError(edam::EDAMErrorCode::PERMISSION_DENIED, "Notebook");   // reserved for the service's own apps
}

void FakeNoteStoreHandler::getTag(edam::Tag& r, const std::string& t, const std::string& guid)
{
    enter("getTag", t);
    r = a_->tag(guid);
}

void FakeNoteStoreHandler::createTag(edam::Tag& r, const std::string& t, const edam::Tag& tag)
{
    enter("createTag", t);
    r = a_->createTag(tag);
}

int32_t FakeNoteStoreHandler::updateTag(const std::string& t, const edam::Tag& tag)
{
    enter("updateTag", t);
    return a_->updateTag(tag);
}

// As with notebooks, the account's own expungeTag is not reached from here; a client gets one of
// the two errors and the tag stays.
int32_t FakeNoteStoreHandler::expungeTag(const std::string& t, const std::string& guid)
{
    enter("expungeTag", t);
    if (!a_->tags().count(guid))
        notFound("Tag.guid", guid);
    userError(edam::EDAMErrorCode::PERMISSION_DENIED, "Tag");   // reserved for the service's own apps
}

void FakeNoteStoreHandler::findNotesMetadata(edam::NotesMetadataList& r, const std::string& t,
                                             const edam::NoteFilter& f, int32_t offset, int32_t maxNotes,
                                             const edam::NotesMetadataResultSpec& wanted)
{
    enter("findNotesMetadata", t);
    r = a_->findNotesMetadata(f, offset, maxNotes, wanted);
}

void FakeNoteStoreHandler::getNote(edam::Note& r, const std::string& t, const std::string& guid, bool withContent,
                                   bool withResourcesData, bool withResourcesRecognition,
                                   bool withResourcesAlternateData)
{
    enter("getNote", t);
    r = a_->note(guid, withContent, withResourcesData, withResourcesRecognition, withResourcesAlternateData);
}

void FakeNoteStoreHandler::getNoteContent(std::string& r, const std::string& t, const std::string& guid)
{
    enter("getNoteContent", t);
    r = a_->noteContent(guid);
}

void FakeNoteStoreHandler::getResourceByHash(edam::Resource& r, const std::string& t, const std::string& noteGuid,
                                             const std::string& contentHash, bool withData, bool withRecognition,
                                             bool withAlternateData)
{
    enter("getResourceByHash", t);
    r = a_->resourceByHash(noteGuid, contentHash, withData, withRecognition, withAlternateData);
}

void FakeNoteStoreHandler::createNote(edam::Note& r, const std::string& t, const edam::Note& note)
{
    enter("createNote", t);
    // The answer is set only after the account has stored the note; when the account refuses, its
    // exception passes through and r stays as it was.
    r = a_->createNote(note);
}

void FakeNoteStoreHandler::updateNote(edam::Note& r, const std::string& t, const edam::Note& note)
{
    enter("updateNote", t);
    r = a_->updateNote(note);
}

int32_t FakeNoteStoreHandler::deleteNote(const std::string& t, const std::string& guid)
{
    enter("deleteNote", t);
    return a_->deleteNote(guid);
}

void FakeUserStoreHandler::getUser(edam::User& r, const std::string& t)
{
    // Keeps the order of the note store's enter: the hook first, then the token.
    if (hook_)
        hook_("getUser");
    a_->checkToken(t);
    r = a_->user();
}
